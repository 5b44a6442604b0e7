#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "cli/FieldConsole.h"
#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"

#include <QStringList>

class MainSequence;
struct ProgramObjects;

// The general settings window's display without a window: status texts and progress on the
// terminal.
class ConsoleGenView : public GenSettingsView {
public:
    explicit ConsoleGenView(ConsoleProgress& progress) : m_progress(progress) {}
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetBusy(bool) override {}
    void ShowValues() override {}

private:
    ConsoleProgress& m_progress;
};

// "general get" and "general set FIELD=VALUE...": the general settings window's read and
// Set on the same sequence, the fields named after the window's entries.
class ConsoleGeneral {
public:
    // fields: the general rows it reads, sets and reports (a test gives a table of its own).
    ConsoleGeneral(MainSequence& main, ProgramObjects& objects, ConsoleProgress& progress,
                   const FieldTable<clsGeneral>& fields = GeneralFields());

    void Run(const QStringList& args, Report& report);
    // Ctrl-C: as the window's progress Cancel.
    void Cancel() { m_seq.Cancel(); }

    // The field names, for the usage text.
    static QString FieldHelp();

private:
    // The window's opening read; a failure makes the code a rejected reply.
    bool Read(Report& report);
    void Set(const QStringList& fields, Report& report);
    // False with the reason on standard error; code tells usage from a refused value.
    bool Apply(const QString& field, const QString& value, ExitCode* code);
    bool ApplySpanwave(const QString& field, const QString& value, ExitCode* code);
    void ReportValues(Report& report) const;

    MainSequence& m_main;
    ProgramObjects& m_objects;
    const FieldTable<clsGeneral>& m_fields;
    ConsoleGenView m_view;
    GenSettingsSequence m_seq;
};
