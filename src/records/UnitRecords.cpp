/*
 * Records events without waiting on the database. record() appends each event to a queue file, or
 * keeps it in memory when the file refuses it, and asks a worker on its own thread to drain. The
 * worker owns the RecordStore connection; it moves memory events to disk, sends the queue in
 * batches, forgets what the database took, and publishes a RecordsState. A single-shot timer
 * retries while anything waits, and the in-memory list and the state are shared between threads
 * under m_lock.
 */
#include "records/UnitRecords.h"

#include "records/RecordQueue.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

// Sends the queue to the database in the records' thread, which owns the connection.
class RecordsWorker : public QObject {
    Q_OBJECT
public:
    RecordsWorker(UnitRecords& records, const RecordsLocation& location, const QString& queueFile)
        : m_records(records), m_location(location), m_queue(queueFile) {}

    // Set by record() when it queues a drain and cleared as the drain starts, so a burst of events
    // causes one queued drain, and an event arriving during a drain asks for another.
    std::atomic<bool> drainAsked{false};
    // Atomic because setRetryInterval() writes it from the owner's thread while the worker reads
    // it.
    std::atomic<int> retryMs{5000};

public slots:
    void start() {
        // Created in start(), which runs in the worker's thread, so the timer lives in that thread
        // with the worker as its parent.
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &RecordsWorker::drain);
        drain();
    }
    void stop() {
        m_store.reset();
        if (m_retry)
            m_retry->stop();
    }
    void drain() {
        drainAsked = false;
        RecordsState state = m_records.state();
        state.error.clear();
        state.reachable = true;
        QString error;
        // Memory events go to disk first, so they are sent with the queue in their order; only
        // those the disk still refuses are sent directly below.
        keepInMemoryEventsOnDisk(&error);
        QList<UnitEvent> waiting;
        bool queueRead = m_queue.pending(&waiting, &error);
        if (queueRead && !waiting.isEmpty())
            state.reachable = send(waiting, &error, &state.stored);
        if (state.reachable) {
            // Events the disk did not take go straight to the database.
            QList<UnitEvent> memory = takeInMemory();
            if (!memory.isEmpty() && !send(memory, &error, &state.stored)) {
                state.reachable = false;
                giveBackInMemory(memory);
            }
        }
        if (!state.reachable || !queueRead)
            state.error = error;
        m_queue.pending(&waiting, &error);
        {
            QMutexLocker lock(&m_records.m_lock);
            state.inMemory = int(m_records.m_inMemory.size());
        }
        state.queued = int(waiting.size()) + state.inMemory;
        m_records.setState(state);
        // The retry is single-shot and started only while something waits, so an empty queue
        // leaves no timer running.
        if (state.queued > 0 && !m_retry->isActive())
            m_retry->start(retryMs.load());
    }

private:
    // Sends events in batches, each batch taken out of the queue once the database holds it.
    bool send(const QList<UnitEvent>& events, QString* error, qint64* stored) {
        if (!m_store || !m_store->isOpen()) {
            m_store = std::make_unique<RecordStore>(m_location);
            if (!m_store->open()) {
                *error = m_store->lastError();
                m_store.reset();
                return false;
            }
        }
        // 1200 events go as batches of 500, 500 and 200; a failing batch stops the rest, while the
        // batches before it stay stored.
        constexpr qsizetype kBatch = 500;
        for (qsizetype from = 0; from < events.size(); from += kBatch) {
            const QList<UnitEvent> batch = events.mid(from, kBatch);
            if (!m_store->insert(batch)) {
                *error = m_store->lastError();
                // The server may have gone: the next attempt connects afresh.
                m_store.reset();
                return false;
            }
            *stored += batch.size();
            QSet<QString> ids;
            for (const UnitEvent& e : batch)
                ids.insert(e.id);
            // The database holds them now; should the queue fail to forget them, they are
            // sent again later and the database passes over their ids.
            QString queueError;
            m_queue.remove(ids, &queueError);
        }
        return true;
    }
    void keepInMemoryEventsOnDisk(QString* error) {
        QList<UnitEvent> memory = takeInMemory();
        // Once one append fails, every later event is kept back as well, so the events left in
        // memory keep their order.
        QList<UnitEvent> refused;
        for (const UnitEvent& e : memory)
            if (!refused.isEmpty() || !m_queue.append(e, error))
                refused << e;
        giveBackInMemory(refused);
    }
    QList<UnitEvent> takeInMemory() {
        QMutexLocker lock(&m_records.m_lock);
        QList<UnitEvent> memory;
        memory.swap(m_records.m_inMemory);
        return memory;
    }
    void giveBackInMemory(const QList<UnitEvent>& events) {
        QMutexLocker lock(&m_records.m_lock);
        // Events given back go in front of any recorded meanwhile, keeping the oldest first.
        m_records.m_inMemory = events + m_records.m_inMemory;
    }

    UnitRecords& m_records;
    RecordsLocation m_location;
    RecordQueue m_queue;
    std::unique_ptr<RecordStore> m_store;
    QTimer* m_retry = nullptr;
};

