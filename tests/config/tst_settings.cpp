/*
 * Tests clsSettings' range-checked setters and selective defaults, plus the secret-hash helpers
 * that guard the access word and passwords. Settings tests build a fresh clsSettings, set values
 * through its setters and read them back through its getters; a rejected candidate leaves the
 * earlier value in place. Secret tests make hashes with MakeSecretHash, whose text form splits on
 * '$' into four fields. They check that VerifySecret, IsSecretHashForm and the IsAccessWord and
 * Is...Password helpers accept only the matching word against a well-formed hash. The marker test
 * checks that RegistryMarker gives a stable value that grants engineering access only under the
 * same access hash.
 */
#include "config/Secrets.h"
#include "config/clsSettings.h"

#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void checkedSetters_data();
    void checkedSetters();
    void baudRule_data();
    void baudRule();
    void defaultsSetOnlyTheirSettings();
    void secretHashRoundTrip();
    void malformedStoredFormsVerifyNothing_data();
    void malformedStoredFormsVerifyNothing();
    void accessWordAndPasswords();
    void registryMarker();
};

// Each row starts from a known value (7.5 / rate 100) and sets a candidate.
void TestSettings::checkedSetters_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("candidate");
    QTest::addColumn<double>("stored");
    // stored equals the candidate when it is accepted, and the seeded value when it is rejected.
    QTest::newRow("depth wait in range") << "DepthWait" << 5.0 << 5.0;
    // The lower bound is the float 0.1, so the expected value goes through the same
    // float-to-double conversion as the getter.
    QTest::newRow("depth wait lower bound") << "DepthWait" << double(0.1f) << double(0.1f);
    QTest::newRow("depth wait too small") << "DepthWait" << 0.05 << 7.5;
    QTest::newRow("depth wait too large") << "DepthWait" << 20.0 << 7.5;
    // Attenuations snap to steps of 1.5. For example, 4.0/1.5 ≈ 2.67 rounds to 3 steps, giving
    // 4.5; 3.75/1.5 = 2.5 rounds up to 4.5; and 3.7/1.5 ≈ 2.47 rounds down to 3.0.
    QTest::newRow("rx atten rounds to step") << "RxAtten" << 4.0 << 4.5;
    QTest::newRow("rx atten half-way goes up") << "RxAtten" << 3.75 << 4.5;
    QTest::newRow("rx atten rounds down") << "RxAtten" << 3.7 << 3.0;
    QTest::newRow("rx atten top") << "RxAtten" << 60.0 << 60.0;
    // 60.5 would round to 60, yet it is rejected, so the 0 to 60 range is checked on the raw
    // candidate before any rounding.
    QTest::newRow("rx atten above range") << "RxAtten" << 60.5 << 7.5;
    QTest::newRow("rx atten negative") << "RxAtten" << -1.0 << 7.5;
    QTest::newRow("tx atten rounds") << "TxAtten" << 1.0 << 1.5;
    QTest::newRow("tx atten above range") << "TxAtten" << 61.0 << 7.5;
    // The rate accepts 0 to 3600 inclusive.
    QTest::newRow("rate in range") << "Rate" << 3600.0 << 3600.0;
    QTest::newRow("rate zero") << "Rate" << 0.0 << 0.0;
    QTest::newRow("rate too large") << "Rate" << 3601.0 << 100.0;
    QTest::newRow("rate negative") << "Rate" << -1.0 << 100.0;
}

void TestSettings::checkedSetters() {
    QFETCH(QString, property);
    QFETCH(double, candidate);
    QFETCH(double, stored);
    clsSettings s;
    // Seeding all four first gives every rejected row a known value to compare against.
    s.setToneboxDepthWait(7.5f);
    s.setToneboxRxAtten(7.5f);
    s.setToneboxTxAtten(7.5f);
    s.setToneboxInterrogationRate(100);
    double actual = 0;
    if (property == "DepthWait") {
        s.setToneboxDepthWait(float(candidate));
        actual = s.ToneboxDepthWait();
    } else if (property == "RxAtten") {
        s.setToneboxRxAtten(float(candidate));
        actual = s.ToneboxRxAtten();
    } else if (property == "TxAtten") {
        s.setToneboxTxAtten(float(candidate));
        actual = s.ToneboxTxAtten();
    } else {
        // The rate setter takes int16_t, so each candidate here is a whole number within that
        // type's range.
        s.setToneboxInterrogationRate(int16_t(candidate));
        actual = s.ToneboxInterrogationRate();
    }
    QCOMPARE(actual, stored);
}

