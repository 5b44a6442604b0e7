/*
 * Implements config save, diff and apply on top of UnitConfigJob. Run sends "save" to Save, and
 * every other subcommand to Diff, which applies only for "apply". Save checks the group names and
 * the target file before reading the unit, and writes the file only when the read was whole. Diff
 * loads and checks the file before touching the unit, then compares or applies, and reports each
 * row through ReportRows. The view overrides route the job's step and status text into the
 * progress line, with the current step as a prefix. Run clears that line once the command ends.
 */
#include "cli/ConsoleConfig.h"

#include "cli/ConsoleMainView.h"
#include "cli/PasswordReader.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace {

// "-" stands for a value there is none of.
QString ValueText(const QJsonValue& v) {
    // A value whose text is empty is shown as "-".
    const QString text = ConfigFile::ValueText(v);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// These are the words used for the JSON "state" field. An enum value not listed here gives an
// empty string.
QString StateName(ConfigRow::State state) {
    switch (state) {
    case ConfigRow::State::Same:
        return QStringLiteral("same");
    case ConfigRow::State::Differs:
        return QStringLiteral("differs");
    case ConfigRow::State::NotHeld:
        return QStringLiteral("not held");
    case ConfigRow::State::NotRead:
        return QStringLiteral("not read");
    }
    return {};
}

// These are the words used for the JSON "check" field, which is written only for applied rows.
QString CheckName(ConfigRow::Check check) {
    switch (check) {
    case ConfigRow::Check::None:
        return QStringLiteral("not applied");
    case ConfigRow::Check::Verified:
        return QStringLiteral("verified");
    case ConfigRow::Check::NotVerified:
        return QStringLiteral("not verified");
    }
    return {};
}

} // namespace

ConsoleConfig::ConsoleConfig(MainSequence& main, ConsoleMainView& mainView, ProgramObjects& objects,
                             ConsoleProgress& progress, Options options)
    : m_progress(progress), m_options(std::move(options)), m_job(*this, objects, main, mainView) {}

void ConsoleConfig::ShowStatus(const QString& text) {
    // With a step set, the status is appended to it. For example, step "Step 2 of 6: Read depth"
    // and status "Reading" show as "Step 2 of 6: Read depth - Reading".
    m_progress.SetLabel(m_step.isEmpty() ? text : m_step + QStringLiteral(" - ") + text);
}

void ConsoleConfig::ShowStep(const StepProgress& progress) {
    // Progress with zero steps clears the step, so later statuses are shown alone.
    m_step = progress.steps > 0 ? progress.text() : QString();
    m_progress.SetLabel(m_step);
}

std::optional<QString> ConsoleConfig::AskDepthPassword() {
    // The progress line is cleared first so the password prompt does not share a line with it.
    m_progress.Clear();
    return ReadPassword(m_options.passwordFile, QStringLiteral("Depth password: "));
}

void ConsoleConfig::Run(const QStringList& args, Report& report) {
    // Any subcommand other than "save" and "apply", or a missing one, is handled as a diff.
    const QString sub = args.value(0);
    const QString path = args.value(1);
    // The file path goes into the JSON whatever the subcommand. A missing path is recorded as an
    // empty string.
    report.json["file"] = path;
    if (sub == QLatin1String("save"))
        Save(path, report);
    else
        Diff(path, report, sub == QLatin1String("apply"));
    m_progress.Clear();
}

bool ConsoleConfig::Load(const QString& path, UnitConfiguration* config, Report& report) {
    const ConfigFileRead read = ConfigFile::ReadFile(path);
    if (!read.ok()) {
        // Each problem the reader found is printed on its own line, prefixed "config: ".
        for (const QString& line : read.Lines(path))
            ConsoleError(QStringLiteral("config: ") + line);
        report.text << QStringLiteral("Nothing was sent: the file was refused.");
        report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        return false;
    }
    *config = read.config;
    return true;
}

void ConsoleConfig::Save(const QString& path, Report& report) {
    // Every requested group must exist before anything else is done. The first unknown group stops
    // the run with a usage error and the full list of group names.
    for (const QString& group : m_options.groups)
        if (!FindConfigGroup(group)) {
            QStringList names;
            for (const ConfigGroupInfo& g : ConfigGroups())
                names << g.name;
            ConsoleError(QStringLiteral("config save: no group \"%1\"; the groups are %2.")
                             .arg(group, names.join(QStringLiteral(", "))));
            report.commandCode = ExitCode::Usage;
            return;
        }
    // The target is checked before the unit is read: a long read for nothing helps nobody.
    QString why;
    if (!ConfigFile::WritableTarget(path, &why)) {
        ConsoleError(QStringLiteral("config save: ") + why + QLatin1Char('.'));
        report.commandCode = ExitCode::Validation;
        return;
    }
    UnitConfiguration config;
    m_job.SetFileName(path);
    // The job reads the unit into config. Its problems are printed even when the read succeeds.
    const Result code = m_job.Save(m_options.groups, &config);
    for (const QString& problem : m_job.Problems())
        ConsoleError(QStringLiteral("config save: ") + problem + QLatin1Char('.'));
    QJsonArray groups;
    // Every value read is reported, in both the JSON and the text, even when the read was not
    // whole. The decision not to save comes afterwards.
    for (const ConfigSection& section : config.sections) {
        groups.append(section.group);
        for (const ConfigValue& v : section.values) {
            AddValue(report, section.group + QLatin1Char('.') + v.key, v.value, QString(),
                     QStringLiteral("good"));
            report.text << section.group + QLatin1Char('.') + v.key + QStringLiteral(": ") +
                               ValueText(v.value);
        }
    }
    report.json["groups"] = groups;
    if (code != Result::Ok) {
        // A configuration that is not whole is not saved: it would be applied as if it were.
        report.commandCode = WorseOf(report.commandCode, ExitCodeOf(code));
        report.json["saved"] = false;
        report.text << QStringLiteral("Not saved: the unit could not be read in full.");
        return;
    }
    // Writing can still fail after WritableTarget accepted the path. The report then says the file
    // was not saved.
    if (!ConfigFile::WriteFile(path, config, &why)) {
        ConsoleError(QStringLiteral("config save: ") + why + QLatin1Char('.'));
        report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        report.json["saved"] = false;
        return;
    }
    report.json["saved"] = true;
    report.text << QStringLiteral("Saved %1").arg(path);
}

