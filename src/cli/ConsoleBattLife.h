#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "tasks/BattLifeSequence.h"
#include "tasks/BattLifeView.h"

#include <QStringList>

struct ProgramObjects;

// "battery-life": the battery life window's Get Battery Life on the same sequence, at the
// temperature, ping count and advice of the settings file.
class ConsoleBattLife : private BattLifeView {
public:
    ConsoleBattLife(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetState(State state, const QString& text) override;
    void ShowPing(bool) override {}
    void ShowResult(const QString& lifeLeft, Advice advice) override;

    ConsoleProgress& m_progress;
    BattLifeSequence m_seq;
    QString m_lifeLeft;
    Advice m_advice = Advice::None;
    QString m_endText;
};
