// The chantest console command against the bench simulator: a pass over the list with its
// results and exit code, a bad list, and Ctrl-C in the middle of a timing sequence.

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
#include <csignal>

namespace {

// The simulator and a settings folder with the shipped settings file, made quick: no pause
// between commands, 9600 baud on the transponder's line.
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
        QByteArray ini = QuickSettingsIni();
        ini.replace("UpdateRate=1", "UpdateRate=3");
        WriteTestFile(dir.filePath("VUZedurivez.INI"), ini);
    }
    QString list(const QByteArray& text) const {
        const QString path = dir.filePath("LIST.DAT");
        WriteTestFile(path, text);
        return path;
    }
    QStringList args(const QStringList& more) const {
        return QStringList{"--settings-dir", dir.path(),
                           "--port",         "COM1=" + simulator.transponderDevice(),
                           "--port",         "COM2=" + simulator.toneboxDevice(),
                           "chantest"} +
               more;
    }
    QList<QByteArray> toneboxCommands() const {
        QList<QByteArray> out;
        for (const auto& c : simulator.toneboxCommands())
            out << c.text;
        return out;
    }
};

QString Program() {
    return qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli";
}

// Runs to the end, serving the simulator's thread owner meanwhile.
int Run(QProcess& p, const QStringList& args) {
    p.start(Program(), args);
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

class tst_ChanTestCli : public QObject {
    Q_OBJECT
private slots:
    void onePassOverTheList();
    void badList();
    void interruptLetsTheSequenceFinish();
};

void tst_ChanTestCli::onePassOverTheList() {
    Bench bench;
    const QString csv = bench.dir.filePath("out.csv");
    QProcess p;
    const int code =
        Run(p, bench.args({"--list", bench.list("ChanType=1\r\nTestTitle=a=b\r\n1\r\n12\r\n"),
                           "--count", "1", "--json", "--csv", csv}));
    const QByteArray err = p.readAllStandardError();
    const QJsonObject json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QVERIFY2(code == 0, err.constData());
    const QJsonArray results = json["results"].toArray();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).toObject()["channel"].toInt(), 1);
    QCOMPARE(results.at(1).toObject()["channel"].toInt(), 12);
    for (const QJsonValue& r : results) {
        QCOMPARE(r.toObject()["result"].toString(), QStringLiteral("PASS"));
        QVERIFY(qAbs(r.toObject()["value"].toDouble() - 250.0) < 0.005);
    }
    QCOMPARE(json["summary"].toArray().size(), 2);
    // Channel 12 went to the transponder over the serial link.
    QVERIFY(bench.simulator.receivedFrames().contains(QByteArray::fromHex("21460000000112")));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    QCOMPARE(saved.count("PASS\r\n"), 2);
    // The file names the unit, its firmware, the test and when it ran, above the table.
    QVERIFY2(saved.startsWith("Unit,") && saved.contains("\r\nFirmware,V") &&
                 saved.contains("\r\nTest,Channel Range Test\r\nTime,20") &&
                 saved.contains("\r\n\r\nTime,Test,Channel,"),
             saved.constData());

    // Without the channel change the unit stays on channel 12: channel 1 fails, and so does
    // the run.
    bench.simulator.clearToneboxCommands();
    QProcess q;
    const QString list = bench.list("ChanType=1\r\n1\r\n");
    QFile ini(bench.dir.filePath("VUZedurivez.INI"));
    QVERIFY(ini.open(QIODevice::ReadWrite));
    QByteArray text = ini.readAll();
    text.replace("ChangeChanViaRS232=True", "ChangeChanViaRS232=False");
    ini.resize(0);
    ini.write(text);
    ini.close();
    QCOMPARE(Run(q, bench.args({"--list", list})), 4);
    QVERIFY(q.readAllStandardOutput().contains("Channel 1  Reply not validated  FAIL"));
}

void tst_ChanTestCli::badList() {
    Bench bench;
    QProcess p;
    QCOMPARE(Run(p, bench.args({"--list", bench.dir.filePath("NONE.DAT")})), 2);
    QVERIFY(p.readAllStandardError().contains("File doesn't exist."));
    QProcess q;
    QCOMPARE(Run(q, bench.args({"--list", bench.dir.filePath("x.txt")})), 2);
    QVERIFY(q.readAllStandardError().contains("Filename extension must be DAT."));
    QProcess r;
    QCOMPARE(Run(r, bench.args({"--list", bench.list("ChanType=3\r\n7\r\n9\r\n")})), 2);
    const QByteArray err = r.readAllStandardError();
    QVERIFY2(err.contains("2 channel line(s)"), err.constData());
    QVERIFY(err.contains("The list holds no channel of this kind to test."));
    QVERIFY(bench.toneboxCommands().isEmpty());
}

void tst_ChanTestCli::interruptLetsTheSequenceFinish() {
    Bench bench;
    QProcess p;
    p.start(Program(), bench.args({"--list", bench.list("1\r\n"), "--loop", "--count", "1000"}));
    QVERIFY(p.waitForStarted(10000));
    // Ctrl-C while the second timing sequence runs.
    QTRY_VERIFY_WITH_TIMEOUT(
        bench.toneboxCommands().count("G") == 2 && bench.toneboxCommands().last() == "G", 60000);
    ::kill(pid_t(p.processId()), SIGINT);
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    // The sequence ran to its end and nothing more was sent.
    const auto seq = bench.simulator.lastToneboxSequence();
    QVERIFY(seq.ran);
    QVERIFY(bench.simulator.time() >= seq.startMs + seq.durationMs);
    QCOMPARE(bench.toneboxCommands().last(), QByteArray("G"));
    QVERIFY(p.readAllStandardOutput().contains("Test 1  Channel 1  Reply validated"));
}

VUZ_TEST_GUILESS_MAIN(tst_ChanTestCli)
#include "tst_chantest_cli.moc"
