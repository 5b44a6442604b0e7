#include "transceiver/RangeLog.h"

#include "core/NumberFormat.h"
#include "core/SafeFile.h"

namespace RangeLog {

QString CsvHeader() {
    return QStringLiteral("Time,Channel,Alternative,Count,TwoWayMs,Range,Units");
}

QString CsvLine(const RangeLogEntry& e) {
    QString channel = e.channel;
    channel.replace(QLatin1Char(','), QLatin1Char(' '));
    return QStringList{e.time,
                       channel,
                       QString::number(e.alternative),
                       QString::number(e.count),
                       FormatNumber(e.twoWayMs, QStringLiteral("0.00")),
                       FormatNumber(e.range, QStringLiteral("0.0")),
                       e.metres ? QStringLiteral("metres") : QStringLiteral("mSec")}
        .join(QLatin1Char(','));
}

bool Save(const QList<RangeLogEntry>& entries, const QString& path, QString* error) {
    QByteArray text = CsvHeader().toUtf8() + '\n';
    for (const RangeLogEntry& e : entries)
        text += CsvLine(e).toUtf8() + '\n';
    const FileOutcome saved = SafeFile::Write(path, text);
    if (!saved.ok() && error)
        *error = saved.description;
    return saved.ok();
}

} // namespace RangeLog
