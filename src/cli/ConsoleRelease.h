#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "tasks/ReleaseSequence.h"
#include "tasks/ReleaseView.h"

#include <QStringList>

struct ProgramObjects;

// "release close" and "release arm-and-release --confirm": the release window's Close, and
// its Arm followed at once by Release, on the same sequence and its safeguard.
class ConsoleRelease : private ReleaseView {
public:
    ConsoleRelease(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(const QStringList& args, bool confirmed, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetBusy(bool) override {}
    void SetArmed() override {}
    void ShowCount(const QString&) override {}
    // Release follows Arm at once; no tick comes between them.
    void StartTimer() override {}
    void StopTimer() override {}

    ConsoleProgress& m_progress;
    ReleaseSequence m_seq;
};
