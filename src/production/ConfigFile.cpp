/*
 * Reads, checks, writes and describes unit configuration files, all driven by one list of
 * parameter groups built from the field tables. Parse sizes the text, has JsonPositions turn it
 * into a value with a place for every path, then runs a Checker that validates format and version
 * first and, if they pass, gathers a problem for every bad member instead of stopping at the
 * first. Format writes the text by hand so that sections and fields come out in table order, and
 * Schema derives a JSON Schema from the same groups. ReadFile and WriteFile wrap Parse and Format
 * with the OutsideFile and SafeFile checks and report failures as text.
 */
#include "production/ConfigFile.h"

#include "core/OutsideFile.h"
#include "core/SafeFile.h"

#include "params/DepthFields.h"
#include "params/GeneralFields.h"
#include "params/MultiTATFields.h"
#include "params/TimedReleaseFields.h"
#include "tasks/NavigationFields.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

// Linear search for the first field with this key; null when the group has none, which Section
// uses to report unknown keys.
const ConfigFieldInfo* ConfigGroupInfo::Find(const QString& key) const {
    for (const ConfigFieldInfo& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

// The keys in table order, for the "its fields are" part of messages.
QStringList ConfigGroupInfo::Keys() const {
    QStringList keys;
    for (const ConfigFieldInfo& f : fields)
        keys << f.key;
    return keys;
}

// For a choice the enum holds the first settable names, or all of them when settable is negative;
// e.g. names low, high, auto with settable 2 give ["low", "high"]. No enum is written when the
// names follow the firmware.
QJsonObject ConfigFieldSchema(const FieldSyntax& syntax, bool choiceFollowsFirmware,
                              const QString& unit) {
    QJsonObject o;
    if (syntax.kind == FieldKind::Choice) {
        o["type"] = QStringLiteral("string");
        if (!choiceFollowsFirmware) {
            QJsonArray names;
            // The loop is also bounded by the list's size, so a settable count larger than the
            // list cannot read past it.
            const int settable = syntax.settable < 0 ? int(syntax.names.size()) : syntax.settable;
            for (int i = 0; i < settable && i < syntax.names.size(); ++i)
                names.append(syntax.names.at(i));
            o["enum"] = names;
        }
    } else if (syntax.kind == FieldKind::Text) {
        o["type"] = QStringLiteral("string");
    } else {
        o["type"] =
            syntax.kind == FieldKind::Whole ? QStringLiteral("integer") : QStringLiteral("number");
        if (syntax.minimum)
            o["minimum"] = *syntax.minimum;
        if (syntax.maximum)
            o["maximum"] = *syntax.maximum;
        // MakeConfigGroup clears step and listed for a firmware-dependent range, so such a field
        // gets no multipleOf.
        if (syntax.step > 0 && syntax.listed)
            o["multipleOf"] = syntax.step;
    }
    if (!unit.isEmpty())
        o["description"] = QStringLiteral("in %1").arg(unit);
    return o;
}

// Built once on the first call as a function-local static; its order is the file's section order
// and the rank AddSection sorts by.
const QList<ConfigGroupInfo>& ConfigGroups() {
    static const QList<ConfigGroupInfo> groups{
        MakeConfigGroup(QStringLiteral("general"), GeneralFields()),
        MakeConfigGroup(QStringLiteral("depth"), DepthFields()),
        MakeConfigGroup(QStringLiteral("multitat"), MultiTATFields()),
        MakeConfigGroup(QStringLiteral("timedRelease"), TimedReleaseFields()),
        MakeConfigGroup(QStringLiteral("navigation"), NavigationFields()),
    };
    return groups;
}

// Returns a pointer into the static list, valid for the rest of the program; null for a name no
// group has, which Checker treats as an unknown member.
const ConfigGroupInfo* FindConfigGroup(const QString& name) {
    for (const ConfigGroupInfo& g : ConfigGroups())
        if (g.name == name)
            return &g;
    return nullptr;
}

// First value with this key, or null; the pointer is into values and does not outlive a change to
// that list.
const ConfigValue* ConfigSection::Find(const QString& key) const {
    for (const ConfigValue& v : values)
        if (v.key == key)
            return &v;
    return nullptr;
}

// Null when the configuration has no section for the group.
const ConfigSection* UnitConfiguration::Section(const QString& group) const {
    for (const ConfigSection& s : sections)
        if (s.group == group)
            return &s;
    return nullptr;
}

// A group already present returns its existing section, so no group gets two sections. The
// returned reference points into sections and a later insertion may invalidate it.
ConfigSection& UnitConfiguration::AddSection(const QString& group) {
    for (ConfigSection& s : sections)
        if (s.group == group)
            return s;
    ConfigSection section;
    section.group = group;
    // Kept in the groups' order, whatever order they come in.
    qsizetype at = 0;
    const QList<ConfigGroupInfo>& order = ConfigGroups();
    auto rank = [&](const QString& name) {
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order.at(i).name == name)
                return i;
        return order.size();
    };
    // Walks past every section ranked at or below the new one; e.g. with [general, navigation],
    // adding depth (rank 1) passes general (0) and stops at navigation (4), inserting at 1. Names
    // not in the groups rank after all known ones and keep their arrival order because of the
    // "<=".
    while (at < sections.size() && rank(sections.at(at).group) <= rank(group))
        ++at;
    sections.insert(at, section);
    return sections[at];
}

// One line per problem; a place whose line is not above 0 is left out, leaving only the file name
// and the text.
QStringList ConfigFileRead::Lines(const QString& fileName) const {
    QStringList lines;
    for (const ConfigProblem& p : problems)
        lines << (p.at.line > 0 ? QStringLiteral("%1: %2: %3")
                                      .arg(fileName, JsonPositions::Describe(p.at), p.text)
                                : QStringLiteral("%1: %2").arg(fileName, p.text));
    return lines;
}

namespace {

// Words for the "not %1" part of messages; the default covers an undefined value.
QString TypeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("nothing");
    }
}

