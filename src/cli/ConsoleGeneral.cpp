/*
 * Implements general get and general set on the settings window's general sequence, plus the two
 * spanwave values of the navigation Set. Run sends get to Read then ReportValues, and set to Set.
 * Set checks every argument's name and number syntax before the unit is touched. It runs the main
 * Get first when a spanwave value is given, reads, and enters each value through Apply or
 * ApplySpanwave. It writes only when SetAllowed permits. The values reported after a write are
 * those the sequence read back.
 */
#include "cli/ConsoleGeneral.h"

#include "core/NumberFormat.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QJsonObject>
#include <array>
#include <cstdio>

namespace {

// The spanwave values the window shows beside the general ones; they belong to the
// navigation Set, not to the general table.
struct SpanwaveField {
    const char* name;
    const char* help;
};
// These two names are accepted by general set in addition to the table's rows. They are handled by
// ApplySpanwave.
constexpr SpanwaveField kSpanwaveFields[] = {
    {"interrogate", "spanwave scheme: interrogation channel, e.g. MF3"},
    {"command-address", "spanwave scheme: command address NNNN"},
};

bool IsSpanwaveField(const QString& name) {
    for (const SpanwaveField& f : kSpanwaveFields)
        if (name == QLatin1String(f.name))
            return true;
    return false;
}

void Err(const QString& text) {
    ConsoleError(text);
}

} // namespace

ConsoleGeneral::ConsoleGeneral(MainSequence& main, ProgramObjects& objects,
                               ConsoleProgress& progress, const FieldTable<clsGeneral>& fields)
    : m_main(main), m_objects(objects), m_fields(fields), m_view(progress),
      m_seq(m_view, objects, main, fields) {}

// The help comes from a default clsGeneral, since no firmware has been read yet. Each spanwave
// name plus "=..." is padded on the right to 27 characters, so "interrogate=..." (15 characters)
// gets 12 spaces before its help text.
QString ConsoleGeneral::FieldHelp() {
    // Before a firmware is known: the four-step gain and the narrow variable TAT range.
    QString text = GroupFieldHelp(GeneralFields(), clsGeneral());
    for (const SpanwaveField& f : kSpanwaveFields)
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(f.name) + QStringLiteral("=..."), -27)
                    .arg(QString::fromLatin1(f.help));
    return text;
}

void ConsoleGeneral::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("get") && args.size() == 1) {
        Read(report);
        ReportValues(report);
    } else if (sub == QLatin1String("set") && args.size() > 1) {
        Set(args.mid(1), report);
    } else {
        Err(QStringLiteral("general: expected \"get\" or \"set FIELD=VALUE...\"."));
        report.commandCode = ExitCode::Usage;
    }
}

bool ConsoleGeneral::Read(Report& report) {
    // The sequence is opened before every read.
    m_seq.Open();
    const Result code = m_seq.Read();
    if (code != Result::Ok)
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
    return code == Result::Ok;
}

bool ConsoleGeneral::ApplySpanwave(const QString& field, const QString& value, ExitCode* code) {
    *code = ExitCode::Usage;
    if (!m_seq.SpanwaveMode()) {
        Err(QStringLiteral("general set: %1 belongs to the spanwave scheme.").arg(field));
        return false;
    }
    if (field == QLatin1String("interrogate")) {
        // The value must equal a channel's string exactly. Channels 0 to 15 are tried, and the
        // first match is chosen.
        for (int32_t c = 0; c <= 15; ++c) {
            if (clsSpanwaveParams::VendrakosIntChanString(c) == value) {
                m_seq.IntChanChosen(c);
                return true;
            }
        }
        Err(QStringLiteral("general set: no interrogation channel \"%1\".").arg(value));
        return false;
    }
    // The address is entered first and then judged by the spanwave parameters' own check.
    m_seq.CmdAddressEntered(value);
    if (!m_objects.spanwave.CmdAddressIsOK()) {
        Err(QStringLiteral("general set: command address \"%1\" is not valid.").arg(value));
        *code = ExitCode::Validation;
        return false;
    }
    return true;
}

