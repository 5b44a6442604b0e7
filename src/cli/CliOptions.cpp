/*
 * Turns the console front end's command line into a CliOptions value and builds its help text.
 * ParseCliArguments first rewrites a bare history --csv into a flag, parses against the options
 * DefineOptions declares, and hands the options shared with the graphical program to
 * ParseCommandLine. It then looks the command up in kCommands to check its argument count, and
 * checks each option against the commands it belongs to, stopping at the first error. CliUsageText
 * lists the same kCommands and options, so the help and the parser stay in step. CommandTitle
 * names a command together with its subcommand.
 */
#include "cli/CliOptions.h"

#include "cli/ConsoleCommand.h"
#include "cli/ConsoleGeneral.h"
#include "cli/ConsoleSettingsFields.h"
#include "testbench/ToneboxParams.h"
#include "transceiver/TransceiverFields.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// minArgs and maxArgs count the positional arguments after the command name. The synopsis is
// printed as it stands; its continuation lines carry their own indentation.
struct CommandRow {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    const char* synopsis;
};

// The order here is the order of the help text. For example, "set" with 1 and -1 refuses a bare
// "set" but takes any number of FIELD=VALUE pairs, and "timed-release" with 1 and 2 takes "get" or
// "set 12.3".
const CommandRow kCommands[] = {
    {"status", 0, 0,
     "status                 Get Status: firmware, identity, depth, battery, "
     "navigation"},
    {"get", 0, 0, "get                    Get: the navigation parameters"},
    {"voltage", 0, 0, "voltage                Get Voltage"},
    {"initialise", 0, 0, "initialise             Initialise Transponder"},
    {"set", 1, -1, "set FIELD=VALUE...     Set the navigation parameters (fields below)"},
    {"download", 1, 1, "download FILE          Download firmware from FILE (.DLD)"},
    {"general", 1, -1,
     "general get            General settings: read every general parameter\n"
     "  general set FIELD=VALUE...\n"
     "                         Write the general parameters that change (fields below)"},
    {"multitat", 1, -1,
     "multitat get           Multi-TAT: read the ten turn-around-time positions\n"
     "  multitat set POSITION=MS...\n"
     "                         Write the positions (0 to 9, e.g. 3=700; 62.5 to 875 ms)"},
    {"release", 1, 1,
     "release close          Close (load) the release mechanism\n"
     "  release arm-and-release --confirm\n"
     "                         Arm, then release the transponder at once"},
    {"timed-release", 1, 2,
     "timed-release get      Timed release: the hours set and the time left\n"
     "  timed-release set HOURS|off\n"
     "                         Set the timed release in hours (e.g. 12.3), or disable it"},
    {"tonebox", 1, -1,
     "tonebox get            Tonebox parameters: the settings the Tonebox parameters window edits\n"
     "  tonebox set FIELD=VALUE...\n"
     "                         Change them for this run (fields below)"},
    {"transceiver", 1, -1,
     "transceiver get        Transceiver settings: the settings the transceiver window edits\n"
     "  transceiver set FIELD=VALUE...\n"
     "                         Change them for this run (fields below)"},
    {"battery-life", 0, 0,
     "battery-life           Battery life: pings (BattLifePings), then the voltage and the\n"
     "                         hours left at BattLifeTemperature"},
    {"depth", 1, -1,
     "depth get              Depth settings: read the depth telemetry block\n"
     "  depth set FIELD=VALUE... [--password-file F]\n"
     "                         Write the depth settings (fields below); the depth password\n"
     "                         is asked only when the zero offset or the sensor changes"},
    {"ping", 0, 0,
     "ping                   Responder trigger (ping) test: a zero byte every --rate "
     "seconds\n"
     "                         (PingRate unless given), --count times (until Ctrl-C without it)"},
    {"calibrate", 0, 0,
     "calibrate              Calibrate the channel selectors, positions 0 to 9 (engineering;\n"
     "                         --password-file F, --positions-ready for a fixture)"},
    {"calcheck", 0, 0,
     "calcheck               Check the selector calibration (engineering); FAIL exits 4"},
    {"tanktest", 1, 2,
     "tanktest sl N|rx N|all|reset\n"
     "                         Tank test step, all steps, or Configure for HPR 01\n"
     "                         (engineering; --answer yes|no for the restore of what it changed)"},
    {"range", 0, 0,
     "range --channel N [--count N] [--csv OUT]\n"
     "                         Transceiver range test to the target on PKB/RMV channel N\n"
     "                         (1 to 99), --count times; --csv saves the ranges measured"},
    {"command", 1, 1,
     "command NAME --address NNNN [--icf N] [--confirm]\n"
     "                         Remote command to the target at the full address NNNN (address\n"
     "                         code and ICF channel; --icf gives the channel apart); the\n"
     "                         releases need --confirm. NAME is one of the command names below"},
    {"config", 2, 2,
     "config save FILE [--groups G,...]\n"
     "                         Save the unit's configuration (every group its firmware holds,\n"
     "                         or those named: general, depth, multitat, timedRelease,\n"
     "                         navigation) to FILE\n"
     "  config diff FILE       Compare the unit with the configuration file; exit 8 when it\n"
     "                         differs\n"
     "  config apply FILE [--dry-run] [--password-file F]\n"
     "                         Write the groups that differ, read everything back and verify\n"
     "                         it; --dry-run compares and checks without writing"},
    {"history", 0, 1,
     "history [SERIAL] [--since DATE] [--kind K,...] [--json|--csv]\n"
     "                         The unit records, newest first: one unit's, or every unit's;\n"
     "                         --since 2026-12-01 (UTC) or a time, --kind status,write,...,\n"
     "                         --csv prints CSV"},
    {"run-plan", 1, 1,
     "run-plan PLAN.json [--pdf OUT] [--answer yes|no] [--password-file F]\n"
     "                         Run a production test plan on the unit: a line per step and\n"
     "                         measurement, a verdict; the firmware steps need the download\n"
     "                         password"},
    {"certificate", 1, 1,
     "certificate SERIAL --pdf OUT\n"
     "                         The unit's certificate from its records as a PDF: identity,\n"
     "                         configuration, the latest result of each test"},
    {"chantest", 0, 0,
     "chantest --list FILE.DAT [--depth] [--kind main|dual|alternative] [--count N] [--loop]\n"
     "         [--rate S] [--csv OUT]\n"
     "                         Channel test through the Tonebox (COM2): N interrogations on each\n"
     "                         channel of the list (1 unless given), once round the list"},
};

