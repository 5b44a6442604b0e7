/*
 * Runs a production test plan on the console. Run reads and checks the plan file, then PlanRunner
 * runs it and calls back into this class, both as its PlanView and as each step's SequenceView.
 * Step and measurement callbacks print lines, and progress callbacks update the progress line. A
 * scope guard calls Fill when Run ends, so the report and exit code are filled even when the run
 * is left by an exception.
 */
#include "cli/ConsolePlan.h"

#include "cli/ConsoleMainView.h"
#include "cli/TerminalText.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/MainSequence.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <cmath>
#include <cstdio>

ConsolePlan::ConsolePlan(MainSequence& main, ConsoleMainView& mainView, ProgramObjects& objects,
                         ConsoleProgress& progress, bool printLines, bool downloadAllowed)
    : m_progress(progress), m_print(printLines), m_runner(*this, objects, main, mainView) {
    // Set at construction, so it is in place before any Run.
    m_runner.setDownloadAllowed(downloadAllowed);
}

// Limit and Rejected both map to a rejected reply. The return after the switch covers any value
// the cases do not list.
ExitCode ConsolePlan::CodeOf(PlanFailure failure) {
    switch (failure) {
    case PlanFailure::None:
        return ExitCode::Success;
    case PlanFailure::Link:
        return ExitCode::LinkFailure;
    case PlanFailure::Limit:
    case PlanFailure::Rejected:
        return ExitCode::RejectedReply;
    case PlanFailure::Refused:
        return ExitCode::Validation;
    case PlanFailure::Declined:
        return ExitCode::Declined;
    case PlanFailure::Cancelled:
        return ExitCode::Interrupted;
    }
    return ExitCode::RejectedReply;
}

void ConsolePlan::Print(const QString& line) {
    if (!m_print)
        return;
    // The progress line is cleared first so the printed line does not merge with it.
    m_progress.Clear();
    // Names and notes come from the plan file and the unit: never passed to the terminal raw.
    std::fputs((TerminalText(line) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void ConsolePlan::StepChanged(int index, const PlanStepResult& step) {
    // index counts from 0 but prints from 1: index 2 of 5 steps gives "Step 3/5 NAME". m_steps is
    // set in Run before the runner starts.
    const QString head = QStringLiteral("Step %1/%2 %3").arg(index + 1).arg(m_steps).arg(step.name);
    const QString note = step.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(step.note);
    switch (step.state) {
    // Waiting prints nothing and Running only relabels the progress line; lines are printed only
    // for finished steps.
    case PlanStepState::Waiting:
        return;
    case PlanStepState::Running:
        m_progress.SetLabel(head);
        return;
    case PlanStepState::Pass:
        Print(head + QStringLiteral(": PASS") + note);
        return;
    case PlanStepState::Fail:
        Print(head + QStringLiteral(": FAIL") + note);
        return;
    case PlanStepState::Skipped:
        Print(head + QStringLiteral(": skipped") + note);
        return;
    }
}

void ConsolePlan::MeasurementTaken(int, const PlanMeasurement& measurement) {
    Print(QStringLiteral("  ") + measurement.Text());
}

void ConsolePlan::ShowPlanProgress(double fraction, double secondsLeft) {
    // Kept for ShowStatus, which rounds it: 12.6 shows as "about 13 s left". Before the first
    // progress call it is 0.
    m_secondsLeft = secondsLeft;
    m_progress.Show(fraction);
}

void ConsolePlan::ShowStatus(const QString& text) {
    m_progress.SetLabel(text +
                        QStringLiteral(" (about %1 s left)").arg(std::lround(m_secondsLeft)));
}

std::optional<bool> ConsolePlan::AskPrompt(const QString& stepName, const QString& text) {
    m_progress.Clear();
    // As every console question: --answer yes or no, or the run ends unanswered.
    const MsgResult answer =
        services().prompter->message(stepName, text, MsgButtons::YesNo, MsgIcon::Question);
    // Any answer other than Yes gives false, so the optional always holds a value.
    return answer == MsgResult::Yes;
}

void ConsolePlan::Fill(const TestPlan& plan, PlanOutcome outcome, Report& report) const {
    QJsonArray steps;
    for (const PlanStepResult& s : m_runner.Steps())
        steps.append(s.Json());
    report.json["plan"] = QJsonObject{{"name", plan.name}, {"version", plan.version}};
    report.json["verdict"] =
        outcome == PlanOutcome::Pass ? QStringLiteral("pass") : QStringLiteral("fail");
    report.json["planOutcome"] = PlanOutcomeName(outcome);
    report.json["steps"] = steps;
    if (!m_runner.Problems().isEmpty())
        report.json["problems"] = QJsonArray::fromStringList(m_runner.Problems());
    // A negative value means no step failed.
    const int failed = m_runner.FirstFailure();
    QString verdict =
        QStringLiteral("Verdict: ") +
        (outcome == PlanOutcome::Pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    // Only Pass prints PASS, so a cancelled or refused plan prints "Verdict: FAIL" with its
    // reason. A failed step prints, for example, "Verdict: FAIL at step 3 (NAME)".
    if (outcome == PlanOutcome::Cancelled)
        verdict += QStringLiteral(" (cancelled)");
    else if (outcome == PlanOutcome::Refused)
        verdict += QStringLiteral(" (the plan was refused)");
    else if (failed >= 0)
        verdict += QStringLiteral(" at step %1 (%2)")
                       .arg(failed + 1)
                       .arg(m_runner.Steps().at(failed).name);
    report.text << verdict;
    // Refused comes first, then Cancelled, then the failure of the first failed step. Any other
    // outcome with no failed step leaves Success.
    ExitCode code = ExitCode::Success;
    if (outcome == PlanOutcome::Refused)
        code = ExitCode::Validation;
    else if (outcome == PlanOutcome::Cancelled)
        code = ExitCode::Interrupted;
    else if (failed >= 0)
        code = CodeOf(m_runner.Steps().at(failed).failure);
    // WorseOf keeps a code in the report that is already worse.
    report.commandCode = WorseOf(report.commandCode, code);
}

void ConsolePlan::Run(const QString& path, Report& report) {
    report.json["file"] = path;
    const PlanRead read = PlanFile::ReadFile(path);
    // A plan that fails to read is never run. Each of its problems goes to standard error, and the
    // command ends as a validation error.
    if (!read.ok()) {
        for (const QString& line : read.Lines(path))
            ConsoleError(QStringLiteral("run-plan: ") + line);
        report.text << QStringLiteral("Nothing was sent: the plan was refused.");
        report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        return;
    }
    m_steps = int(read.plan.steps.size());
    m_runner.setPlanFile(path);
    Print(QStringLiteral("Plan: %1 (version %2), %3 steps")
              .arg(read.plan.name)
              .arg(read.plan.version)
              .arg(m_steps));
    // Starts as Fail, so if m_runner.Run throws, the guard's Fill reports a failed plan.
    PlanOutcome outcome = PlanOutcome::Fail;
    // A question nobody answered ends the run, and the report still tells how far it came.
    const auto fill = qScopeGuard([&] {
        m_progress.Clear();
        Fill(read.plan, outcome, report);
    });
    outcome = m_runner.Run(read.plan);
    // Problems are printed before the guard runs at scope exit, so they come ahead of the cleared
    // progress line and the verdict.
    for (const QString& problem : m_runner.Problems())
        ConsoleError(QStringLiteral("run-plan: ") + problem);
}
