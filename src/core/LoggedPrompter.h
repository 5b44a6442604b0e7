#pragma once

#include "core/Prompter.h"

class SessionLog;

// Passes every prompt on to the operator's prompter and writes the messages, with the answer
// given, into the session log. What is typed into an input box is never logged: it may be a
// password.
class LoggedPrompter : public Prompter {
public:
    LoggedPrompter(Prompter* inner, SessionLog* log) : m_inner(inner), m_log(log) {}
    void setInner(Prompter* inner) { m_inner = inner; }
    Prompter* inner() const { return m_inner; }

    MsgResult message(const QString& title, const QString& text, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText, bool secret) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;

private:
    Prompter* m_inner;
    SessionLog* m_log;
};