// Shared by ParseCliArguments, the history probe and CliUsageText, so each option is declared
// once. Options given a value name, such as "DIR" or "OUT", take a value; the others are flags.
// This is why history's flag-like --csv needs HistoryCsvAsFlag.
void DefineOptions(QCommandLineParser& parser) {
    parser.addOption({"settings-dir",
                      "Folder that holds VUZedurivez.INI (default: the "
                      "program's folder). The file is only read.",
                      "DIR"});
    parser.addOption(
        {"port", "Use DEVICE for port COMn during this run (repeatable).", "COMn=DEVICE"});
    parser.addOption({"simulate", "Run on the built-in bench simulator (COM1 transponder)."});
    parser.addOption({"sim-unit",
                      "With --simulate: the kind of simulated unit (see vuzedurivez --help).",
                      "NAME"});
    parser.addOption({"json", "Print one JSON document on standard output."});
    parser.addOption({"trace", "Print every command and reply trace line on standard error."});
    parser.addOption({"answer",
                      "Answer every question yes or no (without it a question ends "
                      "the run).",
                      "yes|no"});
    parser.addOption({"listen", "download: listen for the transponder's request instead of "
                                "starting the download."});
    parser.addOption({"timeout",
                      "download: give up when the transponder has not said \"Downl\" within S "
                      "seconds (default: 120 after Start, no limit with --listen).",
                      "S"});
    parser.addOption({"password-file",
                      "download, depth: read the password from FILE "
                      "(first line) instead of the terminal.",
                      "FILE"});
    parser.addOption({"groups",
                      "config save: the groups to save, comma-separated (default: all the "
                      "unit holds).",
                      "G,..."});
    parser.addOption({"dry-run", "config apply: compare and check, write nothing."});
    parser.addOption({"count", "ping: stop after N pings; range: range N times.", "N"});
    parser.addOption({"rate",
                      "ping: seconds between pings, 1 to 60 (default: PingRate); chantest: "
                      "seconds between interrogations, 0 to 3600 (default: "
                      "ToneboxInterrogationRate).",
                      "S"});
    parser.addOption({"confirm", "release arm-and-release, command (releases): go ahead."});
    parser.addOption({"access-file",
                      "calibrate, calcheck, tanktest: read the engineering access word from "
                      "FILE (first line) instead of the terminal.",
                      "FILE"});
    parser.addOption({"positions-ready",
                      "calibrate: the selectors are set by a fixture; nobody is asked to turn "
                      "them."});
    parser.addOption({"channel", "range: the PKB/RMV channel to range on, 1 to 99.", "N"});
    parser.addOption({"csv",
                      "range: save the ranges measured as CSV in OUT; chantest: save the "
                      "results log as CSV to OUT; history: print CSV (a flag, no OUT).",
                      "OUT"});
    parser.addOption({"address", "command: the target's full address, e.g. 0103.", "NNNN"});
    parser.addOption({"icf", "command: the target's ICF channel, 0 to 14.", "N"});
    parser.addOption({"list", "chantest: the channel list file (*.DAT).", "FILE"});
    parser.addOption({"depth", "chantest: a depth test instead of a range test."});
    parser.addOption({"kind",
                      "chantest: main, dual or alternative channels; history: the kinds of "
                      "event, comma-separated.",
                      "KIND"});
    parser.addOption({"since", "history: events from DATE (UTC) or an ISO 8601 time on.", "DATE"});
    parser.addOption({"records",
                      "The unit records' database for this run: postgresql://USER@HOST:PORT/"
                      "DATABASE (password from ~/.pgpass) or an SQLite file (default: the "
                      "setting [RECORDS] Database, else the user's data folder).",
                      "URL"});
    parser.addOption(
        {"pdf", "certificate, run-plan: the unit's certificate as a PDF in OUT.", "OUT"});
    parser.addOption(
        {"operator", "The operator the unit records name (default: the login name).", "NAME"});
    parser.addOption({"loop", "chantest: go round the list until Ctrl-C."});
    parser.addOption({{"h", "help"}, "Show this help and end."});
}

