#pragma once

#include "link/CommandSequence.h"
#include "production/TestPlan.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class MainSequence;
class NavigationEntry;
struct ProgramObjects;

// A step's state as the list of steps shows it.
enum class PlanStepState { Waiting, Running, Pass, Fail, Skipped };

// Why a step failed: the console turns it into its exit code, a window into its message.
enum class PlanFailure {
    None,
    Limit,     // the unit answered and a measurement was outside its limits
    Link,      // no reply, a port fault
    Rejected,  // the unit answered, but not acceptably (a read or a write refused)
    Refused,   // refused before anything was sent (a file, a value, the firmware)
    Declined,  // the operator said no to a prompt or a question
    Cancelled, // stopped by Cancel
};

// One value a step measured, with its limits. value is a number (or a text: a firmware
// version); low and high are numbers, or null where there is no limit on that side; expected
// is the pattern a text is matched against.
struct PlanMeasurement {
    QString name;
    QJsonValue value;
    QString unit;
    QJsonValue low;
    QJsonValue high;
    QString expected;
    bool pass = false;

    // {name, value, unit, low, high, verdict} (and expected when there is one).
    QJsonObject Json() const;
    // "Battery voltage 25.9 V [10 .. 30] PASS".
    QString Text() const;
};

struct PlanStepResult {
    QString name;
    QString kind;
    PlanStepState state = PlanStepState::Waiting;
    PlanFailure failure = PlanFailure::None;
    QList<PlanMeasurement> measurements;
    QString note; // why it failed or was skipped, or what it did ("already Vers2.05F")
    double seconds = 0;

    // {name, kind, verdict, measurements, note?}; verdict pass, fail or skipped.
    QJsonObject Json() const;
};

enum class PlanOutcome { Pass, Fail, Cancelled, Refused };

// Where a running plan has got to: the share done, the seconds it is expected to take yet, and
// whether the running step has taken longer than expected (the time left then counts only the
// steps after it).
struct PlanEstimate {
    double fraction = 0;
    double secondsLeft = 0;
    bool overrun = false;
};

// "pass", "fail", "cancelled", "refused"; "waiting", "running", "pass", "fail", "skipped".
QString PlanOutcomeName(PlanOutcome outcome);
QString PlanStepStateName(PlanStepState state);

// What a run shows. The console prints it; a window lists the steps and their measurements.
class PlanView {
public:
    virtual ~PlanView() = default;
    // A step went waiting, running, pass, fail or skipped.
    virtual void StepChanged(int index, const PlanStepResult& step) = 0;
    // A measurement of the running step, as it arrives.
    virtual void MeasurementTaken(int index, const PlanMeasurement& measurement) = 0;
    // Over the whole plan: the share done (0 to 1) and the seconds it is expected to take yet.
    virtual void ShowPlanProgress(double fraction, double secondsLeft) = 0;
    // A "prompt" step's text: true when the operator confirms it. nullopt when nobody could
    // answer (the console without --answer).
    virtual std::optional<bool> AskPrompt(const QString& stepName, const QString& text) = 0;
    // The status text and the progress of the sequence that runs the current step.
    virtual SequenceView& StepView() = 0;
    // The depth password, when a configure step writes what needs it; nullopt: not given.
    virtual std::optional<QString> AskDepthPassword() { return std::nullopt; }
};

// Runs a test plan on the unit on the bench over the sequences the windows and the console
// use (nothing of its own on the wire): checks the plan, runs each step, judges each
// measurement against its limits, stops or goes on after a failure as the step says, and
// records the whole run as one "plan" event. The caller owns the main sequence and its view,
// as for the configuration job.
class PlanRunner {
public:
    PlanRunner(PlanView& view, ProgramObjects& objects, MainSequence& main,
               NavigationEntry& navigation);
    ~PlanRunner();
    PlanRunner(const PlanRunner&) = delete;
    PlanRunner& operator=(const PlanRunner&) = delete;

    // A firmware step downloads only when the download password was given.
    void setDownloadAllowed(bool allowed) { m_downloadAllowed = allowed; }
    // How long a firmware step waits for the unit to announce "Downl" after Start (120 s).
    void setEraseWaitSeconds(int seconds) { m_eraseWaitSeconds = seconds; }
    // The plan's file, for the record.
    void setPlanFile(const QString& path) { m_planFile = path; }

    // What can be said of the plan before anything is sent: the files it names, the
    // download password for a firmware step. Empty when it may run.
    QStringList CheckBeforeRun(const TestPlan& plan) const;

    // Runs the plan from its first step to its end, a stop, or a cancel. Refused (nothing
    // sent) when CheckBeforeRun finds a problem; refused when the unit turns out not to
    // allow a step (every step skipped with the reason).
    PlanOutcome Run(const TestPlan& plan);

    // Stops the plan: the running step ends as its window's Stop or Cancel does, and the
    // steps after it are skipped.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    bool Running() const { return m_running; }

    const QList<PlanStepResult>& Steps() const { return m_steps; }
    // Why the plan was refused, one line each.
    const QStringList& Problems() const { return m_problems; }
    // The first step that failed, -1 when none did.
    int FirstFailure() const;
    // Where the plan has got to now (what ShowPlanProgress last said, brought up to date with
    // the time the running step has taken since).
    PlanEstimate Estimate() const;

    // The seconds a step is expected to take, from its arguments (prescribed waits and pauses
    // included): the estimate behind the time left.
    static double ExpectedSeconds(const PlanStep& step);

private:
    class StepRunner;
    void SetState(int index, PlanStepState state, const QString& note = {});
    void Measured(int index, PlanMeasurement measurement);
    void Progress();
    // What the unit on the bench does not allow, once it is identified.
    QStringList CheckForUnit(const TestPlan& plan);

    PlanView& m_view;
    ProgramObjects& m_objects;
    MainSequence& m_main;
    NavigationEntry& m_navigation;
    QString m_planFile;
    bool m_downloadAllowed = false;
    int m_eraseWaitSeconds = 120;
    bool m_cancelled = false;
    bool m_running = false;
    // The unit on the bench identified and checked against the plan.
    bool m_unitKnown = false;
    QList<PlanStepResult> m_steps;
    QList<double> m_expected;
    QStringList m_problems;
    QElapsedTimer m_stepClock;
    // Stops the sequence of the running step.
    std::function<void()> m_cancelStep;
};
