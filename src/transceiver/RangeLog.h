#pragma once

#include "core/CsvHeader.h"

#include <QList>
#include <QString>
#include <cstdint>

// One attempt of a range test, as the window listed it: when, on which channel (the
// interrogation before the reply for a Quorvat pair) and alternative, what came of it (the
// result line without its time), and for a reply the raw count, the two-way time and the range
// as shown.
struct RangeLogEntry {
    QString time;
    double secondsOfDay = 0;
    QString channel;
    int alternative = 0;
    QString result;
    bool ranged = false;  // a range was measured
    bool counted = false; // the result bytes arrived (count and two-way time are known)
    int32_t count = 0;
    float twoWayMs = 0;
    float range = 0;
    bool metres = true;
};

// Every attempt of a session, saved as CSV in the order of the window's list.
namespace RangeLog {
QString CsvHeader();
QString CsvLine(const RangeLogEntry& e);
// Writes header and lines to path; false (with the reason) when the file cannot be written.
bool Save(const QList<RangeLogEntry>& entries, const CsvSubject& subject, const QString& path,
          QString* error);
} // namespace RangeLog