// A linear search by exact name. It returns a pointer into the static table, or nullptr for an
// unknown command, which the caller reports.
const CommandRow* FindCommand(const QString& name) {
    for (const CommandRow& row : kCommands)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// history's --csv is a flag, the other commands' takes a file: for a history command line a
// bare --csv becomes "--csv=-".
QStringList HistoryCsvAsFlag(const QStringList& args) {
    // "history" and "--csv" must both appear as whole arguments; either may still be an option's
    // value, which the probe below settles.
    if (!args.contains(QLatin1String("history")) || !args.contains(QLatin1String("--csv")))
        return args;
    QStringList rewritten = args;
    // Only an argument that is exactly "--csv" is rewritten, and every such occurrence is.
    // "history 1234 --csv" becomes "history 1234 --csv=-", so --csv no longer swallows the next
    // argument and no longer fails for lack of a value at the end of the line.
    rewritten.replaceInStrings(QRegularExpression(QStringLiteral("^--csv$")),
                               QStringLiteral("--csv=-"));
    // The rewrite is kept only when the rewritten line parses and its first positional argument is
    // history. For "range --channel 3 --csv history", the probe sees range first, so the original
    // arguments are used and "history" stays the CSV file.
    QCommandLineParser probe;
    DefineOptions(probe);
    if (probe.parse(rewritten) && probe.positionalArguments().value(0) == QLatin1String("history"))
        return rewritten;
    return args;
}

// "2026-12-01" (midnight UTC), or an ISO 8601 time (UTC unless it names its offset).
QDateTime SinceFrom(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length check keeps the midnight rule to a plain date: "2026-12-01" is exactly 10
    // characters. Any longer text goes on to the date-time parse.
    if (date.isValid() && text.size() == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A time with no offset parses as local time and is relabelled UTC with its clock fields kept,
    // so "2026-12-01T08:30" means 08:30 UTC. A text with "+02:00" or "Z" keeps its own offset.
    if (at.isValid() && at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);
    return at;
}

} // namespace

// The checks run in a fixed order, and the first failure sets options.error and returns. Fields
// not reached by then keep their defaults, so a caller should look at error before anything else.
CliOptions ParseCliArguments(const QStringList& rawArgs, const QString& defaultSettingsDir) {
    const QStringList args = HistoryCsvAsFlag(rawArgs);
    CliOptions options;
    QCommandLineParser parser;
    DefineOptions(parser);
    // This fails on an unknown option or on an option that needs a value and has none.
    if (!parser.parse(args)) {
        options.error = parser.errorText();
        return options;
    }
    // --help is answered before any other check, even when no command is given.
    options.help = parser.isSet("help");
    if (options.help)
        return options;

    // The options shared with the program are read by the program's own parser.
    QStringList shared{args.value(0)};
    if (parser.isSet("settings-dir"))
        shared << "--settings-dir" << parser.value("settings-dir");
    // Each repeated --port is passed on in its own pair, in the order given.
    for (const QString& port : parser.values("port"))
        shared << "--port" << port;
    if (parser.isSet("simulate"))
        shared << "--simulate";
    if (parser.isSet("sim-unit"))
        shared << "--sim-unit" << parser.value("sim-unit");
    options.startup = ParseCommandLine(shared, defaultSettingsDir);
    if (!options.startup.error.isEmpty()) {
        options.error = options.startup.error;
        return options;
    }

    options.json = parser.isSet("json");
    options.trace = parser.isSet("trace");
    options.listen = parser.isSet("listen");
    options.confirm = parser.isSet("confirm");
    // Any value other than the exact words yes or no is refused. Without --answer the field is
    // left as it was.
    if (parser.isSet("answer")) {
        const QString a = parser.value("answer");
        if (a == QLatin1String("yes"))
            options.answer = true;
        else if (a == QLatin1String("no"))
            options.answer = false;
        else {
            options.error = "Invalid --answer value \"" + a + "\": expected yes or no.";
            return options;
        }
    }
    if (parser.isSet("password-file")) {
        options.passwordFile = parser.value("password-file");
        // This refuses "--password-file=", which QCommandLineParser accepts as an empty value.
        if (options.passwordFile.isEmpty()) {
            options.error = "--password-file needs a file.";
            return options;
        }
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        options.error = "No command given.";
        return options;
    }
    // The first positional argument is the command, and the rest become its arguments.
    options.command = positional.takeFirst();
    const CommandRow* row = FindCommand(options.command);
    if (!row) {
        options.error = "Unknown command \"" + options.command + "\".";
        return options;
    }
    // For example, "download" with no file fails because 0 is less than 1, and "timed-release set
    // 12.3 x" fails because 3 is more than 2. A maxArgs of -1 sets no upper limit.
    if (positional.size() < row->minArgs ||
        (row->maxArgs >= 0 && positional.size() > row->maxArgs)) {
        options.error = "Wrong number of arguments for \"" + options.command + "\".";
        return options;
    }
    options.arguments = positional;
    options.recordsUrl = parser.value("records");
    // Trimmed, so an operator given as blanks ends up empty.
    options.operatorName = parser.value("operator").trimmed();
    const bool history = options.command == QLatin1String("history");
    if (history) {
        if (parser.isSet("since")) {
            options.historySince = SinceFrom(parser.value("since"));
            if (!options.historySince.isValid()) {
                options.error = "Invalid --since value \"" + parser.value("since") +
                                "\": expected a date (2026-12-01) or an ISO 8601 time.";
                return options;
            }
        }
        // Empty items are dropped, so "status,,write" gives status and write, and an absent --kind
        // gives an empty list.
        options.historyKinds = parser.value("kind").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parser.isSet("csv")) {
            // After HistoryCsvAsFlag a bare --csv reads "-". Any other value, such as from
            // "--csv=out.csv", is refused because history prints its CSV.
            if (parser.value("csv") != QLatin1String("-")) {
                options.error = "history: --csv prints on standard output and takes no file.";
                return options;
            }
            options.historyCsv = true;
        }
        if (options.historyCsv && parser.isSet("json")) {
            options.error = "history: --json and --csv exclude each other.";
            return options;
        }
    } else if (parser.isSet("since")) {
        options.error = "--since belongs to the history command.";
        return options;
    }
    options.pdfPath = parser.value("pdf");
    const bool certificate = options.command == QLatin1String("certificate");
    // There are three failures here: certificate without --pdf, a --pdf with an empty value, and
    // --pdf on any command other than certificate or run-plan. For example, "run-plan p.json
    // --pdf=" fails on the empty value.
    if ((certificate && !parser.isSet("pdf")) ||
        (parser.isSet("pdf") && (options.pdfPath.isEmpty() ||
                                 (!certificate && options.command != QLatin1String("run-plan"))))) {
        options.error = "certificate needs --pdf OUT; --pdf belongs to certificate and run-plan.";
        return options;
    }
    // Only the command name is checked here, not whether its subcommand or remote command needs
    // the confirmation.
    if (options.command != QLatin1String("release") &&
        options.command != QLatin1String("command") && options.confirm) {
        options.error = "--confirm belongs to the release and command commands.";
        return options;
    }
    // The transceiver's commands.
    const bool range = options.command == QLatin1String("range");
    const bool remote = options.command == QLatin1String("command");
    // --csv is accepted by range, chantest and history, each reading it in its own way further on.
    if ((!range && parser.isSet("channel")) ||
        (!range && options.command != QLatin1String("chantest") && !history &&
         parser.isSet("csv")) ||
        (!remote && (parser.isSet("address") || parser.isSet("icf")))) {
        options.error = "--channel belongs to range, --csv to range, chantest and history, "
                        "--address and --icf to command.";
        return options;
    }
    if (range) {
        bool ok = false;
        // toInt fails on an empty value, so a missing --channel gets the same message as an
        // out-of-range one.
        options.tcvrChannel = parser.value("channel").toInt(&ok);
        if (!ok || options.tcvrChannel < 1 || options.tcvrChannel > 99) {
            options.error = "range needs --channel N, N from 1 to 99.";
            return options;
        }
        if (parser.isSet("count")) {
            // rangeCount changes only when --count is given; otherwise it keeps its default.
            options.rangeCount = parser.value("count").toInt(&ok);
            if (!ok || options.rangeCount < 1) {
                options.error = "Invalid --count value \"" + parser.value("count") +
                                "\": expected a whole number of ranges, 1 or more.";
                return options;
            }
        }
        // Empty when --csv was not given.
        options.csvPath = parser.value("csv");
    }
    if (remote) {
        options.address = parser.value("address");
        // Only the presence of --address is checked here; --icf is kept as text, unchecked.
        options.icf = parser.value("icf");
        if (options.address.isEmpty()) {
            options.error = "command needs --address NNNN.";
            return options;
        }
    }
    if (options.command != QLatin1String("download") && options.listen) {
        options.error = "--listen belongs to the download command.";
        return options;
    }
    if (parser.isSet("timeout")) {
        if (options.command != QLatin1String("download")) {
            options.error = "--timeout belongs to the download command.";
            return options;
        }
        bool ok = false;
        const double seconds = parser.value("timeout").toDouble(&ok);
        // The negated comparison also refuses NaN. Zero and negative values fail, and 86400 is the
        // largest accepted.
        if (!ok || !(seconds > 0.0) || seconds > 86400.0) {
            options.error = "Invalid --timeout value \"" + parser.value("timeout") +
                            "\": expected seconds from 0 to 86400.";
            return options;
        }
        options.waitTimeout = seconds;
    }
    // Any non-empty password file on a command outside these five is refused. An empty one never
    // reaches this point, because it was refused earlier.
    if (options.command != QLatin1String("download") && options.command != QLatin1String("depth") &&
        options.command != QLatin1String("calibrate") &&
        options.command != QLatin1String("config") &&
        options.command != QLatin1String("run-plan") && !options.passwordFile.isEmpty()) {
        options.error = "--password-file belongs to the download, depth, calibrate, config and "
                        "run-plan commands.";
        return options;
    }
    if (options.command == QLatin1String("config")) {
        // config needs exactly two arguments, so the file name always follows the subcommand.
        const QString sub = options.arguments.value(0);
        if (sub != QLatin1String("save") && sub != QLatin1String("diff") &&
            sub != QLatin1String("apply")) {
            options.error = "config: expected save, diff or apply, not \"" + sub + "\".";
            return options;
        }
        if (parser.isSet("groups")) {
            if (sub != QLatin1String("save")) {
                options.error = "--groups belongs to config save.";
                return options;
            }
            // Group names are split but not checked against the list here. "--groups=," leaves
            // nothing after dropping empty items and is refused.
            options.configGroups =
                parser.value("groups").split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (options.configGroups.isEmpty()) {
                options.error = "--groups needs one or more of general, depth, multitat, "
                                "timedRelease, navigation.";
                return options;
            }
        }
        options.dryRun = parser.isSet("dry-run");
        if (options.dryRun && sub != QLatin1String("apply")) {
            options.error = "--dry-run belongs to config apply.";
            return options;
        }
    } else if (parser.isSet("groups") || parser.isSet("dry-run")) {
        options.error = "--groups and --dry-run belong to the config command.";
        return options;
    }
    const bool chantest = options.command == QLatin1String("chantest");
    if (chantest) {
        // These are read before the check below, so they hold the given values even when the run
        // ends on an error. An empty chanKind means no --kind was given.
        options.chanList = parser.value("list");
        options.chanDepth = parser.isSet("depth");
        options.chanKind = parser.value("kind");
        options.chanLoop = parser.isSet("loop");
        options.chanCsv = parser.value("csv");
        if (options.chanList.isEmpty()) {
            options.error = "chantest needs --list FILE.DAT.";
            return options;
        }
        if (!options.chanKind.isEmpty() && options.chanKind != QLatin1String("main") &&
            options.chanKind != QLatin1String("dual") &&
            options.chanKind != QLatin1String("alternative")) {
            options.error = "Invalid --kind value \"" + options.chanKind +
                            "\": expected main, dual or alternative.";
            return options;
        }
    } else if (parser.isSet("list") || parser.isSet("depth") ||
               (parser.isSet("kind") && !history) || parser.isSet("loop")) {
        options.error = "--list, --depth, --kind and --loop belong to the chantest command "
                        "(--kind also to history).";
        return options;
    }
    {
        const bool engineering = options.command == QLatin1String("calibrate") ||
                                 options.command == QLatin1String("calcheck") ||
                                 options.command == QLatin1String("tanktest");
        options.accessFile = parser.value("access-file");
        // For an engineering command, an empty --access-file value is refused. For any other
        // command, the option is refused outright.
        if (parser.isSet("access-file") && (!engineering || options.accessFile.isEmpty())) {
            options.error = "--access-file FILE belongs to calibrate, calcheck and tanktest.";
            return options;
        }
        options.positionsReady = parser.isSet("positions-ready");
        if (options.positionsReady && options.command != QLatin1String("calibrate")) {
            options.error = "--positions-ready belongs to the calibrate command.";
            return options;
        }
    }
    // range has already read its own --count, so this block runs only for --count on other
    // commands or for --rate on any command. For example, "range --channel 3 --rate 5" is refused
    // here.
    if ((parser.isSet("count") && !range) || parser.isSet("rate")) {
        if (options.command != QLatin1String("ping") && !chantest) {
            options.error = "--count and --rate belong to the ping and chantest commands "
                            "(--count also to range).";
            return options;
        }
        // The rate is kept as text for ping and chantest alike; its range is not checked here.
        options.pingRate = parser.value("rate");
        if (parser.isSet("count")) {
            bool ok = false;
            const int n = parser.value("count").toInt(&ok);
            if (!ok || n < 1) {
                options.error = "Invalid --count value \"" + parser.value("count") +
                                "\": expected a whole number, 1 or more.";
                return options;
            }
            // pingCount serves both ping and chantest; without --count it keeps its default.
            options.pingCount = n;
        }
    }
    return options;
}