void TestSettings::baudRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // Accepted text is stored exactly as given; anything rejected falls back to "1200".
    QTest::newRow("9600") << "9600"
                          << "9600";
    QTest::newRow("38400") << "38400"
                           << "38400";
    // Surrounding spaces and trailing letters are accepted, so the check looks at the leading
    // number rather than the whole text.
    QTest::newRow("kept with spaces") << " 19200 "
                                      << " 19200 ";
    QTest::newRow("leading number only") << "4800baud"
                                         << "4800baud";
    // 9601 and 57600 are numbers but are not among the accepted rates.
    QTest::newRow("not a rate") << "9601"
                                << "1200";
    QTest::newRow("57600 not offered") << "57600"
                                       << "1200";
    QTest::newRow("empty") << ""
                           << "1200";
    QTest::newRow("word") << "FAST"
                          << "1200";
}

void TestSettings::baudRule() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    clsSettings s;
    // Both port setters must follow the same rule.
    s.setsTpdrComPortBaud(text);
    s.setsTpdrDownLoadComPortBaud(text);
    QCOMPARE(s.sTpdrComPortBaud(), stored);
    QCOMPARE(s.sTpdrDownLoadComPortBaud(), stored);
}

void TestSettings::defaultsSetOnlyTheirSettings() {
    clsSettings s;
    s.setsTpdrComPortBits(QStringLiteral("E,7,1"));
    s.setDownloadWait(4);
    s.setSpeedOfSound(1490.0f);
    s.setTestChanLoop(true);
    s.setHexDownloadPath(QStringLiteral("X.HEX"));
    // Defaults resets the timing, tonebox, battery and depth settings checked next, and nothing
    // else.
    s.Defaults();

    QCOMPARE(s.TpdrTelemWait(), 1.0f);
    QCOMPARE(s.DelayBetweenCmds(), 1.5f);
    QCOMPARE(s.ToneboxRangeWait(), 1.0f);
    QCOMPARE(s.ToneboxDepthWait(), 1.0f);
    QCOMPARE(s.ToneboxReadTime(), 0.2f);
    QCOMPARE(s.ToneboxWriteTime(), 0.2f);
    QCOMPARE(s.ToneboxGoAttempts(), int16_t(3));
    QCOMPARE(s.TpdrComPort(), 1);
    QCOMPARE(s.ToneboxComPort(), 2);
    QCOMPARE(s.ToneboxRxAtten(), 0.0f);
    QCOMPARE(s.ToneboxTxAtten(), 0.0f);
    QCOMPARE(s.ToneboxValTime(), 0.79f);
    QCOMPARE(s.ToneboxSampleTime(), 2);
    QCOMPARE(s.ToneboxTxPWidth1(), 10.0f);
    QCOMPARE(s.ToneboxTxPWidth2(), 10.0f);
    QCOMPARE(s.HPR400Period(), 30.0f);
    QCOMPARE(s.CCFDelay(), 0.5f);
    QCOMPARE(s.PingRate(), int16_t(3));
    QCOMPARE(s.BattLifeTemperature(), 2);
    QCOMPARE(s.BattLifePings(), int16_t(3));
    QCOMPARE(s.BattLifeAdvice(), true);
    QCOMPARE(s.BattChargeThreshold(), int16_t(5));
    QCOMPARE(s.TestChanType(), 1);
    QCOMPARE(s.CCFOperatorOnly(), false);
    QCOMPARE(s.RS232ChanChange(), true);
    QCOMPARE(s.ToneboxInterrogationRate(), int16_t(1));
    QCOMPARE(s.DepthScale(), 1.0f);
    QCOMPARE(s.DepthSensor(), 0);
    QCOMPARE(s.DisplayDepth(), true);
    // Untouched: line settings, download and transceiver settings, paths, access hashes.
    QCOMPARE(s.sTpdrComPortBaud(), QString());
    QCOMPARE(s.sTpdrComPortBits(), QStringLiteral("E,7,1"));
    QCOMPARE(s.DownloadWait(), int16_t(4));
    QCOMPARE(s.SpeedOfSound(), 1490.0f);
    QCOMPARE(s.TestChanLoop(), true);
    QCOMPARE(s.HexDownloadPath(), QStringLiteral("X.HEX"));
    QCOMPARE(s.EngineeringAccessHash(), QString());
}

