#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "production/UnitConfigJob.h"

#include <QStringList>

class ConsoleMainView;
class MainSequence;
struct ProgramObjects;

// "config save FILE", "config diff FILE" and "config apply FILE": the unit's configuration as
// a file, over the settings windows' sequences.
class ConsoleConfig : private ConfigJobView {
public:
    struct Options {
        QStringList groups;   // save: the groups to save (empty: all the unit holds)
        bool dryRun = false;  // apply: compare and check, write nothing
        QString passwordFile; // apply: the depth password's file
    };
    ConsoleConfig(MainSequence& main, ConsoleMainView& mainView, ProgramObjects& objects,
                  ConsoleProgress& progress, Options options);

    void Run(const QStringList& args, Report& report);
    void Cancel() { m_job.Cancel(); }

private:
    void Save(const QString& path, Report& report);
    void Diff(const QString& path, Report& report, bool apply);
    // The file read and checked before the unit is touched; false (code 5) with its problems.
    bool Load(const QString& path, UnitConfiguration* config, Report& report);
    void ReportRows(const QList<ConfigRow>& rows, bool applied, Report& report);

    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void ShowStep(const StepProgress& progress) override;
    std::optional<QString> AskDepthPassword() override;

    ConsoleProgress& m_progress;
    Options m_options;
    QString m_step; // "Step 2 of 6: Read depth, about 20 s left"
    UnitConfigJob m_job;
};
