/*
 * Keeps unit events in a SQL database, either a SQLite file or a PostgreSQL server, through a
 * named Qt connection that each RecordStore owns. open() first connects, then migrates the schema
 * step by step up to the wanted version, and closes again on any failure. insert() and history()
 * need an open store and report faults through fail(), which sets m_error and returns false. Rows
 * map to UnitEvent through one column list, Columns(). insert() binds the columns and EventFrom
 * reads them by position, so all three must keep the same order.
 */
#include "records/RecordStore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Each step of the schema, in order; a database holds the steps up to its version. A step
// once shipped never changes: a change is a new step.
struct Migration {
    // The schema version this step brings the database to. kMigrations lists the steps with
    // versions 1, 2, … in order, so index n holds version n+1.
    int version;
    // A nullptr-terminated list of SQL statements, run in order inside one transaction.
    const char* const* statements;
};

// ports and details hold JSON text, a list and an object. at_utc holds EventTimeText, which
// history() compares and sorts as text.
const char* const kVersion1[] = {"CREATE TABLE unit_events ("
                                 " id TEXT PRIMARY KEY,"
                                 " kind TEXT NOT NULL,"
                                 " serial_number TEXT NOT NULL DEFAULT '',"
                                 " firmware TEXT NOT NULL DEFAULT '',"
                                 " type_number TEXT NOT NULL DEFAULT '',"
                                 " at_utc TEXT NOT NULL,"
                                 " duration_ms BIGINT NOT NULL DEFAULT 0,"
                                 " outcome TEXT NOT NULL DEFAULT '',"
                                 " operator TEXT NOT NULL DEFAULT '',"
                                 " bench TEXT NOT NULL DEFAULT '',"
                                 " ports TEXT NOT NULL DEFAULT '[]',"
                                 " program_version TEXT NOT NULL DEFAULT '',"
                                 " details TEXT NOT NULL DEFAULT '{}')",
                                 nullptr};
// A unit's history, a time range over every unit, one kind over time.
const char* const kVersion2[] = {
    "CREATE INDEX unit_events_serial_at ON unit_events (serial_number, at_utc)",
    "CREATE INDEX unit_events_at ON unit_events (at_utc)",
    "CREATE INDEX unit_events_kind_at ON unit_events (kind, at_utc)", nullptr};

// migrate() takes kMigrations[current] for a database at version current, so the entries must stay
// in version order with no gaps.
const Migration kMigrations[] = {{1, kVersion1}, {2, kVersion2}};

// Qt keeps connections by name across the whole process, so this counter gives each store a name
// of its own; being atomic, it gives each store a distinct number.
QAtomicInt connectionCount;

// Picks the most specific text the error carries: the database's first, else the driver's, else
// Qt's combined text.
QString SqlError(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // libpq's messages run over several lines; a status bar shows one.
    return text.simplified();
}

QString Columns() {
    return QStringLiteral("id, kind, serial_number, firmware, type_number, at_utc, duration_ms, "
                          "outcome, operator, bench, ports, program_version, details");
}

// Reads values by position in Columns() order, from value(0) as id to value(12) as details. A
// ports or details text that is not valid JSON gives an empty list or an empty object.
UnitEvent EventFrom(const QSqlQuery& q) {
    UnitEvent e;
    e.id = q.value(0).toString();
    e.kind = q.value(1).toString();
    e.serialNumber = q.value(2).toString();
    e.firmware = q.value(3).toString();
    e.typeNumber = q.value(4).toString();
    e.at = EventTimeFrom(q.value(5).toString());
    e.durationMs = q.value(6).toLongLong();
    e.outcome = q.value(7).toString();
    e.operatorName = q.value(8).toString();
    e.bench = q.value(9).toString();
    for (const QJsonValue& port : QJsonDocument::fromJson(q.value(10).toString().toUtf8()).array())
        e.ports << port.toString();
    e.programVersion = q.value(11).toString();
    e.details = QJsonDocument::fromJson(q.value(12).toString().toUtf8()).object();
    return e;
}

