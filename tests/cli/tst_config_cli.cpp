#include "config/Secrets.h"
#include "production/ConfigFile.h"
#include "support/CliProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// vuzedurivez-cli config save, diff and apply end to end: the built program against the bench
// simulator, with a settings folder of its own that holds a depth password the test knows.
class TstConfigCli : public QObject {
    Q_OBJECT

    // The quick settings with a depth password the test knows, and its password files.
    struct Bench : CliBench {
        explicit Bench(const sim::TransponderProfile& profile = {})
            : CliBench(profile, "\r\n[ACCESS]\r\nDepthPassword=" +
                                    MakeSecretHash("brine").toLatin1() + "\r\n") {
            WriteTestFile(dir.filePath("good"), "brine\n");
            WriteTestFile(dir.filePath("wrong"), "gravel\n");
        }
        CliResult run(const QStringList& args) {
            return RunCliProgram(Args() + QStringList{"--answer", "yes"} + args);
        }
        // The write frames (W, F) the unit has taken since the last call.
        int Writes() {
            int n = 0;
            for (const QByteArray& f : simulator.receivedFrames())
                n += f.startsWith("!W") || f.startsWith("!F");
            simulator.clearReceivedFrames();
            return n;
        }
        QByteArray Save(const QStringList& extra = {}) {
            const CliResult r = run(QStringList{"config", "save", File("saved.json")} + extra);
            if (r.exitCode != 0)
                qWarning("%s", r.err.constData());
            QFile f(File("saved.json"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }
    };

    static QByteArray Config(const QByteArray& groups) {
        return R"({"format": "vuzedurivez-configuration", "version": 1, )" + groups + "}";
    }

private slots:
    // Saved from one kind of unit, applied to another holding other values: afterwards the
    // unit holds the file, and a second apply writes nothing.
    void saveApplyDiff() {
        Bench from(sim::TransponderProfile::superBeaconet());
        const QByteArray saved = from.Save();
        const ConfigFileRead read = ConfigFile::Parse(saved);
        QVERIFY2(read.ok(), qPrintable(read.Lines("saved").join('\n')));
        QVERIFY(read.config.Section("general"));
        QVERIFY(read.config.Section("depth"));
        QVERIFY(read.config.Section("navigation"));
        QVERIFY(!read.config.savedFrom.firmware.isEmpty());
        QCOMPARE(from.Writes(), 0);

        // The other unit: the same kind with another turn-around time, channel and offset.
        Bench to(sim::TransponderProfile::superBeaconet());
        const ConfigSection* general = read.config.Section("general");
        const ConfigSection* depth = read.config.Section("depth");
        QVERIFY(general->Find("tat") && depth->Find("zero-offset"));
        WriteTestFile(to.File("other.json"),
                      Config(R"("general": {"tat": 500}, "depth": {"zero-offset": 9})"));
        CliResult r =
            to.run({"config", "apply", to.File("other.json"), "--password-file", to.File("good")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(to.Writes() > 0);
        r = to.run({"config", "diff", to.File("other.json")});
        QCOMPARE(r.exitCode, 0);
        WriteTestFile(to.File("saved.json"), saved);
        r = to.run({"config", "diff", to.File("saved.json")});
        QCOMPARE(r.exitCode, 8);
        to.Writes();
        r = to.run({"--json", "config", "apply", to.File("saved.json"), "--password-file",
                    to.File("good")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QJsonObject json = r.json();
        QCOMPARE(json["command"].toString(), QString("config apply"));
        QCOMPARE(json["exitCode"].toInt(), 0);
        int verified = 0;
        for (const QJsonValue& row : json["results"].toArray())
            verified += row["check"].toString() == "verified";
        QCOMPARE(verified, 2); // tat and zero-offset
        QVERIFY(json["results"].toArray().size() > verified);
        to.Writes();

        r = to.run({"config", "diff", to.File("saved.json")});
        QVERIFY2(r.exitCode == 0, r.out.constData());
        QVERIFY(r.out.contains("The unit holds the configuration."));
        r = to.run({"config", "apply", to.File("saved.json")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(to.Writes(), 0);
    }

    // A file of one field writes only its group; diff lists it as key: unit -> file; a dry run
    // writes nothing.
    void partialFileAndDryRun() {
        Bench b;
        // This unit holds no turn-around time table: that group is listed, never applied.
        WriteTestFile(b.File("tat.json"),
                      Config(R"("general": {"tat": 375}, "multitat": {"tat1": 250})"));
        CliResult r = b.run({"config", "diff", b.File("tat.json")});
        QCOMPARE(r.exitCode, 8);
        QVERIFY2(r.out.contains("general:\n  tat: 250 -> 375\n"), r.out.constData());
        QVERIFY2(r.out.contains("multitat:\n  tat1: not held by this unit's firmware, not "
                                "applied\n"),
                 r.out.constData());
        r = b.run({"config", "apply", b.File("tat.json"), "--dry-run"});
        QCOMPARE(r.exitCode, 8);
        QCOMPARE(b.Writes(), 0);
        r = b.run({"config", "apply", b.File("tat.json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("tat: 375 verified"));
        QVERIFY(r.out.contains("tat1: not held by this unit's firmware, not applied"));
        const QList<QByteArray> frames = b.simulator.receivedFrames();
        int writes = 0;
        for (const QByteArray& f : frames)
            if (f.startsWith("!W") || f.startsWith("!F")) {
                ++writes;
                QVERIFY2(!f.startsWith("!F"), f.constData()); // no navigation write
            }
        QVERIFY(writes >= 1);
    }

    // A wrong or missing depth password writes nothing at all, not even the other groups.
    void passwords_data() {
        QTest::addColumn<QStringList>("password");
        QTest::newRow("wrong") << QStringList{"--password-file", "wrong"};
        QTest::newRow("missing") << QStringList{};
    }
    void passwords() {
        QFETCH(QStringList, password);
        Bench b(sim::TransponderProfile::superBeaconet());
        if (!password.isEmpty())
            password[1] = b.File(password[1]);
        WriteTestFile(b.File("c.json"),
                      Config(R"("general": {"tat": 375}, "depth": {"zero-offset": 9})"));
        const CliResult r = b.run(QStringList{"config", "apply", b.File("c.json")} + password);
        QCOMPARE(r.exitCode, 5);
        QVERIFY2(r.err.contains("depth password is wrong or was not given; nothing was written"),
                 r.err.constData());
        QCOMPARE(b.Writes(), 0);
    }

    // A unit that stops answering half-way: the apply stops there (the navigation is not
    // written), reads back and says what the unit holds against the file.
    void silentHalfWay() {
        Bench b;
        WriteTestFile(b.File("c.json"),
                      Config(R"("general": {"tat": 375}, "navigation": {"hpr-channel": "B05"})"));
        // Every try of the general write goes unanswered.
        sim::Fault fault = sim::Fault::noReply(10);
        fault.letters = "W";
        b.simulator.injectFault(fault);
        const CliResult r = b.run({"--json", "config", "apply", b.File("c.json")});
        QVERIFY2(r.exitCode == 3 || r.exitCode == 4, r.err.constData());
        QVERIFY2(r.err.contains("general: not written"), r.err.constData());
        for (const QByteArray& f : b.simulator.receivedFrames())
            QVERIFY2(!f.startsWith("!F"), f.constData());
        const QJsonArray rows = r.json()["results"].toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]["key"].toString(), QString("hpr-channel"));
        QCOMPARE(rows[1]["check"].toString(), QString("not verified"));
        QCOMPARE(rows[1]["unit"].toString(), QString("B03"));
        // The general row says what the unit holds now, whichever it is.
        const bool tatHeld = rows[0]["unit"].toDouble() == 375.0;
        QCOMPARE(rows[0]["check"].toString(), QString(tatHeld ? "verified" : "not verified"));
    }

    // Bad files are refused with their place before the unit is touched; a save never leaves
    // a half file and never replaces what is not a regular file.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("malformed") << QByteArray("{\"format\": ") << "line 1, column 12";
        QTest::newRow("other format")
            << QByteArray(R"({"format": "plan", "version": 1})") << "not a unit configuration";
        QTest::newRow("newer") << QByteArray(
                                      R"({"format": "vuzedurivez-configuration", "version": 3})")
                               << "version 3 is newer";
        QTest::newRow("out of range")
            << Config(R"("multitat": {"tat2": 900})") << "tat2=900 is out of range";
        QTest::newRow("unknown key")
            << Config(R"("general": {"tatt": 1})") << "general has no field \"tatt\"";
    }
    void badFiles() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        Bench b;
        WriteTestFile(b.File("bad.json"), text);
        for (const char* sub : {"diff", "apply"}) {
            const CliResult r = b.run({"config", sub, b.File("bad.json")});
            QCOMPARE(r.exitCode, 5);
            QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
            QVERIFY(b.simulator.receivedFrames().isEmpty());
        }
    }
    void saveTargets() {
        Bench b;
        CliResult r = b.run({"config", "save", "/dev/null"});
        QCOMPARE(r.exitCode, 5);
        QVERIFY(r.err.contains("is not a regular file"));
        QVERIFY(b.simulator.receivedFrames().isEmpty());
        r = b.run({"config", "save", b.File("missing-folder/c.json")});
        QCOMPARE(r.exitCode, 5);
        QVERIFY(!QFile::exists(b.File("missing-folder/c.json")));
        // A unit that cannot be read in full leaves the old file as it was.
        WriteTestFile(b.File("keep.json"), "old");
        b.simulator.injectFault(sim::Fault::noReply(50));
        r = b.run({"config", "save", b.File("keep.json")});
        QVERIFY(r.exitCode != 0);
        QFile keep(b.File("keep.json"));
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("old"));
    }
};

VUZ_TEST_GUILESS_MAIN(TstConfigCli)
#include "tst_config_cli.moc"
