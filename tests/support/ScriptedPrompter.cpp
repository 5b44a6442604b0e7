/*
 * Answers the program's message boxes, input boxes and file dialogs from queues a test fills
 * beforehand, and records every call. Each kind of dialog draws on its own queue; when that queue
 * runs dry the call is answered as if cancelled and its text is added to the unexpected list, so
 * the code under test carries on and the test checks afterwards.
 */
#include "support/ScriptedPrompter.h"

QList<ScriptedPrompter::Message> ScriptedPrompter::takeMessages() {
    QList<Message> out;
    // Swapping leaves m_messages empty, so the next call returns only the messages shown since
    // this one.
    out.swap(m_messages);
    return out;
}

// Also drops answers still queued, so a test can script the next step afresh.
void ScriptedPrompter::clear() {
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_messages.clear();
    m_unexpected.clear();
    m_inputPrompts.clear();
    m_fileRequests.clear();
}

MsgResult ScriptedPrompter::message(const QString& title, const QString& text, MsgButtons buttons,
                                    MsgIcon icon) {
    Message m{title, text, buttons, icon, MsgResult::Ok, false};
    // A box with only an OK button never takes a queued answer, so the queued answers stay for the
    // next question.
    if (buttons != MsgButtons::Ok) {
        if (!m_answers.isEmpty()) {
            m.answer = m_answers.dequeue();
        } else {
            // For example, an unscripted Yes/No question gets No, while an OK/Cancel one gets
            // Cancel.
            m.answer = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo
                           ? MsgResult::No
                           : MsgResult::Cancel;
            m.unexpected = true;
            m_unexpected << title + QStringLiteral(": ") + text;
        }
    }
    m_messages << m;
    return m.answer;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& prompt, const QString& title,
                                                  const QString& defaultText, bool secret) {
    Q_UNUSED(defaultText);
    Q_UNUSED(secret);
    m_inputPrompts << prompt;
    if (m_inputs.isEmpty()) {
        m_unexpected << title + QStringLiteral(": ") + prompt;
        return std::nullopt;
    }
    // A queued std::nullopt scripts a cancelled box without it being counted as unexpected.
    return m_inputs.dequeue();
}

QString ScriptedPrompter::nextFile(const FileDialogRequest& request) {
    m_fileRequests << request;
    if (m_files.isEmpty()) {
        m_unexpected << request.title;
        return {};
    }
    return m_files.dequeue();
}

// Open and save dialogs share one queue, so queued names are taken in call order whatever the
// dialog kind.
QString ScriptedPrompter::openFileName(const FileDialogRequest& request) {
    return nextFile(request);
}

QString ScriptedPrompter::saveFileName(const FileDialogRequest& request) {
    return nextFile(request);
}
