#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "cli/FieldConsole.h"
#include "tasks/DepthSequence.h"
#include "tasks/DepthView.h"

#include <QStringList>

struct ProgramObjects;

// "depth get" and "depth set FIELD=VALUE...": the depth window's Get and Set on the same
// sequence; the depth password comes from --password-file or the terminal, and only when the
// sequence asks for it.
class ConsoleDepth : private DepthView {
public:
    // fields: the depth rows it reads, sets and reports (a test gives a table of its own).
    ConsoleDepth(ProgramObjects& objects, ConsoleProgress& progress, QString passwordFile,
                 const FieldTable<clsDepth>& fields = DepthFields());

    void Run(const QStringList& args, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetBusy(bool) override {}
    void ShowValues() override {}
    std::optional<QString> AskDepthPassword() override;

    // False with the reason on standard error.
    bool Apply(const QString& field, const QString& value, ExitCode* code);
    void ReportValues(Report& report) const;

    ProgramObjects& m_objects;
    ConsoleProgress& m_progress;
    QString m_passwordFile;
    const FieldTable<clsDepth>& m_fields;
    DepthSequence m_seq;
};
