/*
 * Gets and sets one window's settings group from the command line, driven by a field table, the
 * group's range check and an optional after-set hook. RunSettingsGroup parses every FIELD=VALUE
 * first and applies them to a copy in table order. It then rechecks every affected field against
 * that copy, and only if all pass does it replace the caller's settings and report each field.
 * ReportValues and Refusal format the report lines and refusal messages, and SettingsGroupHelp
 * builds the usage lines from the same table.
 */
#include "cli/ConsoleSettingsFields.h"

#include "config/clsSettings.h"
#include "testbench/ToneboxParams.h"
#include "transceiver/TransceiverFields.h"
#include "transceiver/clsTransceiver.h"

#include <QMap>
#include <QSet>
#include <cstdio>

namespace {

using Field = FieldInfo<clsSettings>;

// Writes straight to standard error rather than through ConsoleError, so no prompter records these
// refusals.
void Err(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString WithUnit(const QString& text, const Field& field) {
    // An empty unit string adds nothing; a unit of "s" turns "10" into "10 s".
    return *field.unit ? text + QLatin1Char(' ') + QLatin1String(field.unit) : text;
}

// "range-wait=12 is outside 0.1 to 10.0 s", "sample-time is one of 0.5|1.5|...".
QString Refusal(const Field& field, const FieldSyntax& syntax, const QString& value) {
    if (syntax.kind == FieldKind::Choice)
        return QStringLiteral("%1 is one of %2")
            .arg(QLatin1String(field.key), FieldText::Allowed(syntax));
    return QStringLiteral("%1=%2 is outside %3")
        .arg(QLatin1String(field.key), value, WithUnit(FieldText::Allowed(syntax), field));
}

void ReportValues(const SettingsGroup& group, const clsSettings& settings,
                  const QSet<QString>& changed, Report& report) {
    for (const Field& f : group.table->rows) {
        const QString key = QLatin1String(f.key);
        const bool ok = group.inRange(settings, f);
        // A field that is out of range reads "invalid" even if it was just set. Otherwise it reads
        // "set" if this command changed it, and "good" if not.
        const QString state = !ok                     ? QStringLiteral("invalid")
                              : changed.contains(key) ? QStringLiteral("set")
                                                      : QStringLiteral("good");
        AddValue(report, key, f.Json(settings, 0), QLatin1String(f.unit), state);
        const QString text = f.Format(settings, 0);
        report.text << QStringLiteral("%1: %2%3")
                           .arg(key, WithUnit(text, f),
                                ok ? QString() : QStringLiteral(" (invalid)"));
    }
}

} // namespace

SettingsGroup ToneboxGroup() {
    SettingsGroup group;
    group.table = &ToneboxParams::Fields();
    group.inRange = &ToneboxParams::InRange;
    return group;
}

SettingsGroup TransceiverGroup() {
    SettingsGroup group;
    group.table = &TransceiverFields();
    group.inRange = &TransceiverSettingOK;
    // As the window's channel list: a channel with a fixed turn-around time brings it.
    group.afterSet = [](clsSettings& s, const Field& f) {
        if (QLatin1String(f.key) != QLatin1String("pkb-channel"))
            return;
        const int16_t combo = clsTransceiver::TATCombo(s.TcvrPKBChannel());
        if (combo == 0 || combo == 1)
            s.setTargetTAT(combo);
    };
    return group;
}

void RunSettingsGroup(const SettingsGroup& group, const QStringList& args, clsSettings& settings,
                      Report& report) {
    const QString name = QLatin1String(group.table->group);
    const QString sub = args.value(0);
    // "get" takes no further arguments, and "set" needs at least one FIELD=VALUE.
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() > 1;
    if (!get && !set) {
        Err(QStringLiteral("%1: expected \"get\" or \"set FIELD=VALUE...\".").arg(name));
        report.commandCode = ExitCode::Usage;
        return;
    }
    if (get) {
        ReportValues(group, settings, {}, report);
        return;
    }
    const QString prefix = name + QStringLiteral(" set: ");
    QMap<QString, QString> given;
    for (const QString& arg : args.mid(1)) {
        const int eq = arg.indexOf(QLatin1Char('='));
        // eq <= 0 refuses both a missing '=' and an empty key such as "=5".
        if (eq <= 0) {
            Err(prefix + QStringLiteral("expected FIELD=VALUE, not \"%1\".").arg(arg));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString key = arg.left(eq);
        const Field* f = group.table->Find(key);
        if (!f || f->readOnly) {
            Err(prefix + QStringLiteral("unknown field \"%1\".").arg(key));
            report.commandCode = ExitCode::Usage;
            return;
        }
        // A repeated field is refused rather than letting the later value win.
        if (given.contains(key)) {
            Err(prefix + QStringLiteral("the field \"%1\" is given twice.").arg(key));
            report.commandCode = ExitCode::Usage;
            return;
        }
        given.insert(key, arg.mid(eq + 1));
    }
    // In the table's order, on a copy: a field whose range follows another (the depth scale
    // and its sensor) is checked against the value given for that other.
    clsSettings edited = settings;
    QSet<QString> changed;
    for (const Field& f : group.table->rows) {
        const QString key = QLatin1String(f.key);
        if (!given.contains(key))
            continue;
        const QString value = given.value(key);
        // The syntax is taken from the edited copy, so a dependent field sees the values set
        // earlier in this loop.
        const FieldSyntax syntax = f.SyntaxOf(edited, 0);
        const FieldParse parsed = FieldText::Parse(key, syntax, value);
        if (!parsed.ok()) {
            const bool range = parsed.refusal == FieldParse::Refusal::Range;
            Err(prefix + (range ? Refusal(f, syntax, value) : parsed.message) + QLatin1Char('.'));
            // A range refusal from the parser is a Validation failure; any other parse failure is
            // a Usage failure.
            report.commandCode = range ? ExitCode::Validation : ExitCode::Usage;
            return;
        }
        f.set(edited, parsed.value);
        // The hook runs on the copy. For the transceiver group, a pkb-channel whose TAT combo is 0
        // or 1 also sets the target TAT before later fields are checked.
        if (group.afterSet)
            group.afterSet(edited, f);
        changed.insert(key);
    }
    // A field set now must hold as the window's OK would have it; so must one whose range
    // another field decides, unless the settings file already held it out of range.
    for (const Field& f : group.table->rows) {
        const QString key = QLatin1String(f.key);
        // A dependent field is one whose syntax follows other fields and which was in range before
        // the edit. A field that was already out of range in the settings is not refused for
        // staying so.
        const bool dependent = f.syntaxAt && group.inRange(settings, f);
        if ((changed.contains(key) || dependent) && !group.inRange(edited, f)) {
            Err(prefix + Refusal(f, f.SyntaxOf(edited, 0), f.Format(edited, 0)) + QLatin1Char('.'));
            report.commandCode = ExitCode::Validation;
            return;
        }
    }
    // This is reached only when every check passed, so any refusal leaves the caller's settings
    // untouched.
    settings = edited;
    report.text << QStringLiteral("Set for this run; the settings file is unchanged.");
    ReportValues(group, settings, changed, report);
}

QString SettingsGroupHelp(const FieldTable<clsSettings>& table) {
    QString text;
    for (const Field& f : table.rows) {
        if (f.readOnly)
            continue;
        // A field whose range follows other fields has no fixed range to print.
        const QString allowed = f.syntaxAt ? QStringLiteral("a number; its range follows the "
                                                            "fields before it")
                                           : WithUnit(FieldText::Allowed(f.syntax), f);
        // The key with "=..." is left-aligned and padded to 27 characters.
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(f.key) + QStringLiteral("=..."), -27)
                    .arg(allowed);
    }
    return text;
}