// Walks one parsed document once, adding the values it accepts to out.config and every problem,
// with its place, to out.problems.
class Checker {
public:
    explicit Checker(const JsonRead& json, ConfigFileRead& out) : m_json(json), m_out(out) {}

    // The place comes from the position the reader recorded for the path; the empty path stands
    // for the whole document.
    void Problem(const QString& path, const QString& text) {
        m_out.problems << ConfigProblem{m_json.At(path), text};
    }

    // Format and version are checked first and end the walk on failure, since members of another
    // format or a newer version are not worth checking. After that every member is checked and
    // problems accumulate; QJsonObject iterates in key order, so they follow the keys' order
    // rather than the file's.
    void Document() {
        const QJsonValue& doc = m_json.value;
        if (!doc.isObject())
            return Problem(QString(), QStringLiteral("a configuration file is a JSON object, "
                                                     "not %1")
                                          .arg(TypeName(doc)));
        const QJsonObject top = doc.toObject();
        const QJsonValue format = top.value(QLatin1String("format"));
        // A missing or non-text format converts to an empty text and fails here; the place is
        // /format only when the member exists, else the document.
        if (format.toString() != QLatin1String(ConfigFile::kFormat))
            return Problem(top.contains(QLatin1String("format")) ? QStringLiteral("/format")
                                                                 : QString(),
                           QStringLiteral("not a unit configuration: \"format\" is not \"%1\"")
                               .arg(QLatin1String(ConfigFile::kFormat)));
        const QJsonValue version = top.value(QLatin1String("version"));
        // Accepts only a whole number from 1: 1 passes, 1.5 fails the floor test, 0 fails the
        // minimum and "1" as text fails isDouble.
        if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) ||
            version.toDouble() < 1)
            return Problem(top.contains(QLatin1String("version")) ? QStringLiteral("/version")
                                                                  : QString(),
                           QStringLiteral("\"version\" needs a whole number from 1"));
        // E.g. version 2 against kVersion 1 is refused before any section is read.
        if (version.toDouble() > ConfigFile::kVersion)
            return Problem(QStringLiteral("/version"),
                           QStringLiteral("version %1 is newer than this program reads (%2)")
                               .arg(version.toDouble())
                               .arg(ConfigFile::kVersion));
        for (auto it = top.begin(); it != top.end(); ++it) {
            const QString key = it.key();
            const QString path = QLatin1Char('/') + key;
            if (key == QLatin1String("format") || key == QLatin1String("version"))
                continue;
            if (key == QLatin1String("savedAt")) {
                if (!it.value().isString())
                    Problem(path, QStringLiteral("\"savedAt\" needs a text"));
                else
                    m_out.config.savedAt = it.value().toString();
            } else if (key == QLatin1String("savedFrom")) {
                // A problem in savedFrom is reported but does not stop the sections from being
                // read.
                SavedFrom(path, it.value());
            } else if (const ConfigGroupInfo* group = FindConfigGroup(key)) {
                Section(*group, path, it.value());
            } else {
                // The message lists every member a configuration may hold, with the groups in
                // their configured order.
                QStringList names{QStringLiteral("savedAt"), QStringLiteral("savedFrom")};
                for (const ConfigGroupInfo& g : ConfigGroups())
                    names << g.name;
                Problem(path, QStringLiteral("unknown member \"%1\"; a configuration holds "
                                             "format, version, %2")
                                  .arg(key, names.join(QStringLiteral(", "))));
            }
        }
    }

