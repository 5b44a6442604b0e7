#pragma once

#include "params/FieldTable.h"
#include "production/JsonPositions.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A unit's configuration as a file: one section per parameter group, each keyed by the group's
// field-table keys with values in the console's value syntax ("tat": 375, "gain": "low").
// A file may hold only some groups or fields; only those are compared or applied.

// One settable field of a group as the file knows it, before any unit is read.
struct ConfigFieldInfo {
    QString key;
    // The value checked as far as it can be without the unit: its kind always, its range when
    // the range does not follow the firmware (the gain's list, the variable TAT's range do).
    std::function<FieldParse(const QJsonValue&)> check;
    // What the field allows, for messages.
    QString allowed;
    // The field in the file's JSON Schema.
    QJsonObject schema;
};

// A parameter group as the file knows it.
struct ConfigGroupInfo {
    QString name; // the file's section: navigation, general, depth, multitat, timedRelease
    QList<ConfigFieldInfo> fields;
    const ConfigFieldInfo* Find(const QString& key) const;
    QStringList Keys() const;
};

// The groups in the order a file lists them and Apply writes them (navigation last).
const QList<ConfigGroupInfo>& ConfigGroups();
const ConfigGroupInfo* FindConfigGroup(const QString& name);

// A field's JSON Schema: its type, and its names or range where they do not follow the
// firmware.
QJsonObject ConfigFieldSchema(const FieldSyntax& syntax, bool choiceFollowsFirmware,
                              const QString& unit);

// The settable rows of a table as the file's fields.
template <class Group>
ConfigGroupInfo MakeConfigGroup(const QString& name, const FieldTable<Group>& table) {
    ConfigGroupInfo info;
    info.name = name;
    for (const FieldInfo<Group>& row : table.rows) {
        if (row.readOnly)
            continue;
        ConfigFieldInfo field;
        field.key = QString::fromLatin1(row.key);
        FieldSyntax syntax = row.SyntaxOf(Group(), 0);
        // A syntax that follows the firmware is checked for its kind only until the unit is
        // known.
        if (row.syntaxAt && syntax.kind != FieldKind::Choice) {
            syntax.minimum.reset();
            syntax.maximum.reset();
            syntax.step = 0;
            syntax.listed = false;
        }
        const bool choiceFollowsFirmware = row.syntaxAt && syntax.kind == FieldKind::Choice;
        field.allowed = FieldText::Allowed(syntax);
        field.schema =
            ConfigFieldSchema(syntax, choiceFollowsFirmware, QString::fromLatin1(row.unit));
        field.check = [key = field.key, syntax, choiceFollowsFirmware](const QJsonValue& v) {
            if (choiceFollowsFirmware) {
                // Which names exist depends on the firmware: only that it is a name.
                if (v.isString())
                    return FieldParse{v.toString(), FieldParse::Refusal::None, {}};
                return FieldParse{
                    {}, FieldParse::Refusal::Syntax, QStringLiteral("%1 needs a name").arg(key)};
            }
            if (syntax.kind == FieldKind::Text && !v.isString())
                return FieldParse{
                    {}, FieldParse::Refusal::Syntax, QStringLiteral("%1 needs a text").arg(key)};
            if ((syntax.kind == FieldKind::Number || syntax.kind == FieldKind::Whole) &&
                !v.isDouble())
                return FieldParse{
                    {}, FieldParse::Refusal::Syntax, QStringLiteral("%1 needs a number").arg(key)};
            if (syntax.kind == FieldKind::Choice && !v.isString())
                return FieldParse{
                    {}, FieldParse::Refusal::Syntax, QStringLiteral("%1 needs a name").arg(key)};
            return FieldText::FromJson(key, syntax, v);
        };
        info.fields << field;
    }
    return info;
}

// Where the file came from: for information, never applied.
struct ConfigOrigin {
    QString serialNumber;
    QString firmware;
    QString typeNumber;
    QString programVersion;
};

struct ConfigValue {
    QString key;
    QJsonValue value;
    TextPosition at;
};

struct ConfigSection {
    QString group;
    TextPosition at;
    QList<ConfigValue> values; // in the order of the group's fields
    const ConfigValue* Find(const QString& key) const;
};

struct UnitConfiguration {
    QString savedAt; // ISO 8601, UTC
    ConfigOrigin savedFrom;
    QList<ConfigSection> sections; // in the order of ConfigGroups()
    const ConfigSection* Section(const QString& group) const;
    ConfigSection& AddSection(const QString& group);
};

// Why a file was refused, and where.
struct ConfigProblem {
    TextPosition at;
    QString text;
};

struct ConfigFileRead {
    UnitConfiguration config;
    QList<ConfigProblem> problems;
    bool ok() const { return problems.isEmpty(); }
    // "FILE: line 4, column 12: general: tat=5000 is ...", one a problem.
    QStringList Lines(const QString& fileName) const;
};

namespace ConfigFile {
inline constexpr char kFormat[] = "vuzedurivez-configuration";
inline constexpr int kVersion = 1;
// A file a little over what the largest unit makes is not a configuration.
inline constexpr qint64 kMaxBytes = 1 << 20;

// Every problem of the text (not JSON, another format or a newer version, unknown groups and
// keys, wrong types, values outside a field's range) with its place.
ConfigFileRead Parse(const QByteArray& text);
// The file's text: UTF-8, two-space indents, the groups and fields in table order.
QByteArray Format(const UnitConfiguration& config);
// The file's JSON Schema (draft 2020-12), made from the groups' tables; the shipped schema
// file is this text.
QByteArray Schema();
// A value as a line or a table shows it: a number in its shortest form, a name as it is, ""
// for none.
QString ValueText(const QJsonValue& value);
// Parse of a file: one that is missing, not a regular file or too large is refused with its
// cause, as a problem without a place.
ConfigFileRead ReadFile(const QString& path);
// Whether path may be written: it does not exist yet or is a regular file. False with why.
bool WritableTarget(const QString& path, QString* why);
// Writes the whole file or nothing (SafeFile: a temporary file beside it, synced, renamed over
// the target). False with why.
bool WriteFile(const QString& path, const UnitConfiguration& config, QString* why);
} // namespace ConfigFile
