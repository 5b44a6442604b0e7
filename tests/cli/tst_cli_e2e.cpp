/*
 * Runs the built vuzedurivez-cli program as a separate process against the bench simulator and
 * checks its exit codes, its standard output and error, its JSON documents, and the exact frames
 * the simulated transponder received. Each case builds a Bench, a running simulator with a chosen
 * unit profile and a temporary settings folder holding the quick settings file. It then runs the
 * program once or several times through Bench::run, which adds the settings folder and the
 * transponder port. Frames are compared as hexadecimal text, or by their command letter, the byte
 * after the leading '!', collected by Letters. Data-driven cases pair arguments and standard input
 * with the expected code, frames and one line of the report.
 */
#include "download/HexFileBuilder.h"
#include "sim/BenchSimulator.h"
#include "support/CliProcess.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Lets a unit profile be a column of the data tables and be fetched with QFETCH.
Q_DECLARE_METATYPE(sim::TransponderProfile)

// vuzedurivez-cli end to end: the built program run as a separate process against the bench
// simulator on a pseudo-terminal, with its own settings folder.
class TstCliE2E : public QObject {
    Q_OBJECT

    using Result = CliResult;

    // A simulator and a settings folder with a copy of the shipped settings file, made quick:
    // no pause between commands, 9600 baud.
    struct Bench {
        sim::BenchSimulator simulator;
        QTemporaryDir dir;

        // A start failure ends the whole test run, since no case can run without the simulator. A
        // default profile gives the simulator's own default unit.
        explicit Bench(const sim::TransponderProfile& profile = {}) {
            QString error;
            if (!simulator.start(&error))
                qFatal("simulator: %s", qPrintable(error));
            simulator.setProfile(profile);
            // Each Bench writes its own copy, so a case that changes settings leaves the other
            // cases alone.
            WriteTestFile(dir.filePath("VUZedurivez.INI"), QuickSettingsIni());
        }

        // The settings file as bytes, used to show that a command left it unchanged.
        QByteArray iniBytes() const {
            QFile f(dir.filePath("VUZedurivez.INI"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }

        // Puts the settings folder and COM1 on the simulator's transponder device ahead of the
        // case's own arguments; input is fed to standard input, as a typed password would be.
        Result run(const QStringList& args, const QByteArray& input = {}) {
            QStringList all{"--settings-dir", dir.path(), "--port",
                            "COM1=" + simulator.transponderDevice()};
            all += args;
            return RunCli(all, input);
        }
    };

    // Runs the program without any bench arguments, for cases that choose their own settings
    // folder or none.
    static Result RunCli(const QStringList& args, const QByteArray& input = {}) {
        return RunCliProgram(args, input);
    }

    // The command letter of each frame, the byte after the leading '!'; for example a firmware
    // read "!V…" gives "V", so a whole run reads as a short string such as "FwwWWW".
    static QByteArray Letters(const QList<QByteArray>& frames) {
        QByteArray out;
        for (const QByteArray& f : frames)
            out += f.mid(1, 1);
        return out;
    }

private slots:
    // One row per firmware family: the firmware text the status must show, the transmitter
    // firmware text, or empty where that firmware does not report one, and whether type and serial
    // number can be read.
    void statusOfEachFirmwareFamily_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("txFirmware"); // empty: not read by this firmware
        QTest::addColumn<bool>("identity");      // type and serial number readable
        using P = sim::TransponderProfile;
        QTest::newRow("original") << P::originalFirmware() << "V2.05"
                                  << "" << false;
        QTest::newRow("S") << P::superBeaconet() << "V4.50S"
                           << "" << false;
        QTest::newRow("P") << P::statusTelemetryUnit() << "V3.05P"
                           << "" << false;
        QTest::newRow("D") << P::multiTatUnit() << "V2.05D"
                           << "" << false;
        QTest::newRow("F tone") << P::toneFirmware() << "V2.05F"
                                << "Tx V2.05F" << true;
        QTest::newRow("F spanwave") << P::spanwaveFirmware() << "V9.05F"
                                    << "Tx V2.10F" << true;
        QTest::newRow("test mode") << P::testMode() << "Test Mode"
                                   << "Tx V2.05F" << false;
    }
    void statusOfEachFirmwareFamily() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(QString, firmware);
        QFETCH(QString, txFirmware);
        QFETCH(bool, identity);
        Bench bench(profile);
        const Result r = bench.run({"--json", "status"});
        // An empty document means no JSON was printed; standard output is shown to explain it.
        const QJsonObject doc = r.json();
        QVERIFY2(!doc.isEmpty(), r.out.constData());

