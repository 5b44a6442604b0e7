/*
 * Runs the records code against a real PostgreSQL cluster that the test starts itself.
 * initTestCase points HOME at a temporary folder, writes a password file, starts the cluster and
 * creates the role and the database. The later slots reach it only through the URI built by
 * location. RecordStore is checked directly for schema, indexes and queries. UnitRecords is
 * checked for queueing events to a file while the database refuses logins or is stopped, and for
 * sending them once it is back. All slots share the one cluster and change its state in turn, so
 * each slot that stops it starts it again before it ends.
 */
#include "PgCluster.h"
#include "RecordsFixture.h"

#include "records/RecordStore.h"
#include "records/UnitRecords.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

// The site database end to end: a PostgreSQL cluster of the test's own, reached through its
// Unix socket by libpq's URI, the password from libpq's password file only.
class TestRecordsPostgres : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storesAndQueriesThroughTheSchema();
    void refusedLoginWaitsForThePasswordFile();
    void downAtStartThenBack();
    void goneMidRun();

private:
    // Any parse error is ignored here; the URI comes from the cluster and names the role and the
    // database made in initTestCase.
    RecordsLocation location() const {
        RecordsLocation location;
        QString error;
        RecordsLocation::Parse(m_cluster->uri("bench", "records"), &location, &error);
        return location;
    }
    // Reads every stored event of one serial number, oldest first: history gives newest first, so
    // the list is reversed. A failure to open or query only warns and returns what was read, and
    // the caller's comparison then fails.
    QList<UnitEvent> stored(const QString& serial) {
        RecordStore store(location());
        QList<UnitEvent> events;
        if (!store.open() || !store.history({.serialNumber = serial}, &events))
            qWarning("history of %s: %s", qPrintable(serial), qPrintable(store.lastError()));
        std::reverse(events.begin(), events.end());
        return events;
    }
    // Pointing PGPASSFILE at a file that does not exist inside the temporary home leaves libpq
    // with no password, so the login is refused.
    void usePasswordFile(bool use) {
        qputenv("PGPASSFILE", (use ? m_passFile : m_home.filePath("none")).toLocal8Bit());
    }

    // Created in initTestCase and shared by every slot.
    std::unique_ptr<PgCluster> m_cluster;
    QTemporaryDir m_home;
    QString m_passFile;
};

