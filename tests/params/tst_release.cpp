/*
 * Exercises the release-mechanism parameter classes by building command frames, decoding device
 * replies and checking what each call leaves behind. The checks cover the frame bytes and reply
 * length in Encoded, the status-bar trace, the stored values and the notices drained by
 * TakeNotices. clsRelease covers the release and close commands, the release-type read, the
 * type-number check and the firmware gates. clsTimedRelease covers the timed-release and time-left
 * words, which travel as big-endian counts of two-minute units, 30 per hour. Every test builds
 * fresh objects, so no state carries between rows.
 */
#include "NoticeCompare.h"
#include "params/clsRelease.h"
#include "params/clsTimedRelease.h"
#include "support/Bytes.h"

#include <QtTest>

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class tst_release : public QObject {
    Q_OBJECT

private slots:
    // clsRelease
    void releaseCommands_data();
    void releaseCommands();
    void unknownReleaseCommandBuildsNoFrame();
    void releaseTypeReadAndDecode_data();
    void releaseTypeReadAndDecode();
    void releaseFittedOK_data();
    void releaseFittedOK();
    void firmwareGates_data();
    void firmwareGates();

    // clsTimedRelease
    void timedReadEncoders();
    void timedReleaseWrite_data();
    void timedReleaseWrite();
    void timedReleaseWriteOutsideTwoBytes_data();
    void timedReleaseWriteOutsideTwoBytes();
    void timeDecode_data();
    void timeDecode();
    void timeDecodeFaults();
    void timedWriteAcknowledgement_data();
    void timedWriteAcknowledgement();
    void timedReleaseValidity_data();
    void timedReleaseValidity();
    void timedReleaseFixedValuesAndToolTips();
};

void tst_release::releaseCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<char>("letter");
    // Only commands 1 and 2 are recognised, and each sends its letter with the same fixed tail and
    // expects no reply bytes.
    QTest::newRow("release") << 1 << 'O';
    QTest::newRow("close") << 2 << 'L';
}

void tst_release::releaseCommands() {
    QFETCH(int, command);
    QFETCH(char, letter);
    clsRelease release;
    const Encoded encoded = release.WriteEncode(int16_t(command));
    // The trace spells the command letter as a character but the other bytes as two-digit
    // upper-case hex, each followed by a space.
    QCOMPARE(encoded.frame, Bytes({'!', letter, 0x00, 0x00, 0x00, 0x01, 0x00}));
    QCOMPARE(encoded.replyLength, int16_t(0));
    QCOMPARE(release.StatusBarText(), QStringLiteral("!%1 00 00 00 01 00 ").arg(letter));
    QCOMPARE(encoded.statusText, release.StatusBarText());
    QVERIFY(release.TakeNotices().isEmpty());
}

void tst_release::unknownReleaseCommandBuildsNoFrame() {
    clsRelease release;
    // 3 is past the known commands, so there is no frame and a zero reply length, and a warning
    // message is queued rather than an error number.
    const Encoded encoded = release.WriteEncode(3);
    QVERIFY(encoded.frame.isEmpty());
    QCOMPARE(encoded.replyLength, int16_t(0));
    QCOMPARE(release.TakeNotices(),
             QList<Notice>{Notice::message(
                 QStringLiteral("General Parameter Error"),
                 QStringLiteral("Invalid Parameter in clsRelease's Sub WriteEncode()."),
                 MsgIcon::Warning)});
}

void tst_release::releaseTypeReadAndDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("trace");
    // Only the first reply byte counts: 1 and 2 are kept as the type, and any other value reads as
    // type 0. The trace shows just that first byte, so {2, 1} traces as "02 ".
    QTest::newRow("1") << Bytes({1}) << 0 << 1 << "01 ";
    QTest::newRow("2 with surplus") << Bytes({2, 1}) << 0 << 2 << "02 ";
    QTest::newRow("3") << Bytes({3}) << 0 << 0 << "03 ";
    QTest::newRow("0") << Bytes({0}) << 0 << 0 << "00 ";
    QTest::newRow("FF") << Bytes({0xFF}) << 0 << 0 << "FF ";
    // An empty reply fails with 31 and an error 5 notice, yet it still resets the type from the
    // preset 2 to 0.
    QTest::newRow("empty") << QByteArray() << 31 << 0 << "";
}

