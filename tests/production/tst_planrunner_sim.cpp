// The plan runner in the program's process against the bench simulator, through a view that
// records what it is shown: a cancel between steps and inside the channel test, a unit that
// goes silent mid-plan, a firmware step that downloads only when it must, the configure,
// calibration check and range steps, and the one "plan" event of a run.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "download/HexFileBuilder.h"
#include "production/NavigationEntry.h"
#include "production/PlanRunner.h"
#include "records/Recording.h"
#include "records/UnitEvent.h"
#include "sim/BenchSimulator.h"
#include "sim/RotarySelectors.h"
#include "support/CliProcess.h"
#include "support/ScriptedPrompter.h"
#include "support/TaskFixture.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// A navigation entry that shows nothing and ignores every selection, enough for the runner's
// constructor to have one.
struct Navigation : NavigationEntry {
    NavigationDisplay ShownNavigation() const override { return {}; }
    void SelectEntry(NavListId, const QString&) override {}
};

// One object serves as both the plan view and the sequence view the runner steps through. It
// records what is shown so tests can compare it after the run, and its two hooks let a test act
// while the plan is still running.
class RecorderView : public PlanView, public SequenceView {
public:
    void StepChanged(int index, const PlanStepResult& step) override {
        // Indexes are stored one-based, so "1 pass" means the plan's first step, as the expected
        // lists are written.
        changes << QStringLiteral("%1 %2").arg(index + 1).arg(PlanStepStateName(step.state));
        if (onStep)
            onStep(index, step);
    }
    void MeasurementTaken(int index, const PlanMeasurement& m) override {
        measurements << QStringLiteral("%1 %2").arg(index + 1).arg(m.name);
        if (onMeasurement)
            onMeasurement(index, m);
    }
    // Each call's fraction and seconds left are kept in order; tests read the last entries to see
    // that the run finished at 1.0 with 0 seconds left.
    void ShowPlanProgress(double fraction, double secondsLeft) override {
        progress << fraction;
        left << secondsLeft;
    }
    // Every prompt is answered yes, so no step waits on a person.
    std::optional<bool> AskPrompt(const QString&, const QString&) override { return true; }
    // Sequence output goes to this same object, whose status and progress methods discard it.
    SequenceView& StepView() override { return *this; }
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}

    QStringList changes, measurements;
    QList<double> progress, left;
    std::function<void(int, const PlanStepResult&)> onStep;
    std::function<void(int, const PlanMeasurement&)> onMeasurement;
};

// stopOnFail defaults to true, so a failing step skips the rest of the plan unless the test passes
// false.
PlanStep Step(const char* kind, const char* name, QJsonObject args = {}, bool stop = true) {
    PlanStep s;
    s.kind = QLatin1String(kind);
    s.name = QLatin1String(name);
    s.args = std::move(args);
    s.stopOnFail = stop;
    return s;
}

QStringList Names(const PlanStepResult& step) {
    QStringList names;
    for (const PlanMeasurement& m : step.measurements)
        names << m.name;
    return names;
}

// The frames of one command letter the unit took ("E" the download command, ":" records).
int FramesOf(const QList<QByteArray>& frames, const QByteArray& start) {
    int n = 0;
    for (const QByteArray& f : frames)
        n += f.startsWith(start) ? 1 : 0;
    return n;
}

// count sets how many interrogations the channel test makes, and so how many TAT measurements it
// reports.
TestPlan Plan(int count = 3) {
    TestPlan plan;
    plan.name = QStringLiteral("Bench");
    plan.version = 1;
    plan.steps << Step("identify", "Identify", {{"firmware", "Vers2.05*"}})
               << Step("voltage", "Battery", {{"min", 10.0}, {"max", 30.0}})
               << Step("chantest", "Channel 1",
                       {{"channels", QJsonArray{1}},
                        {"count", count},
                        {"rate", 2},
                        {"tat", QJsonObject{{"nominal", 250.0}, {"tolerance", 5.0}}}});
    return plan;
}

} // namespace

