/*
 * Reads or writes the timed release from the command line through the same sequence the window
 * uses. Run parses the arguments with ParseSet, then opens the sequence and reads the unit first,
 * since Write works on what Read has shown. For a set, it writes and then reads again. The hours,
 * option and time left in the text come from m_hours, m_option and m_timeLeft, and ReportValues
 * lists each table field with its state.
 */
#include "cli/ConsoleTimedRelease.h"

#include "params/TimedReleaseFields.h"
#include "tasks/ProgramObjects.h"

#include <cstdio>

namespace {
void Err(const QString& text) {
    ConsoleError(text);
}

using Row = FieldInfo<clsTimedRelease>;
} // namespace

ConsoleTimedRelease::ConsoleTimedRelease(ProgramObjects& objects, ConsoleProgress& progress)
    : m_objects(objects), m_progress(progress), m_seq(*this, objects) {}

// Fills hours and off from either the short form or FIELD=VALUE pairs; a later pair for the same
// field overwrites an earlier one. Returns false after writing the refusal.
bool ConsoleTimedRelease::ParseSet(const QStringList& fields, QString* hours,
                                   std::optional<bool>* off) {
    // The short form: HOURS or "off".
    if (fields.size() == 1 && !fields.first().contains(QLatin1Char('='))) {
        if (fields.first() == QLatin1String("off"))
            *off = true;
        else
            *hours = fields.first();
        return true;
    }
    const FieldTable<clsTimedRelease>& table = TimedReleaseFields();
    for (const QString& field : fields) {
        const int eq = field.indexOf(QLatin1Char('='));
        // eq > 0 refuses a missing '=' and an empty field name alike.
        const Row* row = eq > 0 ? table.Find(field.left(eq)) : nullptr;
        if (!row || row->readOnly) {
            Err(QStringLiteral("timed-release set: expected HOURS, off or FIELD=VALUE with "
                               "FIELD one of hours, enabled, not \"%1\".")
                    .arg(field));
            return false;
        }
        const QString value = field.mid(eq + 1);
        if (row->param == TimedReleaseParam::Enabled) {
            const FieldParse parsed = row->Parse(m_seq.TimedRelease(), 0, value);
            if (!parsed.ok()) {
                Err(QStringLiteral("timed-release set: %1.").arg(parsed.message));
                return false;
            }
            *off = parsed.value.toInt() == 1;
        } else {
            // The hours go to the window's own check, which refuses them with its message.
            *hours = value;
        }
    }
    return true;
}

void ConsoleTimedRelease::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() >= 2;
    if (!get && !set) {
        Err(QStringLiteral("timed-release: expected \"get\" or \"set HOURS|off\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    QString hours;
    std::optional<bool> off;
    // A parse failure stops the run before the sequence is opened or anything is read.
    if (set && !ParseSet(args.mid(1), &hours, &off)) {
        report.commandCode = ExitCode::Usage;
        return;
    }
    m_seq.Open();
    // As the window: Set works on what Get has shown.
    if (!m_seq.Read()) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        // When the read fails, every field is still listed, with no value and the state "not
        // read".
        for (const Row& row : TimedReleaseFields().rows)
            AddValue(report, QLatin1String(row.key), QJsonValue(), QLatin1String(row.unit),
                     QStringLiteral("not read"));
        return;
    }
    if (set) {
        // "off" is the Disable option with the hours box as read (validated first, as there);
        // hours alone enable.
        const bool disable = off.value_or(false);
        // A null hours string means no hours were given, so the hours read into m_hours are
        // written back unchanged; "off" given alone keeps those hours.
        const bool written = m_seq.Write(hours.isNull() ? m_hours : hours, disable);
        report.json["written"] = written;
        report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
        if (!written) {
            report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
            return;
        }
        // Read again so the report shows what the unit holds after the write.
        m_seq.Read();
    }
    const clsTimedRelease& t = m_seq.TimedRelease();
    const bool disabled = m_option == 1;
    ReportValues(report, set ? QStringLiteral("written") : QStringLiteral("good"));
    report.text << QStringLiteral("timed release: %1")
                       .arg(disabled ? QStringLiteral("off") : m_hours + QStringLiteral(" h"));
    // Time left is shown only when the timed release is enabled and its record says the time left
    // is valid.
    if (!disabled && t.TimeLeftIsOK())
        report.text << QStringLiteral("time left: %1 h").arg(m_timeLeft);
}

void ConsoleTimedRelease::ReportValues(Report& report, const QString& goodState) const {
    const clsTimedRelease& t = m_seq.TimedRelease();
    const FieldTable<clsTimedRelease>& table = TimedReleaseFields();
    const int16_t fw = m_objects.firmware.FWVersion();
    for (const Row& row : table.rows) {
        // No time runs down while the timed release is disabled.
        const bool shown = row.param != TimedReleaseParam::TimeLeft || !t.TimedReleaseIsDisabled();
        const bool ok = shown && table.readOK(t, row.param);
        // Read-only fields report "good". Writable fields report "good" after a get and "written"
        // after a set, unless they are out of range.
        const QString state = !shown         ? QStringLiteral("not read")
                              : !ok          ? QStringLiteral("invalid")
                              : row.readOnly ? QStringLiteral("good")
                                             : goodState;
        AddValue(report, QLatin1String(row.key), ok ? row.Json(t, fw) : QJsonValue(),
                 QLatin1String(row.unit), state);
    }
}