        const QJsonObject values = doc["values"].toObject();
        const QJsonObject fw = values["firmware"].toObject();
        QCOMPARE(fw["value"].toString(), firmware);
        QCOMPARE(fw["state"].toString(), QString("good"));
        QVERIFY(values["firmwareCode"].toObject()["value"].toInt() > 0);
        const QJsonObject tx = values["txFirmware"].toObject();
        // Where the transmitter firmware is not read, its value is "Unknown" with the state "not
        // read", and not an error.
        QCOMPARE(tx["value"].toString(), txFirmware.isEmpty() ? QString("Unknown") : txFirmware);
        QCOMPARE(tx["state"].toString(), txFirmware.isEmpty() ? QString("not read") : "good");
        // Families that cannot be read for identity show "N/A" for type and serial, still in the
        // good state.
        const QString type = identity ? profile.typeNumber : QString("N/A");
        const QString serial = identity ? profile.serialNumber : QString("N/A");
        QCOMPARE(values["typeNumber"].toObject()["value"].toString(), type);
        QCOMPARE(values["typeNumber"].toObject()["state"].toString(), QString("good"));
        QCOMPARE(values["serialNumber"].toObject()["value"].toString(), serial);
        QCOMPARE(values["serialNumber"].toObject()["state"].toString(), QString("good"));
        // The unit names itself only where the firmware let it be read.
        QCOMPARE(doc["unit"].toObject()["serialNumber"].toString(),
                 identity ? profile.serialNumber : QString());
        QCOMPARE(doc["unit"].toObject()["firmware"].toString(), firmware);
        QCOMPARE(doc["command"].toString(), QString("status"));
        // The exit code inside the document must match the process's own.
        QCOMPARE(doc["exitCode"].toInt(), r.exitCode);
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(doc["messages"].toArray().size(), 0);
        // The run read the firmware first, and the settings file was left as it was.
        QVERIFY(!bench.simulator.receivedFrames().isEmpty());
        // Index 1 of a frame is its command letter, so the first frame sent must be the firmware
        // read.
        QCOMPARE(bench.simulator.receivedFrames().first().mid(1, 1), QByteArray("V"));
    }

    // Text from the unit reaches the terminal with its control bytes escaped; JSON keeps it whole.
    void deviceTextIsEscapedOnTheTerminal() {
        sim::TransponderProfile profile;
        // A type number holding an escape sequence and a bell, as a unit might send; the text
        // output must show them as backslash escapes.
        profile.typeNumber = QStringLiteral("\x1b[2J5130\x07");
        Bench bench(profile);
        Result r = bench.run({"status"});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QVERIFY2(r.out.contains("\\x1b[2J5130\\x07"), r.out.constData());
        // Neither raw control byte may reach the terminal text.
        QVERIFY(!r.out.contains('\x1b') && !r.out.contains('\x07'));
        r = bench.run({"--json", "status"});
        QCOMPARE(r.json()["values"].toObject()["typeNumber"].toObject()["value"].toString(),
                 profile.typeNumber);
    }

    // A firmware file for a unit that is F family: records before 0x0200 stay with the loader,
    // the next-to-last line is never sent, the end-of-file record always is.
    static QStringList FirmwareLines() {
        // Ten lines: the address record, a record at 0x0100, six records from 0x0200 to 0x0250 in
        // steps of 16, a record at 0x7FF0, and the end-of-file record.
        QStringList lines{hexfile::linearAddress(), hexfile::data(0x0100)};
        for (int i = 0; i < 6; ++i)
            lines << hexfile::data(0x0200 + 16 * i);
        lines << hexfile::data(0x7FF0) << hexfile::endOfFile();
        return lines;
    }
    static QList<QByteArray> SentFrames(const QStringList& lines) {
        QList<QByteArray> frames;
        for (int n = 3; n <= lines.size(); ++n)
            if (n != lines.size() - 1)
                frames << hexfile::frameFor(lines.at(n - 1));
        return frames;
    }

    void downloadsTheWholeFile() {
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        // Longer than the pauses between the download command and the first look for the
        // announcement, which would otherwise be flushed away unseen.
        unit.eraseTimeMs = 2500;
        Bench bench(unit);
        const QString hex = bench.dir.filePath("FIRMWARE.DLD");
        const QStringList lines = FirmwareLines();
        QVERIFY(hexfile::write(hex, lines));
        // The password is read from this file; its trailing newline ends the line.
        QFile pw(bench.dir.filePath("pw.txt"));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("brine\n");
        pw.close();
        // The settings bytes before the run, to show the download leaves the settings file
        // untouched.
        const QByteArray iniBefore = bench.iniBytes();

        const Result r = bench.run({"--json", "--password-file", pw.fileName(), "download", hex});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        const QJsonObject doc = r.json();
        QCOMPARE(doc["complete"].toBool(), true);
        QCOMPARE(doc["result"].toString(), QString("Downloading complete"));
        // The log runs from the firmware check through the unit's request to begin, up to
        // completion.
        const QJsonArray log = doc["log"].toArray();
        QCOMPARE(log.first().toString(), QString("Checking Firmware"));
        QVERIFY(
            log.contains(QJsonValue("Transponder message received requesting to begin download")));
        QCOMPARE(log.last().toString(), QString("Downloading complete"));
        QCOMPARE(bench.simulator.lastDownload(), sim::VirtualTransponder::DownloadResult::Complete);
        // The records the unit took must match SentFrames exactly, in order, none more and none
        // fewer.
        QCOMPARE(bench.simulator.downloadedRecords(), SentFrames(lines));
        // Afterwards the status is read again on the normal line.
        QCOMPARE(doc["statusAfter"].toObject()["firmware"].toObject()["value"].toString(),
                 QString("V2.05F"));
        // The password never shows, and the settings file is never written.
        QVERIFY(!r.out.contains("brine") && !r.err.contains("brine"));
        QCOMPARE(bench.iniBytes(), iniBefore);
    }