void TestRecordsPostgres::initTestCase() {
    // No ~/.pgpass of the machine's user may answer for the test.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("PGHOST");
    qunsetenv("PGPASSWORD");
    m_passFile = m_home.filePath("pgpass");
    QFile pass(m_passFile);
    QVERIFY(pass.open(QIODevice::WriteOnly));
    pass.write("*:*:*:bench:bench-secret\n");
    pass.close();
    // libpq ignores a password file that group or others can read, so the file is made readable
    // and writable by its owner only.
    QVERIFY(pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    usePasswordFile(true);

    m_cluster = std::make_unique<PgCluster>();
    QVERIFY2(m_cluster->init(), qPrintable(m_cluster->error()));
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    // The role's password matches the line in the password file, so a login works only while
    // PGPASSFILE points at that file.
    QVERIFY2(m_cluster->superuser({"CREATE ROLE bench LOGIN PASSWORD 'bench-secret'",
                                   "CREATE DATABASE records OWNER bench"}),
             qPrintable(m_cluster->error()));
}

void TestRecordsPostgres::storesAndQueriesThroughTheSchema() {
    RecordStore store(location());
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(store.schemaVersion(), RecordStore::kSchemaVersion);
    QSqlQuery q(store.database());
    // Only indexes named unit_events_* are listed; here the primary key's index unit_events_pkey
    // is among them.
    QVERIFY(q.exec("SELECT indexname FROM pg_indexes WHERE tablename = 'unit_events' AND "
                   "indexname LIKE 'unit_events_%' ORDER BY indexname"));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    QCOMPARE(indexes, QStringList({"unit_events_at", "unit_events_kind_at", "unit_events_pkey",
                                   "unit_events_serial_at"}));

    UnitEvent odd = TestEvent("PG-1", "write", 2, "rejected reply");
    odd.details = QJsonObject{{"text", "line 1\nline 2 'quoted' ü"}};
    const UnitEvent first = TestEvent("PG-1", "status", 1);
    QVERIFY2(store.insert({first, odd}), qPrintable(store.lastError()));
    // Inserting odd a second time adds nothing, so history still holds one of each.
    QVERIFY2(store.insert({odd}), qPrintable(store.lastError()));
    QList<UnitEvent> events;
    QVERIFY2(store.history({.serialNumber = "PG-1"}, &events), qPrintable(store.lastError()));
    // Newest first: odd is at minute 2 and first at minute 1.
    QCOMPARE(events, (QList<UnitEvent>{odd, first}));
    QVERIFY(store.history({.serialNumber = "PG-1", .kinds = {"write"}}, &events));
    QCOMPARE(events, QList<UnitEvent>{odd});
    // An offset of 1 skips the newest event, leaving only first.
    QVERIFY2(store.history({.serialNumber = "PG-1", .offset = 1}, &events),
             qPrintable(store.lastError()));
    QCOMPARE(events, QList<UnitEvent>{first});
    // A second program opening the same database finds it migrated.
    RecordStore other(location());
    QVERIFY2(other.open(), qPrintable(other.lastError()));
}

void TestRecordsPostgres::refusedLoginWaitsForThePasswordFile() {
    usePasswordFile(false);
    QTemporaryDir queue;
    UnitRecords records(location(), queue.filePath("queue.jsonl"));
    const UnitEvent event = TestEvent("PG-2", "status", 1);
    records.record(event);
    RecordsState state = records.flush();
    // The refused login leaves the event in the queue file, and the error text mentions the
    // password.
    QCOMPARE(state.queued, 1);
    QVERIFY(!state.reachable);
    QVERIFY2(state.error.contains(QLatin1String("password")), qPrintable(state.error));
    usePasswordFile(true);
    // Once the password file is back, the same UnitRecords sends the queued event without being
    // made again.
    state = records.flush();
    QCOMPARE(state.queued, 0);
    QCOMPARE(Ids(stored("PG-2")), QStringList{event.id});
}

void TestRecordsPostgres::downAtStartThenBack() {
    QVERIFY2(m_cluster->stop(), qPrintable(m_cluster->error()));
    QTemporaryDir queue;
    const QList<UnitEvent> sent{TestEvent("PG-3", "status", 1), TestEvent("PG-3", "write", 2)};
    {
        UnitRecords records(location(), queue.filePath("queue.jsonl"));
        for (const UnitEvent& e : sent)
            records.record(e);
        const RecordsState state = records.flush();
        QCOMPARE(state.queued, 2);
        QVERIFY(!state.reachable);
    }
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    // The next start of the program finds them on disk.
    UnitRecords records(location(), queue.filePath("queue.jsonl"));
    QCOMPARE(records.flush().queued, 0);
    // The ids are compared as lists, so the stored events must come in the order they were
    // recorded.
    QCOMPARE(Ids(stored("PG-3")), Ids(sent));
}

void TestRecordsPostgres::goneMidRun() {
    QTemporaryDir queue;
    UnitRecords records(location(), queue.filePath("queue.jsonl"));
    const UnitEvent before = TestEvent("PG-4", "status", 1);
    records.record(before);
    // The first event is stored while the cluster is still up, leaving an empty queue before the
    // stop.
    QCOMPARE(records.flush().queued, 0);
    QVERIFY2(m_cluster->stop(), qPrintable(m_cluster->error()));
    const QList<UnitEvent> during{TestEvent("PG-4", "write", 2), TestEvent("PG-4", "ping", 3)};
    for (const UnitEvent& e : during)
        records.record(e);
    RecordsState state = records.flush();
    QCOMPARE(state.queued, 2);
    QVERIFY(!state.reachable);
    QVERIFY2(state.text().startsWith("records: queued 2, database unreachable: "),
             qPrintable(state.text()));
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    state = records.flush();
    QCOMPARE(state.queued, 0);
    // What is stored is the event from before the stop followed by the two from during it, in that
    // order.
    QCOMPARE(Ids(stored("PG-4")), Ids(QList<UnitEvent>{before} + during));
}

VUZ_TEST_GUILESS_MAIN(TestRecordsPostgres)
#include "tst_records_postgres.moc"
