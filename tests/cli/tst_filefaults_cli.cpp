// File problems on the console: a results file that could never be written is refused before
// the test starts, with exit 5 and its real cause; a file fault of the error policy counts as
// a file problem (exit 5), never as a link failure with a port line.

#include "cli/MessageKind.h"
#include "sim/BenchSimulator.h"
#include "support/CliProcess.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_FileFaultsCli : public QObject {
    Q_OBJECT
private slots:
    void fileFaultsAreFileProblems_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("reported, permission") << "Error: 70  Permission denied" << 5;
        QTest::newRow("reported, not a regular file")
            << "Error: 75  /dev/full is not a regular file (a device, a pipe or a folder)" << 5;
        QTest::newRow("catalogued, disk full") << "61: Disk full." << 5;
        QTest::newRow("catalogued, missing") << "53: File not found." << 5;
        QTest::newRow("port") << "8020: Error reading comm device" << 3;
        QTest::newRow("reported, port") << "Error: 8005  Port already open" << 3;
        QTest::newRow("division") << "11" << 0;
    }
    void fileFaultsAreFileProblems() {
        QFETCH(QString, title);
        QFETCH(int, exitCode);
        QCOMPARE(int(ExitCodeFor(ClassifyMessage(title, "Please contact Program Administrator"))),
                 exitCode);
    }

    void resultsFileThatIsNoFileIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("chantest") << "chantest";
        QTest::newRow("range") << "range";
    }
    void resultsFileThatIsNoFileIsRefused() {
        QFETCH(QString, command);
        sim::BenchSimulator simulator;
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        QTemporaryDir dir;
        WriteTestFile(dir.filePath("VUZedurivez.INI"), QuickSettingsIni());
        WriteTestFile(dir.filePath("LIST.DAT"), "ChanType=1\r\n1\r\n");
        const QString fifo = dir.filePath("out.csv");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QStringList args{"--settings-dir", dir.path(),
                         "--port",         "COM1=" + simulator.transponderDevice(),
                         "--port",         "COM2=" + simulator.toneboxDevice(),
                         command};
        if (command == "chantest")
            args << "--list" << dir.filePath("LIST.DAT") << "--count"
                 << "1";
        else
            args << "--channel"
                 << "5"
                 << "--count"
                 << "1";
        args << "--csv" << fifo;
        const CliResult run = RunCliProgram(args);
        QVERIFY2(run.exitCode == 5, run.err.constData());
        QVERIFY2(run.err.contains("not a regular file"), run.err.constData());
        // Refused before the test: the bench was never asked for anything.
        QVERIFY(simulator.toneboxCommands().isEmpty());
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // A results file that cannot be saved once the test has run (its folder is missing) is a
    // file problem too: exit 5, not a link failure.
    void resultsFileThatCannotBeSavedIsAFileProblem() {
        CliBench bench;
        WriteTestFile(bench.File("LIST.DAT"), "ChanType=1\r\n1\r\n");
        const CliResult run = RunCliProgram(
            bench.Args() + QStringList{"chantest", "--list", bench.File("LIST.DAT"), "--count", "1",
                                       "--csv", bench.File("gone/out.csv")});
        QVERIFY2(run.exitCode == 5, run.err.constData());
        QVERIFY(!bench.simulator.toneboxCommands().isEmpty());
    }
};

VUZ_TEST_MAIN(tst_FileFaultsCli)
#include "tst_filefaults_cli.moc"
