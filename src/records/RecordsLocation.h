#pragma once

#include <QString>

// Where the unit records are kept: an SQLite file on this bench (the default), or a site's
// PostgreSQL database given as libpq's connection URI,
//
//     postgresql://USER@HOST:PORT/DATABASE[?option=value&...]
//
// HOST may be a Unix socket folder, percent-encoded ("%2Fvar%2Frun%2Fpostgresql"). The
// password is never part of it: libpq takes it from its own password file (~/.pgpass, or
// PGPASSFILE), so a URI that carries one is refused.
struct RecordsLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString file; // SQLite: the database file
    // PostgreSQL: empty members are left to libpq's defaults (PGHOST, PGUSER, ...).
    QString host;
    int port = 0;
    QString user;
    QString database;
    QString options; // libpq keywords from the URI's query, "key=value key=value"

    // What a message names: the file, or the URI without anything secret in it.
    QString describe() const;

    // The location a setting or option names: empty text for the default file, a
    // postgresql:// (or postgres://) URI, or else the path of an SQLite file. False, with
    // *error set, when the text cannot be used.
    static bool Parse(const QString& text, RecordsLocation* location, QString* error);
    // The default: records.sqlite in the user's data folder (AppDataLocation).
    static QString DefaultFile();
    static QString DefaultFolder();
};
