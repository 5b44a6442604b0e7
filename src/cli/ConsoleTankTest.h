#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "testbench/TankTestSequence.h"

#include <QStringList>

struct ProgramObjects;

// "tanktest sl N | rx N | all | reset": the tank test window's Go, Go All and "&Configure for
// HPR 01" on the same sequence. The run ends as the window's Exit does: the values the run
// overwrote are offered back (--answer yes puts them back, --answer no keeps the test's
// configuration in the unit). The record of what was written is reported.
class ConsoleTankTest : private TankTestView {
public:
    ConsoleTankTest(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(const QStringList& args, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetActive(bool) override {}
    void ResetHighlights() override {}
    void HighlightLevel(TankGroup, int16_t) override {}
    void MarkDone(TankGroup, int16_t) override {}
    void FocusExit() override {}
    void LogChanged() override {}

    ConsoleProgress& m_progress;
    TankTestSequence m_seq;
};