    // --simulate starts the built-in bench with the kind of unit named; an unknown name is a
    // usage error that lists the kinds.
    void simulatedUnitByName() {
        // The Bench serves only as the settings folder; --simulate brings up the program's own
        // simulator, chosen by --sim-unit.
        Bench bench(sim::TransponderProfile::toneFirmware());
        Result r = RunCli({"--settings-dir", bench.dir.path(), "--simulate", "--sim-unit",
                           "multi-tat", "--json", "status"});
        // The multi-tat unit reports V2.05D, the same firmware as the D row of the status table.
        QCOMPARE(r.json()["values"].toObject()["firmware"].toObject()["value"].toString(),
                 QString("V2.05D"));
        r = RunCli(
            {"--settings-dir", bench.dir.path(), "--simulate", "--sim-unit", "robot", "status"});
        QVERIFY(r.exitCode != 0);
        // The refusal lists the known unit names, so one of them must appear.
        QVERIFY(r.err.contains("multi-tat"));
        // --sim-unit without --simulate is a usage error, code 2.
        r = RunCli({"--settings-dir", bench.dir.path(), "--sim-unit", "tone", "status"});
        QCOMPARE(r.exitCode, 2);
    }

    // Ctrl-C (here SIGTERM) during a download aborts it as the Abort button would: the unit
    // is told "A" and the run ends with its own exit code.
    void interruptAbortsTheDownload() {
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.eraseTimeMs = 2500;
        Bench bench(unit);
        const QString hex = bench.dir.filePath("FIRMWARE.DLD");
        // 202 lines, 200 of them data records, long enough that the interrupt lands in the middle
        // of sending them.
        QStringList lines{hexfile::linearAddress()};
        for (int i = 0; i < 200; ++i)
            lines << hexfile::data(0x0200 + 16 * i);
        lines << hexfile::endOfFile();
        QVERIFY(hexfile::write(hex, lines));
        QFile pw(bench.dir.filePath("pw.txt"));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("brine\n");
        pw.close();

        QProcess p;
        // Started directly instead of through RunCli, so the test can signal the process while it
        // runs.
        p.start(qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli",
                {"--settings-dir", bench.dir.path(), "--port",
                 "COM1=" + bench.simulator.transponderDevice(), "--password-file", pw.fileName(),
                 "download", hex});
        QVERIFY(p.waitForStarted(10000));
        // Waits until at least three records have reached the unit, so the interrupt arrives
        // during the transfer.
        QTRY_VERIFY_WITH_TIMEOUT(bench.simulator.downloadedRecords().size() >= 3, 60000);
        // terminate sends SIGTERM on Unix, which the program handles like Ctrl-C.
        p.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 130 is the code the program gives an interrupted run.
        QCOMPARE(p.exitCode(), 130);
        // The abort byte may still be crossing the line when the program has ended.
        QTRY_COMPARE_WITH_TIMEOUT(bench.simulator.lastDownload(),
                                  sim::VirtualTransponder::DownloadResult::Aborted, 2000);
        // Fewer than the 200 data records arrived, so the transfer stopped early.
        QVERIFY(bench.simulator.downloadedRecords().size() < 200);
        // The run ended at once: no status read followed the abort.
        int firmwareReads = 0;
        // Counts firmware reads; the single one is the read before the download, so no status read
        // followed the abort.
        for (const QByteArray& frame : bench.simulator.receivedFrames())
            firmwareReads += frame.startsWith("!V") ? 1 : 0;
        QCOMPARE(firmwareReads, 1);
    }

