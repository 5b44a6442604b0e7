#pragma once

#include "tasks/CommandLine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// What the console front end's command line asks for.
struct CliOptions {
    StartupOptions startup;       // --settings-dir, --port, --simulate (as the program reads them)
    QString command;              // status, get, voltage, initialise, set, download, ping
    QStringList arguments;        // the set fields, or the download file
    bool json = false;            // one JSON document on standard output
    bool trace = false;           // trace lines on standard error
    bool listen = false;          // download: listen instead of start
    std::optional<bool> answer;   // --answer yes|no
    QString passwordFile;         // download: the password's file
    std::optional<int> pingCount; // ping: stop after this many pings
    QString pingRate;             // ping: seconds between pings, as typed
    QString accessFile;           // calibrate, calcheck, tanktest: the access word's file
    bool positionsReady = false;  // calibrate: a fixture sets the selectors
    bool confirm = false;         // release arm-and-release, command: the operator means it
    // The transceiver: range --channel N [--count N] [--csv OUT]; command NAME --address NNNN
    // [--icf N].
    int tcvrChannel = 0;
    int rangeCount = 1;
    QString csvPath;
    QString address;
    QString icf;
    // chantest: the list file, depth instead of range, the kind of channels (empty: the file's),
    // interrogations per channel (pingCount's --count), round the list until stopped, the CSV.
    QString chanList;
    bool chanDepth = false;
    QString chanKind;
    bool chanLoop = false;
    QString chanCsv;
    // config save FILE [--groups G,...], config diff FILE, config apply FILE [--dry-run].
    QStringList configGroups;
    bool dryRun = false;
    bool help = false;
    // The unit records: --records URL (every command), and history [SERIAL] [--since DATE]
    // [--kind K,...] [--json|--csv], where --csv is a flag: the CSV on standard output.
    QString recordsUrl;
    QString operatorName; // --operator NAME: who the records name (default: the login name)
    QDateTime historySince;
    QStringList historyKinds;
    bool historyCsv = false;
    QString pdfPath; // certificate --pdf OUT, run-plan --pdf OUT
    // download: seconds to wait for the unit's "Downl" (--timeout)
    std::optional<double> waitTimeout;
    QString error; // non-empty when the command line is unusable
};

CliOptions ParseCliArguments(const QStringList& args, const QString& defaultSettingsDir);
// The command as a report names it, with its subcommand where it has one: "general get",
// "release close"; an argument that is no subcommand is left out.
QString CommandTitle(const QString& command, const QStringList& arguments);
QString CliUsageText(const QString& programName);
