/*
 * Checks that each settings write, download, initialise and battery-life estimate leaves its event
 * in the unit records. Each test runs the console program as a child process against a simulated
 * bench, with `--records` pointing at a SQLite file in the bench directory. A second run, `history
 * --json` on the same settings directory, reads the events back. Stored turns that newest-first
 * list into oldest-first, and OnlyOfKind picks out the single event of a kind. The data-driven
 * write test covers one field of each settings group. It compares the stored value before the
 * write, the value after it, whether the write was verified, and the end of the summary.
 */
#include "download/HexFileBuilder.h"
#include "support/CliProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Lets TransponderProfile be a QTest data column, so writesKeepBeforeAndAfter can QFETCH it.
Q_DECLARE_METATYPE(sim::TransponderProfile)

// Every write of the settings commands and every download becomes one event in the unit
// records, stored where --records says: the console program on the simulated bench, then
// `history --json` to read back what it stored.
class TestRecordedTasks : public QObject {
    Q_OBJECT

    // The events stored by a run of args on bench, oldest first.
    static QJsonArray Stored(CliBench& bench, const QString& records) {
        // Reads with the bench's settings directory and the same records file. A failed history
        // run only logs a warning and returns whatever results came back, so the caller's own
        // checks report the failure.
        const CliResult run = RunCliProgram(QStringList{"--settings-dir", bench.dir.path(),
                                                        "--records", records, "--json", "history"});
        if (run.exitCode != 0)
            qWarning("history: %s", run.err.constData());
        QJsonArray newestFirst = run.json().value("results").toArray();
        QJsonArray events;
        for (qsizetype i = newestFirst.size() - 1; i >= 0; --i)
            events.append(newestFirst.at(i));
        return events;
    }
    static QJsonObject OnlyOfKind(const QJsonArray& events, const QString& kind) {
        QJsonArray found;
        for (const QJsonValue& e : events)
            if (e.toObject().value("kind").toString() == kind)
                found.append(e);
        // Warns when there is not exactly one event of the kind, then returns the first match, or
        // an empty object if there was none.
        if (found.size() != 1)
            qWarning("%d events of kind %s", int(found.size()), qPrintable(kind));
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }

private slots:
    // Initialise and the battery-life estimate talk to the unit: each leaves its event.
    void initialiseAndBatteryLife() {
        CliBench bench(sim::TransponderProfile::toneFirmware());
        const QString records = bench.File("records.sqlite");
        for (const char* command : {"initialise", "battery-life"}) {
            const CliResult run =
                RunCliProgram(bench.Args() + QStringList{"--records", records, command});
            QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
        }
        const QJsonArray events = Stored(bench, records);
        QCOMPARE(OnlyOfKind(events, "initialise").value("outcome").toString(),
                 QStringLiteral("success"));
        QJsonObject life;
        // The battery-life event is found by its details group, not its kind. If several match,
        // the last one wins.
        for (const QJsonValue& e : events)
            if (e.toObject()["details"].toObject()["group"].toString() == "battery life")
                life = e.toObject();
        QCOMPARE(life.value("outcome").toString(), QStringLiteral("success"));
        QVERIFY(life["details"].toObject()["hoursLeft"].toDouble() >= 0);
        QVERIFY2(
            life["details"].toObject()["summary"].toString().contains("hours left, Voltage = "),
            QJsonDocument(life).toJson().constData());
    }

