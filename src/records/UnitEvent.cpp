/*
 * Makes, serialises and reads back UnitEvents, formats their times, and supplies the operator and
 * program names each new event carries. The operator chosen in the program is kept behind a mutex;
 * without one, the login name is used.
 */
#include "records/UnitEvent.h"

#include <QJsonArray>
#include <QMutex>
#include <QSysInfo>
#include <QUuid>
#include <pwd.h>
#include <unistd.h>

namespace {

QMutex operatorLock;
QString chosenOperator;

QString LoginName() {
    // Tries USER, then LOGNAME, then the password entry of the effective user, and only then gives
    // "unknown".
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("unknown");
}

} // namespace

UnitEvent UnitEvent::Make(const QString& kind) {
    UnitEvent event;
    event.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.kind = kind;
    event.at = QDateTime::currentDateTimeUtc();
    event.operatorName = OperatorName();
    event.bench = QSysInfo::machineHostName();
    event.programVersion = ProgramVersion();
    return event;
}

QJsonObject UnitEvent::toJson() const {
    QJsonObject o;
    o["id"] = id;
    o["kind"] = kind;
    o["serialNumber"] = serialNumber;
    o["firmware"] = firmware;
    o["typeNumber"] = typeNumber;
    o["at"] = EventTimeText(at);
    // Stored as a double because JSON numbers are doubles; FromJson converts it back to qint64.
    o["durationMs"] = double(durationMs);
    o["outcome"] = outcome;
    o["operator"] = operatorName;
    o["bench"] = bench;
    o["ports"] = QJsonArray::fromStringList(ports);
    o["programVersion"] = programVersion;
    o["details"] = details;
    return o;
}

bool UnitEvent::FromJson(const QJsonObject& o, UnitEvent* event) {
    UnitEvent e;
    e.id = o.value("id").toString();
    e.kind = o.value("kind").toString();
    e.at = EventTimeFrom(o.value("at").toString());
    // Only id, kind and a valid time are required; every other field falls back to empty or zero.
    if (e.id.isEmpty() || e.kind.isEmpty() || !e.at.isValid())
        return false;
    e.serialNumber = o.value("serialNumber").toString();
    e.firmware = o.value("firmware").toString();
    e.typeNumber = o.value("typeNumber").toString();
    e.durationMs = qint64(o.value("durationMs").toDouble());
    e.outcome = o.value("outcome").toString();
    e.operatorName = o.value("operator").toString();
    e.bench = o.value("bench").toString();
    for (const QJsonValue& port : o.value("ports").toArray())
        e.ports << port.toString();
    e.programVersion = o.value("programVersion").toString();
    e.details = o.value("details").toObject();
    *event = e;
    return true;
}

QString EventTimeText(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime EventTimeFrom(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text that does not parse gives a null QDateTime, which FromJson takes as a missing time.
    return at.isValid() ? at.toUTC() : QDateTime();
}

void SetOperatorName(const QString& name) {
    QMutexLocker lock(&operatorLock);
    chosenOperator = name.trimmed();
}

QString OperatorName() {
    {
        QMutexLocker lock(&operatorLock);
        // The lock is released before LoginName() runs, since that reads no shared state.
        if (!chosenOperator.isEmpty())
            return chosenOperator;
    }
    return LoginName();
}

QString ProgramVersion() {
    // The minor number is padded to two digits: major 1, minor 5 and revision 3 give "V1.05.3"
    // after the title.
    return QStringLiteral("%1 V%2.%3.%4")
        .arg(QStringLiteral(VUZ_TITLE))
        .arg(VUZ_VERSION_MAJOR)
        .arg(VUZ_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(VUZ_VERSION_REVISION);
}
