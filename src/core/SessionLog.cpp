/*
 * Keeps the operator's session record. Each entry is flattened to one line, stamped with the clock
 * time and kept in a capped in-memory list. The line is then passed to the listener and appended,
 * owner-only, to that day's file. CommandStarted and CommandEnded bracket a command and share its
 * name and start time, so the end line can show how long the command took. Prune removes daily
 * files older than the window kept.
 */
#include "core/SessionLog.h"

#include "core/ControlText.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
const char* const kFilePrefix = "session-";
const char* const kFileSuffix = ".log";

// A message on one line: its lines joined with " / ", and any other control character a unit
// sent written out, so that it can neither split nor garble the line.
QString OneLine(const QString& text) {
    // Collapses any run of line breaks, with the spaces around them, into one separator. For
    // example, "a \r\n\r\n b" becomes "a / b".
    static const QRegularExpression breaks(QStringLiteral("\\s*(\r\n|\r|\n)+\\s*"));
    return EscapeControls(text.trimmed().replace(breaks, QStringLiteral(" / ")));
}
} // namespace

SessionLog::SessionLog(const QString& folder, int keepDays, std::function<QDateTime()> now)
    : m_folder(folder), m_keepDays(keepDays < 1 ? 1 : keepDays), m_now(std::move(now)) {
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

QString SessionLog::FileFor(const QDate& day) const {
    return QDir(m_folder).filePath(QLatin1String(kFilePrefix) +
                                   day.toString(QStringLiteral("yyyy-MM-dd")) +
                                   QLatin1String(kFileSuffix));
}

int SessionLog::Prune() {
    // The newest keepDays days are kept, today included. With 30 days kept on 31 March, files from
    // 2 March onward stay.
    const QDate oldestKept = m_now().date().addDays(-(m_keepDays - 1));
    static const QRegularExpression name(QStringLiteral("^session-(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    int removed = 0;
    const QDir dir(m_folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        // Only names of the exact daily form that carry a real date are candidates; any other file
        // in the folder is left alone.
        if (day.isValid() && day < oldestKept && QFile::remove(dir.filePath(file)))
            ++removed;
    }
    return removed;
}

void SessionLog::CommandStarted(const QString& command) {
    m_command = command;
    m_commandStart = m_now();
    Add(OneLine(command) + QStringLiteral(": started"));
}

void SessionLog::Message(const QString& title, const QString& text, const QString& answer) {
    QString line =
        QStringLiteral("  message: ") + OneLine(title) + QStringLiteral(": ") + OneLine(text);
    if (!answer.isEmpty())
        line += QStringLiteral(" [") + OneLine(answer) + QLatin1Char(']');
    Add(line);
}

void SessionLog::Value(const QString& name, const QString& text) {
    Add(QStringLiteral("  ") + OneLine(name) + QStringLiteral(" = ") + OneLine(text));
}

void SessionLog::Note(const QString& text) {
    Add(OneLine(text));
}

void SessionLog::CommandEnded(const QString& result) {
    QString line = (m_command.isEmpty() ? QStringLiteral("Command") : OneLine(m_command)) +
                   QStringLiteral(": ") + OneLine(result);
    // The duration is shown only when a start was recorded; 12345 ms prints " (12.3 s)". An end
    // without a start prints just "Command: " and the result.
    if (m_commandStart.isValid())
        line += QStringLiteral(" (%1 s)").arg(
            static_cast<double>(m_commandStart.msecsTo(m_now())) / 1000.0, 0, 'f', 1);
    Add(line);
    m_command.clear();
    // Resetting these means a later end without a new start neither repeats the name nor times
    // itself from the old start.
    m_commandStart = QDateTime();
}

void SessionLog::Add(const QString& text) {
    const QDateTime now = m_now();
    const QString line = now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    m_lines << line;
    if (m_lines.size() > MaxLines)
        m_lines.remove(0, m_lines.size() - MaxLines);
    if (m_listener)
        m_listener(line);
    if (m_folder.isEmpty())
        return;
    // The folder is created again on every write, so a folder removed while running comes back.
    QDir().mkpath(m_folder);
    // What was done, to which unit, by whom: for the owner's eyes only.
    const FileOutcome written = SafeFile::Append(
        FileFor(now.date()), (line + QLatin1Char('\n')).toUtf8(), SafeFile::Access::OwnerOnly);
    // Each write replaces the stored error, so a single success clears an earlier failure.
    m_writeError = written.ok() ? QString() : written.description;
}
