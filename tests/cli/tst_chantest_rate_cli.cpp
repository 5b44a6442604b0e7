// The chantest console command's rate against the bench simulator: --rate is taken or refused
// with its range, a rate inside the unit's blocking period is said before the test, and the
// summary counts in words that fit the count.

#include "support/CliProcess.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The simulator (its unit blocks for 1 s after each reply, 250 ms after the interrogation)
// and a settings folder with the quick settings file.
struct Bench : CliBench {
    Bench() : CliBench(Unit()) { WriteTestFile(dir.filePath("LIST.DAT"), "ChanType=1\r\n1\r\n"); }
    static sim::TransponderProfile Unit() {
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        return unit;
    }
    QStringList args(const QStringList& more) const {
        return Args() + QStringList{"chantest", "--list", dir.filePath("LIST.DAT")} + more;
    }
};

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
    const CliResult r = RunCliProgram(bench.args({"--rate", "1", "--count", "1"}));
    const QString err = QString::fromLocal8Bit(r.err);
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
    const CliResult r =
        RunCliProgram(bench.args({"--rate", "2", "--count", QString::number(count)}));
    const QString err = QString::fromLocal8Bit(r.err);
    const QString out = QString::fromLocal8Bit(r.out);
    QVERIFY2(r.exitCode == 0, qPrintable(err + out));
    QVERIFY2(!err.contains("blocking period"), qPrintable(err));
    QVERIFY2(out.contains(summary), qPrintable(out));
}

void tst_ChanTestRateCli::rateOutOfRangeIsRefused() {
    Bench bench;
    const CliResult r = RunCliProgram(bench.args({"--rate", "5000"}));
    QCOMPARE(r.exitCode, 2);
    const QString err = QString::fromLocal8Bit(r.err);
    QVERIFY2(err.contains("The Interrogation Rate is 0 to 3600 seconds (0 = as fast as "
                          "possible): \"5000\" was not taken."),
             qPrintable(err));
    QVERIFY(bench.simulator.toneboxCommands().isEmpty());
}

VUZ_TEST_GUILESS_MAIN(tst_ChanTestRateCli)
#include "tst_chantest_rate_cli.moc"