void tst_release::releaseTypeReadAndDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(int, type);
    QFETCH(QString, trace);
    clsRelease release;
    const Encoded encoded = release.ReadEncode_ReleaseType();
    QCOMPARE(encoded.frame, Bytes({'!', 'R', 0xE0, 0x0A, 0x81, 0x01, 0x00}));
    QCOMPARE(encoded.replyLength, int16_t(1));
    QCOMPARE(release.StatusBarText(), QStringLiteral("!R E0 0A 81 01 00 "));
    QCOMPARE(encoded.statusText, release.StatusBarText());

    // Type 2 is set first so that a decode to 0 is seen to overwrite the stored value.
    release.setReleaseType(2);
    QCOMPARE(release.ReadDecode_ReleaseType(reply), int16_t(result));
    QCOMPARE(release.ReleaseType(), type);
    QCOMPARE(release.StatusBarText(), trace);
    QList<Notice> expected;
    if (result != 0)
        expected << Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                                  "ReadDecode_ReleaseType (clsRelease)");
    QCOMPARE(release.TakeNotices(), expected);
}

void tst_release::releaseFittedOK_data() {
    QTest::addColumn<QString>("typeNumber");
    QTest::addColumn<bool>("fitted");
    // The type number is split on dashes. Models 5120 and 5121 need option 04, and model 5130
    // accepts 05 or 06, while 5133 fails. The second field needs at least three characters, the
    // option exactly two and the model exactly four digits.
    QTest::newRow("5120 option 04") << "5120-123-04-XYZ" << true;
    QTest::newRow("5121 option 04") << "5121-123-04-XYZ" << true;
    QTest::newRow("5121 option 05") << "5121-123-05-XYZ" << false;
    QTest::newRow("5130 option 06") << "5130-123-06-1" << true;
    QTest::newRow("5130 option 05, long field") << "5130-12345-05-1" << true;
    QTest::newRow("second field too short") << "5130-12-05-1" << false;
    QTest::newRow("5130 option 04") << "5130-123-04-1" << false;
    QTest::newRow("5133 option 05") << "5133-123-05-1" << false;
    QTest::newRow("five-digit model") << "51300-123-05-1" << false;
    QTest::newRow("model too short") << "513-123-05-1" << false;
    QTest::newRow("three-character option") << "5130-123-005-1" << false;
    QTest::newRow("no third dash") << "5130-123-05" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_release::releaseFittedOK() {
    QFETCH(QString, typeNumber);
    QFETCH(bool, fitted);
    QCOMPARE(clsRelease::ReleaseFittedOK(typeNumber), fitted);
}

void tst_release::firmwareGates_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("release");
    QTest::addColumn<bool>("releaseType");
    QTest::addColumn<bool>("timed");
    // Release is enabled for firmware codes 197-328 and 380-453, release type for 380-452 only,
    // and timed release for 318 alone. The rows sit on each boundary.
    QTest::newRow("0") << 0 << false << false << false;
    QTest::newRow("196") << 196 << false << false << false;
    QTest::newRow("197") << 197 << true << false << false;
    QTest::newRow("317") << 317 << true << false << false;
    QTest::newRow("318") << 318 << true << false << true;
    QTest::newRow("319") << 319 << true << false << false;
    QTest::newRow("328") << 328 << true << false << false;
    QTest::newRow("329") << 329 << false << false << false;
    QTest::newRow("379") << 379 << false << false << false;
    QTest::newRow("380") << 380 << true << true << false;
    QTest::newRow("452") << 452 << true << true << false;
    QTest::newRow("453") << 453 << true << false << false;
    QTest::newRow("454") << 454 << false << false << false;
}

