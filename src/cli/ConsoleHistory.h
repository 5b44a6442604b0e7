#pragma once

#include "cli/CliReport.h"
#include "cli/ExitCode.h"
#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// history [SERIAL] [--since DATE] [--kind K,...] [--json|--csv]: the unit records, newest
// first, from the database the setting or --records names. What waits in the queue is sent
// first, so the answer includes it.
struct HistoryRequest {
    QString database; // --records, else the setting [RECORDS] Database; empty: this bench's file
    QString serialNumber;
    QDateTime since;
    QStringList kinds;
    bool csv = false;
};

ExitCode RunConsoleHistory(const HistoryRequest& request, Report& report);

// The records' database a console command reads (database: --records or the setting), with
// what waits in the queue sent first. Success, or the code to end with after saying why:
// a location that cannot be used is a usage error, a database out of reach a link failure.
ExitCode ReachRecords(const QString& database, Report& report, RecordsLocation* location);
