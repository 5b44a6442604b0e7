/*
 * Turns unit events into text for export and for people: CSV lines, an indented JSON array, and a
 * multi-line description of one event. The CSV and the description read the same UnitEvent
 * members, print the time through EventTimeText and write the details as JSON text. The JSON
 * export uses each event's own toJson() instead.
 */
#include "records/HistoryExport.h"

#include "core/ControlText.h"
#include "core/CsvHeader.h"

#include <QJsonArray>
#include <QJsonDocument>

QStringList HistoryCsvLines(const QList<UnitEvent>& events) {
    // The header's column order must match the fields list below one for one, so a new member goes
    // into both places at the same position.
    QStringList lines{QStringLiteral("at,kind,serialNumber,firmware,typeNumber,outcome,"
                                     "durationMs,operator,bench,ports,programVersion,id,details")};
    for (const UnitEvent& e : events) {
        // Ports become one field joined by ';', and the details become one line of compact JSON,
        // so each event stays on a single CSV line.
        const QStringList fields{
            EventTimeText(e.at),
            e.kind,
            e.serialNumber,
            e.firmware,
            e.typeNumber,
            e.outcome,
            QString::number(e.durationMs),
            e.operatorName,
            e.bench,
            e.ports.join(QLatin1Char(';')),
            e.programVersion,
            e.id,
            QString::fromUtf8(QJsonDocument(e.details).toJson(QJsonDocument::Compact))};
        QStringList quoted;
        for (const QString& f : fields)
            quoted << CsvField(f);
        lines << quoted.join(QLatin1Char(','));
    }
    return lines;
}

QByteArray HistoryJson(const QList<UnitEvent>& events) {
    QJsonArray list;
    for (const UnitEvent& e : events)
        list.append(e.toJson());
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

QString EventDescription(const UnitEvent& e) {
    // Each pair is a label and its value. The labels are plain C strings made into text by
    // QLatin1String, so they must stay ASCII.
    const QList<std::pair<const char*, QString>> rows{
        {"Time (UTC)", EventTimeText(e.at)},
        {"Kind", e.kind},
        {"Serial number", e.serialNumber},
        {"Firmware", e.firmware},
        {"Type number", e.typeNumber},
        {"Outcome", e.outcome},
        {"Duration", QStringLiteral("%1 ms").arg(e.durationMs)},
        {"Operator", e.operatorName},
        {"Bench", e.bench},
        {"Ports", e.ports.join(QStringLiteral(", "))},
        {"Program", e.programVersion},
        {"Id", e.id}};
    QStringList lines;
    for (const auto& [name, value] : rows)
        lines << QLatin1String(name) + QStringLiteral(": ") + EscapeControls(value);
    // JSON writes a control character as \uNNNN, so the details need no escaping of their own.
    lines << QString() << QStringLiteral("Details:")
          << QString::fromUtf8(QJsonDocument(e.details).toJson(QJsonDocument::Indented)).trimmed();
    return lines.join(QLatin1Char('\n'));
}
