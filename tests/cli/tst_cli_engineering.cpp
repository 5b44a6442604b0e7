/*
 * Runs the console program's engineering commands as a child process against a bench simulator and
 * checks the exit code, the JSON on stdout, the messages on stderr and the frames the simulator
 * received. Each test builds its own Bench, which starts the simulator, writes a settings folder
 * holding the hashed access word, and writes small files holding right and wrong words. Bench::run
 * puts the settings folder, the simulator's port and --json before the test's own arguments. Tests
 * that run the program twice on one Bench rely on the simulator keeping its memory between runs.
 */
#include "config/Secrets.h"
#include "sim/BenchSimulator.h"

#include "support/CliProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The console's engineering commands as a separate process against the bench simulator:
// the access word and the calibration password, calibrate, calcheck and tanktest.
class TstCliEngineering : public QObject {
    Q_OBJECT

    using Result = CliResult;

    // A simulator, a quick settings folder whose [ACCESS] holds the hash of the test's access
    // word, and the files the commands read the words from.
    struct Bench {
        sim::BenchSimulator simulator;
        QTemporaryDir dir;

        // A simulator that fails to start stops the whole test program through qFatal, not just
        // the current test.
        explicit Bench(const sim::TransponderProfile& profile = {}) {
            QString error;
            if (!simulator.start(&error))
                qFatal("simulator: %s", qPrintable(error));
            simulator.setProfile(profile);
            QByteArray ini = QuickSettingsIni();
            // The hash is made from the upper-case word while the access file holds it in lower
            // case, and the tests expect that file to be accepted.
            ini += "\r\n[ACCESS]\r\nEngineeringAccess=" +
                   MakeSecretHash(QStringLiteral("TANKWORD")).toLatin1() + "\r\n";
            // The quick settings come first and the [ACCESS] section is appended after them, with
            // CRLF line ends.
            Write("VUZedurivez.INI", ini);
            Write("access", "tankword\n");
            // The wrong access word differs from the right one by a single letter, and the wrong
            // password differs from the right one only in case.
            Write("wrong-access", "tankwort\n");
            Write("password", "brine\n");
            Write("wrong-password", "Brine\n");
        }
        void Write(const QString& name, const QByteArray& bytes) {
            WriteTestFile(dir.filePath(name), bytes);
        }
        QString File(const QString& name) const { return dir.filePath(name); }

        Result run(const QStringList& args, const QByteArray& input = {}) {
            // COM1 is mapped to the simulator's device. The test's arguments follow these fixed
            // options, and input is what the program reads on stdin.
            QStringList all{"--settings-dir", dir.path(), "--port",
                            "COM1=" + simulator.transponderDevice(), "--json"};
            all += args;
            return RunCliProgram(all, input);
        }

