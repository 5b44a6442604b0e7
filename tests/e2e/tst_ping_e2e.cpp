// The ping test against the bench simulator's transponder on a pseudo-terminal: the window's
// schedule of zero bytes, and the console's ping command run as its own process.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "sim/BenchSimulator.h"
#include "support/RecordingTraceSink.h"
#include "support/ScriptedPrompter.h"
#include "testbench/frmPingTest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Three test slots: one drives the ping window through a session's own simulator, and a
// data-driven pair runs the console program against a separately started simulator, one row per
// set of arguments.
class tst_PingE2E : public QObject {
    Q_OBJECT
private slots:
    void windowPingsOnSchedule();
    void consolePingCommand_data();
    void consolePingCommand();
};

void tst_PingE2E::windowPingsOnSchedule() {
    ScriptedPrompter prompter;
    RecordingTraceSink trace;
    ProgramSession session;
    QString error;
    QVERIFY2(session.startSimulator(&error), qPrintable(error));
    session.setPrompter(&prompter);
    session.setTrace(&trace);
    clsSettings& s = session.settings();
    // Defaults comes first, so the port values and rate that follow are the only settings changed
    // from the defaults.
    s.Defaults();
    s.setTpdrComPort(1);
    s.setsTpdrComPortBaud(QStringLiteral("9600"));
    s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    s.setPingRate(1);
    // The port is opened before the window exists; the test expects zero from the open.
    QCOMPARE(session.openTpdrPort(), int16_t(0));
    sim::BenchSimulator& bench = *session.simulator();

    frmPingTest window;
    window.show();
    // The start is read from the simulator's clock in the same milliseconds as its trigger times,
    // since both differences below are divided by 1000.
    const double start = bench.time();
    window.findChild<QPushButton*>("cmdStart")->click();
    // Waits up to 10 s, processing events, until the simulator has seen two triggers; Stop follows
    // at once, and the trace check below requires that no third ping was sent.
    QTRY_COMPARE_WITH_TIMEOUT(bench.triggerTimes().size(), 2, 10000);
    window.findChild<QPushButton*>("cmdStop")->click();
    const QList<qint64> pings = bench.triggerTimes();
    // One second after Start, then the rate and the 0.2 s the lamp stays lit.
    const double first = (pings.at(0) - start) / 1000.0;
    const double second = (pings.at(1) - pings.at(0)) / 1000.0;
    qInfo("first ping %.3f s after Start, the next %.3f s later", first, second);
    QVERIFY2(first > 0.98 && first < 1.8, qPrintable(QString::number(first)));
    // With a rate of 1 s the expected gap is 1 + 0.2 = 1.2 s, so the lower bound of 1.18 leaves 20
    // ms of slack.
    QVERIFY2(second > 1.18 && second < 2.0, qPrintable(QString::number(second)));
    // Each ping appears as the same trace line, and the list must hold exactly the two pings.
    QCOMPARE(trace.commands, (QStringList{"|00| <Ping>", "|00| <Ping>"}));
    // No message box was raised during the run.
    QVERIFY(prompter.messages().isEmpty());
}

// Each row gives the arguments appended after "ping", the expected exit code and how many triggers
// the simulator must see; the refused rows expect exit code 2 and no trigger at all.
void tst_PingE2E::consolePingCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("pings");
    QTest::newRow("two pings a second apart")
        << QStringList{"--count", "2", "--rate", "1"} << 0 << 2;
    // Without --rate the rate comes from the copied INI file's settings.
    QTest::newRow("rate from the settings") << QStringList{"--count", "1"} << 0 << 1;
    QTest::newRow("rate 61 refused") << QStringList{"--count", "1", "--rate", "61"} << 2 << 0;
    QTest::newRow("count 0 refused") << QStringList{"--count", "0"} << 2 << 0;
}

// Runs the console program as a separate process against a simulator started here, with its
// settings read from a temporary copy of the resource INI file.
void tst_PingE2E::consolePingCommand() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(int, pings);
    sim::BenchSimulator bench;
    QString error;
    QVERIFY2(bench.start(&error), qPrintable(error));
    QTemporaryDir dir;
    QFile in(QFINDTESTDATA("../../resources/VUZedurivez.INI"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray ini = in.readAll();
    // Only the exact text "Setting=1200,N,8,1" is rewritten to 9600 baud, the rate the window test
    // also uses; if the file lacks that text, the copy is written unchanged.
    ini.replace("Setting=1200,N,8,1", "Setting=9600,N,8,1");
    QFile out(dir.filePath("VUZedurivez.INI"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ini);
    out.close();

    QProcess p;
    // The executable is found under the directory named by VUZ_BUILD_DIR; --port maps COM1 to the
    // simulator's transponder device, and --json asks for a JSON object on standard output.
    p.start(qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli",
            QStringList{"--settings-dir", dir.path(), "--port", "COM1=" + bench.transponderDevice(),
                        "--json", "ping"} +
                args);
    QVERIFY(p.waitForStarted(10000));
    // The simulator's thread serves the program; this one only waits.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
    QCOMPARE(p.exitCode(), exitCode);
    QCOMPARE(bench.triggerTimes().size(), pings);
    // Output is parsed only on success, and its "pings" count must match the triggers the
    // simulator counted.
    if (exitCode == 0) {
        const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(doc.value("pings").toInt(), pings);
    }
}

VUZ_TEST_MAIN(tst_PingE2E)
#include "tst_ping_e2e.moc"
