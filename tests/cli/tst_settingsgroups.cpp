// The console's field-table commands in process: tonebox and transceiver get and set on the
// settings (refusals name the field and what it allows, and change nothing), and multitat get
// reporting each position under its key as a JSON number.

#include "cli/ConsoleMultiTAT.h"
#include "cli/ConsoleSettingsFields.h"
#include "support/TaskFixture.h"

#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// What a call writes on standard error.
QString StandardError(const std::function<void()>& call) {
    // Flushing first sends anything already buffered to the real standard error rather than into
    // the capture.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    // A duplicate of the real descriptor is kept so that standard error can be put back after the
    // call.
    const int saved = dup(fileno(stderr));
    // From here on, anything written to descriptor 2 goes into the temporary file, whichever
    // stream wrote it.
    dup2(fileno(capture), fileno(stderr));
    call();
    // A second flush moves the call's buffered output into the capture before the descriptor is
    // swapped back. Without it that text would come out later on the real standard error.
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    // Reads the capture back from its start in 512-byte pieces; fread returns 0 at the end, which
    // ends the loop.
    std::rewind(capture);
    QByteArray text;
    char buffer[512];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, capture))
        text.append(buffer, qsizetype(n));
    std::fclose(capture);
    // Trimming drops the message's trailing newline, so the expected texts in the tables carry
    // none.
    return QString::fromLocal8Bit(text).trimmed();
}

// Reads every field through its getter in row order. Two snapshots are equal only when no field in
// the group changed, which is how a refusal is shown to have written nothing.
QVariantList Snapshot(const FieldTable<clsSettings>& table, const clsSettings& settings) {
    QVariantList values;
    for (const FieldInfo<clsSettings>& f : table.rows)
        values << f.get(settings);
    return values;
}

// The request expected for one group of positions: "!R", four header bytes whose third byte is
// 0x00 for group 1 and 0x10 for any other group, then ten zero bytes. It must match the sent bytes
// exactly for the fixture to give the queued reply.
QByteArray TATReadFrame(int group) {
    QByteArray frame("!R");
    frame += Bytes({0xE2, 0x00, group == 1 ? 0x00 : 0x10, 0x0A});
    return frame + QByteArray(10, '\0');
}

} // namespace

