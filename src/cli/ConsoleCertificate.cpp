/*
 * Writes a unit's certificate as a PDF from the records database, and tells whether a console
 * command line needs PDF output. The certificate path reaches the records, collects the unit's
 * events and writes the file. The events are added to the report only after the write succeeds, so
 * a failed write reports no results.
 */
#include "cli/ConsoleCertificate.h"

#include "cli/ConsoleHistory.h"
#include "cli/ConsolePrompter.h"
#include "records/Certificate.h"
#include "records/RecordStore.h"

#include <QJsonArray>

ExitCode RunConsoleCertificate(const CertificateRequest& request, Report& report) {
    report.unit.serialNumber = request.serialNumber;
    report.json["file"] = request.pdfPath;
    RecordsLocation location;
    // ReachRecords fills in the location and reports its own failure, and its code is returned
    // unchanged.
    if (const ExitCode reached = ReachRecords(request.database, report, &location);
        reached != ExitCode::Success)
        return reached;
    RecordStore store(location);
    QList<UnitEvent> events;
    QString error;
    // The store's own error is preferred, and the message from CertificateEvents is used when the
    // store has none.
    if (!store.open() || !CertificateEvents(store, request.serialNumber, &events, &error)) {
        ConsoleError(QStringLiteral("records: ") +
                     (store.lastError().isEmpty() ? error : store.lastError()));
        return ExitCode::LinkFailure;
    }
    // No records of the unit, or a target that is not a regular file or cannot be written:
    // nothing is written, as for the other files the console writes.
    if (!WriteCertificate(events, request.serialNumber, request.pdfPath, &error)) {
        ConsoleError(error);
        return ExitCode::Validation;
    }
    QJsonArray results;
    for (const UnitEvent& e : events)
        results.append(e.toJson());
    report.json["results"] = results;
    report.text << QStringLiteral("Certificate of %1 written to %2")
                       .arg(request.serialNumber, request.pdfPath);
    return ExitCode::Success;
}

// Any argument in any position counts, so a bare "certificate", "--pdf" or "--pdf=out.pdf" each
// return true.
bool ConsoleMakesPdf(const QStringList& args) {
    for (const QString& arg : args)
        if (arg == QLatin1String("certificate") || arg == QLatin1String("--pdf") ||
            arg.startsWith(QLatin1String("--pdf=")))
            return true;
    return false;
}