private:
    // Each member goes to the field of the same name; an unknown or non-text member is reported
    // and the others are still read. A member that is absent leaves its field empty.
    void SavedFrom(const QString& path, const QJsonValue& value) {
        if (!value.isObject())
            return Problem(path, QStringLiteral("\"savedFrom\" needs an object"));
        const QJsonObject o = value.toObject();
        const QList<QPair<QString, QString*>> members{
            {QStringLiteral("serialNumber"), &m_out.config.savedFrom.serialNumber},
            {QStringLiteral("firmware"), &m_out.config.savedFrom.firmware},
            {QStringLiteral("typeNumber"), &m_out.config.savedFrom.typeNumber},
            {QStringLiteral("programVersion"), &m_out.config.savedFrom.programVersion},
        };
        for (auto it = o.begin(); it != o.end(); ++it) {
            QString* target = nullptr;
            for (const auto& [name, member] : members)
                if (name == it.key())
                    target = member;
            const QString at = path + QLatin1Char('/') + it.key();
            if (!target)
                Problem(at, QStringLiteral("unknown member \"%1\" of savedFrom; it holds "
                                           "serialNumber, firmware, typeNumber, programVersion")
                                .arg(it.key()));
            else if (!it.value().isString())
                Problem(at, QStringLiteral("savedFrom.%1 needs a text").arg(it.key()));
            else
                *target = it.value().toString();
        }
    }

    // A non-object is refused before AddSection, so it leaves no section behind. An object whose
    // fields are all refused still yields an empty section, which Format writes as {}.
    void Section(const ConfigGroupInfo& group, const QString& path, const QJsonValue& value) {
        if (!value.isObject())
            return Problem(path, QStringLiteral("%1 needs an object of fields, not %2")
                                     .arg(group.name, TypeName(value)));
        const QJsonObject o = value.toObject();
        ConfigSection& section = m_out.config.AddSection(group.name);
        section.at = m_json.At(path);
        // In the order of the group's fields, so that a file's order does not matter.
        for (const ConfigFieldInfo& field : group.fields) {
            if (!o.contains(field.key))
                continue;
            const QString at = path + QLatin1Char('/') + field.key;
            const QJsonValue v = o.value(field.key);
            const FieldParse checked = field.check(v);
            if (!checked.ok()) {
                Problem(at, QStringLiteral("%1: %2 (%3 allows %4)")
                                .arg(group.name, checked.message, field.key, field.allowed));
                continue;
            }
            // The raw JSON value is kept, not the parse result, together with the place of the
            // member's name.
            section.values << ConfigValue{field.key, v, m_json.At(at)};
        }
        // A second pass reports the members the group's table does not know; the first pass only
        // looked at known keys.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!group.Find(it.key()))
                Problem(path + QLatin1Char('/') + it.key(),
                        QStringLiteral("%1 has no field \"%2\"; its fields are %3")
                            .arg(group.name, it.key(), group.Keys().join(QStringLiteral(", "))));
    }

    const JsonRead& m_json;
    ConfigFileRead& m_out;
};

