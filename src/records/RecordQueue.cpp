#include "records/RecordQueue.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Reads the queue's lines; a missing file is an empty queue.
bool ReadLines(const QString& path, QList<QByteArray>* lines, QString* error) {
    lines->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        *error = path + QStringLiteral(": not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray all = file.readAll();
    for (const QByteArray& line : all.split('\n'))
        if (!line.trimmed().isEmpty())
            lines->append(line);
    return true;
}

bool Parse(const QByteArray& line, UnitEvent* event) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() &&
           UnitEvent::FromJson(doc.object(), event);
}

// Appends share the lock (each is one write to a file opened for appending, which the
// system keeps whole); taking events out holds it alone. flock goes with the process, so a
// program killed while holding it holds nothing.
class QueueLock {
public:
    QueueLock(const QString& path, bool exclusive) {
        m_fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0 && ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0)
            m_error =
                path + QStringLiteral(".lock: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~QueueLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
    bool acquired(QString* error) const {
        if (m_fd < 0)
            *error = m_error;
        return m_fd >= 0;
    }

private:
    int m_fd = -1;
    QString m_error;
};

} // namespace

RecordQueue::RecordQueue(const QString& file) : m_file(file) {}

bool RecordQueue::append(const UnitEvent& event, QString* error) {
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath())) {
        *error = m_file + QStringLiteral(": its folder cannot be made");
        return false;
    }
    QueueLock lock(m_file, false);
    if (!lock.acquired(error))
        return false;
    const QFileInfo info(m_file);
    if (info.exists() && !info.isFile()) {
        *error = m_file + QStringLiteral(": not a regular file");
        return false;
    }
    QFile file(m_file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = m_file + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // A line that an earlier crash cut short must not swallow this one.
    QByteArray line;
    if (file.size() > 0) {
        QFile tail(m_file);
        if (tail.open(QIODevice::ReadOnly) && tail.seek(file.size() - 1) && tail.read(1) != "\n")
            line += '\n';
    }
    line += QJsonDocument(event.toJson()).toJson(QJsonDocument::Compact) + '\n';
    if (file.write(line) != line.size()) {
        *error = m_file + QStringLiteral(": ") + file.errorString();
        // What did get written is an unfinished line; the next append starts afresh.
        return false;
    }
    return true;
}

bool RecordQueue::pending(QList<UnitEvent>* events, QString* error) const {
    events->clear();
    QList<QByteArray> lines;
    if (!ReadLines(m_file, &lines, error))
        return false;
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        UnitEvent event;
        if (Parse(line, &event) && !seen.contains(event.id)) {
            seen.insert(event.id);
            events->append(event);
        }
    }
    return true;
}

bool RecordQueue::remove(const QSet<QString>& ids, QString* error) {
    QueueLock lock(m_file, true);
    if (!lock.acquired(error))
        return false;
    QList<QByteArray> lines;
    if (!ReadLines(m_file, &lines, error))
        return false;
    QByteArray kept;
    for (const QByteArray& line : lines) {
        UnitEvent event;
        if (Parse(line, &event) && !ids.contains(event.id))
            kept += line + '\n';
    }
    // The usual end: everything sent, the file goes. Otherwise what is left replaces it in one
    // step, so a crash leaves the old file or the new one, never a part.
    if (kept.isEmpty()) {
        if (QFile::exists(m_file) && !QFile::remove(m_file)) {
            *error = m_file + QStringLiteral(": cannot be emptied");
            return false;
        }
        return true;
    }
    const FileOutcome written = SafeFile::Write(m_file, kept);
    if (!written.ok()) {
        *error = m_file + QStringLiteral(": ") + written.description;
        return false;
    }
    return true;
}