QString RecordsState::text() const {
    if (queued == 0 && error.isEmpty())
        return QStringLiteral("records: up to date");
    // Example: 3 queued, 1 of them in memory, and the database unreachable with error E give
    // "records: queued 3 (1 only in memory), database unreachable: E".
    QString text = QStringLiteral("records: queued %1").arg(queued);
    if (inMemory > 0)
        text += QStringLiteral(" (%1 only in memory)").arg(inMemory);
    if (!reachable)
        text += QStringLiteral(", database unreachable: ") + error;
    else if (!error.isEmpty())
        text += QStringLiteral(", ") + error;
    return text;
}

UnitRecords::UnitRecords(const RecordsLocation& location, const QString& queueFile, QObject* parent)
    : QObject(parent), m_location(location), m_queueFile(queueFile) {
    if (m_queueFile.isEmpty()) {
        // The queue file sits beside the SQLite file, or in the default data folder for
        // PostgreSQL.
        const QString folder = location.kind == RecordsLocation::Kind::SQLite
                                   ? QFileInfo(location.file).absolutePath()
                                   : RecordsLocation::DefaultFolder();
        m_queueFile = QDir(folder).filePath(QStringLiteral("records-queue.jsonl"));
    }
    qRegisterMetaType<RecordsState>("RecordsState");
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("unit records"));
    m_worker = new RecordsWorker(*this, m_location, m_queueFile);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, &RecordsWorker::start, Qt::QueuedConnection);
}

// The blocking stop runs in the worker's thread and closes the connection there before the thread
// is told to quit.
UnitRecords::~UnitRecords() {
    // What is still queued stays on disk for the next start.
    QMetaObject::invokeMethod(m_worker, &RecordsWorker::stop, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void UnitRecords::setRetryInterval(int ms) {
    m_worker->retryMs = ms;
}

void UnitRecords::record(const UnitEvent& event) {
    // Runs in the caller's thread with its own RecordQueue on the same file; a failed append keeps
    // the event in memory for the worker to move to disk or send.
    RecordQueue queue(m_queueFile);
    QString error;
    if (!queue.append(event, &error)) {
        QMutexLocker lock(&m_lock);
        m_inMemory << event;
        m_state.inMemory = int(m_inMemory.size());
        // The count rises at once, so state() shows the event before the worker runs, though no
        // stateChanged is emitted here.
        ++m_state.queued;
        m_state.error = QStringLiteral("the queue cannot be written: ") + error;
    } else {
        QMutexLocker lock(&m_lock);
        ++m_state.queued;
    }
    // One request at a time: the worker sends everything that waits when it runs.
    if (!m_worker->drainAsked.exchange(true))
        QMetaObject::invokeMethod(m_worker, &RecordsWorker::drain, Qt::QueuedConnection);
}

RecordsState UnitRecords::state() const {
    QMutexLocker lock(&m_lock);
    return m_state;
}

RecordsState UnitRecords::flush() {
    // Runs a drain in the worker's thread and waits for it to finish; calling this from the
    // worker's own thread would deadlock on the blocking call.
    QMetaObject::invokeMethod(m_worker, &RecordsWorker::drain, Qt::BlockingQueuedConnection);
    return state();
}

void UnitRecords::setState(const RecordsState& state) {
    bool changed = false;
    {
        QMutexLocker lock(&m_lock);
        // Only a change of queued, reachable or error emits stateChanged; stored and inMemory
        // alone do not, and the signal goes out after the lock is released.
        changed = state.queued != m_state.queued || state.reachable != m_state.reachable ||
                  state.error != m_state.error;
        m_state = state;
    }
    if (changed)
        emit stateChanged(state);
}

#include "UnitRecords.moc"
