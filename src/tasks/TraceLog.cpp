/*
 * Keeps a bounded list of timestamped trace lines in which a command and its reply share one line,
 * and reports each change through Changed so a view can update only what moved. Command starts a
 * line and sets m_awaitingReply; Reply joins that line while the flag is set, otherwise starts its
 * own, and then clears the flag. Texts, ClipboardText and CsvText render the same lines for
 * display, copying and export.
 */
#include "tasks/TraceLog.h"

#include "core/CsvHeader.h"

#include <QStringList>

namespace {
const char* const kReplyJoin = "  >>  ";

} // namespace

TraceLog::TraceLog(std::function<QTime()> now) : m_now(std::move(now)) {
    // An empty clock is replaced by the wall clock, so m_now is always callable.
    if (!m_now)
        m_now = [] { return QTime::currentTime(); };
}

void TraceLog::Append(Line line) {
    int removed = 0;
    // With 499 lines held, one leaves the front, the new line lands at index 498, and Changed gets
    // (1, 498).
    while (m_lines.size() >= MaxLines) {
        m_lines.removeFirst();
        ++removed;
    }
    m_lines.append(std::move(line));
    Notify(removed, m_lines.size() - 1);
}

void TraceLog::Command(const QString& command, bool skipInit) {
    // A skipped initialise command leaves m_awaitingReply as it was, so its reply joins whichever
    // line still awaits one, or starts a line of its own.
    if (skipInit && command.startsWith(QLatin1String("!I")))
        return;
    // A listen sends nothing: what it hears belongs on the line of the exchange before it.
    if (command.isEmpty() && !m_lines.isEmpty()) {
        m_awaitingReply = true;
        return;
    }
    // An empty command reaches this only on an empty list, giving a blank line for the reply to
    // join.
    Append({m_now(), command});
    m_awaitingReply = true;
}

void TraceLog::Reply(const QString& reply) {
    const QString joined = QLatin1String(kReplyJoin) + reply;
    // A reply joins at most once; a second reply starts a new line beginning with the join marker.
    if (m_awaitingReply && !m_lines.isEmpty()) {
        m_lines.last().text += joined;
        Notify(0, m_lines.size() - 1);
    } else {
        Append({m_now(), joined});
    }
    m_awaitingReply = false;
}

void TraceLog::Clear() {
    m_lines.clear();
    m_awaitingReply = false;
    Notify(0, 0);
}

QStringList TraceLog::Texts() const {
    QStringList out;
    out.reserve(m_lines.size());
    for (const Line& line : m_lines)
        out << line.text;
    return out;
}

QString TraceLog::ClipboardText() const {
    QString out;
    for (const Line& line : m_lines)
        out += line.time.toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\t') + line.text +
               QLatin1Char('\n');
    return out;
}

QString TraceLog::CsvText() const {
    QString out = QStringLiteral("time,line\n");
    for (const Line& line : m_lines)
        out += line.time.toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(',') +
               CsvField(line.text) + QLatin1Char('\n');
    return out;
}
