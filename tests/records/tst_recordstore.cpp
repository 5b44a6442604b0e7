/*
 * Tests RecordStore over SQLite files, and the parsing of a records location.
 * RecordsLocation::Parse turns a PostgreSQL URI or a file name into a location, and each
 * RecordStore opens a file built by SQLiteAt. Opening creates or migrates the schema up to
 * kSchemaVersion and refuses a newer one. insert skips ids it already holds. history filters by
 * serial, kinds, outcomes and time range, orders newest first, and pages with limit and offset.
 * The slots share the temporary folder m_dir, but each uses its own file; only the rows of history
 * share one file, and they empty its table after each row.
 */
#include "RecordsFixture.h"

#include "records/RecordStore.h"
#include "records/RecordsLocation.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Registers HistoryQuery as a metatype so it can be a column of history_data.
Q_DECLARE_METATYPE(HistoryQuery)

class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    void location_data();
    void location();
    void migratesFromEachEarlierVersion_data();
    void migratesFromEachEarlierVersion();
    void refusesNewerSchema();
    void storesEveryFieldOnceById();
    void history_data();
    void history();
    void historyUsesTheIndexes_data();
    void historyUsesTheIndexes();

private:
    // A location with only file set, which these tests open as a SQLite database at that path.
    static RecordsLocation SQLiteAt(const QString& file) {
        RecordsLocation location;
        location.file = file;
        return location;
    }
    QTemporaryDir m_dir;
};

void TestRecordStore::location_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    // The host part is a percent-encoded socket folder: %2F decodes to a slash and %20 to a space,
    // giving "/tmp/pg run".
    QTest::newRow("socket folder as host") << "postgresql://bench@%2Ftmp%2Fpg%20run:5433/records"
                                           << true << true << "/tmp/pg run" << 5433 << "bench"
                                           << "records"
                                           << "";
    // Accepted query options come back in options as key='value' pairs separated by spaces, and a
    // missing port reads as 0.
    QTest::newRow("host name and options")
        << "postgres://site@db.example.com/units?sslmode=require&connect_timeout=2" << true << true
        << "db.example.com" << 0 << "site"
        << "units"
        << "sslmode='require' connect_timeout='2'";
    // The brackets around an IPv6 address are dropped from host.
    QTest::newRow("ipv6 host") << "postgresql://[::1]:5432/records" << true << true << "::1" << 5432
                               << ""
                               << "records"
                               << "";
    // A URI with nothing after the scheme still parses, leaving every part empty for libpq to fill
    // from its defaults.
    QTest::newRow("everything from libpq's defaults")
        << "postgresql://" << true << true << "" << 0 << ""
        << ""
        << "";
    // A password in the URI is refused, whether it sits in the user part or in an option, and
    // location() checks that the error text does not repeat it.
    QTest::newRow("password in the user part")
        << "postgresql://bench:secret@h/db" << false << true << "" << 0 << ""
        << ""
        << "";
    QTest::newRow("password as an option")
        << "postgresql://h/db?password=secret" << false << true << "" << 0 << ""
        << ""
        << "";
    // One option outside the accepted set makes the whole URI fail.
    QTest::newRow("unknown option")
        << "postgresql://h/db?host=x&evil=1" << false << true << "" << 0 << ""
        << ""
        << "";
    // A port above 65535 fails the parse.
    QTest::newRow("bad port") << "postgresql://h:99999/db" << false << true << "" << 0 << ""
                              << ""
                              << "";
    // An unknown scheme is an error and is not taken as a PostgreSQL location.
    QTest::newRow("other scheme") << "mysql://h/db" << false << false << "" << 0 << ""
                                  << ""
                                  << "";
    // Text with no scheme is taken as a SQLite file name, and Parse makes it absolute.
    QTest::newRow("a file") << "units.sqlite" << true << false << "" << 0 << ""
                            << ""
                            << "";
}

void TestRecordStore::location() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, postgres);
    RecordsLocation location;
    QString error;
    QCOMPARE(RecordsLocation::Parse(text, &location, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        // The error must not echo the password that the text carried.
        QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        return;
    }
    QCOMPARE(location.kind == RecordsLocation::Kind::PostgreSQL, postgres);
    if (!postgres) {
        QVERIFY(QFileInfo(location.file).isAbsolute());
        // The relative name is resolved to an absolute path that still ends with the name as
        // given.
        QVERIFY(location.file.endsWith(text));
        return;
    }
    QTEST(location.host, "host");
    QTEST(location.port, "port");
    QTEST(location.user, "user");
    QTEST(location.database, "database");
    QTEST(location.options, "options");
    // What a message shows reads back as the same place.
    RecordsLocation again;
    // Parsing describe() again must give the same host, port, user and database; options are not
    // compared.
    QVERIFY(RecordsLocation::Parse(location.describe(), &again, &error));
    QCOMPARE(again.host, location.host);
    QCOMPARE(again.port, location.port);
    QCOMPARE(again.user, location.user);
    QCOMPARE(again.database, location.database);
}