class tst_PlanRunnerSim : public QObject {
    Q_OBJECT
    ScriptedPrompter m_prompter;
    // Members are declared so that m_runner, which holds references to the view, objects, sequence
    // and navigation, is destroyed before any of them.
    std::unique_ptr<ProgramSession> m_session;
    std::unique_ptr<ProgramObjects> m_objects;
    NullMainView m_mainView;
    Navigation m_navigation;
    std::unique_ptr<MainSequence> m_main;
    RecorderView m_view;
    std::unique_ptr<PlanRunner> m_runner;
    // Collects the UnitEvents the recording listener hands over during a run; init clears it.
    QList<UnitEvent> m_events;

    sim::BenchSimulator& simulator() { return *m_session->simulator(); }
    // Counts the frames starting with !W or !F that the simulator has received since it last
    // cleared them; tests take these as writes to the unit.
    int Writes() {
        const QList<QByteArray> frames = simulator().receivedFrames();
        return FramesOf(frames, "!W") + FramesOf(frames, "!F");
    }
    // A minimal valid configuration that sets general.tat to 375, the value the configure step is
    // then expected to write and read back.
    static void WriteConfig(const QString& path) {
        WriteTestFile(path, R"({"format": "vuzedurivez-configuration", "version": 1,
                                "general": {"tat": 375}})");
    }

