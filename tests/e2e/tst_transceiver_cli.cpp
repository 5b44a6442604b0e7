// The console's range and command against the program's own simulated bench
// (--simulate --sim-unit transceiver-b): the lines, the JSON and the exit codes.

#include "support/CliProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Result = CliResult;

// A settings folder with the default settings (no pause between commands) and the sample
// transceiver data file.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        // VUZ_BUILD_DIR must name a folder holding the settings file and TCVRDATA.TXT; qFatal
        // stops the whole test run without them.
        const QString build = qEnvironmentVariable("VUZ_BUILD_DIR");
        QFile in(build + "/VUZedurivez.INI");
        if (!in.open(QIODevice::ReadOnly))
            qFatal("no settings file in the build folder");
        QByteArray ini = in.readAll();
        // Only an exact "DelayBetweenCmds=1.5" line is replaced; any other text leaves the pause
        // in place.
        ini.replace("DelayBetweenCmds=1.5", "DelayBetweenCmds=0");
        QFile out(dir.filePath("VUZedurivez.INI"));
        if (!out.open(QIODevice::WriteOnly) || out.write(ini) != ini.size())
            qFatal("cannot write the settings copy");
        // The copied data file is where range looks up a channel's values; channel 13 is refused
        // because it is absent.
        QFile::copy(build + "/TCVRDATA.TXT", dir.filePath("TCVRDATA.TXT"));
    }
    // Every run uses this folder's settings and the simulated bench with the transceiver-b unit;
    // the test's own arguments follow.
    Result run(const QStringList& args) {
        return RunCliProgram(
            QStringList{"--settings-dir", dir.path(), "--simulate", "--sim-unit", "transceiver-b"} +
            args);
    }
};
} // namespace

class tst_transceiver_cli : public QObject {
    Q_OBJECT

private slots:
    // The ranges of one console command are one session in the unit records.
    void rangeCountIsOneRecord() {
        // The QTemporaryDir is removed with the Folder, so each test starts from the same copied
        // settings and no records.
        Folder f;
        const QString records = f.dir.filePath("records.sqlite");
        // Three ranges are taken in one command, and all of them go to the records database.
        QCOMPARE(f.run({"--records", records, "range", "--channel", "12", "--count", "3"}).exitCode,
                 0);
        // The history run has no --simulate: it only reads back the records the range run wrote.
        const Result h = RunCliProgram({"--settings-dir", f.dir.path(), "--records", records,
                                        "--json", "history", "--kind", "range"});
        QCOMPARE(h.exitCode, 0);
        const QJsonArray events = QJsonDocument::fromJson(h.out).object()["results"].toArray();
        // One event holds all three ranges, so the count does not become three records.
        QCOMPARE(events.size(), 1);
        const QJsonObject e = events[0].toObject();
        QCOMPARE(e["outcome"].toString(), QStringLiteral("success"));
        QCOMPARE(e["details"].toObject()["ranges"].toArray(), (QJsonArray{705.0, 705.0, 705.0}));
    }

    void rangeOnChannel12() {
        Folder f;
        const QString csv = f.dir.filePath("ranges.csv");
        // Without --count the run reports 25000, and --csv writes the range log to the given file.
        const Result r = f.run({"--json", "range", "--channel", "12", "--csv", csv});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        const QJsonObject run = json["results"].toArray().at(0).toObject();
        QCOMPARE(run["count"].toInt(), 25000);
        QCOMPARE(run["range"].toDouble(), 705.0);
        QVERIFY(
            json["lines"].toArray().at(0).toString().endsWith(":   1-way Range = 705.0 metres"));
        QFile log(csv);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Unit, firmware, type, test, time and an empty line; the table's header, one range,
        // the last newline.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(3), QByteArray("Test,Transponder-to-Transponder Test"));
        QVERIFY(lines.at(7).endsWith("1-way Range = 705.0 metres"));
    }

    void channelWithoutDataIsRefused() {
        Folder f;
        const Result r = f.run({"range", "--channel", "13"}); // not in the data file
        // A channel absent from the data file exits with 5, and the reason goes to standard error.
        QCOMPARE(r.exitCode, 5);
        QVERIFY(r.err.contains("Channel Data not found"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("range without a channel") << QStringList{"range"};
        QTest::newRow("channel 100") << QStringList{"range", "--channel", "100"};
        QTest::newRow("count 0") << QStringList{"range", "--channel", "12", "--count", "0"};
        QTest::newRow("channel on another command") << QStringList{"status", "--channel", "12"};
        QTest::newRow("command without an address") << QStringList{"command", "enable"};
        QTest::newRow("address on range")
            << QStringList{"range", "--channel", "12", "--address", "0103"};
        QTest::newRow("icf out of range")
            << QStringList{"command", "enable", "--address", "01", "--icf", "15"};
    }
    // Every row must stop as a usage error with exit code 2, before anything is transmitted or a
    // range is printed.
    void usageErrors() {
        QFETCH(QStringList, args);
        Folder f;
        const Result r = f.run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.out.contains("Transmitting"));
        QVERIFY(!r.out.contains("Range ="));
    }

    void enableAndTheReleaseSafeguard() {
        Folder f;
        // Address 0103 answers on the simulated bench, so enable succeeds with exit code 0.
        Result r = f.run({"command", "enable", "--address", "0103"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(":   Reply received (Enable)"));
        // Primary release without --confirm is refused with code 2, and the error names the
        // missing option.
        r = f.run({"command", "primary-release", "--address", "0103"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.out.contains("Transmitting"));
        QVERIFY(r.err.contains("--confirm"));
        // A run that transmits but gets too few bytes back exits with 4.
        r = f.run({"command", "enable", "--address", "0203"}); // nobody at address 2
        QCOMPARE(r.exitCode, 4);
        QVERIFY(r.out.contains("Less than expected number of bytes returned by Transceiver"));
        r = f.run({"command", "fire", "--address", "0103"});
        QCOMPARE(r.exitCode, 2);
    }

    // The delay the status reply measured is a number in JSON, the one the text line shows.
    void statusDelayIsANumber() {
        Folder f;
        // The JSON output carries both the results and the text lines, so the delay can be checked
        // against its own printed line.
        const Result r = f.run({"--json", "command", "get-status", "--address", "0103"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json["command"].toString(), QString("command"));
        const QJsonObject result = json["results"].toArray().at(0).toObject();
        QVERIFY2(result["statusDelayMs"].isDouble(), r.out.constData());
        // Formats the JSON number with one decimal, as the text line shows it; for example, 220
        // becomes "Status Delay = 220.0 mSec".
        const QString line = QStringLiteral("Status Delay = %1 mSec")
                                 .arg(result["statusDelayMs"].toDouble(), 0, 'f', 1);
        bool shown = false;
        for (const QJsonValue& l : json["lines"].toArray())
            shown = shown || l.toString().contains(line);
        QVERIFY2(shown, r.out.constData());
    }
};

VUZ_TEST_GUILESS_MAIN(tst_transceiver_cli)
#include "tst_transceiver_cli.moc"