bool ConsoleGeneral::Apply(const QString& field, const QString& value, ExitCode* code) {
    if (IsSpanwaveField(field))
        return ApplySpanwave(field, value, code);
    FieldRefusal refusal;
    // As the window: the value goes into the edit copy and is checked there.
    auto enter = [this](const FieldInfo<clsGeneral>& row, const QVariant& v) {
        row.set(m_objects.generalEdit, v);
        return m_seq.Entered(row.param);
    };
    if (SetGroupField(m_fields, m_objects.generalEdit, m_seq.Firmware(),
                      QStringLiteral("general set"), field, value, enter, &refusal))
        return true;
    for (const QString& line : refusal.lines)
        Err(line);
    *code = refusal.code;
    return false;
}

void ConsoleGeneral::Set(const QStringList& fields, Report& report) {
    QList<QPair<QString, QString>> parsed;
    for (const QString& arg : fields) {
        const int eq = arg.indexOf(QLatin1Char('='));
        // eq <= 0 refuses both a missing "=" and an empty name such as "=3".
        if (eq <= 0) {
            Err(QStringLiteral("general set: expected FIELD=VALUE, not \"%1\".").arg(arg));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString name = arg.left(eq);
        const FieldInfo<clsGeneral>* row = m_fields.Find(name);
        // Read-only rows are refused like unknown names, unless the name is a spanwave field.
        if ((!row || row->readOnly) && !IsSpanwaveField(name)) {
            Err(QStringLiteral("general set: unknown field \"%1\".").arg(name));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString value = arg.mid(eq + 1);
        // A number box given text is a mistake of the command line: the unit is not read.
        const bool number =
            row && row->SyntaxOf(m_objects.generalEdit, 0).kind != FieldKind::Choice;
        if (number && !IsNumericText(value)) {
            Err(QStringLiteral("general set: %1 needs a number, not \"%2\".").arg(name, value));
            report.commandCode = ExitCode::Usage;
            return;
        }
        parsed.append({name, value});
    }
    // The spanwave values are the navigation Set's: the main read tells the scheme first,
    // as the main window has when it opens the settings window.
    for (const auto& [name, value] : parsed)
        if (IsSpanwaveField(name)) {
            m_main.Get();
            break;
        }
    if (!Read(report)) {
        ReportValues(report);
        return;
    }
    for (const auto& [name, value] : parsed) {
        ExitCode code = ExitCode::Usage;
        if (!Apply(name, value, &code)) {
            report.commandCode = WorseOf(report.commandCode, code);
            return;
        }
    }
    // When nothing can be written but a value differs, the unit holds a value the Set would
    // refuse. That is reported as a validation error.
    if (!m_seq.SetAllowed()) {
        bool anyDiffers = m_seq.SpanwaveChanged();
        for (const FieldInfo<clsGeneral>& row : m_fields.rows)
            anyDiffers = anyDiffers || (m_seq.Enabled(row.param) && m_seq.Differs(row.param));
        if (anyDiffers) {
            // As the window's Set button: a value the unit holds out of range blocks it.
            Err(QStringLiteral("general set: a value read is not valid; set it as well."));
            report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        }
        report.json["written"] = false;
        report.text << QStringLiteral("Nothing to write");
        ReportValues(report);
        return;
    }
    const bool written = m_seq.Write();
    report.json["written"] = written;
    // The values reported are those read back from the unit after the write.
    report.json["verified"] = m_seq.Verified();
    report.text << (!written           ? QStringLiteral("Not written")
                    : m_seq.Verified() ? QStringLiteral("Written, verified")
                                       : QStringLiteral("Written, not verified"));
    // A write that was not verified raises the code just as a failed write does.
    if (!written || !m_seq.Verified())
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
    ReportValues(report);
}

void ConsoleGeneral::ReportValues(Report& report) const {
    ReportGroupFields(report, m_fields, m_objects.general, m_seq.Firmware(),
                      m_objects.general.HasBeenRead(), InvalidLine::Suffix);
    if (m_seq.SpanwaveMode()) {
        const clsSpanwaveParams& sw = m_objects.spanwave;
        // The two spanwave values are added to the "general" object that ReportGroupFields wrote,
        // and the object is stored back.
        QJsonObject values = report.json["general"].toObject();
        values["interrogate"] = QJsonObject{
            {"value", clsSpanwaveParams::VendrakosIntChanString(sw.VendrakosIntChan())}};
        values["command-address"] = QJsonObject{{"value", sw.CmdAddressString()}};
        report.json["general"] = values;
    }
}
