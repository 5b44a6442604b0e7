// The chantest console command's rate against the bench simulator: --rate is taken or refused
// with its range, a rate inside the unit's blocking period is said before the test, and the
// summary counts in words that fit the count.

#include "sim/BenchSimulator.h"

#include "support/CliProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The simulator (its unit blocks for 1 s after each reply, 250 ms after the interrogation)
// and a settings folder with the quick settings file.
struct Bench {
    sim::BenchSimulator simulator;
    QTemporaryDir dir;

    Bench() {
        QString error;
        if (!simulator.start(&error))
            qFatal("simulator: %s", qPrintable(error));
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        simulator.setProfile(unit);
        WriteTestFile(dir.filePath("VUZedurivez.INI"), QuickSettingsIni());
        WriteTestFile(dir.filePath("LIST.DAT"), "ChanType=1\r\n1\r\n");
    }
    QStringList args(const QStringList& more) const {
        return QStringList{"--settings-dir",
                           dir.path(),
                           "--port",
                           "COM1=" + simulator.transponderDevice(),
                           "--port",
                           "COM2=" + simulator.toneboxDevice(),
                           "chantest",
                           "--list",
                           dir.filePath("LIST.DAT")} +
               more;
    }
};

// Runs to the end, serving the simulator's thread owner meanwhile.
int Run(QProcess& p, const QStringList& args) {
    p.start(qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli", args);
    if (!p.waitForStarted(10000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 120000)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class tst_ChanTestRateCli : public QObject {
    Q_OBJECT
private slots:
    void rateInsideTheBlockingPeriodIsSaid();
    void rateOutsideItIsQuietAndPasses_data();
    void rateOutsideItIsQuietAndPasses();
    void rateOutOfRangeIsRefused();
};

void tst_ChanTestRateCli::rateInsideTheBlockingPeriodIsSaid() {
    Bench bench;
    QProcess p;
    Run(p, bench.args({"--rate", "1", "--count", "1"}));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains("Channel Test: The Interrogation Rate (1 s) is shorter than the "
                          "transponder's blocking period (1.00 s)"),
             qPrintable(err));
    QVERIFY2(err.contains("Set the Interrogation Rate to 2 seconds or more."), qPrintable(err));
}

void tst_ChanTestRateCli::rateOutsideItIsQuietAndPasses_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one") << 1
                         << "Channel 1: 1 interrogation, 1 PASS, 0 FAIL, 0 access errors; "
                            "mean 250.00 ms, spread 0.00 ms";
    QTest::newRow("three") << 3
                           << "Channel 1: 3 interrogations, 3 PASS, 0 FAIL, 0 access errors; "
                              "mean 250.00 ms, spread 0.00 ms";
}

void tst_ChanTestRateCli::rateOutsideItIsQuietAndPasses() {
    QFETCH(int, count);
    QFETCH(QString, summary);
    Bench bench;
    QProcess p;
    const int code = Run(p, bench.args({"--rate", "2", "--count", QString::number(count)}));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(code == 0, qPrintable(err + out));
    QVERIFY2(!err.contains("blocking period"), qPrintable(err));
    QVERIFY2(out.contains(summary), qPrintable(out));
}

void tst_ChanTestRateCli::rateOutOfRangeIsRefused() {
    Bench bench;
    QProcess p;
    QCOMPARE(Run(p, bench.args({"--rate", "5000"})), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains("The Interrogation Rate is 0 to 3600 seconds (0 = as fast as "
                          "possible): \"5000\" was not taken."),
             qPrintable(err));
    QVERIFY(bench.simulator.toneboxCommands().isEmpty());
}

VUZ_TEST_GUILESS_MAIN(tst_ChanTestRateCli)
#include "tst_chantest_rate_cli.moc"