void tst_release::firmwareGates() {
    QFETCH(int, code);
    QFETCH(bool, release);
    QFETCH(bool, releaseType);
    QFETCH(bool, timed);
    const clsRelease r;
    const clsTimedRelease t;
    QCOMPARE(r.EnableOK(int16_t(code)), release);
    QCOMPARE(r.EnableOK_ReleaseType(int16_t(code)), releaseType);
    QCOMPARE(t.EnableOK(int16_t(code)), timed);
}

void tst_release::timedReadEncoders() {
    clsTimedRelease timed;
    // 'r' reads the timed release and 'U' the time left. Both carry 02 before two zero data bytes
    // and expect a two-byte reply.
    const Encoded release = timed.TimedReleaseReadEncode();
    QCOMPARE(release.frame, Bytes({'!', 'r', 0x20, 0x00, 0x00, 0x02, 0x00, 0x00}));
    QCOMPARE(release.replyLength, int16_t(2));
    QCOMPARE(timed.StatusBarText(), QStringLiteral("!r 20 00 00 02 00 00 "));
    QCOMPARE(release.statusText, timed.StatusBarText());
    const Encoded left = timed.TimeLeftReadEncode();
    QCOMPARE(left.frame, Bytes({'!', 'U', 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}));
    QCOMPARE(left.replyLength, int16_t(2));
    QCOMPARE(timed.StatusBarText(), QStringLiteral("!U 00 00 00 02 00 00 "));
    QCOMPARE(left.statusText, timed.StatusBarText());
}

void tst_release::timedReleaseWrite_data() {
    QTest::addColumn<float>("hours");
    QTest::addColumn<QByteArray>("count");
    // Hours are multiplied by 30 and rounded to the nearest count, sent most significant byte
    // first. For example, 1.5 h is 45 = 0x002D, 99.5 h is 2985 = 0x0BA9, and 2184.5 h is 65535,
    // the largest two-byte count.
    QTest::newRow("1.5 h") << 1.5f << Bytes({0x00, 0x2D});
    QTest::newRow("99.5 h") << 99.5f << Bytes({0x0B, 0xA9});
    QTest::newRow("0.5 h") << 0.5f << Bytes({0x00, 0x0F});
    QTest::newRow("disabled") << 0.0f << Bytes({0x00, 0x00});
    // 1.51 h is 45.3 units and rounds down to 45. 1.55f lies just below 1.55, so its units come
    // out just under 46.5 and round to 46 = 0x2E.
    QTest::newRow("nearest count") << 1.51f << Bytes({0x00, 0x2D});
    QTest::newRow("just below a half unit") << 1.55f << Bytes({0x00, 0x2E});
    QTest::newRow("largest count") << 2184.5f << Bytes({0xFF, 0xFF});
}

void tst_release::timedReleaseWrite() {
    QFETCH(float, hours);
    QFETCH(QByteArray, count);
    clsTimedRelease timed;
    timed.setTimedRelease(hours);
    const Encoded encoded = timed.TimedReleaseWriteEncode();
    QCOMPARE(encoded.frame, Bytes({'!', 'w', 0x20, 0x00, 0x00, 0x02}) + count);
    // A timed-release write expects a one-byte acknowledgement.
    QCOMPARE(encoded.replyLength, int16_t(1));
    const QString trace = QStringLiteral("!w 20 00 00 02 ") +
                          QString::fromLatin1(count.toHex(' ').toUpper()) + QLatin1Char(' ');
    QCOMPARE(timed.StatusBarText(), trace);
    QCOMPARE(encoded.statusText, trace);
    QVERIFY(timed.TakeNotices().isEmpty());
}

void tst_release::timedReleaseWriteOutsideTwoBytes_data() {
    QTest::addColumn<float>("hours");
    // Values whose count falls outside 0-65535 give no frame and an error 6 Overflow notice. Here
    // -1 h is negative, 2184.55 h is 65536.5 units, and NaN has no count.
    QTest::newRow("invalid marker") << -1.0f;
    QTest::newRow("beyond 65535 units") << 2184.55f;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
}

