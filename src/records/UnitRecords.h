#pragma once

#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"

#include <QMutex>
#include <QObject>
#include <QString>

class QThread;
class RecordsWorker;

// What the records can tell the operator: how many events wait, and why.
struct RecordsState {
    int queued = 0;        // events not yet in the database (on disk or, failing that, in memory)
    int inMemory = 0;      // of those, the ones the disk queue could not take either
    bool reachable = true; // the last attempt reached the database
    QString error;         // why not, once
    qint64 stored = 0;     // events this program has sent to the database

    // "records: queued 3, database unreachable: ..." for a status bar; "records: up to date".
    QString text() const;
};

// The unit records of this program: record() puts an event in the disk queue and returns;
// a thread of its own sends the queue to the database, in order, and keeps trying while the
// database cannot be reached. Recording never waits for the database and never fails the
// operation that records: the worst it does is say so in state().
class UnitRecords : public QObject {
    Q_OBJECT
public:
    // queueFile empty: records-queue.jsonl beside the default database file.
    explicit UnitRecords(const RecordsLocation& location, const QString& queueFile = {},
                         QObject* parent = nullptr);
    ~UnitRecords() override;

    const RecordsLocation& location() const { return m_location; }
    QString queueFile() const { return m_queueFile; }
    // How long the thread waits between attempts while the database is away (5 s).
    void setRetryInterval(int ms);

    void record(const UnitEvent& event);
    RecordsState state() const;
    // Sends what waits now and returns the state after it (waits for the thread).
    RecordsState flush();

signals:
    // From the records' thread, whenever the state changes.
    void stateChanged(const RecordsState& state);

private:
    friend class RecordsWorker;
    void setState(const RecordsState& state);

    RecordsLocation m_location;
    QString m_queueFile;
    QThread* m_thread = nullptr;
    RecordsWorker* m_worker = nullptr;
    mutable QMutex m_lock;
    RecordsState m_state;
    QList<UnitEvent> m_inMemory; // events the disk queue refused, under m_lock
};
