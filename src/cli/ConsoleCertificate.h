#pragma once

#include "cli/CliReport.h"
#include "cli/ExitCode.h"

#include <QString>
#include <QStringList>

// certificate SERIAL --pdf OUT: the unit's certificate as a PDF, from the records the setting
// or --records names (what waits in the queue sent first). No transponder is needed.
struct CertificateRequest {
    QString database; // --records, else the setting [RECORDS] Database; empty: this bench's file
    QString serialNumber;
    QString pdfPath;
};

ExitCode RunConsoleCertificate(const CertificateRequest& request, Report& report);

// Whether a console command line makes a PDF, so that the console starts the graphical
// application that lays its text out (on the offscreen platform: nothing is shown).
bool ConsoleMakesPdf(const QStringList& args);
