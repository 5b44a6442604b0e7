#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <pwd.h>
#include <unistd.h>

// A PostgreSQL 15 cluster of the test's own: made with initdb in a temporary folder, listening
// on a Unix socket in that folder only, stopped and removed at the end. The server never runs
// as root: under root the binaries run as the "postgres" user on a folder it owns.
class PgCluster {
public:
    static QString BinFolder() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }

    PgCluster() : m_dir(QStringLiteral("/tmp/vuzpg-XXXXXX")) {}
    ~PgCluster() {
        if (m_running)
            run("pg_ctl", {"-D", dataFolder(), "-m", "immediate", "-w", "stop"});
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    QString socketFolder() const { return m_dir.path(); }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString error() const { return m_error; }
    // libpq's URI for a user and database of this cluster.
    QString uri(const QString& user, const QString& database) const {
        return QStringLiteral("postgresql://%1@%2:5432/%3")
            .arg(user, QString::fromLatin1(QUrl::toPercentEncoding(socketFolder())), database);
    }

    // Makes the cluster: the superuser "postgres" logs in without a password, every other
    // role with its password.
    bool init() {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        if (!QFile::exists(BinFolder() + QStringLiteral("/initdb")))
            return fail(BinFolder() + QStringLiteral("/initdb is missing: run scripts/setup.sh"));
        if (geteuid() == 0) {
            const passwd* pg = getpwnam("postgres");
            if (!pg)
                return fail(QStringLiteral("running as root, and there is no postgres user"));
            if (chown(QFile::encodeName(m_dir.path()).constData(), pg->pw_uid, pg->pw_gid) != 0)
                return fail(QStringLiteral("cannot give the folder to postgres"));
        }
        if (!run("initdb", {"-D", dataFolder(), "-U", "postgres", "-E", "UTF8", "--no-sync",
                            "--auth-local=trust", "--auth-host=reject"}))
            return false;
        QFile hba(dataFolder() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write pg_hba.conf"));
        hba.write("local all postgres trust\nlocal all all scram-sha-256\n");
        return true;
    }
    bool start() {
        const QString options =
            QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c fsync=off")
                .arg(socketFolder());
        if (!run("pg_ctl", {"-D", dataFolder(), "-l", m_dir.filePath("server.log"), "-o", options,
                            "-w", "start"}))
            return false;
        m_running = true;
        return true;
    }
    // "fast" ends the sessions at once, as a server that goes away does.
    bool stop() {
        m_running = false;
        return run("pg_ctl", {"-D", dataFolder(), "-m", "fast", "-w", "stop"});
    }
    // Runs statements as the superuser, in the database "postgres".
    bool superuser(const QStringList& statements) {
        const QString name = QStringLiteral("pgcluster-admin");
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(socketFolder());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(QStringLiteral("postgres"));
            ok = db.open();
            if (!ok)
                m_error = db.lastError().text();
            for (const QString& s : statements) {
                QSqlQuery q(db);
                if (ok && !q.exec(s)) {
                    ok = false;
                    m_error = s + QStringLiteral(": ") + q.lastError().text();
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }
    bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = BinFolder() + QLatin1Char('/') + program;
        if (geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", path} + args);
        else
            p.start(path, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return fail(program + QStringLiteral(" failed: ") +
                        QString::fromLocal8Bit(p.readAll()));
        return true;
    }

    QTemporaryDir m_dir;
    QString m_error;
    bool m_running = false;
};
