/*
 * Runs the multi-TAT command by driving the multi-TAT sequence as its window would. Arguments are
 * parsed and syntax-checked first, then Open and Read fetch the table. For set, each entry then
 * goes through Entered for its range check, and Write stores them. The class is its own
 * MultiTATView, so the sequence's status and progress reach the console progress line.
 * ReportValues puts every position into the report under its key, with a state saying whether it
 * was read, written or verified.
 */
#include "cli/ConsoleMultiTAT.h"

#include "core/NumberFormat.h"
#include "params/MultiTATFields.h"
#include "tasks/ProgramObjects.h"

#include <QMap>
#include <cstdio>

namespace {
void Err(const QString& text) {
    ConsoleError(text);
}

using Row = FieldInfo<clsMultiTAT>;

// A position by its number ("3") or its key ("tat3").
const Row* FindPosition(const QString& name) {
    // The key is tried first. Only a name that is not a key is read as a number, so "tat3" and "3"
    // both find position 3.
    const FieldTable<clsMultiTAT>& table = MultiTATFields();
    if (const Row* row = table.Find(name))
        return row;
    bool ok = false;
    const int position = name.toInt(&ok);
    return ok ? table.FindParam(int16_t(position)) : nullptr;
}

// "62.5 to 875 ms", as the window's tool tips give the range.
QString Range(const Row& row) {
    // A row with no minimum or maximum shows 0 for that end.
    return QStringLiteral("%1 to %2 %3")
        .arg(SingleToText(float(row.syntax.minimum.value_or(0))),
             SingleToText(float(row.syntax.maximum.value_or(0))), QLatin1String(row.unit));
}
} // namespace

ConsoleMultiTAT::ConsoleMultiTAT(ProgramObjects& objects, ConsoleProgress& progress)
    : m_objects(objects), m_progress(progress), m_seq(*this, objects) {}

void ConsoleMultiTAT::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    // get takes nothing more, and set needs at least one entry, so "get 3" or a bare "set" is a
    // usage error.
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() > 1;
    if (!get && !set) {
        Err(QStringLiteral("multitat: expected \"get\" or \"set POSITION=MS...\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    // Every entry is checked before the unit is touched; the range only once it is read, as
    // the window refuses an entry.
    QMap<int16_t, QString> entries;
    for (const QString& arg : args.mid(1)) {
        const int eq = arg.indexOf(QLatin1Char('='));
        // eq > 0 needs a non-empty name before '=', so "=5" and "5" are both refused here.
        const Row* row = eq > 0 ? FindPosition(arg.left(eq)) : nullptr;
        if (!row) {
            Err(QStringLiteral("multitat set: expected POSITION=MS with a position 0 to 9, "
                               "not \"%1\".")
                    .arg(arg));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString value = arg.mid(eq + 1);
        // Only a syntax refusal stops the command here. A well-formed value outside the range is
        // kept for Entered, which checks it after the table is read.
        if (row->Parse(m_objects.multiTATEdit, 0, value).refusal == FieldParse::Refusal::Syntax) {
            Err(QStringLiteral("multitat set: position %1 needs a number from %2, not \"%3\".")
                    .arg(row->param)
                    .arg(Range(*row), value));
            report.commandCode = ExitCode::Usage;
            return;
        }
        entries[row->param] = value;
    }

    m_seq.Open();
    // A failed read stops the command before any entry is applied, and WorseOf keeps a code that
    // is already worse.
    const Result code = m_seq.Read();
    if (code != Result::Ok) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        // The lines say what the table holds; the values, that none was read.
        ReportValues(report, false);
        for (const Row& row : MultiTATFields().rows)
            AddValue(report, QLatin1String(row.key), QJsonValue(), QLatin1String(row.unit),
                     QStringLiteral("not read"));
        return;
    }
    if (set) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // The first entry Entered refuses ends the command before Write, so nothing is
            // written, even for entries already accepted.
            if (!m_seq.Entered(it.key(), it.value())) {
                // FindParam cannot miss here, because every key came from a row found in this same
                // table.
                const Row& row = *MultiTATFields().FindParam(it.key());
                Err(QStringLiteral("multitat set: position %1: %2 is outside %3.")
                        .arg(it.key())
                        .arg(it.value(), Range(row)));
                report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
                return;
            }
        }
        bool written = false;
        // When SetAllowed is false, the command reports "Nothing to write" and leaves its code
        // unchanged.
        if (m_seq.SetAllowed()) {
            written = m_seq.Write();
            report.text << (!written           ? QStringLiteral("Not written")
                            : m_seq.Verified() ? QStringLiteral("Written, verified")
                                               : QStringLiteral("Written, not verified"));
            // A write that was not verified counts as a rejected reply, the same as one that
            // failed.
            if (!written || !m_seq.Verified())
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        } else {
            report.text << QStringLiteral("Nothing to write");
        }
        report.json["written"] = written;
        report.json["verified"] = m_seq.Verified();
        ReportValues(report, written);
        return;
    }
    ReportValues(report, false);
}

// A position's state is "invalid" (with a null value) when ReadOK is false. Otherwise it is
// "verified" or "written" after a write, and "good" after a plain read.
void ConsoleMultiTAT::ReportValues(Report& report, bool written) const {
    const clsMultiTAT& r = m_objects.multiTAT;
    // The firmware version is passed to each row's Json and Format.
    const int16_t fw = m_objects.firmware.FWVersion();
    for (const Row& row : MultiTATFields().rows) {
        // After a full write the values are those read back from the unit.
        const bool valid = r.ReadOK(row.param);
        const QString state =
            !valid    ? QStringLiteral("invalid")
            : written ? (m_seq.Verified() ? QStringLiteral("verified") : QStringLiteral("written"))
                      : QStringLiteral("good");
        AddValue(report, QLatin1String(row.key), valid ? row.Json(r, fw) : QJsonValue(),
                 QLatin1String(row.unit), state);
        // Text lines read as "3: value", with the position number and not the key.
        report.text << QStringLiteral("%1: %2").arg(row.param).arg(
            valid ? row.Format(r, fw) : QStringLiteral("invalid"));
    }
}
