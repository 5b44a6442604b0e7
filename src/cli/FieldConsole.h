#pragma once

#include "cli/CliReport.h"
#include "cli/ExitCode.h"
#include "params/FieldTable.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The console's get and set of a parameter group, walking the group's table.

// How a text line shows a value read that is not valid.
enum class InvalidLine {
    Suffix,  // "tat: 61.5 (invalid)"
    Replace, // "scale: invalid"
};

// Every row of the group as read: a member of the report's values (the value as a JSON number
// or list name, the unit apart, the state "good", "invalid" or "not held"), the same under
// report.json[table.group], and a text line for each row the firmware holds.
template <class Group>
void ReportGroupFields(Report& report, const FieldTable<Group>& table, const Group& read,
                       int16_t fw, bool hasBeenRead, InvalidLine style) {
    QJsonObject group;
    for (const FieldInfo<Group>& row : table.rows) {
        const QString key = QString::fromLatin1(row.key);
        const QString unit = QString::fromLatin1(row.unit);
        if (!table.enabled(read, fw, row.param)) {
            group[key] = QJsonObject{{"state", QStringLiteral("not held")}};
            AddValue(report, key, QJsonValue(), unit, QStringLiteral("not held"));
            continue;
        }
        const bool ok = hasBeenRead && table.readOK(read, row.param);
        const QString state = ok ? QStringLiteral("good") : QStringLiteral("invalid");
        const QString text = row.Format(read, fw);
        const bool blank = !ok && style == InvalidLine::Replace;
        group[key] = QJsonObject{{"value", blank ? QString() : text}, {"state", state}};
        AddValue(report, key, blank ? QJsonValue() : row.Json(read, fw), unit, state);
        if (ok)
            report.text << key + QStringLiteral(": ") + text;
        else if (style == InvalidLine::Suffix)
            report.text << key + QStringLiteral(": ") + text + QStringLiteral(" (invalid)");
        else
            report.text << key + QStringLiteral(": invalid");
    }
    report.json[QLatin1String(table.group)] = group;
}

// Why a set field was refused: the lines for standard error and the exit code.
struct FieldRefusal {
    QStringList lines;
    ExitCode code = ExitCode::Usage;
};

// KEY=VALUE of a group's set: the row is found, asked whether the firmware holds it, the text
// parsed by the row's syntax and the value handed to apply(row, value), which enters it as
// the window would and answers whether the group took it. Refusals name the field and what
// it allows. prefix starts each message ("general set").
template <class Group, class Apply>
bool SetGroupField(const FieldTable<Group>& table, const Group& edit, int16_t fw,
                   const QString& prefix, const QString& key, const QString& text, Apply apply,
                   FieldRefusal* refusal) {
    auto refuse = [&](ExitCode code, const QString& line) {
        refusal->code = code;
        refusal->lines << prefix + QStringLiteral(": ") + line + QLatin1Char('.');
        return false;
    };
    const FieldInfo<Group>* row = table.Find(key);
    if (!row || row->readOnly)
        return refuse(ExitCode::Usage, QStringLiteral("unknown field \"%1\"").arg(key));
    if (!table.enabled(edit, fw, row->param))
        return refuse(ExitCode::Validation, QStringLiteral("this firmware holds no %1").arg(key));
    const FieldParse parsed = row->Parse(edit, fw, text);
    if (parsed.refusal == FieldParse::Refusal::Syntax)
        return refuse(ExitCode::Usage, parsed.message);
    if (parsed.refusal == FieldParse::Refusal::Range) {
        refuse(ExitCode::Validation, parsed.message);
        refusal->lines << prefix + QStringLiteral(": ") + key + QStringLiteral(" allows ") +
                              FieldText::Allowed(row->SyntaxOf(edit, fw)) + QLatin1Char('.');
        return false;
    }
    if (!apply(*row, parsed.value))
        return refuse(ExitCode::Validation, QStringLiteral("%1=%2 is out of range").arg(key, text));
    return true;
}

// The settable keys of a table with what each allows, one a line, for the usage text.
template <class Group> QString GroupFieldHelp(const FieldTable<Group>& table, const Group& sample) {
    QString help;
    for (const FieldInfo<Group>& row : table.rows) {
        if (row.readOnly)
            continue;
        QString allowed = FieldText::Allowed(row.SyntaxOf(sample, 0));
        if (*row.unit)
            allowed += QStringLiteral(" (") + QLatin1String(row.unit) + QLatin1Char(')');
        help += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(row.key) + QStringLiteral("=..."), -27)
                    .arg(allowed);
    }
    return help;
}