// The JSON receives every row, but the text lists only the rows worth reading. With applied set, a
// row is also listed when a check was made on it. A group heading is printed whenever the group
// changes from the previous listed row, so rows of one group are expected to be adjacent.
void ConsoleConfig::ReportRows(const QList<ConfigRow>& rows, bool applied, Report& report) {
    QJsonArray results;
    QString group;
    for (const ConfigRow& row : rows) {
        QJsonObject o{{"group", row.group},
                      {"key", row.key},
                      {"unit", row.unit},
                      {"file", row.file},
                      {"state", StateName(row.state)}};
        if (applied)
            o["check"] = CheckName(row.check);
        if (!row.note.isEmpty())
            o["note"] = row.note;
        results.append(o);
        // For example, a diff row in state Same is skipped. An applied row in state Same whose
        // check is Verified is still listed, as "value verified".
        const bool listed =
            applied ? row.check != ConfigRow::Check::None || row.state != ConfigRow::State::Same
                    : row.state != ConfigRow::State::Same;
        if (!listed)
            continue;
        if (row.group != group) {
            group = row.group;
            report.text << group + QLatin1Char(':');
        }
        QString line = QStringLiteral("  %1: ").arg(row.key);
        // The cases are tried in order. A value the firmware does not hold is reported as such
        // even if it has a check, and a value not read with no check shows "not read".
        if (row.state == ConfigRow::State::NotHeld)
            line += QStringLiteral("not held by this unit's firmware, not applied");
        else if (row.state == ConfigRow::State::NotRead && row.check == ConfigRow::Check::None)
            line += QStringLiteral("not read");
        else if (applied && row.check == ConfigRow::Check::Verified)
            line += ValueText(row.file) + QStringLiteral(" verified");
        else if (applied && row.check == ConfigRow::Check::NotVerified)
            line += ValueText(row.unit) + QStringLiteral(" -> ") + ValueText(row.file) +
                    QStringLiteral(" NOT VERIFIED");
        else
            line += ValueText(row.unit) + QStringLiteral(" -> ") + ValueText(row.file);
        report.text << line;
    }
    report.json["results"] = results;
}

void ConsoleConfig::Diff(const QString& path, Report& report, bool apply) {
    UnitConfiguration config;
    if (!Load(path, &config, report))
        return;
    QList<ConfigRow> rows;
    Result code = Result::Ok;
    m_job.SetFileName(path);
    if (apply)
        code = m_job.Apply(config, m_options.dryRun, &rows);
    else
        code = m_job.Compare(config, &rows);
    for (const QString& problem : m_job.Problems())
        ConsoleError(QStringLiteral("config %1: ").arg(apply ? "apply" : "diff") + problem +
                     QLatin1Char('.'));
    // A dry run reports its rows like a diff, without a check column. Only a real apply reports
    // checks.
    const bool written = apply && !m_options.dryRun;
    ReportRows(rows, written, report);
    const bool differs = UnitConfigJob::AnyDiffers(rows);
    report.json["differs"] = differs;
    if (apply) {
        QJsonArray groups;
        for (const QString& g : m_job.Written())
            groups.append(g);
        report.json["written"] = groups;
        report.json["dryRun"] = m_options.dryRun;
        if (m_options.dryRun)
            report.text << (differs ? QStringLiteral("Dry run: nothing written.")
                                    : QStringLiteral("The unit holds the configuration."));
        else if (!m_job.Written().isEmpty())
            report.text
                << QStringLiteral("Written: %1").arg(m_job.Written().join(QStringLiteral(", ")));
        else if (code == Result::Ok)
            report.text << QStringLiteral("Nothing to write: the unit holds the configuration.");
    } else if (code == Result::Ok) {
        report.text << (differs ? QStringLiteral("The unit differs from the configuration.")
                                : QStringLiteral("The unit holds the configuration."));
    }
    // A failed job's code takes precedence. Otherwise a difference raises Differs only for a diff
    // or a dry run; a real apply that found differences and wrote them does not.
    if (code != Result::Ok)
        report.commandCode = WorseOf(report.commandCode, ExitCodeOf(code));
    else if (differs && (!apply || m_options.dryRun))
        report.commandCode = WorseOf(report.commandCode, ExitCode::Differs);
}