void tst_release::timedReleaseWriteOutsideTwoBytes() {
    QFETCH(float, hours);
    clsTimedRelease timed;
    timed.setTimedRelease(hours);
    const Encoded encoded = timed.TimedReleaseWriteEncode();
    QVERIFY(encoded.frame.isEmpty());
    QCOMPARE(encoded.replyLength, int16_t(0));
    QCOMPARE(timed.TakeNotices(),
             QList<Notice>{Notice::error(6, QStringLiteral("Overflow"),
                                         "TimedReleaseWriteEncode (clsTimedRelease)")});
}

void tst_release::timeDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<float>("hours");
    QTest::addColumn<bool>("timedOK");
    QTest::addColumn<bool>("leftOK");
    QTest::newRow("99.5 h") << Bytes({0x0B, 0xA9}) << 99.5f << true << true;
    // A time left of zero decodes but is not OK, while a timed release of zero means disabled and
    // is OK.
    QTest::newRow("zero") << Bytes({0x00, 0x00}) << 0.0f << true << false;
    QTest::newRow("0.5 h") << Bytes({0x00, 0x0F}) << 0.5f << true << true;
    // 0x0001 is one two-minute unit. 0x0BAA is 2986 units, one past 99.5 h, so both validity
    // checks fail.
    QTest::newRow("two minutes") << Bytes({0x00, 0x01}) << float(2.0f / 60.0f) << false << false;
    QTest::newRow("above 99.5 h") << Bytes({0x0B, 0xAA}) << float(5972.0f / 60.0f) << false
                                  << false;
    // 0x0100 is 256 units, that is 512 minutes, which shows that the high byte comes first.
    QTest::newRow("most significant first")
        << Bytes({0x01, 0x00}) << float(512.0f / 60.0f) << true << true;
}

// Both times decode the same way; only their validity rules differ.
void tst_release::timeDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(float, hours);
    QFETCH(bool, timedOK);
    QFETCH(bool, leftOK);
    clsTimedRelease timed;
    // A surplus 0x7F byte is appended while the count stays 2, so the value must come from the
    // first two bytes only.
    QCOMPARE(timed.TimedReleaseReadDecode(reply + "\x7F", 2), int16_t(0));
    QCOMPARE(timed.TimedRelease(), hours);
    QCOMPARE(timed.TimedReleaseIsOK(), timedOK);
    QCOMPARE(timed.TimedReleaseIsDisabled(), hours == 0.0f);
    // The trace shows every byte received, surplus included.
    QCOMPARE(timed.StatusBarText(),
             QString::fromLatin1(reply.toHex(' ').toUpper()) + QStringLiteral(" 7F "));

    QCOMPARE(timed.TimeLeftReadDecode(reply, 2), int16_t(0));
    QCOMPARE(timed.TimeLeft(), hours);
    QCOMPARE(timed.TimeLeftIsOK(), leftOK);
    QVERIFY(timed.TakeNotices().isEmpty());
}

void tst_release::timeDecodeFaults() {
    clsTimedRelease timed;
    // Valid reads first put 1.5 h in both values, so the faults below are seen to replace them.
    timed.TimedReleaseReadDecode(Bytes({0x00, 0x2D}), 2);
    timed.TimeLeftReadDecode(Bytes({0x00, 0x2D}), 2);
    // One byte where two are expected fails with 31 and an error 5 notice. It stores the invalid
    // marker -1 as the timed release, and the trace still shows the byte that did arrive.
    QCOMPARE(timed.TimedReleaseReadDecode(Bytes({0x00}), 2), int16_t(31));
    QCOMPARE(timed.TimedRelease(), timed.TimedReleaseInvalidValue());
    QCOMPARE(timed.StatusBarText(), QStringLiteral("00 "));
    // A count of 5 with five 0xFF bytes also returns 31, but the notice is error 6 Overflow and
    // time left becomes -1.
    QCOMPARE(timed.TimeLeftReadDecode(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 5), int16_t(31));
    QCOMPARE(timed.TimeLeft(), -1.0f);
    const QList<Notice> expected{
        Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                      "TimedReleaseReadDecode (clsTimedRelease)"),
        Notice::error(6, QStringLiteral("Overflow"), "TimeLeftReadDecode (clsTimedRelease)"),
    };
    // Notices queue in the order the faults happened.
    QCOMPARE(timed.TakeNotices(), expected);
}

