#include "RecordsFixture.h"

#include "records/RecordQueue.h"
#include "records/RecordStore.h"
#include "records/UnitRecords.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <unistd.h>

// The records through their queue: the database away in each way a bench meets, then back;
// the events in order, each once, none lost.
class TestUnitRecords : public QObject {
    Q_OBJECT
private slots:
    void unreachableThenBack_data();
    void unreachableThenBack();
    void sentTwiceAfterACrashIsStoredOnce();
    void queueSurvivesATornLineAndARestart();
    void unwritableQueueKeepsEventsInMemory();

private:
    static RecordsLocation SQLiteAt(const QString& file) {
        RecordsLocation location;
        location.file = file;
        return location;
    }
    static QList<UnitEvent> Stored(const QString& file) {
        RecordStore store(SQLiteAt(file));
        QList<UnitEvent> events;
        if (store.open())
            store.history({}, &events);
        std::reverse(events.begin(), events.end());
        return events;
    }
};

enum class Fault { Directory, Corrupt, ReadOnly, Locked, NewerSchema };
Q_DECLARE_METATYPE(Fault)

void TestUnitRecords::unreachableThenBack_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("a directory") << Fault::Directory;
    QTest::newRow("corrupt") << Fault::Corrupt;
    QTest::newRow("read-only") << Fault::ReadOnly;
    QTest::newRow("locked by another program") << Fault::Locked;
    QTest::newRow("newer schema") << Fault::NewerSchema;
}

void TestUnitRecords::unreachableThenBack() {
    QFETCH(Fault, fault);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("records.sqlite"));
    std::unique_ptr<RecordStore> holder; // the other program, for the lock
    bool immutable = false;
    switch (fault) {
    case Fault::Directory:
        QVERIFY(QDir().mkpath(file));
        break;
    case Fault::Corrupt: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        break;
    }
    case Fault::ReadOnly: {
        {
            RecordStore made(SQLiteAt(file));
            QVERIFY(made.open());
        }
        // WAL files left beside it would be written instead of the database.
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        // The superuser writes whatever the permissions say; the immutable flag stops it too.
        if (geteuid() == 0) {
            immutable = QProcess::execute("chattr", {"+i", file}) == 0;
            if (!immutable)
                QSKIP("running as root without chattr: a read-only file cannot be made");
        }
        break;
    }
    case Fault::Locked: {
        holder = std::make_unique<RecordStore>(SQLiteAt(file));
        QVERIFY(holder->open());
        QVERIFY(QSqlQuery(holder->database()).exec("BEGIN EXCLUSIVE"));
        break;
    }
    case Fault::NewerSchema: {
        RecordStore made(SQLiteAt(file));
        QVERIFY(made.open());
        QVERIFY(QSqlQuery(made.database()).exec("INSERT INTO schema_version VALUES (99, 'x')"));
        break;
    }
    }
    const auto undoImmutable = qScopeGuard([&] {
        if (immutable)
            QProcess::execute("chattr", {"-i", file});
    });

    UnitRecords records(SQLiteAt(file));
    QSignalSpy changes(&records, &UnitRecords::stateChanged);
    const QList<UnitEvent> sent{TestEvent("SN-1", "status", 1), TestEvent("SN-1", "write", 2),
                                TestEvent("SN-2", "download", 3)};
    for (const UnitEvent& e : sent)
        records.record(e);
    RecordsState state = records.flush();
    QCOMPARE(state.queued, 3);
    QVERIFY(!state.reachable);
    QVERIFY(!state.error.isEmpty());
    QVERIFY2(state.text().startsWith(QLatin1String("records: queued 3, database unreachable: ")),
             qPrintable(state.text()));
    QVERIFY(!changes.isEmpty());
    // The queue on disk holds them, in order.
    QList<UnitEvent> waiting;
    QString error;
    QVERIFY(RecordQueue(records.queueFile()).pending(&waiting, &error));
    QCOMPARE(Ids(waiting), Ids(sent));

    // The database comes back.
    switch (fault) {
    case Fault::Directory:
        QVERIFY(QDir(file).removeRecursively());
        break;
    case Fault::Corrupt:
    case Fault::NewerSchema:
        QVERIFY(QFile::remove(file));
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
        break;
    case Fault::ReadOnly:
        if (immutable)
            QCOMPARE(QProcess::execute("chattr", {"-i", file}), 0);
        immutable = false;
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        break;
    case Fault::Locked:
        QVERIFY(QSqlQuery(holder->database()).exec("ROLLBACK"));
        holder.reset();
        break;
    }
    const UnitEvent later = TestEvent("SN-1", "ping", 4);
    records.record(later);
    state = records.flush();
    QCOMPARE(state.queued, 0);
    QVERIFY(state.reachable);
    QCOMPARE(state.text(), QStringLiteral("records: up to date"));
    QCOMPARE(Ids(Stored(file)), Ids(sent) << later.id);
    QVERIFY(!QFile::exists(records.queueFile()));
}

// The database took the events, then the program died before the queue forgot them: the
// next start sends them again and the database keeps one of each.
void TestUnitRecords::sentTwiceAfterACrashIsStoredOnce() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("records.sqlite"));
    const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
    const QList<UnitEvent> events{TestEvent("SN-1", "status", 1), TestEvent("SN-1", "write", 2)};
    RecordQueue queue(queueFile);
    QString error;
    for (const UnitEvent& e : events)
        QVERIFY(queue.append(e, &error));
    {
        RecordStore store(SQLiteAt(file));
        QVERIFY(store.open());
        QVERIFY(store.insert({events.first()}));
    }
    UnitRecords records(SQLiteAt(file), queueFile);
    QCOMPARE(records.flush().queued, 0);
    QCOMPARE(Ids(Stored(file)), Ids(events));
}

// A crash in the middle of an append leaves half a line; the events before it, and those
// recorded after the restart, all arrive.
void TestUnitRecords::queueSurvivesATornLineAndARestart() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gone/records.sqlite"));
    QVERIFY(QDir().mkpath(file)); // the database away for now
    const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
    const UnitEvent first = TestEvent("SN-1", "status", 1);
    const UnitEvent second = TestEvent("SN-1", "write", 2);
    {
        UnitRecords records(SQLiteAt(file), queueFile);
        records.record(first);
        QCOMPARE(records.flush().queued, 1);
    }
    {
        QFile f(queueFile);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QJsonDocument(second.toJson()).toJson(QJsonDocument::Compact).left(40));
    }
    const UnitEvent third = TestEvent("SN-2", "status", 3);
    {
        UnitRecords records(SQLiteAt(file), queueFile);
        records.record(third);
        QCOMPARE(records.flush().queued, 2);
    }
    QVERIFY(QDir(file).removeRecursively());
    UnitRecords records(SQLiteAt(file), queueFile);
    QCOMPARE(records.flush().queued, 0);
    QCOMPARE(Ids(Stored(file)), QStringList({first.id, third.id}));
}

// The disk queue itself cannot be written (here a directory stands in its place): the event
// is kept in memory and still reaches the database, and the state says what happened.
void TestUnitRecords::unwritableQueueKeepsEventsInMemory() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("records.sqlite"));
    const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
    QVERIFY(QDir().mkpath(queueFile));
    UnitRecords records(SQLiteAt(file), queueFile);
    const UnitEvent event = TestEvent("SN-1", "status", 1);
    records.record(event);
    const RecordsState state = records.flush();
    QCOMPARE(state.queued, 0);
    QCOMPARE(Ids(Stored(file)), QStringList{event.id});
}

VUZ_TEST_GUILESS_MAIN(TestUnitRecords)
#include "tst_unitrecords.moc"
