/*
 * Writes trace lines to the error stream, holding each command until its reply arrives so both
 * print on one line; a command without a reply is written alone by the next command or by Flush.
 */
#include "cli/ConsoleTrace.h"

#include "cli/ConsoleProgress.h"
#include "cli/TerminalText.h"

namespace {
const char* const kReplyJoin = "  >>  ";
}

void ConsoleTrace::Write(const QString& line) {
    if (m_progress)
        m_progress->Clear();
    std::fputs((TerminalText(line) + QLatin1Char('\n')).toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
}

void ConsoleTrace::IO_Command(const QString& command) {
    Flush();
    m_pending = command;
    m_hasPending = true;
}

void ConsoleTrace::IO_Reply(const QString& reply) {
    // A reply with no pending command still gets the join text, with nothing before it.
    const QString line = (m_hasPending ? m_pending : QString()) + QLatin1String(kReplyJoin) + reply;
    m_hasPending = false;
    m_pending.clear();
    Write(line);
}

void ConsoleTrace::Flush() {
    if (!m_hasPending)
        return;
    m_hasPending = false;
    Write(m_pending);
    m_pending.clear();
}
