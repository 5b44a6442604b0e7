/*
 * Runs one named remote command against one target address and turns the outcome into a report.
 * Run maps the name to a command index through kNames, builds and checks the full address, and
 * insists on --confirm where the sequence says a command needs it. Only then does it store the
 * address in the settings and run the command sequence. While the sequence runs, the CommandsView
 * overrides in the header collect its reply, status delay and activity lines into members. Run
 * copies those into the report's JSON and text, and maps the sequence result to an exit code.
 */
#include "cli/ConsoleCommand.h"

#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "transceiver/TcvrSupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Each name maps to a command index. Two names can share an index, which is how commands 4 and 5
// answer to both of their names.
struct NamedCommand {
    const char* name;
    int16_t index;
    bool releases;
};
// Both names of commands 4 and 5, as the older and the newer firmware call them.
const NamedCommand kNames[] = {
    {"enable", 2, false},
    {"disable", 3, false},
    {"secondary-release", 4, true},
    {"actuate-burn-wire", 4, true},
    {"primary-release", 5, true},
    {"release", 5, true},
    {"instrument-on", 6, false},
    {"get-status", 7, false},
    {"start-data-recording", 8, false},
    {"stop-data-recording", 9, false},
    {"preset-time-delay-1", 10, false},
    {"preset-time-delay-2", 11, false},
    {"preset-time-delay-3", 12, false},
    {"preset-time-delay-4", 13, false},
    {"preset-time-delay-5", 14, false},
    {"preset-time-delay-6", 15, false},
    {"preset-time-delay-7", 16, false},
    {"preset-time-delay-8", 17, false},
};

} // namespace

ConsoleCommand::ConsoleCommand(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects, true) {}

// A linear, case-sensitive search that returns the first match. For example, "release" gives 5,
// while "Release" or "reboot" give -1.
int16_t ConsoleCommand::CommandIndex(const QString& name) {
    for (const NamedCommand& c : kNames)
        if (name == QLatin1String(c.name))
            return c.index;
    return -1;
}

// Lists every entry in table order, both names of commands 4 and 5 included.
QString ConsoleCommand::NameHelp() {
    QStringList names;
    for (const NamedCommand& c : kNames)
        names << QString::fromLatin1(c.name);
    return names.join(QStringLiteral(", "));
}

void ConsoleCommand::Run(const QString& name, const QString& address, const QString& icf,
                         bool confirmed, Report& report) {
    const int16_t index = CommandIndex(name);
    if (index < 0) {
        ConsoleError(QStringLiteral("command: unknown command \"") + name +
                     QStringLiteral("\"; one of ") + NameHelp() + QLatin1Char('.'));
        report.commandCode = ExitCode::Usage;
        return;
    }
    // The address: a full address (address code and two-digit ICF channel), or with --icf
    // the address code alone.
    clsCommands& c = m_seq.Commands();
    const QString text = TrimSpaces(address);
    QString full = text;
    if (!icf.isEmpty()) {
        // Only the form of --icf is checked here: at most two digits. A value such as "99" passes
        // this test and is left to the full-address check below.
        if (!IsDigits(icf) || icf.size() > 2) {
            ConsoleError(QStringLiteral("command: --icf takes an ICF channel, 0 to 14."));
            report.commandCode = ExitCode::Usage;
            return;
        }
        // A trimmed address longer than two characters is taken to end in a channel, and those
        // last two characters are replaced by --icf. For example, "123405" with --icf 7 keeps
        // "1234" and gets the padded channel appended. An address of two characters or fewer is
        // kept whole as the code.
        const QString code = text.size() <= 2 ? text : text.left(text.size() - 2);
        full = code + PadZeros(icf, 2);
    }
    // The address is checked before the confirmation test, so a bad address is reported as a usage
    // error even when --confirm is missing.
    if (c.CheckFullAddressCode(full) != TcvrResult::Ok) {
        ConsoleError(QStringLiteral("command: \"") + full +
                     QStringLiteral("\" is no target address: ") +
                     clsCommands::FullAddressToolTip());
        report.commandCode = ExitCode::Usage;
        return;
    }
    if (CommandsSequence::NeedsConfirmation(index) && !confirmed) {
        ConsoleError(QStringLiteral("command ") + name +
                     QStringLiteral(
                         ": this acts on the equipment in the water; add --confirm to go ahead."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    // The address and ICF channel parsed by the check are stored in the settings before the
    // sequence runs.
    clsSettings& s = *services().settings;
    s.setAddressCode(c.Address());
    s.setICFChannel(c.ICFChannel());
    m_seq.setReleaseConfirmed(confirmed);
    const TcvrResult result = m_seq.Run(index);
    report.json["name"] = name;
    report.json["address"] = clsCommands::ComposeFullAddressCode(c.Address(), c.ICFChannel());
    QJsonObject outcome;
    outcome["result"] = code(result);
    // ShowReply keeps replies by the low bit of their index, so this is the last odd-indexed reply
    // the sequence showed.
    outcome["reply"] = m_reply[1].trimmed();
    if (!m_seq.LastValue().isEmpty())
        outcome["value"] = NumberOrText(m_seq.LastValue());
    if (!m_delay.isEmpty())
        outcome["statusDelayMs"] = NumberOrText(m_delay);
    report.json["results"] = QJsonArray{outcome};
    if (!m_seq.Trace().isEmpty())
        report.json["trace"] = m_seq.Trace().trimmed();
    report.json["lines"] = QJsonArray::fromStringList(m_lines);
    report.text << m_lines;
    // WorseOf keeps the worse of the code already in the report and this result's code, so a run
    // can only raise the exit code.
    switch (result) {
    case TcvrResult::Ok:
        break;
    case TcvrResult::Firmware:
        report.commandCode = WorseOf(report.commandCode, ExitCode::LinkFailure);
        break;
    case TcvrResult::Cancelled:
        report.commandCode = WorseOf(report.commandCode, ExitCode::Interrupted);
        break;
    default:
        // Nothing transmitted: a check refused the command (the address, the data file).
        report.commandCode = WorseOf(
            report.commandCode, m_lines.isEmpty() ? ExitCode::Validation : ExitCode::RejectedReply);
        break;
    }
}
