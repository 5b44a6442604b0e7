/*
 * Turns a session's range entries into CSV: the shared subject header, the column line, then one
 * line per entry in list order, all written in one call through SafeFile.
 */
#include "transceiver/RangeLog.h"

#include "core/NumberFormat.h"
#include "core/SafeFile.h"

namespace RangeLog {

QString CsvHeader() {
    return QStringLiteral("Time,Channel,Alternative,Count,TwoWayMs,Range,Units,Result");
}

QString CsvLine(const RangeLogEntry& e) {
    // Commas in free text become spaces so a channel or result cannot split into extra columns;
    // "no reply, retry" becomes "no reply  retry".
    auto field = [](QString text) { return text.replace(QLatin1Char(','), QLatin1Char(' ')); };
    // An attempt without a reply has no count, time or range: those fields stay empty.
    return QStringList{e.time,
                       field(e.channel),
                       QString::number(e.alternative),
                       e.counted ? QString::number(e.count) : QString(),
                       e.counted ? FormatNumber(e.twoWayMs, QStringLiteral("0.00")) : QString(),
                       e.ranged ? FormatNumber(e.range, QStringLiteral("0.0")) : QString(),
                       e.ranged ? (e.metres ? QStringLiteral("metres") : QStringLiteral("mSec"))
                                : QString(),
                       field(e.result)}
        .join(QLatin1Char(','));
}

bool Save(const QList<RangeLogEntry>& entries, const CsvSubject& subject, const QString& path,
          QString* error) {
    QByteArray text = ::CsvHeader(subject, "\n") + CsvHeader().toUtf8() + '\n';
    for (const RangeLogEntry& e : entries)
        text += CsvLine(e).toUtf8() + '\n';
    const FileOutcome saved = SafeFile::Write(path, text);
    // The reason is stored only when the caller passed somewhere to put it; the return value alone
    // tells the outcome.
    if (!saved.ok() && error)
        *error = saved.description;
    return saved.ok();
}

} // namespace RangeLog
