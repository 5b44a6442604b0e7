/*
 * Answers the history command: ReachRecords parses the database location and sends what waits in
 * the queue, then RunConsoleHistory asks the record store for the events of one serial number,
 * filtered by date and kinds, and fills the report. ReachRecords must succeed first, since it
 * fills the location that RecordStore opens. The JSON report gets each event as an object, and the
 * text gets either CSV lines or one TextLine per event.
 */
#include "cli/ConsoleHistory.h"

#include "cli/ConsolePrompter.h"
#include "records/HistoryExport.h"
#include "records/RecordStore.h"
#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"
#include "records/UnitRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Fields are separated by two spaces, and an empty serial number becomes "-", so every line keeps
// the same fields up to the outcome.
QString TextLine(const UnitEvent& e) {
    QString line = EventTimeText(e.at) + QLatin1String("  ") + e.kind + QLatin1String("  ") +
                   (e.serialNumber.isEmpty() ? QStringLiteral("-") : e.serialNumber) +
                   QLatin1String("  ") + e.outcome;
    // Firmware appears only when known, so a line without it has one field fewer.
    if (!e.firmware.isEmpty())
        line += QLatin1String("  ") + e.firmware;
    line += QStringLiteral("  %1 ms  %2@%3").arg(e.durationMs).arg(e.operatorName, e.bench);
    // What happened, in the words the operation chose; a line of its own would break a grep.
    const QString summary = e.details.value("summary").toString().simplified();
    if (!summary.isEmpty())
        line += QLatin1String("  ") + summary;
    return line;
}

} // namespace

ExitCode ReachRecords(const QString& database, Report& report, RecordsLocation* location) {
    QString error;
    if (!RecordsLocation::Parse(database, location, &error)) {
        ConsoleError(error);
        return ExitCode::Usage;
    }
    report.json["database"] = location->describe();
    UnitRecords records(*location);
    // The queued count goes into the report even when the database cannot be reached.
    const RecordsState state = records.flush();
    report.json["queued"] = state.queued;
    if (!state.reachable) {
        ConsoleError(state.text());
        return ExitCode::LinkFailure;
    }
    return ExitCode::Success;
}

ExitCode RunConsoleHistory(const HistoryRequest& request, Report& report) {
    report.unit.serialNumber = request.serialNumber;
    RecordsLocation location;
    // On any other code, ReachRecords has already printed the reason.
    if (const ExitCode reached = ReachRecords(request.database, report, &location);
        reached != ExitCode::Success)
        return reached;
    RecordStore store(location);
    HistoryQuery query;
    query.serialNumber = request.serialNumber;
    query.since = request.since;
    query.kinds = request.kinds;
    QList<UnitEvent> events;
    // open must come before history, and either failure is reported as a link failure with the
    // store's own message.
    if (!store.open() || !store.history(query, &events)) {
        ConsoleError(QStringLiteral("records: ") + store.lastError());
        return ExitCode::LinkFailure;
    }
    QJsonArray results;
    for (const UnitEvent& e : events)
        results.append(e.toJson());
    report.json["results"] = results;
    if (request.csv) {
        report.text = HistoryCsvLines(events);
    } else {
        for (const UnitEvent& e : events)
            report.text << TextLine(e);
        // An empty result is still a success: the text says so and the JSON results are an empty
        // array.
        if (events.isEmpty())
            report.text << QStringLiteral("No records.");
    }
    return ExitCode::Success;
}
