#pragma once

#include <QString>
#include <QTime>
#include <QVector>
#include <functional>

// The lines of the command/reply trace: a command and its reply on one line, with the time
// the command went out. It outlives the trace window, so closing the window (or leaving
// engineering mode, which closes it) loses nothing; Clear empties it.
class TraceLog {
public:
    // The list never holds more lines than this.
    static constexpr int MaxLines = 499;

    struct Line {
        QTime time;
        QString text;
    };

    explicit TraceLog(std::function<QTime()> now = {});

    // A command line; an initialise command is skipped while skipInit says so. An empty
    // command (a listen after an acknowledgement) adds no line: its reply joins the last one.
    void Command(const QString& command, bool skipInit);
    // The reply to the last command, joined to its line while that command awaits it.
    void Reply(const QString& reply);
    void Clear();

    const QVector<Line>& Lines() const { return m_lines; }
    QStringList Texts() const;
    // "hh:mm:ss.zzz<TAB>text" per line, for the clipboard.
    QString ClipboardText() const;
    // time,line per line with a header, quoted where the text needs it.
    QString CsvText() const;

    // Called after every change: how many lines left the front, then the index (after that
    // removal) of the first line that changed; the lines between stay as they were.
    std::function<void(int removedFront, int firstChanged)> Changed;

private:
    void Append(Line line);
    void Notify(int removedFront, int first) {
        if (Changed)
            Changed(removedFront, first);
    }

    std::function<QTime()> m_now;
    QVector<Line> m_lines;
    bool m_awaitingReply = false;
};
