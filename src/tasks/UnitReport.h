#pragma once

#include "tasks/StatusReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The unit on the bench as a production record: its identity and values as the main window
// last showed them, each with how far it can be trusted, and its navigation settings.
struct UnitReport {
    StatusReport status;
    QDateTime taken;    // when the report was made
    QString program;    // the program and its version
    QString connection; // the transponder port as the connection bar shows it

    // Plain text, one value a line: "Serial Number: SN00000000012345 (read)".
    QString text() const;
    // The same as an indented JSON object.
    QByteArray json() const;

    // How a value stands: "read", "failed", "not read", "stale" or "not shown".
    static QString StateOf(const StatusValue& value);
};
