/*
 * Implements the console prompter. Each message box, input box or file dialog becomes one line on
 * the error stream and one ShownMessage record, and WorstExitCode later folds those records into
 * the run's exit code. writeLine clears any progress line first and escapes control characters
 * through TerminalText. Questions take the fixed answer set by setAnswer, or end the run by
 * throwing RunStopped when none is set. ConsoleError and ConsoleNote go through the prompter
 * registered with SetCurrent, and fall back to plain standard error when none is registered.
 */
#include "cli/ConsolePrompter.h"

#include "cli/TerminalText.h"

#include <QRegularExpression>

// Splits on CRLF, CR or LF, trims each piece and drops blank pieces, so "A\r\n\r\n  B " becomes "A
// B".
QString ConsolePrompter::OneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QLatin1Char(' '));
}

void ConsolePrompter::writeLine(const QString& line) {
    if (m_progress)
        m_progress->Clear();
    std::fputs((TerminalText(line) + QLatin1Char('\n')).toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
}

MsgResult ConsolePrompter::message(const QString& title, const QString& text, MsgButtons buttons,
                                   MsgIcon /*icon*/) {
    ShownMessage shown;
    shown.title = title;
    shown.text = text;
    shown.kind = ClassifyMessage(title, text);
    // Any button set except a lone Ok counts as a question.
    shown.question = buttons != MsgButtons::Ok;
    const QString line = title + QStringLiteral(": ") + OneLine(text);

    if (!shown.question) {
        m_messages << shown;
        writeLine(line);
        if (shown.kind == MessageKind::LinkFailure && !m_portNote.isEmpty())
            writeLine(QStringLiteral("  (") + m_portNote + QStringLiteral(")"));
        return MsgResult::Ok;
    }
    // The line and the record are written before the throw, so the report still lists the question
    // that stopped the run.
    if (!m_answer) {
        m_messages << shown;
        writeLine(line);
        writeLine(QStringLiteral("(a question: answer it with --answer yes or --answer no)"));
        throw RunStopped{ExitCode::Unanswered};
    }
    const bool yes = *m_answer;
    shown.answer = yes ? QStringLiteral("yes") : QStringLiteral("no");
    m_messages << shown;
    writeLine(line + QStringLiteral(" [") + shown.answer + QStringLiteral("]"));
    // For OkCancel and RetryCancel a "yes" picks the affirmative button; every other set falls
    // through to Yes or No.
    switch (buttons) {
    case MsgButtons::OkCancel:
        return yes ? MsgResult::Ok : MsgResult::Cancel;
    case MsgButtons::RetryCancel:
        return yes ? MsgResult::Retry : MsgResult::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
    case MsgButtons::YesNoCancel:
    case MsgButtons::Ok:
        break;
    }
    return yes ? MsgResult::Yes : MsgResult::No;
}

std::optional<QString> ConsolePrompter::inputBox(const QString& prompt, const QString& title,
                                                 const QString& /*defaultText*/, bool /*secret*/) {
    // Shown as a question nobody answered; the command decides what a cancelled entry means.
    ShownMessage shown;
    shown.title = title;
    shown.text = prompt;
    shown.question = true;
    m_messages << shown;
    writeLine(title + QStringLiteral(": ") + OneLine(prompt) + QStringLiteral(" [cancelled]"));
    return std::nullopt;
}

QString ConsolePrompter::openFileName(const FileDialogRequest& request) {
    // Recorded with kind Information and no question flag, so WorstExitCode never counts a dialog
    // as declined.
    m_messages << ShownMessage{request.title, QStringLiteral("no file chosen"),
                               MessageKind::Information, false, QString()};
    writeLine(request.title + QStringLiteral(": no file chosen"));
    return {};
}

QString ConsolePrompter::saveFileName(const FileDialogRequest& request) {
    m_messages << ShownMessage{request.title, QStringLiteral("no file chosen"),
                               MessageKind::Information, false, QString()};
    writeLine(request.title + QStringLiteral(": no file chosen"));
    return {};
}

void ConsolePrompter::consoleLine(const QString& text, MessageKind kind) {
    m_messages << ShownMessage{m_commandTitle, text, kind, false, QString()};
    writeLine(text);
}

namespace {
ConsolePrompter* g_current = nullptr;

void ConsoleLine(const QString& text, MessageKind kind) {
    if (ConsolePrompter* prompter = ConsolePrompter::Current()) {
        prompter->consoleLine(text, kind);
        return;
    }
    // Without a current prompter the line is written unescaped and kept nowhere, so no report
    // lists it.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
} // namespace

ConsolePrompter* ConsolePrompter::Current() {
    return g_current;
}

void ConsolePrompter::SetCurrent(ConsolePrompter* prompter) {
    g_current = prompter;
}

void ConsoleError(const QString& text) {
    ConsoleLine(text, MessageKind::Error);
}

void ConsoleNote(const QString& text) {
    ConsoleLine(text, MessageKind::Information);
}

namespace {
// Questions whose "no" still lets the command do all it was asked: it only picks another way,
// or keeps what the command did.
bool DeclineLeavesWorkUndone(const QString& title) {
    return title != QLatin1String("Spanwave Type NOT IRS") &&
           title != QLatin1String("Restore Transponder Settings");
}
} // namespace

ExitCode ConsolePrompter::WorstExitCode() const {
    ExitCode worst = ExitCode::Success;
    // Each message raises the code to at least what its kind calls for. A question answered "no"
    // also adds Declined, unless its title is one of the two whose "no" still completes the work.
    for (const ShownMessage& m : m_messages) {
        worst = WorseOf(worst, ExitCodeFor(m.kind));
        if (m.question && m.answer == QLatin1String("no") && DeclineLeavesWorkUndone(m.title))
            worst = WorseOf(worst, ExitCode::Declined);
    }
    return worst;
}