private slots:
    // One session and one simulator serve every test; init resets the settings and the unit
    // profile before each one.
    void initTestCase() {
        m_session = std::make_unique<ProgramSession>();
        QString error;
        QVERIFY2(m_session->startSimulator(&error), qPrintable(error));
        m_session->setPrompter(&m_prompter);
    }
    void init() {
        clsSettings& s = m_session->settings();
        // Defaults are applied first, then the line settings the simulator's unit answers at;
        // opening the port must return 0.
        s.Defaults();
        s.setsTpdrComPortBaud(QStringLiteral("9600"));
        s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
        s.setDelayBetweenCmds(0);
        s.setRS232ChanChange(true);
        s.setTestChanType(1);
        QCOMPARE(m_session->openTpdrPort(), int16_t(0));
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        // Faults injected by an earlier test, such as the silence in unitGoesSilentMidPlan, are
        // cleared before the profile is set.
        simulator().clearFaults();
        simulator().setProfile(unit);
        // The objects, sequence and runner are rebuilt in that order, each using the one before,
        // so no state carries over between tests.
        m_objects = std::make_unique<ProgramObjects>();
        m_main = std::make_unique<MainSequence>(m_mainView, *m_objects);
        // Assigning a fresh view resets the recorded lists and hooks while keeping the object's
        // address, which is what the runner below is given.
        m_view = RecorderView();
        m_runner = std::make_unique<PlanRunner>(m_view, *m_objects, *m_main, m_navigation);
        m_events.clear();
        simulator().clearToneboxCommands();
        // The lambda captures this, so cleanup must remove it.
        recording::SetListener([this](const UnitEvent& e) { m_events << e; });
    }
    void cleanup() {
        // The runner is reset before the sequence it references, and both go before init replaces
        // the objects they use.
        recording::SetListener({});
        m_runner.reset();
        m_main.reset();
    }

    void passesAndRecordsOnePlanEvent() {
        // With Plan(2), the identify step gives two measurements, the battery step one, and the
        // channel test one per interrogation plus its pass share.
        QCOMPARE(m_runner->Run(Plan(2)), PlanOutcome::Pass);
        QCOMPARE(
            m_view.measurements,
            QStringList({"1 firmware", "1 type number", "2 battery voltage", "3 channel 1 TAT #1",
                         "3 channel 1 TAT #2", "3 channel 1 pass share"}));
        // The time left only shrinks, and ends at nothing.
        QCOMPARE(m_view.left.last(), 0.0);
        QCOMPARE(m_view.progress.last(), 1.0);
        // Whatever other events the run records, it must record exactly one of kind "plan",
        // holding the verdict and one entry per step.
        QList<UnitEvent> plans;
        for (const UnitEvent& e : m_events)
            if (e.kind == QLatin1String("plan"))
                plans << e;
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().details.value("verdict").toString(), QStringLiteral("pass"));
        QCOMPARE(plans.first().details.value("steps").toArray().size(), 3);
        QCOMPARE(plans.first().outcome, QStringLiteral("pass"));
    }

    void cancelBetweenSteps() {
        // Cancel is called from inside the view's callback as the first step passes; the runner
        // must notice it before starting the next step.
        m_view.onStep = [this](int index, const PlanStepResult& step) {
            if (index == 0 && step.state == PlanStepState::Pass)
                m_runner->Cancel();
        };
        QCOMPARE(m_runner->Run(Plan()), PlanOutcome::Cancelled);
        // Steps not reached after a cancel are marked Skipped, not failed.
        QCOMPARE(m_runner->Steps().at(0).state, PlanStepState::Pass);
        QCOMPARE(m_runner->Steps().at(1).state, PlanStepState::Skipped);
        QCOMPARE(m_runner->Steps().at(2).state, PlanStepState::Skipped);
        // No tone box command was sent, so the channel test never started.
        QVERIFY(simulator().toneboxCommands().isEmpty());
    }

    void cancelInsideTheChannelTest() {
        // Stopped after the first of five interrogations: the running sequence ends as the
        // window's Stop ends it, and no second interrogation follows.
        m_view.onMeasurement = [this](int index, const PlanMeasurement&) {
            // Index 2 is the channel test; its first measurement triggers the cancel.
            if (index == 2)
                m_runner->Cancel();
        };
        QCOMPARE(m_runner->Run(Plan(5)), PlanOutcome::Cancelled);
        const PlanStepResult& chan = m_runner->Steps().at(2);
        // The interrupted step itself is Fail with failure Cancelled, while the plan's overall
        // outcome is Cancelled.
        QCOMPARE(chan.state, PlanStepState::Fail);
        QCOMPARE(chan.failure, PlanFailure::Cancelled);
        QStringList names;
        for (const PlanMeasurement& m : chan.measurements)
            names << m.name;
        // The pass share is still reported after the single TAT measurement.
        QCOMPARE(names, QStringList({"channel 1 TAT #1", "channel 1 pass share"}));
        int gos = 0;
        // Each "G" sent to the tone box counts as one interrogation.
        for (const auto& c : simulator().toneboxCommands())
            gos += c.text == "G" ? 1 : 0;
        QCOMPARE(gos, 1);
    }

    // The firmware step names the version the file makes: a unit that runs it already gets
    // nothing; any other gets the file, is identified again and must then run that version.
    void firmwareStepDownloadsOnlyWhenNeeded_data() {
        QTest::addColumn<QString>("installs"); // what a complete download makes the unit run
        QTest::addColumn<QString>("version");  // what the step asks for
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<bool>("passes");
        QTest::newRow("the unit's own version") << ""
                                                << "Vers2.05F" << false << "V2.05F" << true;
        QTest::newRow("another version") << "Vers2.06F"
                                         << "Vers2.06F" << true << "V2.06F" << true;
        QTest::newRow("a file that does not make it") << ""
                                                      << "Vers2.06F" << true << "V2.05F" << false;
    }
    void firmwareStepDownloadsOnlyWhenNeeded() {
        QFETCH(QString, installs);
        QFETCH(QString, version);
        QFETCH(bool, downloads);
        QFETCH(QString, measured);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A small firmware file: an address record, six data records at addresses 16 apart
        // starting at 0x0200, and an end-of-file record.
        QStringList lines{hexfile::linearAddress()};
        for (int i = 0; i < 6; ++i)
            lines << hexfile::data(0x0200 + 16 * i);
        lines << hexfile::endOfFile();
        QVERIFY(hexfile::write(dir.filePath("FIRMWARE.DLD"), lines));

        // Downloads use their own port speed, 19200, against the line's 9600; the record attempts
        // and zero delay keep retries short.
        clsSettings& s = m_session->settings();
        s.setsTpdrDownLoadComPortBaud(QStringLiteral("19200"));
        s.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
        s.setDownloadWait(1);
        s.setRecordAttempts(3);
        s.setRecordDelay(0);
        sim::TransponderProfile unit = simulator().profile();
        // Records at the normal speed, or commands at the download speed, are not understood.
        unit.lineBaud = 9600;
        unit.downloadBaud = 19200;
        // This is what the unit reports after a complete download. An empty value, as the third
        // row shows, leaves it on V2.05F, so that row downloads and still fails.
        unit.firmwareAfterDownload = installs;
        simulator().setProfile(unit);
        // Cleared so the frame counts below see only this run.
        simulator().clearReceivedFrames();

        TestPlan plan;
        plan.name = QStringLiteral("Firmware");
        plan.version = 1;
        plan.folder = dir.path();
        plan.steps << Step("firmware", "Firmware", {{"file", "FIRMWARE.DLD"}, {"version", version}})
                   << Step("voltage", "Battery", {{"min", 10.0}, {"max", 30.0}});
        // The firmware step may download only once downloading is allowed.
        m_runner->setDownloadAllowed(true);
        // Earlier messages are drained, so the check after the run sees only this run's messages.
        m_prompter.takeMessages();
        QCOMPARE(m_runner->Run(plan), passes ? PlanOutcome::Pass : PlanOutcome::Fail);
        QVERIFY2(m_prompter.takeMessages().isEmpty(), "the plan showed a message");

        const QList<QByteArray> frames = simulator().receivedFrames();
        const PlanStepResult& step = m_runner->Steps().at(0);
        QCOMPARE(Names(step), QStringList{"firmware"});
        // The measured value is what the unit reports after the step, in its own V form, whether
        // or not anything was downloaded.
        QCOMPARE(step.measurements.first().value.toString(), measured);
        QCOMPARE(step.measurements.first().pass, passes);
        QCOMPARE(step.state, passes ? PlanStepState::Pass : PlanStepState::Fail);
        if (!downloads) {
            // No download means neither the !E command nor any ':' record frame reached the unit.
            QCOMPARE(FramesOf(frames, "!E"), 0);
            QCOMPARE(FramesOf(frames, ":"), 0);
            QVERIFY2(step.note.contains("nothing downloaded"), qPrintable(step.note));
            QCOMPARE(simulator().lastDownload(), sim::VirtualTransponder::DownloadResult::None);
        } else {
            // A download means one download command, a complete download ending with the
            // end-of-file record's frame, and a note naming the version it replaced.
            QCOMPARE(FramesOf(frames, "!E"), 1);
            QCOMPARE(simulator().lastDownload(), sim::VirtualTransponder::DownloadResult::Complete);
            QCOMPARE(simulator().downloadedRecords().last(),
                     hexfile::frameFor(hexfile::endOfFile()));
            QVERIFY2(step.note.contains("downloaded over V2.05F"), qPrintable(step.note));
            // Identified again after the last record: a firmware read follows it.
            qsizetype lastRecord = -1;
            for (qsizetype i = 0; i < frames.size(); ++i)
                if (frames.at(i).startsWith(":"))
                    lastRecord = i;
            bool readAfter = false;
            for (qsizetype i = lastRecord + 1; i < frames.size(); ++i)
                readAfter = readAfter || frames.at(i).startsWith("!V");
            QVERIFY(readAfter);
        }
        // The unit answers at its normal speed afterwards: the battery step runs when the
        // firmware step passed, and is skipped when it failed.
        const PlanStepResult& battery = m_runner->Steps().at(1);
        QCOMPARE(battery.state, passes ? PlanStepState::Pass : PlanStepState::Skipped);
        if (passes)
            QVERIFY(battery.measurements.first().value.isDouble());
    }

    // A transceiver unit configured, its selector calibration checked and a target ranged in
    // one plan. A stored table with too small a step fails the check, and the plan goes on
    // past it as the step says.
    void configureCalcheckAndRange_data() {
        QTest::addColumn<QByteArray>("table2"); // selector 2's stored values; empty: factory
        QTest::addColumn<double>("smallest2");
        QTest::addColumn<bool>("passes");
        // The factory step between the first two readings; a healthy selector 2 must report this
        // as its smallest step.
        const int step =
            sim::RotarySelectors::factoryReading(1) - sim::RotarySelectors::factoryReading(0);
        QTest::newRow("healthy") << QByteArray() << double(step) << true;
        QByteArray shortStep = sim::RotarySelectors::factoryTable();
        // Entry 6 is set to entry 5 plus 15, so one step of the table is 15, below the low limit
        // of 16 that is checked for selector 1 below.
        shortStep[6] = char(quint8(shortStep.at(5)) + 15);
        QTest::newRow("a step of 15 on selector 2") << shortStep << 15.0 << false;
    }
    void configureCalcheckAndRange() {
        QFETCH(QByteArray, table2);
        QFETCH(double, smallest2);
        QFETCH(bool, passes);
        clsSettings& s = m_session->settings();
        // The transceiver data file is looked up relative to the build directory's app path.
        s.setAppPath(qEnvironmentVariable("VUZ_BUILD_DIR"));
        s.setTcvrFile(QStringLiteral("tcvrdata.txt"));
        // For the range step, TAT is subtracted and ranges are given in metres at 1500 m/s; the
        // test then expects the target set up below to range near 705 m.
        s.setSubractTAT(true);
        s.setDisplayMetres(true);
        s.setSpeedOfSound(1500.0f);
        s.setTargetTpdrRangeWait(1);
        s.setAddressCode(1);
        s.setICFChannel(3);
        simulator().setProfile(sim::TransponderProfile::transceiverB());
        simulator().setTarget(sim::TargetTransponder::Setup());
        // An empty table2 keeps the simulator's factory table; otherwise the altered table is
        // written over selector 2's stored values.
        if (!table2.isEmpty())
            simulator().writeMemory(sim::RotarySelectors::Bank, sim::RotarySelectors::Table2Address,
                                    table2);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteConfig(dir.filePath("unit.json"));
        // Cleared so Writes counts only this run's writes.
        simulator().clearReceivedFrames();

        TestPlan plan;
        plan.name = QStringLiteral("Transceiver");
        plan.version = 2;
        plan.folder = dir.path();
        plan.steps << Step("configure", "Configure", {{"file", "unit.json"}})
                   << Step("calcheck", "Selectors", {}, false)
                   << Step("range", "Range",
                           {{"channel", 12}, {"count", 2}, {"min", 700.0}, {"max", 710.0}});
        m_prompter.takeMessages();
        QCOMPARE(m_runner->Run(plan), passes ? PlanOutcome::Pass : PlanOutcome::Fail);
        const QList<PlanStepResult>& steps = m_runner->Steps();
        // Every step passes, except the Selectors step in the failing row.
        for (const PlanStepResult& step : steps)
            QVERIFY2(step.state == PlanStepState::Pass || (!passes && step.name == "Selectors"),
                     qPrintable(step.name + ": " + step.note));
        // FirstFailure is the zero-based index of the first failed step, or -1 when none failed.
        QCOMPARE(m_runner->FirstFailure(), passes ? -1 : 1);

        // The file's value written, read back and measured; the unit holds it.
        QCOMPARE(Names(steps.at(0)), QStringList{"general.tat"});
        const PlanMeasurement& tat = steps.at(0).measurements.first();
        QCOMPARE(tat.expected, QStringLiteral("375"));
        QCOMPARE(tat.value.toString(), QStringLiteral("375"));
        QVERIFY(tat.pass);
        // At least one write frame was sent to set the value.
        QVERIFY(Writes() > 0);

        QCOMPARE(Names(steps.at(1)),
                 QStringList({"selector 1 smallest step", "selector 2 smallest step"}));
        const PlanMeasurement& first = steps.at(1).measurements.at(0);
        const PlanMeasurement& second = steps.at(1).measurements.at(1);
        QVERIFY(first.pass);
        QCOMPARE(first.value.toDouble(), double(sim::RotarySelectors::factoryReading(1) -
                                                sim::RotarySelectors::factoryReading(0)));
        QCOMPARE(first.low.toDouble(), 16.0);
        QCOMPARE(second.value.toDouble(), smallest2);
        QCOMPARE(second.pass, passes);
        // A value outside the limit gives failure Limit.
        QCOMPARE(steps.at(1).failure, passes ? PlanFailure::None : PlanFailure::Limit);

        QCOMPARE(Names(steps.at(2)), QStringList({"range #1", "range #2"}));
        // Each range reading is in metres, within half a metre of 705, and is checked against the
        // step's min and max.
        for (const PlanMeasurement& m : steps.at(2).measurements) {
            QCOMPARE(m.unit, QStringLiteral("m"));
            QVERIFY2(qAbs(m.value.toDouble() - 705.0) < 0.5, qPrintable(m.Text()));
            QCOMPARE(m.low.toDouble(), 700.0);
            QCOMPARE(m.high.toDouble(), 710.0);
            QVERIFY(m.pass);
        }
        QVERIFY2(m_prompter.takeMessages().isEmpty(), "the plan showed a message");

        // Run again, the step finds the unit holding the file's value and writes nothing.
        simulator().clearReceivedFrames();
        TestPlan again = plan;
        again.steps = {plan.steps.first()};
        QCOMPARE(m_runner->Run(again), PlanOutcome::Pass);
        QCOMPARE(Writes(), 0);
        QCOMPARE(m_runner->Steps().at(0).measurements.first().value.toString(),
                 QStringLiteral("375"));
    }

    void unitGoesSilentMidPlan() {
        // After the identification the unit answers nothing more.
        m_view.onStep = [this](int index, const PlanStepResult& step) {
            if (index == 0 && step.state == PlanStepState::Pass)
                simulator().injectFault(sim::Fault::noReply(0));
        };
        m_prompter.takeMessages();
        QCOMPARE(m_runner->Run(Plan()), PlanOutcome::Fail);
        const PlanStepResult& battery = m_runner->Steps().at(1);
        QCOMPARE(battery.state, PlanStepState::Fail);
        // A step that gets no reply still records one failed measurement, with a null value.
        QVERIFY(battery.measurements.size() == 1 && !battery.measurements.first().pass);
        QVERIFY(battery.measurements.first().value.isNull());
        // The battery step stops on failure, so the channel test is Skipped, and FirstFailure is
        // the battery step's index, 1.
        QCOMPARE(m_runner->Steps().at(2).state, PlanStepState::Skipped);
        QCOMPARE(m_runner->FirstFailure(), 1);
        // The messages the failure raised are drained so they do not reach a later test's check.
        m_prompter.takeMessages();
    }

    // A unit that never announces "Downl" after the download command: the step gives up after
    // its wait, says why, and the plan goes no further. Last: the unit stays busy erasing.
    void firmwareStepGivesUpOnASilentErase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(hexfile::write(
            dir.filePath("FIRMWARE.DLD"),
            {hexfile::linearAddress(), hexfile::data(0x0200), hexfile::endOfFile()}));
        sim::TransponderProfile unit = simulator().profile();
        // Ten minutes of erasing, far beyond the one-second wait set below.
        unit.eraseTimeMs = 600000;
        simulator().setProfile(unit);
        TestPlan plan;
        plan.name = QStringLiteral("Firmware");
        plan.version = 1;
        plan.folder = dir.path();
        plan.steps << Step("firmware", "Firmware",
                           {{"file", "FIRMWARE.DLD"}, {"version", "Vers2.06F"}})
                   << Step("voltage", "Battery", {{"min", 10.0}, {"max", 30.0}});
        m_runner->setDownloadAllowed(true);
        m_runner->setEraseWaitSeconds(1);
        // The guard restores the 120-second wait on every exit from the test, including an early
        // return from a failed check.
        const auto restore = qScopeGuard([this] { m_runner->setEraseWaitSeconds(120); });
        m_prompter.takeMessages();
        QCOMPARE(m_runner->Run(plan), PlanOutcome::Fail);
        const PlanStepResult& step = m_runner->Steps().at(0);
        // A unit that never announces the download counts as a link failure, and the note gives
        // the wait that ran out.
        QCOMPARE(step.failure, PlanFailure::Link);
        QVERIFY2(step.note.contains("did not announce \"Downl\" within 1 seconds"),
                 qPrintable(step.note));
        QCOMPARE(m_runner->Steps().at(1).state, PlanStepState::Skipped);
        m_prompter.takeMessages();
    }
};

VUZ_TEST_GUILESS_MAIN(tst_PlanRunnerSim)
#include "tst_planrunner_sim.moc"
