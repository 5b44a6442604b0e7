/*
 * Turns the program's arguments into StartupOptions and builds the usage text. Both go through
 * DefineOptions, so the options that parsing accepts and the ones --help lists are the same.
 * Parsing stops at the first problem and returns with error set; fields read before that point
 * keep their parsed values. Port assignments are checked by PortMap and kept in the order given.
 */
#include "tasks/CommandLine.h"

#include "config/PortMap.h"

#include <QCommandLineParser>

namespace {
// These long names are used both to define the options and to look them up with isSet and value.
const char* const kSettingsDir = "settings-dir";
const char* const kPort = "port";
const char* const kSimulate = "simulate";
const char* const kSimUnit = "sim-unit";
const char* const kHelp = "help";
const char* const kRecords = "records";
const char* const kOperator = "operator";

void DefineOptions(QCommandLineParser& parser) {
    parser.addOption({kSettingsDir,
                      "Folder that holds VUZedurivez.INI (default: the program's "
                      "folder).",
                      "DIR"});
    parser.addOption({kPort,
                      "Use DEVICE for port COMn during this run (repeatable), e.g. "
                      "COM1=/dev/ttyUSB0.",
                      "COMn=DEVICE"});
    parser.addOption({kSimulate, "Run on the built-in bench simulator (COM1 transponder, COM2 "
                                 "Tonebox)."});
    parser.addOption({kSimUnit,
                      "With --simulate: the kind of simulated unit (tone, spanwave, "
                      "super-beaconet, status-telemetry, timed-release, multi-tat, test-mode, "
                      "original, transceiver-a, transceiver-b).",
                      "NAME"});
    parser.addOption({kRecords,
                      "The unit records' database for this run: postgresql://USER@HOST:PORT/"
                      "DATABASE, or an SQLite file (default: the settings' [RECORDS] Database, "
                      "else records.sqlite in the user's data folder).",
                      "URL"});
    parser.addOption(
        {kOperator, "The operator the unit records name (default: the login name).", "NAME"});
    // Help is the only option that also has a short form, -h.
    parser.addOption({{"h", kHelp}, "Show this help and end."});
}
} // namespace

StartupOptions ParseCommandLine(const QStringList& args, const QString& defaultSettingsDir) {
    StartupOptions options;
    // Set before parsing, so it stays in force whenever --settings-dir is absent or parsing fails.
    options.settingsDir = defaultSettingsDir;

    QCommandLineParser parser;
    DefineOptions(parser);
    // Unknown options and options missing their values end here with the parser's own message.
    if (!parser.parse(args)) {
        options.error = parser.errorText();
        return options;
    }
    // The program takes no positional arguments; the first extra one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = "Unexpected argument: " + parser.positionalArguments().first();
        return options;
    }
    options.help = parser.isSet(kHelp);
    options.simulate = parser.isSet(kSimulate);
    options.simUnit = parser.value(kSimUnit);
    options.records = parser.value(kRecords);
    // The name is trimmed, so a name of only spaces becomes empty.
    options.operatorName = parser.value(kOperator).trimmed();
    // help and the other values are already filled in when this error returns.
    if (!options.simUnit.isEmpty() && !options.simulate) {
        options.error = "--sim-unit goes with --simulate.";
        return options;
    }
    if (parser.isSet(kSettingsDir)) {
        options.settingsDir = parser.value(kSettingsDir);
        // Giving the option with an empty value is an error rather than a fall back to the default
        // folder.
        if (options.settingsDir.isEmpty()) {
            options.error = "--settings-dir needs a folder.";
            return options;
        }
    }
    // "COM2=/dev/ttyUSB1" adds the pair (2, "/dev/ttyUSB1"). The first assignment PortMap rejects
    // ends parsing, and the error quotes it along with the allowed range up to PortMap::MaxPort.
    for (const QString& assignment : parser.values(kPort)) {
        int n = 0;
        QString device;
        if (!PortMap::parseAssignment(assignment, &n, &device)) {
            options.error = "Invalid --port value \"" + assignment +
                            "\": expected COMn=DEVICE with n from 1 to " +
                            QString::number(PortMap::MaxPort) + ".";
            return options;
        }
        options.ports.append({n, device});
    }
    return options;
}

// Starts from QCommandLineParser's help text and only rewrites the start of its first line.
QString UsageText(const QString& programName) {
    QCommandLineParser parser;
    DefineOptions(parser);
    parser.setApplicationDescription("Configures and bench-tests acoustic transponders.");
    QString text = parser.helpText();
    // helpText() names the running executable; show the name given instead.
    const int end = text.indexOf('\n');
    const int bracket = text.indexOf(" [options]");
    // Everything before " [options]" is replaced only when that marker lies on the first line.
    // "Usage: /opt/bin/x [options]\n…" with programName "vuz" becomes "Usage: vuz [options]\n…".
    // Otherwise the text is left as it is.
    if (end > 0 && bracket > 0 && bracket < end)
        text = "Usage: " + programName + text.mid(bracket);
    return text;
}
