/*
 * Renders a UnitReport as plain text and as indented JSON from the same sources: the status fields
 * in kStatusFields order, each with its state from StateOf, the navigation values of the scheme
 * shown, and the parameter groups as read. NavigationRows builds the navigation rows for both
 * outputs, the scheme first and then each table row that the field table enables for the shown
 * values. The text puts the groups before navigation; the JSON keeps navigation as an object with
 * a read flag and stores each group under its name.
 */
#include "tasks/UnitReport.h"

#include "params/SchemeNames.h"
#include "tasks/NavigationFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

struct NavRow {
    QString label;
    QString key;
    QString value;
};

// The navigation values of the scheme shown.
QList<NavRow> NavigationRows(const NavigationDisplay& d) {
    QList<NavRow> rows{{"Nav Scheme", "scheme", QString::fromLatin1(SchemeLabel(d.scheme))}};
    const FieldTable<NavigationDisplay>& table = NavigationFields();
    for (const FieldInfo<NavigationDisplay>& row : table.rows)
        if (!ChoosesFrame(row) && table.enabled(d, 0, row.param))
            rows.append({row.RecordLabel(), row.RecordKey(), row.Format(d, 0)});
    return rows;
}

} // namespace

QString UnitReport::StateOf(const StatusValue& value) {
    // The checks run in this order, so a value that is both hidden and stale reports "not shown",
    // and a stale one that was never read reports "stale".
    if (!value.shown)
        return QStringLiteral("not shown");
    if (value.stale)
        return QStringLiteral("stale");
    if (value.notRead)
        return QStringLiteral("not read");
    switch (value.state) {
    case FieldColour::Good:
        return QStringLiteral("read");
    case FieldColour::Failed:
        return QStringLiteral("failed");
    case FieldColour::Awaiting:
        return QStringLiteral("not read");
    }
    // An enum value outside the three cases gives an empty state.
    return {};
}

QString UnitReport::text() const {
    QStringList lines;
    lines << QStringLiteral("Unit report, %1").arg(taken.toString(Qt::ISODate));
    if (!program.isEmpty())
        lines << program;
    if (!connection.isEmpty())
        lines << connection;
    for (const StatusFieldInfo& row : kStatusFields) {
        const StatusValue& v = status[row.field];
        lines << QStringLiteral("%1: %2 (%3)")
                     .arg(QString::fromLatin1(row.label), v.shown ? v.text : QStringLiteral("-"),
                          StateOf(v));
    }
    for (const UnitGroup& group : groups) {
        lines << QStringLiteral("[%1]").arg(group.name);
        for (const UnitField& f : group.fields)
            lines << QStringLiteral("%1: %2 (%3)")
                         .arg(f.label, f.text.isEmpty() ? QStringLiteral("-") : f.text, f.state);
    }
    if (status.navigationRead) {
        for (const NavRow& row : NavigationRows(status.navigation))
            lines << row.label + QStringLiteral(": ") + row.value;
    } else {
        // Without a navigation read the section is this one line instead of the scheme and its
        // values.
        lines << QStringLiteral("Navigation: not read");
    }
    // The join leaves no newline after the last line, so one is added.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray UnitReport::json() const {
    QJsonObject root;
    root["taken"] = taken.toString(Qt::ISODate);
    if (!program.isEmpty())
        root["program"] = program;
    if (!connection.isEmpty())
        root["connection"] = connection;
    QJsonObject values;
    for (const StatusFieldInfo& row : kStatusFields) {
        const StatusValue& v = status[row.field];
        QJsonObject field;
        // A hidden value becomes JSON null rather than an empty string.
        field["text"] = v.shown ? QJsonValue(v.text) : QJsonValue();
        field["state"] = StateOf(v);
        // Only "read" counts as ok; stale, failed, not read and not shown are all false.
        field["ok"] = StateOf(v) == QLatin1String("read");
        values[QString::fromLatin1(row.key)] = field;
    }
    root["values"] = values;
    root["firmwareCode"] = status.firmwareCode;
    QJsonObject navigation;
    navigation["read"] = status.navigationRead;
    // When navigation was not read, the object holds only read set to false.
    if (status.navigationRead)
        for (const NavRow& row : NavigationRows(status.navigation))
            navigation[row.key] = row.value;
    root["navigation"] = navigation;
    for (const UnitGroup& group : groups) {
        QJsonObject fields;
        for (const UnitField& f : group.fields)
            fields[f.key] = QJsonObject{{"value", f.value}, {"unit", f.unit}, {"state", f.state}};
        // Groups are written last, so a group whose name matches an earlier top-level key replaces
        // that entry.
        root[group.name] = fields;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
