#pragma once

#include "cli/ConsolePrompter.h"
#include "cli/ExitCode.h"
#include "params/SchemeNames.h"
#include "tasks/StatusReport.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Everything one run produces, turned into text or JSON at the end.
struct Report {
    QString command;
    QJsonObject json;   // command-specific members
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
// The report on standard output: one JSON document, or the text lines.
void PrintReport(const Report& report, const QString& command, ExitCode code,
                 const QList<ShownMessage>& shown, bool json);
