#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "tasks/TimedReleaseSequence.h"
#include "tasks/TimedReleaseView.h"

#include <QStringList>
#include <optional>

struct ProgramObjects;

// "timed-release get" and "timed-release set HOURS|off" (or hours=H, enabled=on|off): the
// timed-release window's Get and Set on the same sequence; the values are reported under the
// field table's keys.
class ConsoleTimedRelease : private TimedReleaseView {
public:
    ConsoleTimedRelease(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(const QStringList& args, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetState(State) override {}
    void ShowHours(const QString& text) override { m_hours = text; }
    void ShowTimeLeft(const QString& text) override { m_timeLeft = text; }
    void ShowOption(int index) override { m_option = index; }
    void SetWritten() override {}
    // The fields after set: the hours text and whether to disable. False on a usage error.
    bool ParseSet(const QStringList& fields, QString* hours, std::optional<bool>* off);
    // Each field under its key; goodState is the state of a valid value the command set.
    void ReportValues(Report& report, const QString& goodState) const;

    ProgramObjects& m_objects;
    ConsoleProgress& m_progress;
    TimedReleaseSequence m_seq;
    QString m_hours;
    QString m_timeLeft;
    int m_option = -1;
};
