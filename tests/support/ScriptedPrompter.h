#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <optional>

// A Prompter for tests. Records every message box; answers questions from a queue.
//
// - A message with only an OK button needs no scripted answer: it is answered Ok.
// - A question (any other buttons) takes the next queued answer; with an empty queue it is
//   answered Cancel (or No for Yes/No) and recorded as unexpected.
// - Input boxes and file dialogs take the next queued text; with an empty queue they are
//   cancelled and recorded as unexpected.
// A test fails on surprises with QVERIFY(prompter.unexpected().isEmpty()).
class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString title;
        QString text;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
        MsgResult answer = MsgResult::Ok;
        bool unexpected = false;
    };

    // Scripting.
    void queueAnswer(MsgResult answer) { m_answers.enqueue(answer); }
    void queueInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }
    void queueFileName(const QString& path) { m_files.enqueue(path); }

    // What happened.
    const QList<Message>& messages() const { return m_messages; }
    QList<Message> takeMessages();
    // Every prompt (message texts, input prompts, dialog titles) that came with no script.
    QStringList unexpected() const { return m_unexpected; }
    QStringList inputPrompts() const { return m_inputPrompts; }
    QList<FileDialogRequest> fileRequests() const { return m_fileRequests; }
    void clear();

    MsgResult message(const QString& title, const QString& text, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText, bool secret) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;

private:
    QString nextFile(const FileDialogRequest& request);

    QQueue<MsgResult> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
    QList<Message> m_messages;
    QStringList m_unexpected;
    QStringList m_inputPrompts;
    QList<FileDialogRequest> m_fileRequests;
};
