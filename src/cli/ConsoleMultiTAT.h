#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "tasks/MultiTATSequence.h"
#include "tasks/MultiTATView.h"

#include <QStringList>

struct ProgramObjects;

// "multitat get" and "multitat set POSITION=MS...": the multi-TAT window's Get and Set on the
// same sequence. A position is its number (3) or its key (tat3); the values are reported under
// the keys.
class ConsoleMultiTAT : private MultiTATView {
public:
    ConsoleMultiTAT(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(const QStringList& args, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetBusy(bool) override {}
    void ShowValues() override {}
    // Each position under its key; written marks the values of a successful Set.
    void ReportValues(Report& report, bool written) const;

    ProgramObjects& m_objects;
    ConsoleProgress& m_progress;
    MultiTATSequence m_seq;
};
