#include "tasks/UnitReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

struct Row {
    StatusField field;
    const char* key;
    const char* label;
};

const Row kRows[kStatusFieldCount] = {
    {StatusField::Firmware, "firmware", "Firmware"},
    {StatusField::TxFirmware, "txFirmware", "Tx Firmware"},
    {StatusField::TypeNumber, "typeNumber", "Type Number"},
    {StatusField::SerialNumber, "serialNumber", "Serial Number"},
    {StatusField::Depth, "depthStatus", "Depth Status"},
    {StatusField::Voltage, "batteryVoltage", "Battery Voltage"},
};

const char* SchemeName(int32_t scheme) {
    switch (scheme) {
    case 1:
        return "Channel Select";
    case 2:
        return "HPR";
    case 3:
        return "Vendrakos Tone";
    case 4:
        return "Vendrakos Spanwave";
    default:
        return "";
    }
}

struct NavRow {
    const char* label;
    const char* key;
    QString value;
};

// The navigation values of the scheme shown.
QList<NavRow> NavigationRows(const NavigationDisplay& d) {
    QList<NavRow> rows{{"Nav Scheme", "scheme", QString::fromLatin1(SchemeName(d.scheme))}};
    switch (d.scheme) {
    case 1:
        rows.append({"Programmed", "programmedChannel", d.programmed.selectedText()});
        rows.append({"Dual Personality", "dualPersonalityChannel", d.dualMode.selectedText()});
        rows.append({"Endcap", "endcapChannel", d.endcapText});
        break;
    case 2:
        rows.append({"HPR300/400", "hprChannel", d.hprChans.selectedText()});
        rows.append({"Address", "address", d.addressText});
        break;
    case 3:
        rows.append({"Interrogate", "interrogationChannel", d.intChans.selectedText()});
        rows.append({"Reply", "replyChannel", d.replyChans.selectedText()});
        rows.append({"Address", "address", d.addressText});
        break;
    case 4:
        rows.append({"Interrogate", "interrogationChannel", d.intChans.selectedText()});
        rows.append({"Address", "address", d.addressText});
        break;
    default:
        break;
    }
    return rows;
}

} // namespace

QString UnitReport::StateOf(const StatusValue& value) {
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
    return {};
}

QString UnitReport::text() const {
    QStringList lines;
    lines << QStringLiteral("Unit report, %1").arg(taken.toString(Qt::ISODate));
    if (!program.isEmpty())
        lines << program;
    if (!connection.isEmpty())
        lines << connection;
    for (const Row& row : kRows) {
        const StatusValue& v = status[row.field];
        lines << QStringLiteral("%1: %2 (%3)")
                     .arg(QString::fromLatin1(row.label), v.shown ? v.text : QStringLiteral("-"),
                          StateOf(v));
    }
    if (status.navigationRead) {
        for (const NavRow& row : NavigationRows(status.navigation))
            lines << QString::fromLatin1(row.label) + QStringLiteral(": ") + row.value;
    } else {
        lines << QStringLiteral("Navigation: not read");
    }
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
    for (const Row& row : kRows) {
        const StatusValue& v = status[row.field];
        QJsonObject field;
        field["text"] = v.shown ? QJsonValue(v.text) : QJsonValue();
        field["state"] = StateOf(v);
        field["ok"] = StateOf(v) == QLatin1String("read");
        values[QString::fromLatin1(row.key)] = field;
    }
    root["values"] = values;
    root["firmwareCode"] = status.firmwareCode;
    QJsonObject navigation;
    navigation["read"] = status.navigationRead;
    if (status.navigationRead)
        for (const NavRow& row : NavigationRows(status.navigation))
            navigation[QString::fromLatin1(row.key)] = row.value;
    root["navigation"] = navigation;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