// A text column is never NULL: a member the event does not know is stored as "".
QVariant Text(const QString& text) {
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

// The connection name is a fixed prefix plus the counter's previous value, e.g. vuz-records-0 for
// the first store made and vuz-records-1 for the next.
RecordStore::RecordStore(const RecordsLocation& location)
    : m_location(location),
      m_connection(QStringLiteral("vuz-records-%1").arg(connectionCount.fetchAndAddRelaxed(1))) {}

RecordStore::~RecordStore() {
    close();
}

// Passing false returns the named connection without opening it; connect() is where it opens.
QSqlDatabase RecordStore::database() const {
    return QSqlDatabase::database(m_connection, false);
}

bool RecordStore::isOpen() const {
    return QSqlDatabase::contains(m_connection) && database().isOpen();
}

void RecordStore::close() {
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The QSqlDatabase copy lives only inside this block, so it is gone before removeDatabase.
        // Qt reports a connection still in use while any copy of it exists.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Sets m_error to "what: why", or to "what" alone when why is empty. For example, fail(path, "not
// a regular file") gives "path: not a regular file". It always returns false, so callers can
// return its result directly.
bool RecordStore::fail(const QString& what, const QString& why) {
    m_error = why.isEmpty() ? what : what + QStringLiteral(": ") + why;
    return false;
}

// Starts with no connection and no error, so calling it again reconnects to the current location.
// SQLite needs a regular file (or none yet) and a folder it can make. PostgreSQL gets only the
// host, port, user and database name that the location sets, and libpq's defaults fill in the
// rest.
bool RecordStore::connect() {
    close();
    m_error.clear();
    if (m_location.kind == RecordsLocation::Kind::SQLite) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return fail(QStringLiteral("Qt's SQLite driver (QSQLITE) is not installed"), {});
        const QFileInfo info(m_location.file);
        if (info.exists() && !info.isFile())
            return fail(m_location.file, QStringLiteral("not a regular file"));
        if (!QDir().mkpath(info.absolutePath()))
            return fail(m_location.file, QStringLiteral("its folder cannot be made"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_location.file);
        // Two programs on one bench wait for each other instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return fail(m_location.file, SqlError(db.lastError()));
        QSqlQuery q(db);
        // A crash at any moment leaves the last transaction whole or absent; readers do not
        // wait for the writer.
        // A read-only file keeps its own mode and can still be read; writing to it fails later,
        // where the events wait in the queue.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        return true;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("Qt's PostgreSQL driver (QPSQL, libqt6sql6-psql) is not "
                                   "installed"),
                    {});
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!m_location.host.isEmpty())
        db.setHostName(m_location.host);
    if (m_location.port != 0)
        db.setPort(m_location.port);
    if (!m_location.user.isEmpty())
        db.setUserName(m_location.user);
    if (!m_location.database.isEmpty())
        db.setDatabaseName(m_location.database);
    // No password is set here: libpq reads its own password file. A server that does not
    // answer costs a few seconds, not the operating system's minutes.
    QString options = m_location.options;
    // An explicit connect_timeout from the caller wins. Otherwise five seconds is appended:
    // "sslmode=require" becomes "sslmode=require connect_timeout=5", and empty options become
    // "connect_timeout=5" after trimming.
    if (!options.contains(QLatin1String("connect_timeout")))
        options = (options + QStringLiteral(" connect_timeout=5")).trimmed();
    db.setConnectOptions(options);
    if (!db.open())
        return fail(m_location.describe(), SqlError(db.lastError()));
    return true;
}

// Returns -1 when the store is not open or the version cannot be read. Returns 0 when there is no
// schema_version table, or the table is empty. Otherwise it returns the highest version recorded.
int RecordStore::schemaVersion() {
    if (!isOpen())
        return -1;
    QSqlDatabase db = database();
    if (!db.tables().contains(QStringLiteral("schema_version")))
        return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next())
        return -1;
    return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

