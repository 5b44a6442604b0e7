#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "transceiver/CommandsSequence.h"
#include "transceiver/CommandsView.h"

#include <QString>
#include <QStringList>

struct ProgramObjects;

// "command NAME --address NNNN [--icf N] [--confirm]": one remote command of the command
// windows to the target at the address. The releases go only with --confirm.
class ConsoleCommand : private CommandsView {
public:
    ConsoleCommand(ProgramObjects& objects, ConsoleProgress& progress);

    // NAME: the window's command in lower case with hyphens ("get-status"); -1 for none.
    static int16_t CommandIndex(const QString& name);
    // The names, for the help text.
    static QString NameHelp();

    void Run(const QString& name, const QString& address, const QString& icf, bool confirmed,
             Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetActive(bool) override {}
    void ShowReply(int index, const QString& text) override { m_reply[index & 1] = text; }
    void ShowRangeResult(const QString&) override {}
    void ShowDelayResult(const QString& text) override { m_delay = text; }
    void AddLine(const QString& line) override { m_lines << line; }
    void ShowAddress(const QString&) override {}
    void ShowSuccess() override {}
    void StartRepeat(int) override {}
    void StopRepeat() override {}

    ConsoleProgress& m_progress;
    CommandsSequence m_seq;
    QStringList m_lines;
    QString m_reply[2];
    QString m_delay;
};
