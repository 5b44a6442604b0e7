#pragma once

#include "cli/ConsoleProgress.h"
#include "cli/MessageKind.h"
#include "core/Prompter.h"

#include <QList>
#include <QString>
#include <cstdio>
#include <optional>

// One message box as the console showed it.
struct ShownMessage {
    QString title;
    QString text;
    MessageKind kind = MessageKind::Information;
    bool question = false;
    QString answer; // "yes", "no", or empty for a plain message or an unanswered question
};

// The console's prompter: every message box is one line "title: text" on the error stream.
// Questions are answered from --answer; without one a question ends the run (RunStopped with
// ExitCode::Unanswered) after its line is written. Input boxes and file dialogs have no
// operator to ask and answer as cancelled.
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(FILE* err = stderr) : m_err(err) {}

    // yes / no for every question of this run; nullopt: questions end the run.
    void setAnswer(std::optional<bool> yes) { m_answer = yes; }
    // Which ports the run uses ("transponder on COM1 (/dev/ttyUSB0)"): said after every link
    // failure, whose catalogue text names neither.
    void setPortNote(const QString& note) { m_portNote = note; }
    // The progress line is cleared before a message is written.
    void setProgress(ConsoleProgress* progress) { m_progress = progress; }

    MsgResult message(const QString& title, const QString& text, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText, bool secret) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;

    // A line of the console's own, written and kept among the messages under the command's
    // name (see setCommandTitle).
    void consoleLine(const QString& text, MessageKind kind);
    // "general set", "status", ...: the title of the console's own lines.
    void setCommandTitle(const QString& title) { m_commandTitle = title; }

    // The prompter of the run under way, which keeps the console's own lines (nullptr: none).
    static ConsolePrompter* Current();
    static void SetCurrent(ConsolePrompter* prompter);

    const QList<ShownMessage>& messages() const { return m_messages; }
    // The worst exit code the messages so far call for.
    ExitCode WorstExitCode() const;

    // A message text on one line: its lines joined by single spaces.
    static QString OneLine(const QString& text);

private:
    void writeLine(const QString& line);

    FILE* m_err;
    ConsoleProgress* m_progress = nullptr;
    std::optional<bool> m_answer;
    QString m_portNote;
    QString m_commandTitle;
    QList<ShownMessage> m_messages;
};

// A refusal of the console's own (a bad argument, a missing file, a value refused before
// anything was sent) as one line on standard error; a JSON report lists it with kind "error".
void ConsoleError(const QString& text);
// A note of the console's own on standard error (a prompt, lines dropped from a list); a JSON
// report lists it with kind "information".
void ConsoleNote(const QString& text);