// Creates the version table if it is missing, then loops: read the version, stop once it reaches
// upToVersion, else apply the next step in its own transaction and record it. Reading the version
// again on each turn lets a step that another bench just applied count as done. A database newer
// than kSchemaVersion is refused, so open() fails rather than using a schema this program does not
// know.
bool RecordStore::migrate(int upToVersion) {
    QSqlDatabase db = database();
    const bool postgres = m_location.kind == RecordsLocation::Kind::PostgreSQL;
    QSqlQuery q(db);
    if (!db.tables().contains(QStringLiteral("schema_version")) &&
        !q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER "
                               "PRIMARY KEY, applied_at TEXT NOT NULL)")))
        return fail(m_location.describe(), SqlError(q.lastError()));
    for (;;) {
        const int current = schemaVersion();
        if (current < 0)
            return fail(m_location.describe(), QStringLiteral("its schema version cannot be read"));
        if (current > kSchemaVersion)
            return fail(m_location.describe(),
                        QStringLiteral("the records database has schema version %1, newer than "
                                       "this program's %2; update the program")
                            .arg(current)
                            .arg(kSchemaVersion));
        // For example, a new database at 0 with upToVersion 2 runs step 1 (the table), then step 2
        // (the indexes), and returns here on the third turn.
        if (current >= upToVersion)
            return true;
        // current is below upToVersion, which open() bounds to kSchemaVersion. The index therefore
        // stays within kMigrations.
        const Migration& step = kMigrations[current];
        if (!db.transaction())
            return fail(m_location.describe(), SqlError(db.lastError()));
        QSqlQuery m(db);
        bool ok = true;
        // Another bench may be migrating the same site database: the second waits, then
        // finds the step done.
        if (postgres)
            ok = m.exec(QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE"));
        if (ok) {
            m.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version WHERE version = %1")
                       .arg(step.version));
            // A step already recorded, found while holding the lock, ends the transaction with
            // nothing to do, and the loop reads the version again.
            if (m.next() && m.value(0).toInt() > 0) {
                db.commit();
                continue;
            }
        }
        // Stops at the first statement that fails, and ok carries that failure on to the rollback
        // below.
        for (const char* const* s = step.statements; ok && *s; ++s)
            ok = m.exec(QString::fromLatin1(*s));
        if (ok) {
            m.prepare(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES "
                                     "(?, ?)"));
            m.addBindValue(step.version);
            m.addBindValue(EventTimeText(QDateTime::currentDateTimeUtc()));
            ok = m.exec();
        }
        // The failing query's text is kept, then the whole step is rolled back, so the database
        // stays at its previous version with no part of the step applied.
        if (!ok) {
            const QString why = SqlError(m.lastError());
            db.rollback();
            return fail(m_location.describe(),
                        QStringLiteral("schema step %1 failed: %2").arg(step.version).arg(why));
        }
        if (!db.commit())
            return fail(m_location.describe(), SqlError(db.lastError()));
    }
}

// upToVersion is clamped to the range 0 to kSchemaVersion: 5 becomes 2 and -1 becomes 0. On
// failure the connection is closed, and m_error is kept across close() so the caller can still
// read why.
bool RecordStore::open(int upToVersion) {
    if (!connect() || !migrate(qBound(0, upToVersion, kSchemaVersion))) {
        const QString error = m_error;
        close();
        m_error = error;
        return false;
    }
    return true;
}

