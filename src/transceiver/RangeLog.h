#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// One range measured: when, on which channel and alternative, the raw count, the two-way time
// and the range as shown.
struct RangeLogEntry {
    QString time;
    double secondsOfDay = 0;
    QString channel;
    int alternative = 0;
    int32_t count = 0;
    float twoWayMs = 0;
    float range = 0;
    bool metres = true;
};

// The ranges of a session, saved as CSV.
namespace RangeLog {
QString CsvHeader();
QString CsvLine(const RangeLogEntry& e);
// Writes header and lines to path; false (with the reason) when the file cannot be written.
bool Save(const QList<RangeLogEntry>& entries, const QString& path, QString* error);
} // namespace RangeLog
