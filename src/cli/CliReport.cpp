/*
 * Turns what a console command found into its report. ReportFields and ReportNavigation fill a
 * Report's text lines and its "values" object, through AddValue, from the status the sequence
 * left. PrintReport then writes the Report either as its text lines or as one indented JSON
 * document. Field states come from the window's colours, and JSON adds "not read", "not shown" and
 * "stale". A failed field raises the report's commandCode to a rejected reply through WorseOf, so
 * these calls must come before that code is read.
 */
#include "cli/CliReport.h"

#include "cli/MessageKind.h"
#include "cli/TerminalText.h"
#include "tasks/NavigationDisplay.h"
#include "tasks/NavigationFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Converts to the local 8-bit encoding and flushes at once, so each piece of text appears when it
// is printed rather than when the stream's buffer fills.
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

const char* ColourState(FieldColour colour) {
    switch (colour) {
    case FieldColour::Good:
        return "good";
    case FieldColour::Failed:
        return "failed";
    case FieldColour::Awaiting:
        // Still showing "Unknown": this firmware does not have the value, or the read
        // stopped before it.
        return "not read";
    }
    // Reached only for a colour outside the three cases; the empty state then goes into the report
    // as it is.
    return "";
}

// Empty text becomes JSON null, so a script can tell "no value" from a value; any other text stays
// a string.
QJsonValue OrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

void AddValue(Report& report, const QString& key, const QJsonValue& value, const QString& unit,
              const QString& state) {
    // Each key holds one {value, unit, state} object; a second call with the same key replaces the
    // first.
    QJsonObject o;
    o["value"] = value;
    o["unit"] = unit;
    o["state"] = state;
    report.values[key] = o;
}

void ReportFields(Report& report, const StatusReport& status, const QList<const FieldRow*>& rows,
                  bool withFirmwareCode) {
    for (const FieldRow* row : rows) {
        QString line = QLatin1String(row->label) + QStringLiteral(": ");
        const StatusValue& f = status[row->field];
        const QString key = QLatin1String(row->key);
        // Kept when the window hides the field; the text line then shows "-" in its place.
        QString jsonState = QStringLiteral("not shown");
        if (f.shown) {
            // notRead wins over the colour: a field the read never reached is "not read" whatever
            // colour it still has.
            const char* state = f.notRead ? "not read" : ColourState(f.state);
            // A good value the last command could not refresh may no longer hold: JSON says
            // so, the text line keeps the window's colour.
            const bool good = !f.notRead && f.state == FieldColour::Good;
            jsonState = good && f.stale ? QStringLiteral("stale") : QLatin1String(state);
            line += f.text + QStringLiteral(" [") + state + QStringLiteral("]");
            // Only the Failed colour raises the code; WorseOf keeps any worse code already set.
            if (f.state == FieldColour::Failed)
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
            if (row->field == StatusField::Voltage) {
                // "25.9 Volts" becomes the number 25.9; a text such as "N/A" becomes null, with
                // the unit "V" still given.
                const std::optional<double> volts = ParseVolts(f.text);
                AddValue(report, key, volts ? QJsonValue(*volts) : QJsonValue(),
                         QStringLiteral("V"), jsonState);
            } else {
                AddValue(report, key, OrNull(f.text), QString(), jsonState);
            }
        } else {
            line += QStringLiteral("- [not shown]");
            // A hidden voltage still carries the unit "V", so its member has the same shape
            // whether shown or not.
            AddValue(report, key, QJsonValue(),
                     row->field == StatusField::Voltage ? QStringLiteral("V") : QString(),
                     jsonState);
        }
        // The firmware code takes the Firmware row's state, so it is "not shown" too when that row
        // is hidden.
        if (withFirmwareCode && row->field == StatusField::Firmware) {
            AddValue(report, QStringLiteral("firmwareCode"), int(status.firmwareCode), QString(),
                     jsonState);
            line += QStringLiteral(" code ") + QString::number(status.firmwareCode);
        }
        report.text << line;
    }
}