// All the events go in one transaction, so a single failing row rolls back the whole batch. An id
// that is already stored is skipped by ON CONFLICT DO NOTHING, so sending the same events again
// adds no rows.
bool RecordStore::insert(const QList<UnitEvent>& events) {
    if (!isOpen())
        return fail(m_location.describe(), QStringLiteral("not open"));
    QSqlDatabase db = database();
    if (!db.transaction())
        return fail(m_location.describe(), SqlError(db.lastError()));
    QSqlQuery q(db);
    // Thirteen placeholders, one for each column of Columns(); the binds below follow that list in
    // order.
    q.prepare(QStringLiteral("INSERT INTO unit_events (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?) ON CONFLICT (id) DO NOTHING")
                  .arg(Columns()));
    for (const UnitEvent& e : events) {
        q.addBindValue(e.id);
        q.addBindValue(Text(e.kind));
        q.addBindValue(Text(e.serialNumber));
        q.addBindValue(Text(e.firmware));
        q.addBindValue(Text(e.typeNumber));
        q.addBindValue(EventTimeText(e.at));
        q.addBindValue(e.durationMs);
        q.addBindValue(Text(e.outcome));
        q.addBindValue(Text(e.operatorName));
        q.addBindValue(Text(e.bench));
        // Ports are stored as a compact JSON array and details as a compact JSON object, the forms
        // that EventFrom parses back.
        q.addBindValue(QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(e.ports)).toJson(QJsonDocument::Compact)));
        q.addBindValue(Text(e.programVersion));
        q.addBindValue(QString::fromUtf8(QJsonDocument(e.details).toJson(QJsonDocument::Compact)));
        if (!q.exec()) {
            const QString why = SqlError(q.lastError());
            db.rollback();
            return fail(m_location.describe(), why);
        }
    }
    // A failed commit is rolled back as well, so the connection is not left inside an open
    // transaction.
    if (!db.commit()) {
        const QString why = SqlError(db.lastError());
        db.rollback();
        return fail(m_location.describe(), why);
    }
    return true;
}

// Builds the WHERE clause only from the filters the query sets. Each condition uses ?
// placeholders, and its values go into the values list in the same order, so no filter text is
// written into the SQL itself. With no filters set, every event matches.
bool RecordStore::history(const HistoryQuery& query, QList<UnitEvent>* events) {
    events->clear();
    if (!isOpen())
        return fail(m_location.describe(), QStringLiteral("not open"));
    QStringList where;
    QVariantList values;
    if (!query.serialNumber.isEmpty()) {
        where << QStringLiteral("serial_number = ?");
        values << query.serialNumber;
    }
    // since is inclusive and until is exclusive, so back-to-back ranges neither overlap nor leave
    // a gap.
    if (query.since.isValid()) {
        where << QStringLiteral("at_utc >= ?");
        values << EventTimeText(query.since);
    }
    if (query.until.isValid()) {
        where << QStringLiteral("at_utc < ?");
        values << EventTimeText(query.until);
    }
    // Adds "column IN (?, ?, …)" with one placeholder for each item, e.g. kinds {a, b} gives "kind
    // IN (?, ?)". An empty list adds no condition.
    auto oneOf = [&](const char* column, const QStringList& list) {
        if (list.isEmpty())
            return;
        QStringList marks;
        for (const QString& item : list) {
            marks << QStringLiteral("?");
            values << item;
        }
        where << QStringLiteral("%1 IN (%2)").arg(QLatin1String(column), marks.join(", "));
    };
    oneOf("kind", query.kinds);
    oneOf("outcome", query.outcomes);
    QString sql = QStringLiteral("SELECT %1 FROM unit_events").arg(Columns());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Newest first. id breaks ties between events with the same time, so the order is the same on
    // every call and pages taken with limit and offset do not shift.
    sql += QStringLiteral(" ORDER BY at_utc DESC, id DESC");
    // For example, limit 0 with offset 50 gives "LIMIT -1 OFFSET 50" on SQLite and "LIMIT ALL
    // OFFSET 50" on PostgreSQL.
    if (query.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limit);
    else if (query.offset > 0) // SQLite takes an offset only after a limit
        sql += m_location.kind == RecordsLocation::Kind::SQLite ? QStringLiteral(" LIMIT -1")
                                                                : QStringLiteral(" LIMIT ALL");
    if (query.offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(query.offset);
    QSqlQuery q(database());
    // The rows are read once, in order, so the result does not need to be scrollable.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(m_location.describe(), SqlError(q.lastError()));
    while (q.next())
        events->append(EventFrom(q));
    return true;
}