void TestSettings::secretHashRoundTrip() {
    const QString a = MakeSecretHash(QStringLiteral("brine"));
    const QString b = MakeSecretHash(QStringLiteral("brine"));
    // The text form starts with a scheme tag and never holds the word itself.
    QVERIFY(a.startsWith(QLatin1String("pbkdf2-sha256$")));
    QVERIFY(!a.contains(QLatin1String("brine")));
    QVERIFY(a != b); // fresh salt each time
    QVERIFY(IsSecretHashForm(a));
    // Both hashes verify the same word despite their different salts. Verification is exact about
    // case and spaces, and the empty word fails.
    QVERIFY(VerifySecret(QStringLiteral("brine"), a));
    QVERIFY(VerifySecret(QStringLiteral("brine"), b));
    QVERIFY(!VerifySecret(QStringLiteral("Brine"), a));
    QVERIFY(!VerifySecret(QStringLiteral("brine "), a));
    QVERIFY(!VerifySecret(QString(), a));
    // The form carries no '=' and is case-sensitive text; changing one hash letter fails.
    QVERIFY(!a.contains(QLatin1Char('=')));
    QString tampered = a;
    // Not the last letter: its low bits are padding in the unpadded base64 form.
    const int pos = int(tampered.size()) - 5;
    // Swaps between A and B, so the letter always changes whatever it was.
    tampered[pos] = tampered[pos] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY(!VerifySecret(QStringLiteral("brine"), tampered));
}

void TestSettings::malformedStoredFormsVerifyNothing_data() {
    // A real hash of the empty word supplies valid fields, and each row breaks exactly one of
    // them. Because the test then verifies the empty word, only that corruption can make it fail.
    const QString good = MakeSecretHash(QString());
    const QStringList parts = good.split(QLatin1Char('$'));
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("clear word") << "brine";
    QTest::newRow("wrong scheme") << "md5$" + parts[1] + "$" + parts[2] + "$" + parts[3];
    // Iteration counts are bounded on both sides: zero is refused, and so are very large counts.
    QTest::newRow("zero iterations") << parts[0] + "$0$" + parts[2] + "$" + parts[3];
    QTest::newRow("huge iterations") << parts[0] + "$2000000000$" + parts[2] + "$" + parts[3];
    // Ten million rounds froze the window for seconds on every key press.
    QTest::newRow("stalling iterations") << parts[0] + "$10000000$" + parts[2] + "$" + parts[3];
    // Also refused: a hash field that decodes too short, a hash field that is not base64, only
    // three fields, and an upper-cased form, which alters the scheme tag and the base64 letters.
    QTest::newRow("short hash") << parts[0] + "$" + parts[1] + "$" + parts[2] + "$AAAA";
    QTest::newRow("bad base64") << parts[0] + "$" + parts[1] + "$" + parts[2] + "$!!!!";
    QTest::newRow("missing part") << parts[0] + "$" + parts[1] + "$" + parts[3];
    QTest::newRow("upper-cased") << good.toUpper();
}

void TestSettings::malformedStoredFormsVerifyNothing() {
    QFETCH(QString, stored);
    // Each row must fail both the form check and verification.
    QVERIFY(!IsSecretHashForm(stored));
    QVERIFY(!VerifySecret(QString(), stored));
}