// An empty file, no file, and a database at each version before this program's: opening
// brings each to the current schema and keeps what it held.
void TestRecordStore::migratesFromEachEarlierVersion_data() {
    QTest::addColumn<int>("startVersion"); // -1: a file of no bytes, 0: no file
    QTest::newRow("empty file") << -1;
    QTest::newRow("no file") << 0;
    // One row for each version from 1 up to kSchemaVersion - 1, so raising kSchemaVersion adds a
    // row without changing the test. If kSchemaVersion were 4, the rows would be empty file, no
    // file, version 1, 2 and 3.
    for (int v = 1; v < RecordStore::kSchemaVersion; ++v)
        QTest::addRow("version %d", v) << v;
}

void TestRecordStore::migratesFromEachEarlierVersion() {
    QFETCH(int, startVersion);
    const QString file = m_dir.filePath(QStringLiteral("migrate-%1.sqlite").arg(startVersion));
    const UnitEvent kept = TestEvent(QStringLiteral("SN-1"), QStringLiteral("status"), 1);
    // Three setups: -1 leaves a file of no bytes, 0 leaves no file, and a positive version creates
    // the file at that version with open(startVersion) and stores one event in it.
    if (startVersion < 0) {
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else if (startVersion > 0) {
        RecordStore old(SQLiteAt(file));
        QVERIFY2(old.open(startVersion), qPrintable(old.lastError()));
        QCOMPARE(old.schemaVersion(), startVersion);
        QVERIFY2(old.insert({kept}), qPrintable(old.lastError()));
    }
    RecordStore store(SQLiteAt(file));
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(store.schemaVersion(), RecordStore::kSchemaVersion);
    QSqlQuery q(store.database());
    QVERIFY(q.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                   "'unit_events_%' ORDER BY name"));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    // Only three names match here; the primary key has no index named in this pattern, unlike the
    // four in the PostgreSQL test.
    QCOMPARE(indexes,
             QStringList({"unit_events_at", "unit_events_kind_at", "unit_events_serial_at"}));
    // Opening must leave the database in write-ahead-log mode, which SQLite keeps in the file
    // itself.
    QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QList<UnitEvent> events;
    QVERIFY(store.history({}, &events));
    // Only a database that already had a version holds the kept event; an empty or missing file
    // starts with none.
    QCOMPARE(events.size(), startVersion > 0 ? 1 : 0);
    if (startVersion > 0)
        QCOMPARE(events.first(), kept);
    // Opening again changes nothing.
    store.close();
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(store.schemaVersion(), RecordStore::kSchemaVersion);
}

void TestRecordStore::refusesNewerSchema() {
    const QString file = m_dir.filePath(QStringLiteral("newer.sqlite"));
    {
        RecordStore store(SQLiteAt(file));
        QVERIFY(store.open());
        QSqlQuery q(store.database());
        // A version one above kSchemaVersion marks the file as written by a newer program; the
        // scope ends this store before the next one opens the file.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (%1, 'later')")
                           .arg(RecordStore::kSchemaVersion + 1)));
    }
    RecordStore store(SQLiteAt(file));
    QVERIFY(!store.open());
    QVERIFY2(store.lastError().contains(QLatin1String("newer than this program")),
             qPrintable(store.lastError()));
    // The error also names the file, and the store stays closed.
    QVERIFY(store.lastError().contains(file));
    QVERIFY(!store.isOpen());
}

void TestRecordStore::storesEveryFieldOnceById() {
    RecordStore store(SQLiteAt(m_dir.filePath(QStringLiteral("once.sqlite"))));
    QVERIFY(store.open());
    // A serial number full of SQL quote and comment characters must come back unchanged, along
    // with newlines, a control character, non-ASCII text and a null JSON value.
    UnitEvent odd = TestEvent(QStringLiteral("SN-'; DROP TABLE unit_events;--"),
                              QStringLiteral("write"), 5, QStringLiteral("rejected reply"));
    odd.details = QJsonObject{{"text", "line 1\nline 2 \"quoted\" \x1b[31m ü"},
                              {"values", QJsonArray{1.5, "two", QJsonValue()}}};
    odd.ports << QStringLiteral("COM2 (/dev/pts/3, shared)");
    odd.operatorName = QStringLiteral("Ångström");
    const UnitEvent plain = TestEvent(QStringLiteral("SN-2"), QStringLiteral("status"), 6);
    // A unit that did not answer: nothing known of it but the event itself.
    UnitEvent unknown = UnitEvent::Make(QStringLiteral("status"));
    unknown.operatorName = QString();
    unknown.bench = QString();
    QVERIFY2(store.insert({odd, plain, unknown}), qPrintable(store.lastError()));
    // The same ids again, as a queue sends them after a crash: nothing new.
    QVERIFY2(store.insert({plain, odd}), qPrintable(store.lastError()));
    // Three rows after five inserts: every id in the second insert was already stored.
    QCOMPARE(RowCount(store), 3);
    QList<UnitEvent> events;
    QVERIFY(store.history({.serialNumber = odd.serialNumber}, &events));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first(), odd);
    QVERIFY(store.history({.kinds = {"status"}}, &events));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.first(), unknown); // the newest
}

