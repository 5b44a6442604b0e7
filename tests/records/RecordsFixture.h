#pragma once

#include "records/RecordStore.h"
#include "records/UnitEvent.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Events for the records' tests: a unit, a kind, a time a given number of minutes after a
// fixed start.
inline UnitEvent TestEvent(const QString& serial, const QString& kind, int minute,
                           const QString& outcome = QStringLiteral("success")) {
    UnitEvent e = UnitEvent::Make(kind);
    e.serialNumber = serial;
    e.firmware = QStringLiteral("V2.05F");
    e.typeNumber = QStringLiteral("5130-123-05-1");
    e.at = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(60LL * minute);
    e.durationMs = 1200 + minute;
    e.outcome = outcome;
    e.ports = {QStringLiteral("COM1 (/dev/ttyUSB0)")};
    e.details = QJsonObject{{"field", "address"}, {"before", "0101"}, {"after", "0103"}};
    return e;
}

// The ids of events, in their order.
inline QStringList Ids(const QList<UnitEvent>& events) {
    QStringList ids;
    for (const UnitEvent& e : events)
        ids << e.id;
    return ids;
}

// How many rows the store holds.
inline int RowCount(RecordStore& store) {
    QSqlQuery q(store.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM unit_events")) || !q.next())
        return -1;
    return q.value(0).toInt();
}