void TestSettings::accessWordAndPasswords() {
    clsSettings s;
    QVERIFY(!IsAccessWord(QStringLiteral("BOVZLQD"),
                          s.EngineeringAccessHash())); // no hash yet: nothing verifies
    // DefaultAccessHashes fills in the built-in hashes, and the stored hash text never contains
    // the word.
    s.DefaultAccessHashes();
    QVERIFY(!s.EngineeringAccessHash().contains(QLatin1String("BOVZLQD")));
    QVERIFY(IsAccessWord(QStringLiteral("BOVZLQD"), s.EngineeringAccessHash()));
    // The access word matches regardless of case, unlike the passwords below, which must match
    // exactly.
    QVERIFY(IsAccessWord(QStringLiteral("bovzlqd"), s.EngineeringAccessHash()));
    QVERIFY(!IsAccessWord(QStringLiteral("BOVZLQ"), s.EngineeringAccessHash()));
    QVERIFY(IsDownloadPassword(QStringLiteral("brine"), s.DownloadPasswordHash()));
    QVERIFY(!IsDownloadPassword(QStringLiteral("BRINE"), s.DownloadPasswordHash()));
    QVERIFY(IsDepthPassword(QStringLiteral("brine"), s.DepthPasswordHash()));
    QVERIFY(!IsDepthPassword(QStringLiteral("brine!"), s.DepthPasswordHash()));
    QVERIFY(IsCalibrationPassword(QStringLiteral("brine"), s.CalibrationPasswordHash()));
    QVERIFY(!IsCalibrationPassword(QStringLiteral("Brine"), s.CalibrationPasswordHash()));

    // A changed word replaces the built-in one; DefaultAccessHashes keeps what is set.
    s.setDownloadPasswordHash(MakeSecretHash(QStringLiteral("kelp")));
    s.DefaultAccessHashes();
    QVERIFY(IsDownloadPassword(QStringLiteral("kelp"), s.DownloadPasswordHash()));
    QVERIFY(!IsDownloadPassword(QStringLiteral("brine"), s.DownloadPasswordHash()));
}

void TestSettings::registryMarker() {
    clsSettings s;
    s.DefaultAccessHashes();
    // The marker is derived from the hash, and it is identical on every call for the same hash.
    const QString marker = RegistryMarker(s.EngineeringAccessHash());
    QVERIFY(!marker.isEmpty());
    QVERIFY(!marker.contains(QLatin1String("BOVZLQD"), Qt::CaseInsensitive));
    QCOMPARE(RegistryMarker(s.EngineeringAccessHash()), marker);
    QVERIFY(RegistryValueGrantsEngineering(marker, s.EngineeringAccessHash()));
    QVERIFY(RegistryValueGrantsEngineering(QStringLiteral("bovzlqd"),
                                           s.EngineeringAccessHash())); // older value
    // The plain word in either case also grants access; empty text and unrelated text do not.
    QVERIFY(RegistryValueGrantsEngineering(QStringLiteral("BOVZLQD"), s.EngineeringAccessHash()));
    QVERIFY(!RegistryValueGrantsEngineering(QString(), s.EngineeringAccessHash()));
    QVERIFY(!RegistryValueGrantsEngineering(QStringLiteral("ENG-0000"), s.EngineeringAccessHash()));

    // A later run without an [ACCESS] section still honours the marker saved by this one.
    clsSettings nextRun;
    nextRun.DefaultAccessHashes();
    QVERIFY(RegistryValueGrantsEngineering(marker, nextRun.EngineeringAccessHash()));

    // Another access word (another hash) makes the old marker worthless.
    clsSettings other;
    other.setEngineeringAccessHash(MakeSecretHash(QStringLiteral("OTHER")));
    // Under a different hash, neither the old marker nor the built-in word grants access.
    QVERIFY(!RegistryValueGrantsEngineering(marker, other.EngineeringAccessHash()));
    QVERIFY(
        !RegistryValueGrantsEngineering(QStringLiteral("BOVZLQD"), other.EngineeringAccessHash()));
}

VUZ_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
