#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "production/PlanRunner.h"

#include <QString>

class ConsoleMainView;
class MainSequence;
struct ProgramObjects;

// "run-plan PLAN.json": the production test plan on the unit, a line per measurement as it
// arrives and per step as it ends, the verdict last. The report holds the plan, its verdict
// and every step with its measurements; the code is that of the first check that failed.
// A prompt step asks as every console question does (--answer yes confirms it).
class ConsolePlan : private PlanView, private SequenceView {
public:
    ConsolePlan(MainSequence& main, ConsoleMainView& mainView, ProgramObjects& objects,
                ConsoleProgress& progress, bool printLines, bool downloadAllowed);

    void Run(const QString& path, Report& report);
    // Ctrl-C: the running step ends as its window's Stop does; the rest are skipped.
    void Cancel() { m_runner.Cancel(); }

    // The exit code of a step's failure.
    static ExitCode CodeOf(PlanFailure failure);

private:
    void StepChanged(int index, const PlanStepResult& step) override;
    void MeasurementTaken(int index, const PlanMeasurement& measurement) override;
    void ShowPlanProgress(double fraction, double secondsLeft) override;
    std::optional<bool> AskPrompt(const QString& stepName, const QString& text) override;
    SequenceView& StepView() override { return *this; }
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void Print(const QString& line);
    void Fill(const TestPlan& plan, PlanOutcome outcome, Report& report) const;

    ConsoleProgress& m_progress;
    bool m_print;
    PlanRunner m_runner;
    double m_secondsLeft = 0;
    int m_steps = 0;
};
