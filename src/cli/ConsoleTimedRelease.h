#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "tasks/TimedReleaseSequence.h"
#include "tasks/TimedReleaseView.h"

#include <QStringList>

struct ProgramObjects;

// "timed-release get" and "timed-release set HOURS|off": the timed-release window's Get and
// Set on the same sequence.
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

    ConsoleProgress& m_progress;
    TimedReleaseSequence m_seq;
    QString m_hours;
    QString m_timeLeft;
    int m_option = -1;
};