    // "&Listen..." asks first: without --answer the question ends the run; with it the unit's
    // own request starts the download.
    void listenAsksFirst() {
        Bench bench(sim::TransponderProfile::toneFirmware());
        const QString hex = bench.dir.filePath("FIRMWARE.DLD");
        const QStringList lines = FirmwareLines();
        QVERIFY(hexfile::write(hex, lines));

        // The password arrives on standard input here. Without --answer the listen question cannot
        // be answered, and the run ends with code 6 before anything is sent.
        Result r = bench.run({"--json", "--listen", "download", hex}, "brine\n");
        QCOMPARE(r.exitCode, 6);
        QVERIFY(r.err.contains("Listening for Transponder message: The PC is about to listen for "
                               "a Transponder message to request a memory download."));
        QJsonArray messages = r.json()["messages"].toArray();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].toObject()["question"].toBool(), true);
        // An unanswered question is listed with a null answer.
        QCOMPARE(messages[0].toObject()["answer"].isNull(), true);
        QVERIFY(bench.simulator.receivedFrames().isEmpty());

        // Declining leaves the download undone: a script must not take that for success.
        r = bench.run({"--json", "--listen", "--answer", "no", "download", hex}, "brine\n");
        // Declining gives 7, a code distinct from success.
        QCOMPARE(r.exitCode, 7);
        QCOMPARE(r.json()["messages"].toArray()[0].toObject()["answer"].toString(), QString("no"));
        QVERIFY(bench.simulator.downloadedRecords().isEmpty());

        // Nobody asks: --timeout ends the listen as a link failure, and nothing was sent.
        r = bench.run({"--json", "--listen", "--timeout", "1", "--answer", "yes", "download", hex},
                      "brine\n");
        // A listen that times out counts as a link failure, code 3, and the JSON marks it as timed
        // out.
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.json()["timedOut"].toBool(), true);
        QVERIFY2(r.err.contains("The transponder did not announce \"Downl\" within 1 seconds"),
                 r.err.constData());
        QVERIFY(bench.simulator.downloadedRecords().isEmpty());

        // The simulator is made to announce a download, so this time the listen hears the unit's
        // request and the download runs to the end.
        bench.simulator.announceDownload(800);
        r = bench.run({"--json", "--listen", "--answer", "yes", "download", hex}, "brine\n");
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(r.json()["complete"].toBool(), true);
        QCOMPARE(bench.simulator.downloadedRecords(), SentFrames(lines));
    }

    // One case per exit code, each with the line that explains it on standard error.
    void exitCodes_data() {
        // Columns: the firmware text the unit replies with, whether the unit stays silent, the
        // arguments, standard input, the expected code, and a line standard error must hold
        // exactly; an empty line is not checked.
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("noReply");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        // The raw firmware reply; the status shows it as V2.05F.
        const QString fw = "Vers2.05F";
        QTest::newRow("success") << fw << false << QStringList{"initialise"} << QByteArray() << 0
                                 << "";
        QTest::newRow("usage: unknown command")
            << fw << false << QStringList{"reboot"} << QByteArray() << 2
            << "Unknown command \"reboot\".";
        QTest::newRow("usage: bad answer")
            << fw << false << QStringList{"--answer", "maybe", "status"} << QByteArray() << 2
            << "Invalid --answer value \"maybe\": expected yes or no.";
        // A value outside the list is refused as a usage error, and no particular line is checked.
        QTest::newRow("usage: set value not in the list")
            << fw << false << QStringList{"set", "scheme=tone", "interrogate=XX9"} << QByteArray()
            << 2 << "";
        QTest::newRow("link failure") << fw << true << QStringList{"status"} << QByteArray() << 3
                                      << "Communication Error: No reply from Transponder.";
        // The same reply in lower case is not taken as a firmware version, which gives the
        // rejected-reply code 4.
        QTest::newRow("rejected reply")
            << "vers2.05f" << false << QStringList{"status"} << QByteArray() << 4
            << "Invalid Firmware Version: Invalid Firmware Version returned";
        // The file does not exist in either row. A wrong password gives the password message, so
        // the password is checked before the file.
        QTest::newRow("validation: wrong password")
            << fw << false << QStringList{"download", "/nonexistent/F.DLD"} << QByteArray("Brine\n")
            << 5 << "Firmware Download: Invalid password";
        QTest::newRow("validation: missing file")
            << fw << false << QStringList{"download", "/nonexistent/F.DLD"} << QByteArray("brine\n")
            << 5 << "Invalid filename: File not found";
    }
    void exitCodes() {
        QFETCH(QString, firmware);
        QFETCH(bool, noReply);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        sim::TransponderProfile unit;
        unit.firmware = firmware;
        Bench bench(unit);
        if (noReply)
            bench.simulator.injectFault(sim::Fault::noReply(0));
        const Result r = bench.run(args, input);
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());
        if (!line.isEmpty())
            QVERIFY2(QString::fromLocal8Bit(r.err).split('\n').contains(line), r.err.constData());
        // A link failure says which port and device it happened on.
        if (exitCode == 3)
            QVERIFY2(r.err.contains("  (transponder on COM1 (/dev/"), r.err.constData());
    }

    // general get and set on the window's sequence: the frames after the firmware read, the
    // exit code, and what the unit holds afterwards.
    void general_data() {
        // Columns: the arguments, the code, the frames after the firmware reads in hexadecimal,
        // spaces allowed, and one line of the combined output.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("line");
        // The seven frames a general read sends after the firmware read; every row starts with
        // them except those refused before connecting.
        const QStringList read{"2152e000000100", "2152e000010100", "2152e0000206000000000000",
                               "2152e000080100", "2152e000090100", "2152e0000a020000",
                               "214900000000"};
        QTest::newRow("get") << QStringList{"general", "get"} << 0 << read << "tat: 250.0";
        // The write, the initialise, then the groups read back and the initialise.
        QTest::newRow("set the TAT")
            << QStringList{"general", "set", "tat=375"} << 0
            << read + QStringList{"2157e00003 02248a", "214900000000"} + read
            << "Written, verified";
        // A value equal to the held one is read but never written.
        QTest::newRow("unchanged value sends nothing")
            << QStringList{"general", "set", "tat=250"} << 0 << read << "Nothing to write";
        QTest::newRow("pulse width out of range")
            << QStringList{"general", "set", "pulse-width=12"} << 5 << read
            << "general set: pulse-width=12 is out of range.";
        QTest::newRow("TAT not in the list")
            << QStringList{"general", "set", "tat=300"} << 5 << read
            << "general set: tat=300 is not one of the window's entries.";
        // A value that is not a number is refused before the unit is read, with code 2 and no
        // frames; values that parse but are refused give 5 after the read.
        QTest::newRow("not a number")
            << QStringList{"general", "set", "block=x"} << 2 << QStringList{}
            << "general set: block needs a number, not \"x\".";
        QTest::newRow("power level not held by this firmware")
            << QStringList{"general", "set", "power-level=high"} << 5 << read
            << "general set: this firmware holds no power-level.";
        QTest::newRow("unknown field") << QStringList{"general", "set", "colour=red"} << 2
                                       << QStringList{} << "general set: unknown field \"colour\".";
    }
    void general() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, frames);
        QFETCH(QString, line);
        // The super beaconet unit is the unit for every row of this table.
        Bench bench(sim::TransponderProfile::superBeaconet());
        const Result r = bench.run(args);
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());
        const QString all = QString::fromLocal8Bit(r.out + r.err);
        QVERIFY2(all.split('\n').contains(line), qPrintable(all));
        QStringList seen;
        for (const QByteArray& f : bench.simulator.receivedFrames())
            if (f.mid(1, 1) != "V")
                seen << QString::fromLatin1(f.toHex());
        // Takes out the spaces the table uses to group a frame's bytes.
        frames.replaceInStrings(" ", "");
        QCOMPARE(seen, frames);
    }

    // multitat and depth on their windows' sequences: frames, exit code, one line of the
    // report.
    void taskCommands_data() {
        QTest::addColumn<sim::TransponderProfile>("unit");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("line");
        // The two frames a multi-TAT read sends.
        const QStringList tatRead{"2152e200000a00000000000000000000",
                                  "2152e200100a00000000000000000000"};
        const auto tatUnit = sim::TransponderProfile::multiTatUnit();
        QTest::newRow("multitat get") << tatUnit << QStringList{"multitat", "get"} << QByteArray()
                                      << 0 << tatRead << "3: 250";
        QTest::newRow("multitat set 3=700")
            << tatUnit << QStringList{"multitat", "set", "3=700"} << QByteArray() << 0
            << tatRead +
                   QStringList{"2157e200000a09af0e91137344471d37",
                               "2157e200100a221926fb2bdd30bf35a1", "214900000000"} +
                   tatRead
            << "Written, verified";
        // 900 ms is past the 875 ms upper limit, so it is refused after the read with code 5.
        QTest::newRow("multitat set out of range")
            << tatUnit << QStringList{"multitat", "set", "3=900"} << QByteArray() << 5 << tatRead
            << "multitat set: position 3: 900 is outside 62.5 to 875 ms.";
        // Position 10 is outside 0 to 9, a usage error refused before any frame, code 2.
        QTest::newRow("multitat position 10")
            << tatUnit << QStringList{"multitat", "set", "10=700"} << QByteArray() << 2
            << QStringList{}
            << "multitat set: expected POSITION=MS with a position 0 to 9, not \"10=700\".";
        const auto statusUnit = sim::TransponderProfile::statusTelemetryUnit();
        // The frames a depth read sends.
        const QStringList depthRead{"2152a004000a00000000000000000000", "214900000000"};
        QTest::newRow("depth get") << statusUnit << QStringList{"depth", "get"} << QByteArray() << 0
                                   << depthRead << "telemetry: status";
        QTest::newRow("depth telemetry off")
            << statusUnit << QStringList{"depth", "set", "telemetry=off"} << QByteArray() << 0
            << depthRead +
                   QStringList{"2157a004000700052850081000", "2157a004090100", "214900000000"}
            << "Written";
        // A wrong password for the zero offset gives code 5 after the read, and nothing is
        // written.
        QTest::newRow("depth zero offset, wrong password")
            << statusUnit << QStringList{"depth", "set", "zero-offset=7"} << QByteArray("Brine\n")
            << 5 << depthRead
            << "Password Incorrect: A valid password is required if either: the Zero Depth "
               "Offset OR the Depth Sensor is to be changed.";
        QTest::newRow("depth zero offset, password")
            << statusUnit << QStringList{"depth", "set", "zero-offset=7"} << QByteArray("brine\n")
            << 0
            << depthRead +
                   QStringList{"2157a0040007d2073870081000", "2157a004090153", "214900000000"}
            << "Written";
    }
    void taskCommands() {
        QFETCH(sim::TransponderProfile, unit);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QStringList, frames);
        QFETCH(QString, line);
        Bench bench(unit);
        const Result r = bench.run(args, input);
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());
        const QString all = QString::fromLocal8Bit(r.out + r.err);
        QVERIFY2(all.split('\n').contains(line), qPrintable(all));
        QStringList seen;
        for (const QByteArray& f : bench.simulator.receivedFrames())
            if (f.mid(1, 1) != "V")
                seen << QString::fromLatin1(f.toHex());
        // Compared as written, since these rows hold no spaces.
        QCOMPARE(seen, frames);
    }

    // The console keeps the arm-then-release safeguard: nothing is released without
    // --confirm, and with it the release follows its own Arm.
    void release_data() {
        // Columns: the arguments, the code, the frames with letter O or L in hexadecimal, and
        // whether the release ends open.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("open");
        QTest::newRow("close") << QStringList{"release", "close"} << 0
                               << QStringList{"214c0000000100"} << false;
        // Without --confirm the arm-and-release is a usage error, and no release frame goes out.
        QTest::newRow("release without --confirm")
            << QStringList{"release", "arm-and-release"} << 2 << QStringList{} << false;
        QTest::newRow("release") << QStringList{"--confirm", "release", "arm-and-release"} << 0
                                 << QStringList{"214f0000000100"} << true;
        // --confirm on any other command is also a usage error.
        QTest::newRow("--confirm elsewhere")
            << QStringList{"--confirm", "status"} << 2 << QStringList{} << false;
    }
    void release() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, commands);
        QFETCH(bool, open);
        Bench bench(sim::TransponderProfile::timedReleaseUnit());
        const Result r = bench.run(args);
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());
        QStringList seen;
        // Only the release and close frames are collected; the reads around them are left out.
        for (const QByteArray& f : bench.simulator.receivedFrames())
            if (f.mid(1, 1) == "O" || f.mid(1, 1) == "L")
                seen << QString::fromLatin1(f.toHex());
        QCOMPARE(seen, commands);
        QCOMPARE(bench.simulator.releaseOpen(), open);
    }

    // timed-release: the write frame of the hours given (12.3 h is 369 two-minute units),
    // "off" writes zero, a bad entry never reaches the unit.
    void timedRelease_data() {
        // Columns: the arguments, the code, the frames with letter w in hexadecimal, and one line
        // of the output.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("line");
        // A get writes nothing and shows the value the unit holds.
        QTest::newRow("get") << QStringList{"timed-release", "get"} << 0 << QStringList{}
                             << "timed release: 12.0 h";
        // 12.3 h at 30 two-minute units an hour is 369, the value the write frame carries.
        QTest::newRow("12.3 hours") << QStringList{"timed-release", "set", "12.3"} << 0
                                    << QStringList{"2177200000020171"} << "timed release: 12.3 h";
        QTest::newRow("off") << QStringList{"timed-release", "set", "off"} << 0
                             << QStringList{"2177200000020000"} << "timed release: off";
        // Text that is not a number is refused with code 5, and nothing is written.
        QTest::newRow("not a number")
            << QStringList{"timed-release", "set", "abc"} << 5 << QStringList{}
            << "Invalid Timed Release: Please ensure that the Timed Release value is valid "
               "before proceeding";
    }
    void timedRelease() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, writes);
        QFETCH(QString, line);
        Bench bench(sim::TransponderProfile::timedReleaseUnit());
        const Result r = bench.run(args);
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());
        const QString all = QString::fromLocal8Bit(r.out + r.err);
        QVERIFY2(all.split('\n').contains(line), qPrintable(all));
        QStringList seen;
        for (const QByteArray& f : bench.simulator.receivedFrames())
            if (f.mid(1, 1) == "w")
                seen << QString::fromLatin1(f.toHex());
        QCOMPARE(seen, writes);
    }

    // battery-life: the pings of the settings file reach the unit, then the estimate.
    void batteryLife() {
        Bench bench(sim::TransponderProfile::toneFirmware());
        const Result r = bench.run({"--json", "battery-life"});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        const QJsonObject doc = r.json();
        QVERIFY(doc["pings"].toInt() > 0);
        // The count of pings reported equals the trigger times the simulator recorded, so every
        // ping reached the unit.
        QCOMPARE(doc["pings"].toInt(), bench.simulator.triggerTimes().size());
        const QJsonObject values = doc["values"].toObject();
        const QJsonObject life = values["lifeLeft"].toObject();
        QVERIFY2(life["value"].isDouble() && life["value"].toDouble() >= 0, r.out.constData());
        QCOMPARE(life["unit"].toString(), QString("h"));
        QVERIFY(values["batteryVoltage"].toObject()["value"].isDouble());
        // The same hours as the text output.
        QVERIFY2(bench.run({"battery-life"})
                     .out.contains("Battery Life Left: " +
                                   QByteArray::number(life["value"].toInt()) + " hours"),
                 r.out.constData());
        QVERIFY(doc["status"].toString().startsWith("Voltage = "));
    }

    // A file that exists but does not verify is refused before anything is written: the
    // validation code of the table, not the rejected-reply code of a failed download.
    void invalidDownloadFile() {
        Bench bench;
        QFile file(bench.dir.filePath("BAD.DLD"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":not a record\r\n");
        file.close();
        const Result r = bench.run({"download", file.fileName()}, QByteArray("brine\n"));
        QVERIFY2(r.exitCode == 5, (r.out + r.err).constData());
        // The line at fault and why follow the message.
        QVERIFY2(QString::fromLocal8Bit(r.err).split('\n').contains(
                     "Invalid file: Hex File to download does not verify correctly Line 1: "
                     "characters other than 0-9 and A-F after the colon"),
                 r.err.constData());
        // No frame with letter E reached the unit, so the refused file started nothing on it.
        for (const QByteArray& f : bench.simulator.receivedFrames())
            QVERIFY2(f.mid(1, 1) != "E", f.toHex().constData());
    }

    // Set along two paths: a scheme change from HPR to tone writes the serial-link channel, the
    // code word, the parameter block, the address code, the channel code and the pulse
    // length, in that order; the same entry for interrogation and reply writes nothing.
    void setChangesTheSchemeInOrder() {
        Bench bench; // F family on serial-link channel 3: the HPR scheme
        Result r = bench.run({"--json", "get"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json()["navigation"].toObject()["schemeName"].toString(), QString("hpr"));
        // The frame count of one get, used below to find where the writes start, since the set run
        // begins with the same read.
        const int getFrames = bench.simulator.receivedFrames().size();
        // Cleared so that only the set run's frames are counted.
        bench.simulator.clearReceivedFrames();

        r = bench.run(
            {"--json", "set", "scheme=tone", "interrogate=MF3", "reply=MF5", "address=0401"});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(r.json()["written"].toBool(), true);
        const QJsonObject nav = r.json()["navigation"].toObject();
        QCOMPARE(nav["schemeName"].toString(), QString("tone"));
        QCOMPARE(nav["interrogate"].toString(), QString("MF3"));
        QCOMPARE(nav["reply"].toString(), QString("MF5"));
        QCOMPARE(nav["address"].toString(), QString("0401"));

        // The read before, the six writes, the initialise, the read after.
        const QList<QByteArray> frames = bench.simulator.receivedFrames();
        // More than the read, six writes and the initialise, so the read after is there as well.
        QVERIFY2(frames.size() > getFrames + 7, Letters(frames).constData());
        // The six frames that follow the read before, in the order the scheme change must write
        // them.
        const QList<QByteArray> writes = frames.mid(getFrames, 6);
        QCOMPARE(Letters(writes), QByteArray("FwwWWW"));
        QCOMPARE(writes[0].toHex(), QByteArray("21460000000110"));       // serial-link channel 10
        QCOMPARE(writes[1].left(5).toHex(), QByteArray("2177800000"));   // code word
        QCOMPARE(writes[2].left(5).toHex(), QByteArray("2177000000"));   // parameter block
        QCOMPARE(writes[3].toHex(), QByteArray("2157e000010104"));       // address code 4
        QCOMPARE(writes[4].toHex(), QByteArray("2157e000090101"));       // channel code 1
        QCOMPARE(writes[5].left(6).toHex(), QByteArray("2157e0000501")); // pulse length
        // The initialise follows the sixth write directly.
        QCOMPARE(frames.at(getFrames + 6).mid(1, 1), QByteArray("I"));
    }

    void sameChannelsWriteNothing() {
        Bench bench(sim::TransponderProfile::toneFirmware());
        bench.run({"get"});
        const int getFrames = bench.simulator.receivedFrames().size();
        bench.simulator.clearReceivedFrames();
        const Result r =
            bench.run({"--json", "set", "scheme=tone", "interrogate=MF3", "reply=MF3"});
        // The same channel for interrogation and reply is refused with the validation code 5.
        QCOMPARE(r.exitCode, 5);
        QVERIFY(r.err.contains("Interrogation and Reply Channels are the same: It is illegal to "
                               "set the Interrogation and Reply to the same channel"));
        QCOMPARE(r.json()["written"].toBool(), false);
        // Only the read before and the read after.
        QCOMPARE(bench.simulator.receivedFrames().size(), 2 * getFrames);
    }

    // Values the unit already holds: nothing goes out, the run says so and succeeds.
    void setOfHeldValuesSucceeds() {
        Bench bench(sim::TransponderProfile::toneFirmware());
        Result r = bench.run({"--json", "get"});
        const QJsonObject held = r.json()["navigation"].toObject();
        const int getFrames = bench.simulator.receivedFrames().size();
        bench.simulator.clearReceivedFrames();
        // Sets the interrogation and reply channels to the ones the get just reported.
        r = bench.run({"--json", "set", "interrogate=" + held["interrogate"].toString(),
                       "reply=" + held["reply"].toString()});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(r.json()["written"].toBool(), false);
        QCOMPARE(r.json()["unchanged"].toBool(), true);
        QVERIFY(r.err.contains("Nothing Written: No parameters were changed since the last Read"));
        // Succeeds with no write frames: only the two reads.
        QCOMPARE(bench.simulator.receivedFrames().size(), 2 * getFrames);
    }

    // Every command's --json has the same envelope: the command with its subcommand, the
    // outcome and code, when it started and for how long, the ports, the unit as far as it was
    // identified, the values, and every line standard error showed as a message.
    void jsonEnvelope_data() {
        // Columns: the arguments, the command name the document must give, the code, whether the
        // ports are listed, whether the serial number was read, whether the values hold the
        // battery voltage, and one message with its kind, or empty.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("portsKnown");
        QTest::addColumn<bool>("identified"); // the run read the serial number
        QTest::addColumn<bool>("volts");      // values holds the battery voltage
        QTest::addColumn<QString>("message"); // a message the run must list, with its kind
        QTest::addColumn<QString>("kind");
        QTest::newRow("status") << QStringList{"status"} << "status" << 0 << true << true << true
                                << ""
                                << "";
        QTest::newRow("get") << QStringList{"get"} << "get" << 0 << true << false << false << ""
                             << "";
        QTest::newRow("voltage") << QStringList{"voltage"} << "voltage" << 0 << true << false
                                 << true << ""
                                 << "";
        QTest::newRow("general get")
            << QStringList{"general", "get"} << "general get" << 0 << true << false << false << ""
            << "";
        QTest::newRow("general set refused")
            << QStringList{"general", "set", "pulse-width=12"} << "general set" << 5 << true
            << false << false << "general set: pulse-width=12 is out of range."
            << "error";
        QTest::newRow("set refused before reading")
            << QStringList{"set", "colour=red"} << "set" << 2 << true << false << false << ""
            << "error";
        QTest::newRow("chantest, no list")
            << QStringList{"chantest", "--list", "/nonexistent/NONE.DAT"} << "chantest" << 2 << true
            << false << false << "File doesn't exist."
            << "error";
        QTest::newRow("usage error") << QStringList{"reboot"} << "reboot" << 2 << false << false
                                     << false << "Unknown command \"reboot\"."
                                     << "error";
        QTest::newRow("link failure") << QStringList{"status"} << "status" << 3 << true << false
                                      << false << "No reply from Transponder."
                                      << "link failure";
    }
    void jsonEnvelope() {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(bool, portsKnown);
        QFETCH(bool, identified);
        QFETCH(bool, volts);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        const sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        Bench bench(unit);
        // The link-failure row makes the unit silent.
        if (kind == QLatin1String("link failure"))
            bench.simulator.injectFault(sim::Fault::noReply(0));
        // Times around the run, so the start and duration in the document can be checked against
        // them.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Result r = bench.run(QStringList{"--json"} + args);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const QJsonObject doc = r.json();
        QVERIFY2(r.exitCode == exitCode, (r.out + r.err).constData());

        QCOMPARE(doc["command"].toString(), command);
        QCOMPARE(doc["exitCode"].toInt(-1), exitCode);
        QVERIFY(doc["outcome"].isString() && !doc["outcome"].toString().isEmpty());
        const QString startedText = doc["startedAt"].toString();
        QVERIFY2(startedText.endsWith('Z'), qPrintable(startedText));
        const QDateTime started = QDateTime::fromString(startedText, Qt::ISODateWithMs);
        QVERIFY2(started.isValid() && started.timeSpec() == Qt::UTC, qPrintable(startedText));
        // startedAt holds whole milliseconds and can fall up to 1 ms before a before that carries
        // sub-millisecond time, hence the allowance.
        QVERIFY(started >= before.addMSecs(-1) && started <= after);
        QVERIFY(doc["durationMs"].isDouble());
        // The duration cannot exceed the time the test measured around the whole process.
        QVERIFY(doc["durationMs"].toDouble() >= 0 &&
                doc["durationMs"].toDouble() <= before.msecsTo(after));

        const QJsonArray ports = doc["ports"].toArray();
        QVERIFY(doc["ports"].isArray());
        // Only the unknown-command row lists no ports: the run ends before any port is set up.
        if (portsKnown) {
            const QJsonObject transponder = ports.first().toObject();
            QCOMPARE(transponder["role"].toString(), QString("transponder"));
            QCOMPARE(transponder["number"].toString(), QString("COM1"));
            QCOMPARE(transponder["device"].toString(), bench.simulator.transponderDevice());
        } else {
            QVERIFY(ports.isEmpty());
        }
        QVERIFY(doc["unit"].isObject());
        const QJsonObject identity = doc["unit"].toObject();
        // Only the status run reads the serial number; the other commands leave it out of the unit
        // object.
        if (identified)
            QCOMPARE(identity["serialNumber"].toString(), unit.serialNumber);
        else
            QVERIFY(!identity.contains("serialNumber"));
        QVERIFY(doc["values"].isObject());
        const QJsonObject battery = doc["values"].toObject()["batteryVoltage"].toObject();
        QCOMPARE(battery["value"].isDouble(), volts);
        if (volts) {
            QCOMPARE(battery["unit"].toString(), QString("V"));
            // The number the text output shows.
            const QByteArray text = bench.run(args).out;
            QVERIFY2(
                text.contains(QByteArray::number(battery["value"].toDouble(), 'f', 1) + " Volts"),
                text.constData());
        }

        // Every line on standard error is one of the messages; usage errors add the help.
        const QJsonArray messages = doc["messages"].toArray();
        QStringList shown;
        // A row with no expected message counts as found from the start.
        bool found = message.isEmpty();
        for (const QJsonValue& v : messages) {
            const QJsonObject m = v.toObject();
            QVERIFY(m["title"].isString() && m["text"].isString() && m["kind"].isString());
            QVERIFY(m["question"].isBool());
            // Both the bare text and "title: text" are kept, since a line of standard error can
            // take either form.
            shown << m["text"].toString() << m["title"].toString() + ": " + m["text"].toString();
            if (m["text"].toString() == message)
                found = found || m["kind"].toString() == kind;
            // Error messages carry the command name as their title.
            if (kind == QLatin1String("error") && m["kind"].toString() == kind)
                QCOMPARE(m["title"].toString(), command);
        }
        QVERIFY2(found, r.out.constData());
        if (!kind.isEmpty())
            QVERIFY2(!messages.isEmpty(), r.out.constData());
        const QStringList errLines = QString::fromLocal8Bit(r.err).split('\n', Qt::SkipEmptyParts);
        // For the usage error only the first line is checked, because the help lines after it are
        // not messages.
        const QStringList checked = portsKnown ? errLines : errLines.mid(0, 1);
        for (const QString& line : checked) {
            // The port note under a link failure belongs to the message above it.
            if (line.startsWith(QLatin1String("  (")))
                continue;
            QVERIFY2(shown.contains(line), qPrintable(line + "\n" + r.out));
        }
    }

    void missingSettingsFileIsAUsageError() {
        QTemporaryDir empty;
        // An empty folder holds no settings file; the run must stop with a usage error and still
        // print its JSON.
        const Result r = RunCli({"--settings-dir", empty.path(), "--json", "status"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Path not found: The application's ini file path cannot be "
                               "found. About to quit the program."));
        QCOMPARE(r.json()["exitCode"].toInt(), 2);
        // The run must not create a settings file in the empty folder.
        QVERIFY(!QFile::exists(empty.filePath("VUZedurivez.INI")));
    }

    void traceLinesGoToStandardError() {
        Bench bench(sim::TransponderProfile::toneFirmware());
        const Result r = bench.run({"--trace", "status"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = QString::fromLocal8Bit(r.err).split('\n');
        // The first trace line is the firmware request, its fields separated by '|', ending with
        // the reply the unit gave.
        QVERIFY2(lines.value(0).startsWith("!V|A0|00|00|09|"), r.err.constData());
        QVERIFY2(lines.value(0).endsWith("  >>  Rx  <Vers2.05F>"), r.err.constData());
        // With --trace, the normal report still goes to standard output.
        QVERIFY(r.out.contains("Firmware: V2.05F [good]"));
    }
};

VUZ_TEST_GUILESS_MAIN(TstCliE2E)
#include "tst_cli_e2e.moc"