class tst_settingsgroups : public QObject {
    Q_OBJECT

private slots:
    // exitCode is 0 for success, 2 for a command that cannot be parsed (unknown field, not a
    // number, entry off a list, field given twice, bad subcommand) and 5 for a number outside its
    // range. key, value and state are only checked when the exit code is 0.
    void settingsGroups_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("key"); // a value reported afterwards (success only)
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error"); // standard error
        // A default QJsonValue is null; refusal rows put it in the value column, which they never
        // check.
        const QJsonValue none;
        QTest::newRow("tonebox get")
            << "tonebox" << QStringList{"get"} << 0 << "range-wait" << QJsonValue(1.0) << "good"
            << "";
        QTest::newRow("range wait") << "tonebox" << QStringList{"set", "range-wait=2.5"} << 0
                                    << "range-wait" << QJsonValue(2.5) << "set"
                                    << "";
        // The attenuation is expected back as 4.5 when 4 is asked for.
        QTest::newRow("attenuation to its step") << "tonebox" << QStringList{"set", "tx-atten=4"}
                                                 << 0 << "tx-atten" << QJsonValue(4.5) << "set"
                                                 << "";
        // sample-time is a list entry, so its value is reported as the text "3.5" rather than as a
        // JSON number.
        QTest::newRow("sample time by its entry")
            << "tonebox" << QStringList{"set", "sample-time=3.5"} << 0 << "sample-time"
            << QJsonValue("3.5") << "set"
            << "";
        // Fields given together are checked together. Here the new scale 0.3 fits the 6000m
        // sensor's 0.021 to 0.400, whereas the row that gives the sensor alone is refused against
        // the default scale of 1.000.
        QTest::newRow("sensor with a scale it allows")
            << "tonebox" << QStringList{"set", "depth-scale=0.3", "depth-sensor=6000m"} << 0
            << "depth-scale" << QJsonValue(0.3) << "set"
            << "";
        QTest::newRow("range wait too long")
            << "tonebox" << QStringList{"set", "range-wait=12"} << 5 << "" << none << ""
            << "tonebox set: range-wait=12 is outside 0.1 to 10.0 s.";
        // A zero read time is a range refusal (5), not a parse refusal.
        QTest::newRow("read time 0")
            << "tonebox" << QStringList{"set", "read-time=0"} << 5 << "" << none << ""
            << "tonebox set: read-time=0 is outside 0.1 to 10.0 s.";
        QTest::newRow("sensor that refuses the scale")
            << "tonebox" << QStringList{"set", "depth-sensor=6000m"} << 5 << "" << none << ""
            << "tonebox set: depth-scale=1.000 is outside 0.021 to 0.400 ms/m.";
        // An entry off the list gives exit code 2 and the whole list, unlike the range refusals,
        // which give 5.
        QTest::newRow("sample time off the list")
            << "tonebox" << QStringList{"set", "sample-time=3"} << 2 << "" << none << ""
            << "tonebox set: sample-time is one of 0.5|1.5|2.5|3.5|4.5|5.5|6.5|7.5|8.5|9.5.";
        // A comma decimal is not read as a number.
        QTest::newRow("not a number")
            << "tonebox" << QStringList{"set", "ccf-delay=1,5"} << 2 << "" << none << ""
            << "tonebox set: ccf-delay needs a number, not \"1,5\".";
        QTest::newRow("unknown field")
            << "tonebox" << QStringList{"set", "speed=1"} << 2 << "" << none << ""
            << "tonebox set: unknown field \"speed\".";
        // A duplicate is refused even though each value would be taken on its own.
        QTest::newRow("given twice")
            << "tonebox" << QStringList{"set", "ccf-delay=1", "ccf-delay=2"} << 2 << "" << none
            << ""
            << "tonebox set: the field \"ccf-delay\" is given twice.";
        QTest::newRow("no subcommand") << "tonebox" << QStringList{"put"} << 2 << "" << none << ""
                                       << "tonebox: expected \"get\" or \"set FIELD=VALUE...\".";
        // The 5 comes from setTargetTpdrRangeWait(5) in the test body and is reported as a whole
        // number.
        QTest::newRow("transceiver get")
            << "transceiver" << QStringList{"get"} << 0 << "range-wait" << QJsonValue(5) << "good"
            << "";
        // A TAT derived from the channel is reported with state "good", not "set", even though it
        // changed.
        QTest::newRow("channel brings its TAT")
            << "transceiver" << QStringList{"set", "pkb-channel=12"} << 0 << "tat"
            << QJsonValue("HPR400") << "good"
            << "";
        // A TAT given on the same command line takes precedence over the one the channel would
        // bring.
        QTest::newRow("TAT given wins")
            << "transceiver" << QStringList{"set", "pkb-channel=12", "tat=250.0ms"} << 0 << "tat"
            << QJsonValue("250.0ms") << "set"
            << "";
        QTest::newRow("range in ms") << "transceiver" << QStringList{"set", "display=ms"} << 0
                                     << "display" << QJsonValue("ms") << "set"
                                     << "";
        QTest::newRow("repeat time too short")
            << "transceiver" << QStringList{"set", "repeat-time=1"} << 5 << "" << none << ""
            << "transceiver set: repeat-time=1 is outside 2 to 10 s.";
        // The transceiver's range-wait takes whole numbers only, while the tonebox field of the
        // same name takes 2.5.
        QTest::newRow("range wait in part seconds")
            << "transceiver" << QStringList{"set", "range-wait=2.5"} << 2 << "" << none << ""
            << "transceiver set: range-wait needs a whole number.";
    }
    void settingsGroups() {
        QFETCH(QString, group);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, state);
        QFETCH(QString, error);
        FakeServices fx;
        clsSettings& s = fx.settings;
        // Starting from Defaults and then pinning three transceiver values gives every row a known
        // starting point, such as the range-wait of 5 that "transceiver get" expects.
        s.Defaults();
        s.setTargetTpdrRangeWait(5);
        s.setRepeatTcvrTime(5);
        s.setTcvrPKBChannel(1);
        // Any group name other than "tonebox" selects the transceiver group.
        const SettingsGroup g =
            group == QLatin1String("tonebox") ? ToneboxGroup() : TransceiverGroup();
        // Taken before the run, so that a refusal can be shown to have left every field as it was.
        const QVariantList before = Snapshot(*g.table, s);
        Report report;
        const QString err = StandardError([&] { RunSettingsGroup(g, args, s, report); });
        QCOMPARE(int(report.commandCode), exitCode);
        QCOMPARE(err, error);
        // On a refusal nothing may be written to the settings and no values may be reported.
        if (exitCode != 0) {
            QCOMPARE(Snapshot(*g.table, s), before);
            QVERIFY(report.values.isEmpty());
            return;
        }
        // Every field is reported, the one asked for as expected.
        QCOMPARE(report.values.keys().size(), g.table->rows.size());
        const QJsonObject entry = report.values.value(key).toObject();
        QCOMPARE(entry.value("value"), value);
        QCOMPARE(entry.value("state").toString(), state);
        // The unit must be the one the field table lists for that key.
        QCOMPARE(entry.value("unit").toString(), QLatin1String(g.table->Find(key)->unit));
    }

    // multitat get: each position under its key, the time a JSON number; a refused entry
    // stops set before anything is written.
    void multiTAT_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // get reads both groups of positions, so it sends two frames.
        QTest::addColumn<int>("reads"); // frames sent besides the firmware read
        QTest::addColumn<QString>("error");
        QTest::newRow("get") << QStringList{"get"} << 0 << 2 << "";
        // The range is only checked after both groups are read, so this refusal still sends two
        // frames, and its exit code is 5.
        QTest::newRow("out of range, by key")
            << QStringList{"set", "tat3=900"} << 5 << 2
            << "multitat set: position 3: 900 is outside 62.5 to 875 ms.";
        // A position can be given as a bare number as well as by its key. A parse refusal comes
        // before any frame is sent.
        QTest::newRow("not a time")
            << QStringList{"set", "3=abc"} << 2 << 0
            << "multitat set: position 3 needs a number from 62.5 to 875 ms, not \"abc\".";
        // Keys run from tat0 to tat9, so tat10 cannot be parsed.
        QTest::newRow("no such key")
            << QStringList{"set", "tat10=700"} << 2 << 0
            << "multitat set: expected POSITION=MS with a position 0 to 9, not \"tat10=700\".";
    }
    void multiTAT() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(int, reads);
        QFETCH(QString, error);
        TaskFixture fx;
        // Sets the fixture up for a multi-TAT unit before the replies to the two group reads are
        // queued.
        fx.Unit(UnitText::MultiTAT);
        // 100 to 300 ms, then 350 to 550 ms.
        fx.Reply(TATReadFrame(1),
                 Bytes({0x09, 0xAF, 0x0E, 0x91, 0x13, 0x73, 0x18, 0x55, 0x1D, 0x37}));
        // The reply to the second group; the times it holds are the ones named in the comment
        // above.
        fx.Reply(TATReadFrame(2),
                 Bytes({0x22, 0x19, 0x26, 0xFB, 0x2B, 0xDD, 0x30, 0xBF, 0x35, 0xA1}));
        ConsoleProgress progress;
        ConsoleMultiTAT console(fx.objects, progress);
        Report report;
        const QString err = StandardError([&] { console.Run(args, report); });
        QCOMPARE(int(report.commandCode), exitCode);
        QCOMPARE(err, error);
        // Checks the number of frames sent against the reads column.
        QCOMPARE(fx.Sent().size(), reads);
        if (exitCode != 0)
            return;
        const QJsonObject tat3 = report.values.value("tat3").toObject();
        // The time must be a JSON number, not text.
        QVERIFY(tat3.value("value").isDouble());
        QCOMPARE(tat3.value("value").toDouble(), 250.0);
        QCOMPARE(tat3.value("unit").toString(), QStringLiteral("ms"));
        QCOMPARE(tat3.value("state").toString(), QStringLiteral("good"));
        // tat9 is the last position of the second group, so this check covers the second reply as
        // well.
        QCOMPARE(report.values.value("tat9").toObject().value("value").toDouble(), 550.0);
        // The readable text also lists each position as "N: ms".
        QVERIFY(report.text.contains(QStringLiteral("3: 250")));
    }
};

VUZ_TEST_GUILESS_MAIN(tst_settingsgroups)
#include "tst_settingsgroups.moc"
