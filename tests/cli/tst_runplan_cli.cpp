// The run-plan console command against the bench simulator: a plan that passes on a healthy
// bench, the same plan with one limit tightened until it fails, a malformed plan and a rate
// inside the unit's blocking period refused before the test, Ctrl-C inside the channel test,
// and the plan's record.

#include "records/PdfText.h"
#include "support/CliProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {

// The unit blocks for 1 s after each reply; its turn-around time is 250 ms.
struct Bench : CliBench {
    // Every test in this file uses this unit profile.
    Bench() : CliBench(Unit()) {}
    static sim::TransponderProfile Unit() {
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        // Starts from the tone-firmware profile and changes only rs232Channel.
        unit.rs232Channel = 0x01;
        return unit;
    }
    // Writes the plan to plan.json in the bench's folder and returns its path; each call
    // overwrites that same file.
    QString plan(const QByteArray& json) const {
        const QString path = File(QStringLiteral("plan.json"));
        WriteTestFile(path, json);
        return path;
    }
};

// The plan of the issue, with the channel test's tolerance and rate left to the test.
QByteArray StandardPlan(const char* tolerance = "1.0", const char* rate = "2",
                        const char* count = "2") {
    // Four steps: a prompt, identify, a 10 to 30 V battery check and a chantest on channel 1.
    // Count, rate and tolerance are pasted in as raw text, so they must be JSON numbers; with the
    // default tolerance 1.0 the TAT limits are 251 to 253 ms.
    return QByteArray(R"({ "name": "Standard bench test", "version": 1,
  "steps": [
    { "kind": "prompt", "name": "Tank", "text": "Put the unit in the tank" },
    { "kind": "identify", "name": "Identify", "firmware": "Vers2.05*" },
    { "kind": "voltage", "name": "Battery", "min": 10.0, "max": 30.0 },
    { "kind": "chantest", "name": "Channel 1", "channels": [1], "count": )") +
           count + R"(, "rate": )" + rate + R"(,
      "tat": { "nominal": 252.0, "tolerance": )" +
           tolerance + R"( }, "passShare": 1.0, "onFail": "stop" } ] })";
}

// Steps count from 0, so step 4 of the plan, the channel test, is Step(doc, 3).
QJsonObject Step(const QJsonObject& doc, int i) {
    return doc.value("steps").toArray().at(i).toObject();
}

} // namespace

class tst_RunPlanCli : public QObject {
    Q_OBJECT
private slots:
    void healthyBenchPasses();
    void tightenedLimitFailsNamingTheMeasurement();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void rateInsideTheBlockingPeriodIsRefused();
    void declinedPromptStopsThePlan();
    void interruptEndsTheChannelTestAsItsStopDoes();
};

void tst_RunPlanCli::healthyBenchPasses() {
    Bench bench;
    // A tolerance of 5.0 around 252 gives limits 247 to 257, which a 250 ms reply lies inside.
    const QString plan = bench.plan(StandardPlan("5.0"));
    const QString pdf = bench.File("certificate.pdf");
    const CliResult r =
        RunCliProgram(bench.Args() + QStringList{"--answer", "yes", "--operator", "Ann", "run-plan",
                                                 plan, "--json", "--pdf", pdf});
    const QJsonObject doc = r.json();
    // On failure, both standard output and standard error are shown.
    QVERIFY2(r.exitCode == 0, r.out + r.err);
    // The certificate holds the plan just run, under the unit's serial number.
    QCOMPARE(doc.value("certificate").toString(), pdf);
    QString error;
    const QString text = PdfText(pdf, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    QVERIFY2(text.contains(doc.value("unit").toObject().value("serialNumber").toString()),
             qPrintable(text));
    QVERIFY2(text.contains("channel 1 TAT #2"), qPrintable(text));
    QCOMPARE(doc.value("verdict").toString(), QStringLiteral("pass"));
    const QJsonArray steps = doc.value("steps").toArray();
    QCOMPARE(steps.size(), 4);
    for (const QJsonValue& s : steps)
        QCOMPARE(s.toObject().value("verdict").toString(), QStringLiteral("pass"));
    const QJsonArray chan = Step(doc, 3).value("measurements").toArray();
    // Two interrogations and the channel's share, each against its limits.
    QCOMPARE(chan.size(), 3);
    // The first interrogation, with limits 252 - 5 and 252 + 5.
    const QJsonObject first = chan.at(0).toObject();
    QCOMPARE(first.value("unit").toString(), QStringLiteral("ms"));
    QCOMPARE(first.value("low").toDouble(), 247.0);
    QCOMPARE(first.value("high").toDouble(), 257.0);
    // The simulated unit's turn-around time is 250 ms.
    QVERIFY(qAbs(first.value("value").toDouble() - 250.0) < 0.1);
    const QJsonObject volts = Step(doc, 2).value("measurements").toArray().at(0).toObject();
    QCOMPARE(volts.value("unit").toString(), QStringLiteral("V"));
    QVERIFY(volts.value("value").toDouble() >= 10.0 && volts.value("value").toDouble() <= 30.0);

    // One plan event holds every step, the verdict and the operator.
    const CliResult h =
        RunCliProgram(bench.Args() + QStringList{"history", "--kind", "plan", "--json"});
    QVERIFY2(h.exitCode == 0, h.out + h.err);
    // The history JSON is flattened to compact text, so each check can find the verdict, plan
    // name, operator or measurement name anywhere in it.
    const QByteArray history = QJsonDocument(h.json()).toJson(QJsonDocument::Compact);
    QVERIFY2(history.contains("\"verdict\":\"pass\""), history);
    QVERIFY2(history.contains("Standard bench test"), history);
    QVERIFY2(history.contains("Ann"), history);
    QVERIFY2(history.contains("channel 1 TAT #2"), history);
}

void tst_RunPlanCli::tightenedLimitFailsNamingTheMeasurement() {
    Bench bench;
    // 250 ms against 252 +- 1: every interrogation is outside.
    const QString plan = bench.plan(StandardPlan("1.0"));
    // No --json here: the checks read the text lines the command prints.
    const CliResult r =
        RunCliProgram(bench.Args() + QStringList{"--answer", "yes", "run-plan", plan});
    const QString out = QString::fromLocal8Bit(r.out);
    // Exit 4 is what a failed plan verdict gives here.
    QVERIFY2(r.exitCode == 4, qPrintable(out + r.err));
    // 250 lies below 251, so interrogation #1 fails; with both interrogations failing, the pass
    // share is 0.0 against the required 1.0, so the step fails too.
    QVERIFY2(out.contains("channel 1 TAT #1 250.0 ms [251.0 .. 253.0] FAIL"), qPrintable(out));
    QVERIFY2(out.contains("channel 1 pass share 0.0 [1.0 .. 1.0] FAIL"), qPrintable(out));
    QVERIFY2(out.contains("Step 4/4 Channel 1: FAIL"), qPrintable(out));
    QVERIFY2(out.contains("Verdict: FAIL at step 4 (Channel 1)"), qPrintable(out));
    // The steps before the failing one keep their pass.
    QVERIFY2(out.contains("Step 3/4 Battery: PASS"), qPrintable(out));
}

void tst_RunPlanCli::refusedBeforeAnythingIsSent_data() {
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("said");
    // Truncated JSON.
    QTest::newRow("not JSON") << QByteArray("{ \"name\": ") << "not valid JSON";
    QTest::newRow("min above max")
        << QByteArray(R"({"name":"P","version":1,"steps":[{"kind":"voltage","name":"B",)"
                      R"("min":30,"max":10}]})")
        << "\"min\" is above \"max\"";
    // The list file the plan names does not exist in the bench's folder.
    QTest::newRow("a list that is not there")
        << QByteArray(R"({"name":"P","version":1,"steps":[{"kind":"chantest","name":"C",)"
                      R"("list":"NONE.DAT","tat":{"nominal":250,"tolerance":1}}]})")
        << "which does not exist";
    // No download password is given; the file it names is the plan itself, which exists.
    QTest::newRow("a firmware step without the password")
        << QByteArray(R"({"name":"P","version":1,"steps":[{"kind":"firmware","name":"F",)"
                      R"("file":"plan.json","version":"Vers2.05F"}]})")
        << "needs the download password";
}

void tst_RunPlanCli::refusedBeforeAnythingIsSent() {
    QFETCH(QByteArray, plan);
    QFETCH(QString, said);
    Bench bench;
    // Clears any frames received so far, so the check below sees only what this run sent.
    bench.simulator.clearReceivedFrames();
    const CliResult r = RunCliProgram(bench.Args() + QStringList{"run-plan", bench.plan(plan)});
    const QString err = QString::fromLocal8Bit(r.err);
    // Every malformed plan is a file problem, exit 5, and neither the transponder nor the Tonebox
    // receives anything.
    QVERIFY2(r.exitCode == 5, qPrintable(err + r.out));
    QVERIFY2(err.contains(said), qPrintable(err));
    QVERIFY(bench.simulator.receivedFrames().isEmpty());
    QVERIFY(bench.simulator.toneboxCommands().isEmpty());
}

void tst_RunPlanCli::rateInsideTheBlockingPeriodIsRefused() {
    Bench bench;
    // A rate of 1 s equals the unit's 1 s blocking period, and this counts as too short: the
    // message asks for 2 or more.
    const QString plan = bench.plan(StandardPlan("5.0", "1"));
    const CliResult r =
        RunCliProgram(bench.Args() + QStringList{"--answer", "yes", "run-plan", plan, "--json"});
    const QJsonObject doc = r.json();
    QVERIFY2(r.exitCode == 5, r.out + r.err);
    QCOMPARE(doc.value("planOutcome").toString(), QStringLiteral("refused"));
    const QString problems = doc.value("problems").toArray().first().toString();
    QVERIFY2(problems.contains("step 4 (Channel 1): the interrogation rate (1.0 s) is shorter "
                               "than the transponder's blocking period (1.0 s)"),
             qPrintable(problems));
    QVERIFY2(problems.contains("Set \"rate\" to 2 or more."), qPrintable(problems));
    // The unit was identified, but the Tonebox never interrogated it.
    QVERIFY(bench.simulator.toneboxCommands().isEmpty());
    // The refused channel test is reported as skipped, not failed.
    QCOMPARE(Step(doc, 3).value("verdict").toString(), QStringLiteral("skipped"));
}

void tst_RunPlanCli::declinedPromptStopsThePlan() {
    Bench bench;
    const QString plan = bench.plan(StandardPlan("5.0"));
    // --answer no declines the Tank prompt, the plan's first step.
    const CliResult r =
        RunCliProgram(bench.Args() + QStringList{"--answer", "no", "run-plan", plan});
    const QString out = QString::fromLocal8Bit(r.out);
    // A declined prompt gives exit 7; the identify step and every later one are skipped, so no
    // frame reaches the transponder.
    QVERIFY2(r.exitCode == 7, qPrintable(out + r.err));
    QVERIFY2(out.contains("Step 1/4 Tank: FAIL"), qPrintable(out));
    QVERIFY2(out.contains("Step 2/4 Identify: skipped"), qPrintable(out));
    QVERIFY(bench.simulator.receivedFrames().isEmpty());
}

void tst_RunPlanCli::interruptEndsTheChannelTestAsItsStopDoes() {
    Bench bench;
    // Twenty interrogations at a 2 s rate make a channel test long enough to interrupt in the
    // middle.
    const QString plan = bench.plan(StandardPlan("5.0", "2", "20"));
    QProcess p;
    // Started with QProcess, not RunCliProgram, so the test can send SIGINT while the program is
    // still running.
    p.start(qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli",
            bench.Args() + QStringList{"--answer", "yes", "run-plan", plan, "--json"});
    QVERIFY(p.waitForStarted(10000));
    // Counts the Tonebox commands whose text is "G"; the wait below takes the second one, arriving
    // as the last command, to mean the second interrogation's timing sequence is under way.
    auto gos = [&bench] {
        int n = 0;
        for (const auto& c : bench.simulator.toneboxCommands())
            n += c.text == "G" ? 1 : 0;
        return n;
    };
    // Ctrl-C while the second interrogation's timing sequence runs.
    QTRY_VERIFY_WITH_TIMEOUT(gos() == 2 && bench.simulator.toneboxCommands().last().text == "G",
                             60000);
    ::kill(pid_t(p.processId()), SIGINT);
    // Up to 30 s for the running sequence to finish and the program to end.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
    const QByteArray out = p.readAllStandardOutput();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // 130 is the interrupted exit code, and the program exits normally rather than being killed by
    // the signal.
    QVERIFY2(p.exitCode() == 130, out + p.readAllStandardError());
    // The running sequence ran to its end, and no interrogation followed it.
    const auto seq = bench.simulator.lastToneboxSequence();
    QVERIFY(seq.ran);
    // The simulator's clock has passed the end of the last sequence, so the interrupt let it run
    // to its end.
    QVERIFY(bench.simulator.time() >= seq.startMs + seq.durationMs);
    // Still two: no third interrogation started after the Ctrl-C.
    QCOMPARE(gos(), 2);

    const QJsonObject doc = QJsonDocument::fromJson(out).object();
    QCOMPARE(doc.value("planOutcome").toString(), QStringLiteral("cancelled"));
    QCOMPARE(doc.value("verdict").toString(), QStringLiteral("fail"));
    const QJsonObject chan = Step(doc, 3);
    QCOMPARE(chan.value("verdict").toString(), QStringLiteral("fail"));
    QCOMPARE(chan.value("note").toString(), QStringLiteral("cancelled"));
    const QJsonArray measured = chan.value("measurements").toArray();
    // Two or three measurements, depending on when the Ctrl-C arrived compared with the second
    // reading; the last one is the pass share either way.
    QVERIFY2(measured.size() >= 2 && measured.size() <= 3, out);
    QCOMPARE(measured.last().toObject().value("name").toString(),
             QStringLiteral("channel 1 pass share"));
    // The battery step before the cancel keeps its pass.
    QCOMPARE(Step(doc, 2).value("verdict").toString(), QStringLiteral("pass"));

    // The run is recorded as cancelled (newest first: the data folder serves every test here).
    const CliResult h =
        RunCliProgram(bench.Args() + QStringList{"history", "--kind", "plan", "--json"});
    QVERIFY2(h.exitCode == 0, h.out + h.err);
    // Results are newest first, so the first one is the run just cancelled.
    const QJsonArray events = h.json().value("results").toArray();
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.first().toObject().value("outcome").toString(), QStringLiteral("cancelled"));
}

VUZ_TEST_GUILESS_MAIN(tst_RunPlanCli)
#include "tst_runplan_cli.moc"
