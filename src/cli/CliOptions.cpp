#include "cli/CliOptions.h"

#include "cli/ConsoleGeneral.h"

#include <QCommandLineParser>

namespace {

struct CommandRow {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    const char* synopsis;
};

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
    {"chantest", 0, 0,
     "chantest --list FILE.DAT [--depth] [--kind main|dual|alternative] [--count N] [--loop]\n"
     "         [--csv OUT]   Channel test through the Tonebox (COM2): N interrogations on each\n"
     "                         channel of the list (1 unless given), once round the list"},
};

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
    parser.addOption({"password-file",
                      "download, depth: read the password from FILE "
                      "(first line) instead of the terminal.",
                      "FILE"});
    parser.addOption({"count", "ping: stop after N pings.", "N"});
    parser.addOption({"rate", "ping: seconds between pings, 1 to 60 (default: PingRate).", "S"});
    parser.addOption({"confirm", "release arm-and-release: go ahead and release."});
    parser.addOption({"list", "chantest: the channel list file (*.DAT).", "FILE"});
    parser.addOption({"depth", "chantest: a depth test instead of a range test."});
    parser.addOption({"kind", "chantest: main, dual or alternative channels.", "KIND"});
    parser.addOption({"loop", "chantest: go round the list until Ctrl-C."});
    parser.addOption({"csv", "chantest: save the results log as CSV to OUT.", "OUT"});
    parser.addOption({{"h", "help"}, "Show this help and end."});
}

const CommandRow* FindCommand(const QString& name) {
    for (const CommandRow& row : kCommands)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace

CliOptions ParseCliArguments(const QStringList& args, const QString& defaultSettingsDir) {
    CliOptions options;
    QCommandLineParser parser;
    DefineOptions(parser);
    if (!parser.parse(args)) {
        options.error = parser.errorText();
        return options;
    }
    options.help = parser.isSet("help");
    if (options.help)
        return options;

    // The options shared with the program are read by the program's own parser.
    QStringList shared{args.value(0)};
    if (parser.isSet("settings-dir"))
        shared << "--settings-dir" << parser.value("settings-dir");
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
    options.command = positional.takeFirst();
    const CommandRow* row = FindCommand(options.command);
    if (!row) {
        options.error = "Unknown command \"" + options.command + "\".";
        return options;
    }
    if (positional.size() < row->minArgs ||
        (row->maxArgs >= 0 && positional.size() > row->maxArgs)) {
        options.error = "Wrong number of arguments for \"" + options.command + "\".";
        return options;
    }
    options.arguments = positional;
    if (options.command != QLatin1String("release") && options.confirm) {
        options.error = "--confirm belongs to the release command.";
        return options;
    }
    if (options.command != QLatin1String("download") && options.listen) {
        options.error = "--listen belongs to the download command.";
        return options;
    }
    if (options.command != QLatin1String("download") && options.command != QLatin1String("depth") &&
        !options.passwordFile.isEmpty()) {
        options.error = "--password-file belongs to the download and depth commands.";
        return options;
    }
    const bool chantest = options.command == QLatin1String("chantest");
    if (chantest) {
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
    } else if (parser.isSet("list") || parser.isSet("depth") || parser.isSet("kind") ||
               parser.isSet("loop") || parser.isSet("csv")) {
        options.error = "--list, --depth, --kind, --loop and --csv belong to the chantest command.";
        return options;
    }
    if (parser.isSet("count") || parser.isSet("rate")) {
        if (options.command != QLatin1String("ping") && !(chantest && !parser.isSet("rate"))) {
            options.error = "--count and --rate belong to the ping command (--count also to "
                            "chantest).";
            return options;
        }
        options.pingRate = parser.value("rate");
        if (parser.isSet("count")) {
            bool ok = false;
            const int n = parser.value("count").toInt(&ok);
            if (!ok || n < 1) {
                options.error = "Invalid --count value \"" + parser.value("count") +
                                "\": expected a whole number, 1 or more.";
                return options;
            }
            options.pingCount = n;
        }
    }
    return options;
}

QString CliUsageText(const QString& programName) {
    QCommandLineParser parser;
    DefineOptions(parser);
    QString options = parser.helpText();
    const int cut = options.indexOf(QLatin1String("Options:"));
    if (cut >= 0)
        options = options.mid(cut);

    QString text = "Usage: " + programName + " [options] COMMAND [ARGUMENTS]\n\n";
    text += "Runs one command of the main window on the transponder without a display.\n\n";
    text += "Commands:\n";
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
    text += "general set fields (as in the general settings window):\n" +
            ConsoleGeneral::FieldHelp() + QLatin1Char('\n');
    text += "depth set fields (as in the depth window):\n"
            "  telemetry=on|off|status    depth telemetry (status: status telemetry firmware)\n"
            "  zero-offset=N              zero depth offset, 0 to 15 (password)\n"
            "  sensor=1000m|2000m|3000m/4000m|5000m/6000m  depth sensor (password)\n"
            "  scale=N                    HPR400 sensor scale, ms per metre\n"
            "  scale-byte=N               HPR400 scale byte\n"
            "  hipap=N                    HiPap gain\n\n";
    text += options;
    text += "\nMessages are written to standard error as \"title: text\".\n"
            "The settings file is never written; settings given here last for this run.\n\n"
            "Exit codes:\n"
            "  0  success\n"
            "  2  usage error (bad command line, no VUZedurivez.INI in the settings folder)\n"
            "  3  link failure (no reply, port fault, a fault reported by the program)\n"
            "  4  rejected reply (an invalid or unsupported reply, a failed read)\n"
            "  5  validation message (a value refused before writing, \"Nothing Written\",\n"
            "     a missing or invalid file, a wrong password)\n"
            "  6  unanswered question (a question came up without --answer)\n"
            "  130  interrupted: Ctrl-C or SIGTERM cancelled the command (a download is\n"
            "       aborted as by its Abort button); a second Ctrl-C ends at once\n";
    return text;
}
