/*
 * Wraps another Prompter. Each call is passed to the inner prompter, the session log records what
 * was asked and how it ended, and the inner result is returned unchanged. With no inner prompter,
 * a message answers Cancel and the other calls answer as cancelled. WithFilterSuffix, defined here
 * as well, adds a save filter's extension to a bare file name.
 */
#include "core/LoggedPrompter.h"

#include "core/SessionLog.h"

#include <QFileInfo>

namespace {
// An OK-only box has one possible answer, so its log line gets an empty answer text.
QString AnswerText(MsgButtons buttons, MsgResult result) {
    if (buttons == MsgButtons::Ok)
        return {};
    switch (result) {
    case MsgResult::Ok:
        return QStringLiteral("OK");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        return QStringLiteral("No");
    case MsgResult::Retry:
        return QStringLiteral("Retry");
    }
    return {};
}
} // namespace

MsgResult LoggedPrompter::message(const QString& title, const QString& text, MsgButtons buttons,
                                  MsgIcon icon) {
    const MsgResult result =
        m_inner ? m_inner->message(title, text, buttons, icon) : MsgResult::Cancel;
    if (m_log)
        m_log->Message(title, text, AnswerText(buttons, result));
    return result;
}

std::optional<QString> LoggedPrompter::inputBox(const QString& prompt, const QString& title,
                                                const QString& defaultText, bool secret) {
    const std::optional<QString> typed =
        m_inner ? m_inner->inputBox(prompt, title, defaultText, secret) : std::nullopt;
    if (m_log)
        m_log->Note(QStringLiteral("input: ") + title + QStringLiteral(": ") + prompt +
                    (typed ? QStringLiteral(" [entered]") : QStringLiteral(" [cancelled]")));
    return typed;
}

QString LoggedPrompter::openFileName(const FileDialogRequest& request) {
    const QString name = m_inner ? m_inner->openFileName(request) : QString();
    if (m_log)
        m_log->Note(QStringLiteral("file opened: ") +
                    (name.isEmpty() ? QStringLiteral("(none)") : name));
    return name;
}

QString LoggedPrompter::saveFileName(const FileDialogRequest& request) {
    const QString name = m_inner ? m_inner->saveFileName(request) : QString();
    if (m_log)
        m_log->Note(QStringLiteral("file to save: ") +
                    (name.isEmpty() ? QStringLiteral("(none)") : name));
    return name;
}

QString WithFilterSuffix(const QString& chosen, const QString& filter) {
    // A cancelled dialog (empty name) or a name that already has an extension is returned
    // untouched.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    // "Description (*.X)|*.X|...": the patterns are every second part.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Of "*.CSV;*.TXT" only "*.CSV" is used. A filter with no '|' gives an empty pattern, which
    // fails the check below and leaves the name unchanged.
    const QString first = parts.value(1).split(QLatin1Char(';')).value(0).trimmed();
    const QString extension = first.mid(2);
    // A wildcard left in the extension, as in "*.*", means there is no single extension to add.
    if (!first.startsWith(QLatin1String("*.")) || extension.isEmpty() ||
        extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
        return chosen;
    return chosen + first.mid(1);
}
