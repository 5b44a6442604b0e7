#pragma once

#include "cli/ConsolePrompter.h"
#include "cli/ExitCode.h"
#include "params/SchemeNames.h"
#include "tasks/StatusReport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// A port the command used or would use: role "transponder" or "tonebox", COM number, device.
struct PortUse {
    QString role;
    int32_t number = 0;
    QString device;
};

// The unit on the bench as far as the run identified it; empty: not known.
struct UnitIdentity {
    QString serialNumber;
    QString firmware;
    QString typeNumber;
};

// Everything one run produces, turned into text or JSON at the end.
struct Report {
    QString command;     // with its subcommand: "general get", "release close"
    QDateTime startedAt; // UTC, when the command started
    qint64 durationMs = 0;
    QList<PortUse> ports;
    UnitIdentity unit;
    QJsonObject json;   // command-specific members (a command's "results" among them)
    QJsonObject values; // the values read or written, by field key: {value, unit, state}
    QStringList text;   // command-specific lines
    ExitCode commandCode = ExitCode::Success;
};

// The value fields of the main window (kStatusFields, StatusRow), in the order the window
// shows them.
using FieldRow = StatusFieldInfo;

// One member of the document's "values": the value as a JSON number where it is a number (a
// list entry or a text otherwise, null when there is none), its unit ("" when it has none) and
// its state ("good", "failed", "not read", "stale", "written", "verified", ...).
void AddValue(Report& report, const QString& key, const QJsonValue& value, const QString& unit,
              const QString& state);

// The value fields of rows as the commands left them, each with its state; a failed value makes
// the command's code a rejected reply.
void ReportFields(Report& report, const StatusReport& status, const QList<const FieldRow*>& rows,
                  bool withFirmwareCode);
// The navigation values under key.
void ReportNavigation(Report& report, const NavigationDisplay& nav, bool navigationRead,
                      const char* key);
// A number shown as text ("220.0") as a JSON number; any other text as it is.
QJsonValue NumberOrText(const QString& text);
// "25.9 Volts" as 25.9 with unit "V"; nullopt for a text that is no voltage ("N/A").
std::optional<double> ParseVolts(const QString& text);

// The report on standard output: one JSON document, or the text lines. Every document has the
// same members: command, outcome, exitCode, startedAt, durationMs, ports, unit, values and
// messages, then the command's own.
void PrintReport(const Report& report, ExitCode code, const QList<ShownMessage>& shown, bool json);