    // One write of each settings window's group: the field by its key, the value the unit
    // held and the value written, and whether reading the unit back found it.
    void writesKeepBeforeAndAfter_data() {
        QTest::addColumn<sim::TransponderProfile>("unit");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("summary");
        // Before, after and summary are compared as text. The timed-release row gives a null
        // before, which skips that comparison. The summary is matched only as an ending, e.g.
        // "250.0 -> 375.0 ms, verified".
        QTest::newRow("general tat")
            << sim::TransponderProfile::superBeaconet() << QStringList{"general", "set", "tat=375"}
            << QByteArray() << "general"
            << "tat"
            << "250.0"
            << "375.0" << true << "250.0 -> 375.0 ms, verified";
        QTest::newRow("multi-TAT position 3")
            << sim::TransponderProfile::multiTatUnit() << QStringList{"multitat", "set", "3=700"}
            << QByteArray() << "multitat"
            << "tat3"
            << "250"
            << "700" << true << "verified";
        QTest::newRow("depth telemetry, not read back")
            << sim::TransponderProfile::statusTelemetryUnit()
            << QStringList{"depth", "set", "telemetry=off"} << QByteArray() << "depth"
            << "telemetry"
            << "status"
            << "off" << false << "not read back";
        QTest::newRow("timed release")
            << sim::TransponderProfile::timedReleaseUnit()
            << QStringList{"timed-release", "set", "12.3"} << QByteArray() << "timedRelease"
            << "hours" << QString() << "12.3" << true << "verified";
    }
    void writesKeepBeforeAndAfter() {
        QFETCH(sim::TransponderProfile, unit);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, group);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, verified);
        QFETCH(QString, summary);
        CliBench bench(unit);
        const QString records = bench.File("records.sqlite");
        const CliResult run =
            RunCliProgram(bench.Args() + QStringList{"--records", records} + args, input);
        QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());

        const QJsonArray events = Stored(bench, records);
        const QJsonObject write = OnlyOfKind(events, "write");
        QVERIFY2(!write.isEmpty(), QJsonDocument(events).toJson().constData());
        QCOMPARE(write.value("outcome").toString(), QStringLiteral("success"));
        const QJsonObject details = write.value("details").toObject();
        QCOMPARE(details.value("group").toString(), group);
        QJsonObject value;
        for (const QJsonValue& v : details.value("values").toArray())
            if (v.toObject().value("field").toString() == field)
                value = v.toObject();
        QVERIFY2(!value.isEmpty(), QJsonDocument(details).toJson().constData());
        if (!before.isNull())
            QCOMPARE(value.value("before").toString(), before);
        QCOMPARE(value.value("after").toString(), after);
        QCOMPARE(value.value("verified").toBool(), verified);
        QVERIFY2(details.value("summary").toString().endsWith(summary),
                 qPrintable(details.value("summary").toString()));
        // The read the command starts with is recorded too, before the write.
        QVERIFY(events.first().toObject().value("kind").toString() == "read");
        QCOMPARE(events.first().toObject().value("details").toObject().value("group").toString(),
                 group);
    }

    // A download names its file and the SHA-256 of the bytes it sent, the firmware the unit
    // had and how many lines went out.
    void downloadKeepsTheFileDigest() {
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        // The simulated unit takes 2500 ms to erase before the download.
        unit.eraseTimeMs = 2500;
        CliBench bench(unit);
        const QString hex = bench.File("FIRMWARE.DLD");
        // One linear-address record and six data records, four of them 16 addresses apart from
        // 0x0200, then the end-of-file record.
        QStringList lines{hexfile::linearAddress(), hexfile::data(0x0100)};
        for (int i = 0; i < 4; ++i)
            lines << hexfile::data(0x0200 + 16 * i);
        lines << hexfile::data(0x7FF0) << hexfile::endOfFile();
        QVERIFY(hexfile::write(hex, lines));
        const QString pw = bench.File("pw.txt");
        // The download reads its password from this file through --password-file.
        WriteTestFile(pw, "brine\n");
        const QString records = bench.File("records.sqlite");
        const CliResult run =
            RunCliProgram(bench.Args() + QStringList{"--records", records, "--password-file", pw,
                                                     "download", hex});
        QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());

        QFile file(hex);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The digest is taken from the file as it sits on disk after the run, and must match the
        // stored sha256. The number of lines sent is only checked to be positive.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        const QJsonObject event = OnlyOfKind(Stored(bench, records), "download");
        QCOMPARE(event.value("outcome").toString(), QStringLiteral("success"));
        const QJsonObject details = event.value("details").toObject();
        QCOMPARE(details.value("file").toString(), QStringLiteral("FIRMWARE.DLD"));
        QCOMPARE(details.value("path").toString(), hex);
        QCOMPARE(details.value("sha256").toString(), digest);
        QVERIFY(details.value("linesSent").toInt() > 0);
    }
};

VUZ_TEST_GUILESS_MAIN(TestRecordedTasks)
#include "tst_recorded_tasks.moc"
