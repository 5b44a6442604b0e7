/*
 * Turns a write's changes into record values and a one-line summary, counting a value as verified
 * only when a read-back was done and the verified callback accepts it.
 */
#include "tasks/FieldRecord.h"

namespace fieldrecord {

void AddChanges(Operation& record, const QList<Change>& changes,
                const std::function<bool(const Change&)>& verified, ReadBack readBack) {
    QStringList parts;
    int confirmed = 0;
    for (const Change& change : changes) {
        const bool ok = readBack == ReadBack::Done && verified && verified(change);
        confirmed += ok ? 1 : 0;
        record.addValue(change.key, change.before.trimmed(), change.after.trimmed(), ok);
        QString part = QStringLiteral("%1 %2 -> %3")
                           .arg(change.label, change.before.trimmed(), change.after.trimmed());
        if (!change.unit.isEmpty())
            part += QLatin1Char(' ') + change.unit;
        parts << part;
    }
    QString summary = parts.join(QStringLiteral("; "));
    // For example, two changes with one confirmed end in ", not verified"; an empty list gives
    // "nothing to write" whether or not anything was read back.
    if (changes.isEmpty())
        summary = QStringLiteral("nothing to write");
    else if (readBack == ReadBack::None)
        summary += QStringLiteral(", not read back");
    else if (confirmed == changes.size())
        summary += QStringLiteral(", verified");
    else
        summary += QStringLiteral(", not verified");
    record.setSummary(summary);
}

} // namespace fieldrecord
