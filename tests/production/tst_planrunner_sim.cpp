// The plan runner in the program's process against the bench simulator, through a view that
// records what it is shown: a cancel between steps and inside the channel test, a unit that
// goes silent mid-plan, and the one "plan" event of a run.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "production/NavigationEntry.h"
#include "production/PlanRunner.h"
#include "records/Recording.h"
#include "records/UnitEvent.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"
#include "support/TaskFixture.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QJsonArray>
#include <QtTest>
#include <functional>

namespace {

struct Navigation : NavigationEntry {
    NavigationDisplay ShownNavigation() const override { return {}; }
    void SelectEntry(NavListId, const QString&) override {}
};

class RecorderView : public PlanView, public SequenceView {
public:
    void StepChanged(int index, const PlanStepResult& step) override {
        changes << QStringLiteral("%1 %2").arg(index + 1).arg(PlanStepStateName(step.state));
        if (onStep)
            onStep(index, step);
    }
    void MeasurementTaken(int index, const PlanMeasurement& m) override {
        measurements << QStringLiteral("%1 %2").arg(index + 1).arg(m.name);
        if (onMeasurement)
            onMeasurement(index, m);
    }
    void ShowPlanProgress(double fraction, double secondsLeft) override {
        progress << fraction;
        left << secondsLeft;
    }
    std::optional<bool> AskPrompt(const QString&, const QString&) override { return true; }
    SequenceView& StepView() override { return *this; }
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}

    QStringList changes, measurements;
    QList<double> progress, left;
    std::function<void(int, const PlanStepResult&)> onStep;
    std::function<void(int, const PlanMeasurement&)> onMeasurement;
};

PlanStep Step(const char* kind, const char* name, QJsonObject args = {}, bool stop = true) {
    PlanStep s;
    s.kind = QLatin1String(kind);
    s.name = QLatin1String(name);
    s.args = std::move(args);
    s.stopOnFail = stop;
    return s;
}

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
    std::unique_ptr<ProgramSession> m_session;
    std::unique_ptr<ProgramObjects> m_objects;
    NullMainView m_mainView;
    Navigation m_navigation;
    std::unique_ptr<MainSequence> m_main;
    RecorderView m_view;
    std::unique_ptr<PlanRunner> m_runner;
    QList<UnitEvent> m_events;

    sim::BenchSimulator& simulator() { return *m_session->simulator(); }

private slots:
    void initTestCase() {
        m_session = std::make_unique<ProgramSession>();
        QString error;
        QVERIFY2(m_session->startSimulator(&error), qPrintable(error));
        m_session->setPrompter(&m_prompter);
    }
    void init() {
        clsSettings& s = m_session->settings();
        s.Defaults();
        s.setsTpdrComPortBaud(QStringLiteral("9600"));
        s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
        s.setDelayBetweenCmds(0);
        s.setRS232ChanChange(true);
        s.setTestChanType(1);
        QCOMPARE(m_session->openTpdrPort(), int16_t(0));
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        simulator().clearFaults();
        simulator().setProfile(unit);
        m_objects = std::make_unique<ProgramObjects>();
        m_main = std::make_unique<MainSequence>(m_mainView, *m_objects);
        m_view = RecorderView();
        m_runner = std::make_unique<PlanRunner>(m_view, *m_objects, *m_main, m_navigation);
        m_events.clear();
        simulator().clearToneboxCommands();
        recording::SetListener([this](const UnitEvent& e) { m_events << e; });
    }
    void cleanup() {
        recording::SetListener({});
        m_runner.reset();
        m_main.reset();
    }

    void passesAndRecordsOnePlanEvent() {
        QCOMPARE(m_runner->Run(Plan(2)), PlanOutcome::Pass);
        QCOMPARE(
            m_view.measurements,
            QStringList({"1 firmware", "1 type number", "2 battery voltage", "3 channel 1 TAT #1",
                         "3 channel 1 TAT #2", "3 channel 1 pass share"}));
        // The time left only shrinks, and ends at nothing.
        QCOMPARE(m_view.left.last(), 0.0);
        QCOMPARE(m_view.progress.last(), 1.0);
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
        m_view.onStep = [this](int index, const PlanStepResult& step) {
            if (index == 0 && step.state == PlanStepState::Pass)
                m_runner->Cancel();
        };
        QCOMPARE(m_runner->Run(Plan()), PlanOutcome::Cancelled);
        QCOMPARE(m_runner->Steps().at(0).state, PlanStepState::Pass);
        QCOMPARE(m_runner->Steps().at(1).state, PlanStepState::Skipped);
        QCOMPARE(m_runner->Steps().at(2).state, PlanStepState::Skipped);
        QVERIFY(simulator().toneboxCommands().isEmpty());
    }

    void cancelInsideTheChannelTest() {
        // Stopped after the first of five interrogations: the running sequence ends as the
        // window's Stop ends it, and no second interrogation follows.
        m_view.onMeasurement = [this](int index, const PlanMeasurement&) {
            if (index == 2)
                m_runner->Cancel();
        };
        QCOMPARE(m_runner->Run(Plan(5)), PlanOutcome::Cancelled);
        const PlanStepResult& chan = m_runner->Steps().at(2);
        QCOMPARE(chan.state, PlanStepState::Fail);
        QCOMPARE(chan.failure, PlanFailure::Cancelled);
        QStringList names;
        for (const PlanMeasurement& m : chan.measurements)
            names << m.name;
        QCOMPARE(names, QStringList({"channel 1 TAT #1", "channel 1 pass share"}));
        int gos = 0;
        for (const auto& c : simulator().toneboxCommands())
            gos += c.text == "G" ? 1 : 0;
        QCOMPARE(gos, 1);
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
        QVERIFY(battery.measurements.size() == 1 && !battery.measurements.first().pass);
        QVERIFY(battery.measurements.first().value.isNull());
        QCOMPARE(m_runner->Steps().at(2).state, PlanStepState::Skipped);
        QCOMPARE(m_runner->FirstFailure(), 1);
        m_prompter.takeMessages();
    }
};

VUZ_TEST_GUILESS_MAIN(tst_PlanRunnerSim)
#include "tst_planrunner_sim.moc"
