#pragma once

#include "params/FieldTable.h"
#include "records/Recording.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

// A parameter group's reads and writes as unit records, walked over its field table: the
// table's key names each value and the texts are those the window shows, so a record reads
// as the window did.
namespace fieldrecord {

// One field a write changes: the value last read and the value written, as shown.
struct Change {
    QString key;
    QString label;
    QString unit;
    QString before;
    QString after;
};

// Whether a write's values were read back: each value's "verified" follows it.
enum class ReadBack { None, Done };

// The rows a write changes from before (as read) to after (as edited); include picks the rows
// the unit's firmware holds.
template <class Group>
QList<Change> Changes(const FieldTable<Group>& table, const Group& before, const Group& after,
                      int16_t fw, const std::function<bool(const FieldInfo<Group>&)>& include) {
    QList<Change> out;
    for (const FieldInfo<Group>& row : table.rows) {
        if (row.readOnly || (include && !include(row)) || !row.Differs(after, before, fw))
            continue;
        out << Change{QString::fromLatin1(row.key), QString::fromLatin1(row.label),
                      QString::fromLatin1(row.unit), row.Shown(before, fw), row.Shown(after, fw)};
    }
    return out;
}

// The values as read, by key.
template <class Group>
QJsonObject Values(const FieldTable<Group>& table, const Group& group, int16_t fw,
                   const std::function<bool(const FieldInfo<Group>&)>& include) {
    QJsonObject values;
    for (const FieldInfo<Group>& row : table.rows)
        if (!include || include(row))
            values[QString::fromLatin1(row.key)] = row.Shown(group, fw).trimmed();
    return values;
}

// The group as read back shows the value written.
template <class Group>
bool Shows(const FieldTable<Group>& table, const Change& change, const Group& readBack,
           int16_t fw) {
    const FieldInfo<Group>* row = table.Find(change.key);
    return row && row->Shown(readBack, fw) == change.after;
}

// Each change as a value of the record, verified as verified says, and the summary line:
// "TAT 250.0 -> 375.0 ms, verified".
void AddChanges(Operation& record, const QList<Change>& changes,
                const std::function<bool(const Change&)>& verified, ReadBack readBack);
// "TAT 250.0 ms, Block 1.0 s" for a read's summary.
template <class Group>
QString ReadSummary(const FieldTable<Group>& table, const QJsonObject& values) {
    QStringList parts;
    for (const FieldInfo<Group>& row : table.rows) {
        const QString key = QString::fromLatin1(row.key);
        if (!values.contains(key))
            continue;
        QString part =
            QString::fromLatin1(row.label) + QLatin1Char(' ') + values.value(key).toString();
        if (*row.unit)
            part += QLatin1Char(' ') + QString::fromLatin1(row.unit);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace fieldrecord
