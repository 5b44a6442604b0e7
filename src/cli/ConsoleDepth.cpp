/*
 * Implements depth get and depth set on the depth window's sequence. Run parses and checks every
 * FIELD=VALUE against the settable rows before the unit is read, so a bad command line never
 * touches the unit. A set then puts each value into the depth edit copy through Apply and
 * SetGroupField, and writes only if the sequence allows it. The depth password is asked for
 * through AskDepthPassword only when the sequence calls it. The values reported come from the read
 * depth object.
 */
#include "cli/ConsoleDepth.h"

#include "cli/PasswordReader.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "tasks/ProgramObjects.h"

#include <QJsonObject>
#include <array>
#include <cstdio>

namespace {
void Err(const QString& text) {
    ConsoleError(text);
}

// Returns the keys of the rows that are not read-only, in table order. These are the only names
// depth set accepts.
QStringList SettableKeys(const FieldTable<clsDepth>& table) {
    QStringList keys;
    for (const FieldInfo<clsDepth>& row : table.rows)
        if (!row.readOnly)
            keys << QString::fromLatin1(row.key);
    return keys;
}
} // namespace

ConsoleDepth::ConsoleDepth(ProgramObjects& objects, ConsoleProgress& progress, QString passwordFile,
                           const FieldTable<clsDepth>& fields)
    : m_objects(objects), m_progress(progress), m_passwordFile(std::move(passwordFile)),
      m_fields(fields), m_seq(*this, objects, fields) {}

std::optional<QString> ConsoleDepth::AskDepthPassword() {
    m_progress.Clear();
    return ReadPassword(m_passwordFile, QStringLiteral("Depth password: "));
}

void ConsoleDepth::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    // get takes no further arguments, and set needs at least one FIELD=VALUE.
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() > 1;
    if (!get && !set) {
        Err(QStringLiteral("depth: expected \"get\" or \"set FIELD=VALUE...\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    QList<QPair<QString, QString>> fields;
    const QStringList keys = SettableKeys(m_fields);
    for (const QString& arg : args.mid(1)) {
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString name = arg.left(eq);
        // eq <= 0 refuses both an argument without "=" (eq is -1) and one with an empty name such
        // as "=5". An empty value such as "sensor=" passes here and is left to Apply.
        if (eq <= 0 || !keys.contains(name)) {
            Err(QStringLiteral("depth set: unknown field in \"%1\"; the fields are %2.")
                    .arg(arg, keys.join(QStringLiteral(", "))));
            report.commandCode = ExitCode::Usage;
            return;
        }
        fields.append({name, arg.mid(eq + 1)});
    }

    // The unit is read for get and for set alike. A failed read reports whatever values are held
    // and ends with RejectedReply.
    const Result code = m_seq.Read();
    if (code != Result::Ok) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        ReportValues(report);
        return;
    }
    if (set) {
        // The first refused field stops the command: nothing is written and no values are
        // reported.
        for (const auto& [name, value] : fields) {
            ExitCode why = ExitCode::Usage;
            if (!Apply(name, value, &why)) {
                report.commandCode = WorseOf(report.commandCode, why);
                return;
            }
        }
        bool written = false;
        if (m_seq.SetAllowed()) {
            written = m_seq.Write();
            report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
            // A refused password has told its reason, a validation message.
            if (!written && !m_seq.PasswordRefused())
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        } else {
            report.text << QStringLiteral("Nothing to write");
        }
        report.json["written"] = written;
    }
    ReportValues(report);
}

bool ConsoleDepth::Apply(const QString& field, const QString& value, ExitCode* code) {
    const FieldInfo<clsDepth>* row = m_fields.Find(field);
    // The scales mean nothing without a sensor: the window keeps them until one is chosen.
    const bool scaled = row && row->param >= clsDepth::Scale300Param;
    if (scaled && m_seq.Enabled(row->param) &&
        !m_objects.depthEdit.OKToWrite(clsDepth::SensorParam)) {
        Err(QStringLiteral("depth set: a valid sensor is needed before %1.").arg(field));
        *code = ExitCode::Validation;
        return false;
    }
    FieldRefusal refusal;
    // Entering a value goes through the sequence's EnterField.
    auto enter = [this](const FieldInfo<clsDepth>& r, const QVariant& v) {
        return m_seq.EnterField(r, v);
    };
    if (SetGroupField(m_fields, m_objects.depthEdit, m_seq.Firmware(), QStringLiteral("depth set"),
                      field, value, enter, &refusal))
        return true;
    for (const QString& line : refusal.lines)
        Err(line);
    *code = refusal.code;
    return false;
}

void ConsoleDepth::ReportValues(Report& report) const {
    // Reports from the depth object itself, with invalid values replaced rather than suffixed as
    // the general command does.
    ReportGroupFields(report, m_fields, m_objects.depth, m_seq.Firmware(),
                      m_objects.depth.HasBeenRead(), InvalidLine::Replace);
}
