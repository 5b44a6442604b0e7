#include "records/RecordsLocation.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

// Percent-decodes the text as UTF-8 bytes, so "%2Fvar%2Frun" becomes "/var/run".
QString Decoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// libpq's keywords that may come from a URI's query; a password may not.
bool AllowedOption(const QString& key) {
    // A query key outside this list makes ParseUri fail; host, port, user and dbname are handled
    // before this list is consulted.
    static const QStringList allowed{
        QStringLiteral("connect_timeout"), QStringLiteral("sslmode"),
        QStringLiteral("sslrootcert"),     QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),          QStringLiteral("application_name"),
        QStringLiteral("options"),         QStringLiteral("target_session_attrs"),
        QStringLiteral("passfile"),        QStringLiteral("gssencmode"),
        QStringLiteral("keepalives"),      QStringLiteral("keepalives_idle"),
    };
    return allowed.contains(key);
}

bool ParseUri(const QString& text, RecordsLocation* location, QString* error) {
    // Called only after Parse() has matched the scheme, so "://" is present and everything up to
    // it is skipped.
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        location->database = Decoded(rest.mid(slash + 1));
        rest = rest.left(slash);
    }
    // lastIndexOf, so an '@' earlier in the user info stays part of the user name; any ':' in the
    // user info is read as a password and refused.
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        if (userInfo.contains(QLatin1Char(':'))) {
            *error = QStringLiteral("The records database URI may not hold a password: put it in "
                                    "the PostgreSQL password file (~/.pgpass).");
            return false;
        }
        location->user = Decoded(userInfo);
    }
    QString host = rest;
    QString port;
    // A bracketed host is an IPv6 address, whose own colons must not be read as the port
    // separator; only ":PORT" or nothing may follow the ']'.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0) {
            *error = QStringLiteral("The records database URI has an unclosed [ in its host.");
            return false;
        }
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':'))) {
            *error =
                QStringLiteral("The records database URI's host is followed by \"%1\".").arg(port);
            return false;
        }
        port = port.mid(1);
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    location->host = Decoded(host);
    if (!port.isEmpty()) {
        bool ok = false;
        location->port = port.toInt(&ok);
        // The port must be a whole number from 1 to 65535; an empty port after the colon leaves
        // port at 0, which is left to libpq's default.
        if (!ok || location->port < 1 || location->port > 65535) {
            *error = QStringLiteral("The records database URI's port \"%1\" is no port number.")
                         .arg(port);
            return false;
        }
    }
    QStringList options;
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = Decoded(pair.left(eq));
        const QString value = eq < 0 ? QString() : Decoded(pair.mid(eq + 1));
        if (key == QLatin1String("password")) {
            *error = QStringLiteral("The records database URI may not hold a password: put it in "
                                    "the PostgreSQL password file (~/.pgpass).");
            return false;
        }
        if (key == QLatin1String("host"))
            location->host = value;
        else if (key == QLatin1String("port"))
            location->port = value.toInt();
        else if (key == QLatin1String("user"))
            location->user = value;
        else if (key == QLatin1String("dbname"))
            location->database = value;
        else if (AllowedOption(key)) {
            // Values are single-quoted, with backslash and quote escaped, as libpq's key=value
            // text needs: the value a b'c becomes 'a b\'c'.
            QString quoted = value;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
            options << key + QLatin1String("='") + quoted + QLatin1Char('\'');
        } else {
            *error = QStringLiteral("The records database URI has an option this program does "
                                    "not pass on: \"%1\".")
                         .arg(key);
            return false;
        }
    }
    location->options = options.join(QLatin1Char(' '));
    return true;
}

} // namespace

QString RecordsLocation::describe() const {
    if (kind == Kind::SQLite)
        return file;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    // A host holding ':' is taken as IPv6 and bracketed; any other host, a socket folder included,
    // is percent-encoded so that it reads back through Parse().
    if (host.contains(QLatin1Char(':')))
        text += QLatin1Char('[') + host + QLatin1Char(']');
    else
        text += QString::fromLatin1(QUrl::toPercentEncoding(host));
    if (port != 0)
        text += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        text += QLatin1Char('/') + database;
    return text;
}

bool RecordsLocation::Parse(const QString& text, RecordsLocation* location, QString* error) {
    const QString trimmed = text.trimmed();
    // Built apart and copied to *location only on success, so a failed parse leaves the caller's
    // value untouched.
    RecordsLocation parsed;
    if (trimmed.isEmpty()) {
        parsed.file = DefaultFile();
    } else if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
               trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        parsed.kind = Kind::PostgreSQL;
        if (!ParseUri(trimmed, &parsed, error))
            return false;
    } else if (trimmed.contains(QLatin1String("://"))) {
        *error = QStringLiteral("The records database \"%1\" is neither a postgresql:// URI nor "
                                "a file.")
                     .arg(trimmed);
        return false;
    } else {
        // A relative path is resolved against the current folder and cleaned, so
        // "data/../r.sqlite" given from /srv becomes "/srv/r.sqlite".
        parsed.file = QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
    }
    *location = parsed;
    return true;
}

QString RecordsLocation::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString RecordsLocation::DefaultFile() {
    return QDir(DefaultFolder()).filePath(QStringLiteral("records.sqlite"));
}
