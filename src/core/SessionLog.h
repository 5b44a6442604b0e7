#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The operator's record of a session: every command with its start time, its messages, the
// values it read and its result. Lines go to a panel (the listener) and to one file per day in
// the log folder; files older than the days kept are removed when the log starts.
class SessionLog {
public:
    static constexpr int DefaultKeepDays = 30;
    // Lines kept in memory for the panel; the daily file keeps them all.
    static constexpr int MaxLines = 5000;

    // now: the wall clock (tests give their own).
    SessionLog(const QString& folder, int keepDays, std::function<QDateTime()> now = {});

    void setListener(std::function<void(const QString& line)> listener) {
        m_listener = std::move(listener);
    }

    void CommandStarted(const QString& command);
    void Message(const QString& title, const QString& text, const QString& answer = {});
    void Value(const QString& name, const QString& text);
    void CommandEnded(const QString& result);
    // A line of its own (a file chosen, a port opened).
    void Note(const QString& text);

    const QStringList& Lines() const { return m_lines; }
    QString Folder() const { return m_folder; }
    QString FileFor(const QDate& day) const;
    // Removes the daily files older than the days kept; the number removed.
    int Prune();
    // Why the last write to the file failed; empty while writing works.
    QString WriteError() const { return m_writeError; }

private:
    void Add(const QString& text);

    QString m_folder;
    int m_keepDays;
    std::function<QDateTime()> m_now;
    std::function<void(const QString&)> m_listener;
    QStringList m_lines;
    QString m_command;
    QDateTime m_commandStart;
    QString m_writeError;
};
