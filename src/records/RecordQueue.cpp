#include "records/RecordQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

namespace {

constexpr int kLockWaitMs = 5000;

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

class QueueLock {
public:
    explicit QueueLock(const QString& path) : m_lock(path + QStringLiteral(".lock")) {}
    bool acquire(QString* error) {
        if (m_lock.tryLock(kLockWaitMs))
            return true;
        *error = m_lock.fileName() + QStringLiteral(": the queue is held by another program");
        return false;
    }

private:
    QLockFile m_lock;
};

} // namespace

RecordQueue::RecordQueue(const QString& file) : m_file(file) {}

bool RecordQueue::append(const UnitEvent& event, QString* error) {
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath())) {
        *error = m_file + QStringLiteral(": its folder cannot be made");
        return false;
    }
    QueueLock lock(m_file);
    if (!lock.acquire(error))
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
    QueueLock lock(m_file);
    if (!lock.acquire(error))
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
    if (kept.isEmpty()) {
        if (QFile::exists(m_file) && !QFile::remove(m_file)) {
            *error = m_file + QStringLiteral(": cannot be emptied");
            return false;
        }
        return true;
    }
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(kept) != kept.size() || !file.commit()) {
        *error = m_file + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