void ReportNavigation(Report& report, const NavigationDisplay& nav, bool navigationRead,
                      const char* key) {
    QJsonObject o;
    // ok records whether the navigation read succeeded; the scheme is given both as its number and
    // as its name.
    o["ok"] = navigationRead;
    o["scheme"] = nav.scheme;
    o["schemeName"] = SchemeName(nav.scheme);
    o["chanType"] = nav.chanType;
    o["replyType"] = nav.replyType;
    QStringList line{QStringLiteral("Nav Scheme: ") + SchemeName(nav.scheme) +
                     (navigationRead ? QString(" [good]") : QString(" [not read]"))};
    const FieldTable<NavigationDisplay>& table = NavigationFields();
    for (const FieldInfo<NavigationDisplay>& row : table.rows) {
        // Frame-choosing rows, and rows the table disables for this scheme at frame 0, are left
        // out of both the text and the JSON.
        if (ChoosesFrame(row) || !table.enabled(nav, 0, row.param))
            continue;
        const QString value = row.Format(nav, 0);
        // Each kept row is written twice: in the navigation object under its report key, and in
        // "values" under its own key with the read's state.
        o[row.ReportKey()] = OrNull(value);
        line << QLatin1String(row.label) + QStringLiteral(": ") + (value.isEmpty() ? "-" : value);
        AddValue(report, QString::fromLatin1(row.key), OrNull(value), QString::fromLatin1(row.unit),
                 navigationRead ? QStringLiteral("good") : QStringLiteral("not read"));
    }
    report.json[QLatin1String(key)] = o;
    report.text << line;
}

QJsonValue NumberOrText(const QString& text) {
    bool ok = false;
    // Trims before parsing, so " 220.0 " gives 220; text that is no number is returned untrimmed.
    const double number = text.trimmed().toDouble(&ok);
    return ok ? QJsonValue(number) : QJsonValue(text);
}

std::optional<double> ParseVolts(const QString& text) {
    static const QLatin1String suffix(" Volts");
    // The suffix must match exactly, leading space and capital included: "25.9 volts" gives
    // nullopt.
    if (!text.endsWith(suffix))
        return std::nullopt;
    bool ok = false;
    // "25.9 Volts" loses its 6-character suffix, leaving "25.9"; " Volts" alone leaves empty text,
    // which fails to parse and gives nullopt.
    const double volts = text.chopped(suffix.size()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(volts) : std::nullopt;
}

void PrintReport(const Report& report, ExitCode code, const QList<ShownMessage>& shown, bool json) {
    // Text mode prints only the command's lines; outcome, ports, unit and messages appear in the
    // JSON document alone.
    if (!json) {
        for (const QString& line : report.text)
            Print(stdout, TerminalText(line) + QLatin1Char('\n'));
        return;
    }
    // Starts from the command's own members, then sets the common ones, so a command member with a
    // common name is overwritten.
    QJsonObject doc = report.json;
    doc["command"] = report.command;
    doc["outcome"] = ExitCodeName(code);
    doc["exitCode"] = static_cast<int>(code);
    doc["startedAt"] = report.startedAt.toUTC().toString(Qt::ISODateWithMs);
    // Stored as a double, the only number type a QJsonValue holds.
    doc["durationMs"] = double(report.durationMs);
    QJsonArray ports;
    for (const PortUse& port : report.ports) {
        QJsonObject o;
        o["role"] = port.role;
        // The number is shown as the COM name: 3 becomes "COM3".
        o["number"] = QStringLiteral("COM%1").arg(port.number);
        o["device"] = port.device;
        ports.append(o);
    }
    doc["ports"] = ports;
    QJsonObject unit;
    // Empty identities are left out, so "unit" can be an empty object.
    auto identify = [&unit](const char* member, const QString& value) {
        if (!value.isEmpty())
            unit[QLatin1String(member)] = value;
    };
    identify("serialNumber", report.unit.serialNumber);
    identify("firmware", report.unit.firmware);
    identify("typeNumber", report.unit.typeNumber);
    doc["unit"] = unit;
    doc["values"] = report.values;
    QJsonArray messages;
    for (const ShownMessage& m : shown) {
        QJsonObject o;
        o["title"] = m.title;
        o["text"] = m.text;
        o["kind"] = MessageKindName(m.kind);
        o["question"] = m.question;
        // Only questions get an answer member, null when none was given.
        if (m.question)
            o["answer"] = m.answer.isEmpty() ? QJsonValue() : QJsonValue(m.answer);
        messages.append(o);
    }
    doc["messages"] = messages;
    Print(stdout, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
}