void TestRecordStore::history_data() {
    QTest::addColumn<HistoryQuery>("query");
    QTest::addColumn<QList<int>>("expected"); // minutes of the events, newest first
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    // Of the six events inserted in history(), SN-1 has those at 10, 20, 30 and 40.
    QTest::newRow("one unit") << HistoryQuery{.serialNumber = "SN-1"} << QList<int>{40, 30, 20, 10};
    QTest::newRow("every unit") << HistoryQuery{} << QList<int>{40, 35, 30, 25, 20, 10};
    // since is inclusive, so the event at exactly 20 is kept.
    QTest::newRow("since, inclusive")
        << HistoryQuery{.serialNumber = "SN-1", .since = start.addSecs(20 * 60)}
        << QList<int>{40, 30, 20};
    // until is exclusive, so the event at 40 is dropped, leaving 30 and 20.
    QTest::newRow("range, end exclusive") << HistoryQuery{.serialNumber = "SN-1",
                                                          .since = start.addSecs(20 * 60),
                                                          .until = start.addSecs(40 * 60)}
                                          << QList<int>{30, 20};
    QTest::newRow("kind") << HistoryQuery{.serialNumber = "SN-1", .kinds = {"write"}}
                          << QList<int>{30, 10};
    // An event matches if its kind is any of the listed kinds, and the outcome narrows further: of
    // the write and chantest events, only those at 35 and 30 have "link failure".
    QTest::newRow("kinds and outcome")
        << HistoryQuery{.kinds = {"write", "chantest"}, .outcomes = {"link failure"}}
        << QList<int>{35, 30};
    // The limit takes the newest two of all six.
    QTest::newRow("limit") << HistoryQuery{.limit = 2} << QList<int>{40, 35};
    // The offset counts rows, not pages: an offset of 1 skips only 40, so a limit of 2 returns 35
    // and 30.
    QTest::newRow("a page further on")
        << HistoryQuery{.limit = 2, .offset = 1} << QList<int>{35, 30};
    // With no limit, an offset of 4 skips 40, 35, 30 and 25, returning the rest.
    QTest::newRow("the rest") << HistoryQuery{.offset = 4} << QList<int>{20, 10};
    // An unknown serial gives an empty list, while history itself still succeeds.
    QTest::newRow("unknown unit") << HistoryQuery{.serialNumber = "SN-9"} << QList<int>{};
}

void TestRecordStore::history() {
    QFETCH(HistoryQuery, query);
    QFETCH(QList<int>, expected);
    RecordStore store(SQLiteAt(m_dir.filePath(QStringLiteral("history.sqlite"))));
    QVERIFY(store.open());
    // Stored out of time order, to show the order comes from the query.
    QVERIFY(store.insert(
        {TestEvent("SN-1", "status", 20), TestEvent("SN-1", "write", 10),
         TestEvent("SN-2", "chantest", 35, "link failure"), TestEvent("SN-1", "download", 40),
         TestEvent("SN-1", "write", 30, "link failure"), TestEvent("SN-2", "status", 25)}));
    QList<UnitEvent> events;
    QVERIFY2(store.history(query, &events), qPrintable(store.lastError()));
    QList<int> minutes;
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    for (const UnitEvent& e : events)
        minutes << int(start.secsTo(e.at) / 60);
    QCOMPARE(minutes, expected);
    // Each test row starts again from an empty table.
    QSqlQuery(store.database()).exec(QStringLiteral("DELETE FROM unit_events"));
}

// The history of one unit, and a time range over every unit, read through an index rather
// than the whole table.
void TestRecordStore::historyUsesTheIndexes_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("index");
    // Each condition must lead SQLite to the index named in its row; the chosen index appears in
    // the plan text.
    QTest::newRow("one unit") << "serial_number = 'SN-1' AND at_utc >= '2026'"
                              << "unit_events_serial_at";
    QTest::newRow("time range") << "at_utc >= '2026-12-01' AND at_utc < '2026-12-02'"
                                << "unit_events_at";
    QTest::newRow("kind") << "kind = 'download'"
                          << "unit_events_kind_at";
}

void TestRecordStore::historyUsesTheIndexes() {
    QFETCH(QString, where);
    QFETCH(QString, index);
    RecordStore store(SQLiteAt(m_dir.filePath(QStringLiteral("plan.sqlite"))));
    QVERIFY(store.open());
    QSqlQuery q(store.database());
    // Each row of EXPLAIN QUERY PLAN has its detail text in the fourth column, index 3, which
    // names any index used.
    QVERIFY(q.exec("EXPLAIN QUERY PLAN SELECT * FROM unit_events WHERE " + where +
                   " ORDER BY at_utc DESC"));
    QString plan;
    while (q.next())
        plan += q.value(3).toString() + QLatin1Char('\n');
    QVERIFY2(plan.contains(index), qPrintable(plan));
}

VUZ_TEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