void tst_release::timedWriteAcknowledgement_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");
    // Only a '?' as the first byte acknowledges; anything after it is ignored and the trace shows
    // just the '?'. Any other first byte fails with 21 and is traced as hex without a leading
    // zero, so 0x0A shows as "A" and a space as "20". An empty reply fails with an empty trace.
    QTest::newRow("?") << QByteArray("?") << 0 << "?";
    QTest::newRow("? and surplus") << QByteArray("?x") << 0 << "?";
    QTest::newRow("space first") << QByteArray(" ?") << 21 << "20";
    QTest::newRow("other") << QByteArray("\x0A") << 21 << "A";
    QTest::newRow("nothing") << QByteArray() << 21 << "";
}

void tst_release::timedWriteAcknowledgement() {
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, trace);
    clsTimedRelease timed;
    QCOMPARE(timed.WriteDecode(reply, 1), int16_t(result));
    QCOMPARE(timed.StatusBarText(), trace);
}

void tst_release::timedReleaseValidity_data() {
    QTest::addColumn<float>("hours");
    QTest::addColumn<bool>("timedOK");
    QTest::addColumn<bool>("leftOK");
    // Timed release allows 0 (disabled) or 0.5-99.5 h, while time left allows only 0.5-99.5 h.
    QTest::newRow("0") << 0.0f << true << false;
    QTest::newRow("0.4") << 0.4f << false << false;
    QTest::newRow("0.5") << 0.5f << true << true;
    QTest::newRow("99.5") << 99.5f << true << true;
    QTest::newRow("99.6") << 99.6f << false << false;
    QTest::newRow("-1") << -1.0f << false << false;
}

void tst_release::timedReleaseValidity() {
    QFETCH(float, hours);
    QFETCH(bool, timedOK);
    QFETCH(bool, leftOK);
    clsTimedRelease timed;
    timed.setTimedRelease(hours);
    QCOMPARE(timed.TimedReleaseIsOK(), timedOK);
    // TimeLeft has no setter: bring it in through its decoder when the hours are a count.
    const float units = hours * 30.0f;
    // -1 h gives a negative count and is skipped, so only TimedReleaseIsOK is checked for it.
    if (units >= 0 && units == std::floor(units)) {
        const int count = int(units);
        // The count is split into high and low bytes, most significant first, matching the byte
        // order the decoder reads.
        timed.TimeLeftReadDecode(Bytes({count >> 8, count & 0xFF}), 2);
        QCOMPARE(timed.TimeLeft(), hours);
        QCOMPARE(timed.TimeLeftIsOK(), leftOK);
    }
}

void tst_release::timedReleaseFixedValuesAndToolTips() {
    const clsTimedRelease timed;
    QCOMPARE(timed.TimedRelease(), -1.0f); // nothing read yet
    QVERIFY(!timed.TimedReleaseIsOK());
    QCOMPARE(timed.TimedReleaseDisabledValue(), 0.0f);
    QCOMPARE(timed.TimedReleaseInvalidValue(), -1.0f);
    QCOMPARE(timed.TimedReleaseMaxLength(), int16_t(4));
    // The tool tips state the same 0.5-99.5 h range checked by TimedReleaseIsOK and the two-minute
    // update that matches the unit of the counts.
    QCOMPARE(timed.TimedReleaseToolTip(),
             QStringLiteral("Time set by operator after which the Release Mechanism will "
                            "automatically activate (0.5-99.5 hours)"));
    QCOMPARE(timed.TimeLeftToolTip(),
             QStringLiteral("Time before the Release Mechanism activates. (This value updates "
                            "every 2 minutes.)"));
}

// Q_OBJECT in a .cpp file needs the moc output included at the end of that file.
VUZ_TEST_GUILESS_MAIN(tst_release)
#include "tst_release.moc"
