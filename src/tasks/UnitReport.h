#pragma once

#include "params/FieldTable.h"
#include "tasks/StatusReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

// One field of a parameter group as last read from the unit.
struct UnitField {
    QString key;
    QString label;
    QString unit;
    QString text;     // as the console shows it
    QJsonValue value; // numbers as numbers, list entries by name
    QString state;    // "read" or "invalid"
};

// A parameter group's fields that the unit's firmware holds, in the table's order.
struct UnitGroup {
    QString name;
    QList<UnitField> fields;
};

// The group as read, walking its table; the fields the firmware does not hold are left out.
template <class Group>
UnitGroup UnitGroupOf(const FieldTable<Group>& table, const Group& read, int16_t fw) {
    UnitGroup group{QString::fromLatin1(table.group), {}};
    for (const FieldInfo<Group>& row : table.rows) {
        if (!table.enabled(read, fw, row.param))
            continue;
        const bool ok = table.readOK(read, row.param);
        group.fields.append(UnitField{QString::fromLatin1(row.key), QString::fromLatin1(row.label),
                                      QString::fromLatin1(row.unit), row.Format(read, fw),
                                      row.Json(read, fw),
                                      ok ? QStringLiteral("read") : QStringLiteral("invalid")});
    }
    return group;
}

// The unit on the bench as a production record: its identity and values as the main window
// last showed them, each with how far it can be trusted, and its navigation settings.
struct UnitReport {
    StatusReport status;
    QDateTime taken;    // when the report was made
    QString program;    // the program and its version
    QString connection; // the transponder port as the connection bar shows it
    // The parameter groups read since the program started (general, depth ...).
    QList<UnitGroup> groups;

    // Plain text, one value a line: "Serial Number: SN00000000012345 (read)"; a group's
    // fields follow the values under the group's name.
    QString text() const;
    // The same as an indented JSON object.
    QByteArray json() const;

    // How a value stands: "read", "failed", "not read", "stale" or "not shown".
    static QString StateOf(const StatusValue& value);
};
