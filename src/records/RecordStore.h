#pragma once

#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// What a history asks for: one unit (or every unit), a time range, kinds and outcomes; the
// newest events first.
struct HistoryQuery {
    QString serialNumber = {}; // empty: every unit
    QDateTime since = {};      // invalid: no lower bound
    QDateTime until = {};      // invalid: no upper bound (exclusive)
    QStringList kinds = {};    // empty: every kind
    QStringList outcomes = {}; // empty: every outcome
    int limit = 0;             // 0: no limit
    int offset = 0;            // passes over this many of the newest first (a page further on)
};

// One connection to the records database, through Qt SQL (QSQLITE or QPSQL), in the thread
// that made it. Opening creates the database (SQLite) and brings its schema up to this
// program's version; a schema newer than the program is refused.
class RecordStore {
public:
    // The schema version this program writes and reads.
    static constexpr int kSchemaVersion = 2;

    explicit RecordStore(const RecordsLocation& location);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Connects and migrates up to upToVersion (tests build earlier versions with it). False,
    // with lastError(), when the database cannot be used.
    bool open(int upToVersion = kSchemaVersion);
    bool isOpen() const;
    void close();
    QString lastError() const { return m_error; }
    // The version the database holds (0: none yet, -1: unknown).
    int schemaVersion();

    // Stores the events in one transaction, in order; an id already stored is passed over.
    // False (and nothing stored) when the database refuses them.
    bool insert(const QList<UnitEvent>& events);
    // The events the query asks for, newest first; false with lastError() on a fault.
    bool history(const HistoryQuery& query, QList<UnitEvent>* events);

    // The connection, for tests that look at the schema itself.
    QSqlDatabase database() const;

private:
    bool connect();
    bool migrate(int upToVersion);
    bool fail(const QString& what, const QString& why);

    RecordsLocation m_location;
    QString m_connection;
    QString m_error;
};