// Numbers in their shortest form: 375.0 gives "375", 0.1 gives "0.1".
QString JsonText(const QJsonValue& v) {
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A one-entry list gives the value's own JSON text between its brackets.
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace

namespace ConfigFile {

// Text over kMaxBytes (1 << 20, i.e. 1048576 bytes) is refused unparsed. Invalid JSON gives one
// problem at the reader's error place; otherwise the Checker lists all it finds.
ConfigFileRead Parse(const QByteArray& text) {
    ConfigFileRead out;
    if (text.size() > kMaxBytes) {
        out.problems << ConfigProblem{{},
                                      QStringLiteral("larger than %1 bytes: not a unit "
                                                     "configuration")
                                          .arg(kMaxBytes)};
        return out;
    }
    const JsonRead json = JsonPositions::Parse(text);
    if (!json.ok()) {
        out.problems << ConfigProblem{json.errorAt,
                                      QStringLiteral("not valid JSON: %1").arg(json.error)};
        return out;
    }
    Checker(json, out).Document();
    return out;
}

// The text is assembled by hand so the order is fixed: format, version, savedAt, savedFrom, then
// the sections in the order they are held. savedFrom is always written with all four members,
// empty ones included.
QByteArray Format(const UnitConfiguration& config) {
    auto member = [](const QString& key, const QJsonValue& v) {
        return JsonText(key) + QStringLiteral(": ") + JsonText(v);
    };
    QStringList top;
    top << QStringLiteral("  ") + member(QStringLiteral("format"), QLatin1String(kFormat));
    // kVersion becomes a JSON number, so JsonText writes it as 1, not 1.0.
    top << QStringLiteral("  ") + member(QStringLiteral("version"), kVersion);
    top << QStringLiteral("  ") + member(QStringLiteral("savedAt"), config.savedAt);
    const ConfigOrigin& from = config.savedFrom;
    top << QStringLiteral("  \"savedFrom\": {\n    %1,\n    %2,\n    %3,\n    %4\n  }")
               .arg(member(QStringLiteral("serialNumber"), from.serialNumber),
                    member(QStringLiteral("firmware"), from.firmware),
                    member(QStringLiteral("typeNumber"), from.typeNumber),
                    member(QStringLiteral("programVersion"), from.programVersion));
    for (const ConfigSection& section : config.sections) {
        // In the group's order, whatever order the values were given in.
        QList<const ConfigValue*> ordered;
        // Fields come in table order first; values whose key the table lacks, or every value of a
        // group no table knows, follow in their own order.
        if (const ConfigGroupInfo* info = FindConfigGroup(section.group))
            for (const ConfigFieldInfo& field : info->fields)
                if (const ConfigValue* v = section.Find(field.key))
                    ordered << v;
        for (const ConfigValue& v : section.values)
            if (!ordered.contains(&v))
                ordered << &v;
        QStringList fields;
        for (const ConfigValue* v : ordered)
            fields << QStringLiteral("    ") + member(v->key, v->value);
        top << QStringLiteral("  ") + JsonText(section.group) +
                   (fields.isEmpty()
                        ? QStringLiteral(": {}")
                        : QStringLiteral(": {\n") + fields.join(QStringLiteral(",\n")) +
                              QStringLiteral("\n  }"));
    }
    return (QStringLiteral("{\n") + top.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n"))
        .toUtf8();
}

// A bool, null, list or object gives the empty text.
QString ValueText(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.isString() ? value.toString() : QString();
}

// Each group becomes an object that allows only its table's settable fields, with each field's
// schema built by ConfigFieldSchema; only format and version are required at the top.
QByteArray Schema() {
    QJsonObject groups;
    for (const ConfigGroupInfo& group : ConfigGroups()) {
        QJsonObject fields;
        for (const ConfigFieldInfo& f : group.fields)
            fields[f.key] = f.schema;
        groups[group.name] = QJsonObject{
            {"type", "object"}, {"additionalProperties", false}, {"properties", fields}};
    }
    const QJsonObject text{{"type", "string"}};
    QJsonObject properties{
        {"format", QJsonObject{{"const", QLatin1String(kFormat)}}},
        {"version", QJsonObject{{"type", "integer"}, {"minimum", 1}, {"maximum", kVersion}}},
        {"savedAt", QJsonObject{{"type", "string"}, {"description", "ISO 8601, UTC"}}},
        {"savedFrom", QJsonObject{{"type", "object"},
                                  {"additionalProperties", false},
                                  {"description", "where the file was saved from; never applied"},
                                  {"properties", QJsonObject{{"serialNumber", text},
                                                             {"firmware", text},
                                                             {"typeNumber", text},
                                                             {"programVersion", text}}}}},
    };
    // The group objects join the fixed members as further properties of the top level.
    for (auto it = groups.begin(); it != groups.end(); ++it)
        properties[it.key()] = it.value();
    const QJsonObject schema{
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "VUZedurivez unit configuration"},
        {"type", "object"},
        {"required", QJsonArray{"format", "version"}},
        {"additionalProperties", false},
        {"properties", properties},
    };
    return QJsonDocument(schema).toJson(QJsonDocument::Indented);
}

// A missing path gets a plain "no such file"; other failures carry OutsideFile's own description,
// read with the same kMaxBytes limit Parse applies. Both are problems without a place.
ConfigFileRead ReadFile(const QString& path) {
    ConfigFileRead out;
    if (!QFileInfo::exists(path)) {
        out.problems << ConfigProblem{{}, QStringLiteral("no such file")};
        return out;
    }
    QByteArray text;
    const FileOutcome read = OutsideFile::Read(path, kMaxBytes, &text);
    if (!read.ok()) {
        out.problems << ConfigProblem{{}, read.description};
        return out;
    }
    return Parse(text);
}

// why is written only when the check fails.
bool WritableTarget(const QString& path, QString* why) {
    const FileOutcome target = SafeFile::CheckTarget(path);
    if (!target.ok())
        *why = target.description;
    return target.ok();
}

// The text written is exactly what Format produces; why is written only on failure.
bool WriteFile(const QString& path, const UnitConfiguration& config, QString* why) {
    const FileOutcome written = SafeFile::Write(path, Format(config));
    if (!written.ok())
        *why = written.description;
    return written.ok();
}

} // namespace ConfigFile
