#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One operation on a unit, as the unit records keep it. The id is made once, when the event
// is made, and is the key everywhere: the database stores an id once, so an event sent twice
// (from the queue after a crash, or by two programs) is still one record.
struct UnitEvent {
    QString id;           // a UUID without braces
    QString kind;         // "status", "write", "download", "chantest", ...
    QString serialNumber; // empty when the unit was not identified
    QString firmware;
    QString typeNumber;
    QDateTime at; // UTC, with milliseconds
    qint64 durationMs = 0;
    QString outcome; // "success", "link failure", ...
    QString operatorName;
    QString bench; // the host name
    QStringList ports;
    QString programVersion;
    QJsonObject details; // what the kind records: values before and after, results, ...

    // A new event of kind: a fresh id, now, this program, this bench and its operator.
    static UnitEvent Make(const QString& kind);

    QJsonObject toJson() const;
    // The event a toJson() object describes; false (and event untouched) when it has no id,
    // no kind or no valid time.
    static bool FromJson(const QJsonObject& object, UnitEvent* event);

    bool operator==(const UnitEvent& other) const = default;
};

// The time as it is stored and shown: ISO 8601 in UTC with milliseconds,
// "2026-12-13T11:02:14.423Z". One fixed width, so that stored times sort as text.
QString EventTimeText(const QDateTime& at);
QDateTime EventTimeFrom(const QString& text);

// The operator named in the program for this run (empty: the login name) and what an event gets.
void SetOperatorName(const QString& name);
QString OperatorName();
QString ProgramVersion();