        // The frames with these command letters, in hex.
        QStringList Frames(const QByteArray& letters) const {
            QStringList out;
            // Frames shorter than two bytes are skipped. Byte 1 is matched against the letters,
            // and the hex is upper case with spaces, the same form as the expected strings in the
            // tests.
            for (const QByteArray& f : simulator.receivedFrames())
                if (f.size() > 1 && letters.contains(f.at(1)))
                    out << QString::fromLatin1(f.toHex(' ').toUpper());
            return out;
        }
    };

private slots:
    // With --positions-ready the program asks nothing on the terminal. Ten C frames are expected,
    // and only the first and the last are compared in full.
    void calibrateWithAFixture() {
        Bench b;
        const Result r = b.run({"calibrate", "--access-file", b.File("access"), "--password-file",
                                b.File("password"), "--positions-ready"});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.json().value("status").toString(), QString("Calibration complete"));
        const QStringList frames = b.Frames("C");
        QCOMPARE(frames.size(), 10);
        QCOMPARE(frames.first(), QString("21 43 00 00 00 00"));
        QCOMPARE(frames.last(), QString("21 43 00 00 09 00"));
    }

    // A wrong word writes nothing and exits 5.
    void refusedWords_data() {
        // Both columns hold file names, which refusedWords turns into paths with b.File.
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("password");
        QTest::newRow("access word") << "wrong-access"
                                     << "password";
        QTest::newRow("calibration password") << "access"
                                              << "wrong-password";
    }
    void refusedWords() {
        QFETCH(QString, access);
        QFETCH(QString, password);
        Bench b;
        const Result r = b.run({"calibrate", "--access-file", b.File(access), "--password-file",
                                b.File(password), "--positions-ready"});
        QCOMPARE(r.exitCode, 5);
        // None of the letters C, W, w or F may reach the unit, and stderr must not echo the access
        // word read from the file.
        QVERIFY(b.Frames("CWwF").isEmpty());
        QVERIFY(!r.err.contains("tankword"));
    }

    // Without --positions-ready the program prompts on stdin. Three empty lines store three
    // positions, then "abort" gives exit 130, and the prompt for the next position is on stderr.
    void calibrateAskedOnTheTerminalThenAborted() {
        Bench b;
        const Result r = b.run(
            {"calibrate", "--access-file", b.File("access"), "--password-file", b.File("password")},
            "\n\n\nabort\n");
        QCOMPARE(r.exitCode, 130);
        QCOMPARE(b.Frames("C").size(), 3);
        QCOMPARE(r.json().value("status").toString(), QString("Calibration aborted"));
        QVERIFY2(r.json().value("partial").toString().contains("Positions 0 to 2 were stored"),
                 r.out.constData());
        QVERIFY(r.err.contains("Turn both channel selectors to 3"));
    }

    // Order matters here: calcheck runs first, against the factory tables, and then the calibrate
    // run rewrites the tables with the faulty selector in place. The calibrate run's own result is
    // not checked.
    void calcheckVerdicts() {
        sim::TransponderProfile faulty;
        faulty.selectorFault = sim::SelectorFault::misread(2, 6);
        Bench b(faulty);
        // The factory tables pass; after a calibration with the misread knob they do not.
        Result r = b.run({"calcheck", "--access-file", b.File("access")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.json().value("result").toString(), QString("PASS"));
        const QJsonObject first = r.json().value("results").toArray().first().toObject();
        QCOMPARE(first.value("position").toInt(-1), 0);
        // isDouble requires the selector value as a JSON number, not as text.
        QVERIFY(first.value("selector1").isDouble());
        QCOMPARE(first.value("selector1").toInt(), 0x10);
        b.run({"calibrate", "--access-file", b.File("access"), "--password-file",
               b.File("password"), "--positions-ready"});
        r = b.run({"calcheck", "--access-file", b.File("access")});
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(r.json().value("selector1").toString(), QString("PASS"));
        QCOMPARE(r.json().value("selector2").toString(), QString("FAIL"));
        QCOMPARE(r.json().value("result").toString(), QString("FAIL"));
    }

    // The run with "--answer no" must leave its writes in place. The two bytes read back from the
    // simulator's memory equal the last two bytes of the first expected frame.
    void tanktestStepKeepsOrRestores() {
        Bench b(sim::TransponderProfile::toneFirmware());
        Result r =
            b.run({"tanktest", "sl", "0", "--access-file", b.File("access"), "--answer", "no"});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(b.Frames("WwF"),
                 (QStringList{"21 57 E0 00 03 02 0C 20", "21 57 E0 00 05 01 64",
                              "21 46 00 00 00 01 10", "21 57 E0 00 0A 01 00",
                              "21 77 00 00 00 14 00 C8 00 CB 00 0C 56 50 FF FF FF FF 00 0C A4 53 "
                              "FF FF FF FF"}));
        QVERIFY(r.json().value("restorePending").toBool() == false);
        QCOMPARE(b.simulator.readMemory(0xE0, 0x0003, 2).toHex(), QByteArray("0c20"));

        // Clearing the frames makes the second run's frames start at index 0.
        b.simulator.clearReceivedFrames();
        r = b.run({"tanktest", "rx", "4", "--access-file", b.File("access"), "--answer", "yes"});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The run put back what it found: the values sl 0 left.
        QCOMPARE(b.Frames("WwF").mid(3, 2),
                 (QStringList{"21 57 E0 00 00 01 FF",
                              "21 77 00 00 00 14 00 C8 00 89 00 0A AA B3 FF FF FF FF 00 0B 02 C8 "
                              "FF FF FF FF"}));
        // From index 5 onward the frames repeat the first run's two W frames and its w frame,
        // without the F frame. Frames 0 to 2 are not checked.
        QCOMPARE(b.Frames("WwF").mid(5),
                 (QStringList{"21 57 E0 00 03 02 0C 20", "21 57 E0 00 05 01 64",
                              "21 77 00 00 00 14 00 C8 00 CB 00 0C 56 50 FF FF FF FF 00 0C A4 53 "
                              "FF FF FF FF"}));
        QCOMPARE(r.json().value("results").toArray().last().toObject().value("step").toString(),
                 QString("Restore"));
    }

    // On this firmware, reset is expected to be refused with exit 4, "Not Supported" and no
    // writes, and "sl 6" is expected to be a usage error, exit 2.
    void tanktestOnOtherFirmware() {
        Bench b(sim::TransponderProfile::superBeaconet());
        const Result r = b.run({"tanktest", "reset", "--access-file", b.File("access")});
        QCOMPARE(r.exitCode, 4);
        QVERIFY(r.err.contains("Not Supported"));
        QVERIFY(b.Frames("WwF").isEmpty());
        const Result usage = b.run({"tanktest", "sl", "6", "--access-file", b.File("access")});
        QCOMPARE(usage.exitCode, 2);
    }
};

VUZ_TEST_MAIN(TstCliEngineering)
#include "tst_cli_engineering.moc"