// Joins a known subcommand onto the command: "config save FILE" gives "config save", "general
// frob" gives "general", and "set scheme=hpr" gives "set".
QString CommandTitle(const QString& command, const QStringList& arguments) {
    struct Subcommands {
        const char* command;
        QStringList names;
    };
    static const Subcommands kSubcommands[] = {
        {"general", {"get", "set"}},
        {"multitat", {"get", "set"}},
        {"depth", {"get", "set"}},
        {"timed-release", {"get", "set"}},
        {"release", {"close", "arm-and-release"}},
        {"tanktest", {"sl", "rx", "all", "reset"}},
        {"config", {"save", "diff", "apply"}},
    };
    // value(0) is empty when there are no arguments, which matches no subcommand name.
    const QString first = arguments.value(0);
    for (const Subcommands& row : kSubcommands)
        if (command == QLatin1String(row.command) && row.names.contains(first))
            return command + QLatin1Char(' ') + first;
    return command;
}

QString CliUsageText(const QString& programName) {
    QCommandLineParser parser;
    DefineOptions(parser);
    QString options = parser.helpText();
    // Cutting at "Options:" drops the usage line and description that Qt's help text starts with,
    // so the text built below supplies its own. When the word is not found, the whole help text is
    // used.
    const int cut = options.indexOf(QLatin1String("Options:"));
    if (cut >= 0)
        options = options.mid(cut);

    QString text = "Usage: " + programName + " [options] COMMAND [ARGUMENTS]\n\n";
    text += "Runs one command of the main window on the transponder without a display.\n\n";
    text += "Commands:\n";
    // The two spaces indent the first line of each synopsis; its continuation lines are already
    // indented.
    for (const CommandRow& row : kCommands)
        text += QStringLiteral("  ") + QLatin1String(row.synopsis) + QLatin1Char('\n');
    text += "\nset fields (as in the main window):\n"
            "  scheme=hpr|tone|spanwave   navigation scheme (HPR, Vendrakos tone or spanwave)\n"
            "  reply-type=tone|spanwave   reply type\n"
            "  hpr-channel=ENTRY          HPR300/400 channel, as the list shows it\n"
            "  programmed=ENTRY           programmed channel\n"
            "  dual-mode=ENTRY            dual personality channel (\"Not Set\" for none)\n"
            "  address=NNNN               command address (address code and channel code)\n"
            "  interrogate=ENTRY          interrogation channel, e.g. MF3\n"
            "  reply=ENTRY                reply channel, e.g. MF5\n\n";
    // The general, tonebox and transceiver field lists are taken from the same field tables the
    // settings code uses, while the set and depth fields are written out here.
    text += "general set fields (as in the general settings window):\n" +
            ConsoleGeneral::FieldHelp() + QLatin1Char('\n');
    text += "depth set fields (as in the depth window):\n"
            "  telemetry=on|off|status    depth telemetry (status: status telemetry firmware)\n"
            "  zero-offset=N              zero depth offset, 0 to 15 (password)\n"
            "  sensor=1000m|2000m|3000m/4000m|5000m/6000m  depth sensor (password)\n"
            "  scale=N                    HPR400 sensor scale, ms per metre\n"
            "  scale-byte=N               HPR400 scale byte\n"
            "  hipap=N                    HiPap gain\n\n";
    text += "tonebox set fields (as in the Tonebox parameters window):\n" +
            SettingsGroupHelp(ToneboxParams::Fields()) + QLatin1Char('\n');
    text += "transceiver set fields (as in the transceiver window):\n" +
            SettingsGroupHelp(TransceiverFields()) + QLatin1Char('\n');
    text +=
        "command names (the command windows' commands):\n  " + ConsoleCommand::NameHelp() + "\n\n";
    text += options;
    text += "\nMessages are written to standard error as \"title: text\".\n"
            "The settings file is never written; settings given here last for this run.\n\n"
            "Exit codes:\n"
            "  0  success\n"
            "  2  usage error (bad command line, no VUZedurivez.INI in the settings folder)\n"
            "  3  link failure (no reply, port fault, a fault reported by the program, the\n"
            "     records database out of reach)\n"
            "  4  rejected reply (an invalid or unsupported reply, a failed read)\n"
            "  5  validation message (a value refused before writing, a missing or invalid\n"
            "     file, a wrong password)\n"
            "  6  unanswered question (a question came up without --answer)\n"
            "  7  declined (--answer no turned down a step, so part of the command was not\n"
            "     done)\n"
            "  8  differs (config diff: the unit does not hold the configuration file)\n"
            "  130  interrupted: Ctrl-C or SIGTERM cancelled the command (a download is\n"
            "       aborted as by its Abort button); a second Ctrl-C ends at once\n";
    return text;
}
