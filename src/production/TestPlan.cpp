/*
 * Reads a production test plan from JSON text or from a file, collecting every problem found
 * instead of stopping at the first. Parse caps the size and parses with text positions through
 * JsonPositions. An anonymous Checker then walks the top-level members and each step, testing each
 * step against a static table of kinds whose members carry a type, a required flag, a range or a
 * list of choices. A step of a known kind is added to the plan with only its accepted members in
 * args, even when problems are reported against it. ReadFile then sets the plan's folder and
 * checks that each kept step's "file" or "list" names an existing regular file.
 */
#include "production/TestPlan.h"

#include "core/OutsideFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Checker::Value switches on this to choose the test and the wording of the refusal.
enum class Arg {
    Text,      // a non-empty text
    Number,    // a number in [min, max]
    Whole,     // a whole number in [min, max]
    Channels,  // a list of channel numbers 0 to 99
    Tolerance, // {"nominal": N, "tolerance": T >= 0}
    Choice,    // one of the texts in choices
};

// min and max bound only Number and Whole, and choices is read only for Choice; a table row that
// leaves them out gets required false, a range of 0 to 0 and no choices.
struct Member {
    const char* name;
    Arg type;
    bool required = false;
    double min = 0;
    double max = 0;
    QStringList choices = {};
};

// An empty members list, as for calcheck, means the step takes only kind, name and onFail.
struct Kind {
    const char* kind;
    QList<Member> members;
};

// The table is built once, on first call, and shared by FindKind, Checker and PlanFile::Kinds, so
// its order is the order of kinds in the "kind is one of" message.
const QList<Kind>& Kinds() {
    // Each member is name, type, required, min, max, choices; chantest's channels and list, and
    // its tat and depth, are all optional here, and Across then demands exactly one of each pair.
    static const QList<Kind> kinds{
        {"identify", {{"firmware", Arg::Text}, {"typeNumber", Arg::Text}}},
        {"firmware", {{"file", Arg::Text, true}, {"version", Arg::Text, true}}},
        {"configure", {{"file", Arg::Text, true}}},
        {"voltage", {{"min", Arg::Number, true, 0, 100}, {"max", Arg::Number, true, 0, 100}}},
        {"chantest",
         {{"channels", Arg::Channels},
          {"list", Arg::Text},
          {"channelKind", Arg::Choice, false, 0, 0, {"main", "dual", "alternative"}},
          {"count", Arg::Whole, false, 1, 10000},
          {"rate", Arg::Number, false, 1, 3600},
          {"tat", Arg::Tolerance},
          {"depth", Arg::Tolerance},
          {"passShare", Arg::Number, false, 0, 1}}},
        {"calcheck", {}},
        {"range",
         {{"channel", Arg::Whole, true, 1, 99},
          {"count", Arg::Whole, false, 1, 10000},
          {"min", Arg::Number, true, 0, 100000},
          {"max", Arg::Number, true, 0, 100000}}},
        {"prompt", {{"text", Arg::Text, true}}},
    };
    return kinds;
}

// The match is exact and case-sensitive; the pointer is into the static table and stays valid, and
// an empty kind (what an absent "kind" reads as) finds nothing.
const Kind* FindKind(const QString& name) {
    for (const Kind& k : Kinds())
        if (name == QLatin1String(k.kind))
            return &k;
    return nullptr;
}

// A member with min 1 and max 10000 gives "1 to 10000", used in the Number and Whole refusals.
QString Range(const Member& m) {
    return QStringLiteral("%1 to %2").arg(m.min).arg(m.max);
}

// Holds the parsed JSON with its positions and the PlanRead it fills, both by reference, so both
// must outlive it; plan fields and problems go into m_out as checking proceeds.
class Checker {
public:
    Checker(const JsonRead& json, PlanRead& out) : m_json(json), m_out(out) {}

    // Paths are JSON-pointer style as the callers build them ("/steps/0/kind"); an empty path
    // stands for the whole document and is used when the member the problem is about is absent.
    void Problem(const QString& path, const QString& text) {
        m_out.problems << PlanProblem{m_json.At(path), text};
    }

    // Checking goes on after a problem so one run reports them all; only a non-object document or
    // an absent or empty steps list ends it early.
    void Document() {
        if (!m_json.value.isObject())
            return Problem(QString(), QStringLiteral("a test plan is a JSON object"));
        const QJsonObject top = m_json.value.toObject();
        // Each extra top-level key is reported at its own path and does not stop the check.
        for (auto it = top.begin(); it != top.end(); ++it)
            if (it.key() != QLatin1String("name") && it.key() != QLatin1String("version") &&
                it.key() != QLatin1String("steps"))
                Problem(QLatin1Char('/') + it.key(),
                        QStringLiteral("unknown member \"%1\"; a plan holds name, version, steps")
                            .arg(it.key()));
        // A missing, non-string or whitespace-only name is refused and plan.name stays empty; the
        // problem points at "/name" only when the member exists.
        const QJsonValue name = top.value(QLatin1String("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            Problem(top.contains(QLatin1String("name")) ? QStringLiteral("/name") : QString(),
                    QStringLiteral("the plan needs a \"name\" (a text)"));
        else
            m_out.plan.name = name.toString();
        // 3 is accepted, while 2.5, 0 and "3" are refused and plan.version then stays 0.
        const QJsonValue version = top.value(QLatin1String("version"));
        // Above what an int holds the conversion below would be undefined.
        if (!version.isDouble() || version.toDouble() < 1 ||
            version.toDouble() > std::numeric_limits<int>::max() ||
            version.toDouble() != std::floor(version.toDouble()))
            Problem(top.contains(QLatin1String("version")) ? QStringLiteral("/version") : QString(),
                    QStringLiteral("the plan needs a \"version\" (a whole number from 1)"));
        else
            m_out.plan.version = int(version.toDouble());
        const QJsonValue steps = top.value(QLatin1String("steps"));
        // An empty array is refused like a missing one, and no step is then checked.
        if (!steps.isArray() || steps.toArray().isEmpty()) {
            Problem(top.contains(QLatin1String("steps")) ? QStringLiteral("/steps") : QString(),
                    QStringLiteral("the plan needs \"steps\" (a list of one step or more)"));
            return;
        }
        const QJsonArray list = steps.toArray();
        // Steps are checked in order; Step turns index 0 into path "/steps/0" and label "step 1".
        for (qsizetype i = 0; i < list.size(); ++i)
            Step(int(i), list.at(i));
    }

private:
    // A step that is not an object or has an unknown kind is dropped; a missing name, bad members
    // or a cross-member rule only add problems, so such a step is kept with the members that
    // passed.
    void Step(int index, const QJsonValue& value) {
        const QString path = QStringLiteral("/steps/%1").arg(index);
        const QString label = QStringLiteral("step %1").arg(index + 1);
        if (!value.isObject())
            return Problem(path, label + QStringLiteral(": a step is an object"));
        const QJsonObject o = value.toObject();
        PlanStep step;
        step.at = m_json.At(path);
        // A missing or non-string kind or name reads as empty text, so an absent kind fails
        // FindKind and an absent name leaves messages with the bare label.
        step.kind = o.value(QLatin1String("kind")).toString();
        step.name = o.value(QLatin1String("name")).toString();
        // Every message about this step starts with this, e.g. "step 2 (Battery)".
        const QString named =
            step.name.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, step.name);
        const Kind* kind = FindKind(step.kind);
        // With no kind there is no member list to check against, so the step ends here and its
        // name is not checked; the message lists every known kind.
        if (!kind)
            return Problem(o.contains(QLatin1String("kind")) ? path + QStringLiteral("/kind")
                                                             : path,
                           named + QStringLiteral(": \"kind\" is one of ") +
                               PlanFile::Kinds().join(QStringLiteral(", ")));
        if (!o.value(QLatin1String("name")).isString() || step.name.trimmed().isEmpty())
            Problem(path, named + QStringLiteral(": the step needs a \"name\" (a text)"));
        // onFail is optional; a non-string value reads as empty text and is refused, and
        // stopOnFail stays true unless the value is exactly "continue".
        const QJsonValue onFail = o.value(QLatin1String("onFail"));
        if (!onFail.isUndefined()) {
            if (onFail.toString() == QLatin1String("continue"))
                step.stopOnFail = false;
            else if (onFail.toString() != QLatin1String("stop"))
                Problem(path + QStringLiteral("/onFail"),
                        named + QStringLiteral(": \"onFail\" is stop or continue"));
        }
        // The keys this kind accepts, common ones first and then the kind's own in table order;
        // this list is also what the unknown-key message offers.
        QStringList names{QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("onFail")};
        for (const Member& m : kind->members)
            names << QLatin1String(m.name);
        // Each unknown key is reported on its own, at a path to the key itself.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (names.contains(it.key()))
                continue;
            Problem(path + QLatin1Char('/') + it.key(),
                    named + QStringLiteral(": a %1 step has no \"%2\"; it takes %3")
                                .arg(step.kind, it.key(), names.join(QStringLiteral(", "))));
        }
        // A missing required member is reported at the step's path, a missing optional one is
        // skipped, and only members that pass Value enter args.
        for (const Member& m : kind->members) {
            const QString key = QLatin1String(m.name);
            if (!o.contains(key)) {
                if (m.required)
                    Problem(path, named + QStringLiteral(": the step needs \"%1\"").arg(key));
                continue;
            }
            if (Value(m, o.value(key), path + QLatin1Char('/') + key, named))
                step.args.insert(key, o.value(key));
        }
        // Across sees only accepted members, so a refused min is not compared with max a second
        // time.
        Across(step, path, named);
        m_out.plan.steps << step;
    }

    // One member against its rule; false (with the problem) when refused.
    bool Value(const Member& m, const QJsonValue& v, const QString& path, const QString& named) {
        // refuse records the problem and returns false, so each case can return its verdict
        // directly.
        const QString key = QLatin1String(m.name);
        auto refuse = [&](const QString& what) {
            Problem(path, named + QStringLiteral(": \"%1\" %2").arg(key, what));
            return false;
        };
        switch (m.type) {
        case Arg::Text:
            // Whitespace-only text is refused like a non-string.
            if (!v.isString() || v.toString().trimmed().isEmpty())
                return refuse(QStringLiteral("needs a text"));
            return true;
        case Arg::Choice:
            // No type test is needed: a non-string reads as empty text, which matches none of the
            // listed choices; the match is case-sensitive.
            if (!m.choices.contains(v.toString()))
                return refuse(QStringLiteral("is one of ") + m.choices.join(QStringLiteral(", ")));
            return true;
        case Arg::Number:
        case Arg::Whole: {
            // Bounds are inclusive: for count (Whole, 1 to 10000) 10000 passes while 0 and 2.5 are
            // refused; a non-number is refused by isDouble whatever d reads as.
            const double d = v.toDouble();
            if (!v.isDouble() || (m.type == Arg::Whole && d != std::floor(d)) || d < m.min ||
                d > m.max)
                return refuse(QStringLiteral("needs a %1 from %2")
                                  .arg(m.type == Arg::Whole ? QStringLiteral("whole number")
                                                            : QStringLiteral("number"),
                                       Range(m)));
            return true;
        }
        case Arg::Channels: {
            const QJsonArray list = v.toArray();
            // good starts false for a non-array or an empty array, and one element that is not a
            // whole number from 0 to 99, as in [1, 2.5] or [100], keeps it false.
            bool good = v.isArray() && !list.isEmpty();
            for (const QJsonValue& c : list)
                good = good && c.isDouble() && c.toDouble() == std::floor(c.toDouble()) &&
                       c.toDouble() >= 0 && c.toDouble() <= 99;
            return good ? true : refuse(QStringLiteral("needs a list of channels 0 to 99"));
        }
        case Arg::Tolerance: {
            const QJsonObject t = v.toObject();
            // Exactly the two members are allowed, so an added third member is refused; a negative
            // tolerance is refused but a negative nominal is not.
            const bool good = v.isObject() && t.size() == 2 &&
                              t.value(QLatin1String("nominal")).isDouble() &&
                              t.value(QLatin1String("tolerance")).isDouble() &&
                              t.value(QLatin1String("tolerance")).toDouble() >= 0;
            return good ? true
                        : refuse(QStringLiteral("needs {\"nominal\": N, \"tolerance\": T} with "
                                                "T from 0"));
        }
        }
        // Reached only for a type value outside the listed enumerators.
        return true;
    }

    // Rules between members of one step.
    void Across(const PlanStep& step, const QString& path, const QString& named) {
        const QJsonObject& a = step.args;
        // An absent member gives nothing, so the min-max comparison runs only when both passed
        // Value.
        auto number = [&](const char* key) -> std::optional<double> {
            const QJsonValue v = a.value(QLatin1String(key));
            return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        // For voltage, min 5 and max 3 is reported; min equal to max is accepted.
        if ((step.kind == QLatin1String("voltage") || step.kind == QLatin1String("range")) &&
            number("min") && number("max") && *number("min") > *number("max"))
            Problem(path, named + QStringLiteral(": \"min\" is above \"max\""));
        if (step.kind == QLatin1String("chantest")) {
            const bool channels = a.contains(QLatin1String("channels"));
            const bool list = a.contains(QLatin1String("list"));
            // Equal flags mean both or neither were given, so exactly one of channels and list
            // must be present.
            if (channels == list)
                Problem(path, named + QStringLiteral(": a chantest step takes \"channels\" or "
                                                     "\"list\", one of them"));
            // The same rule for tat and depth: exactly one of the two.
            if (a.contains(QLatin1String("tat")) == a.contains(QLatin1String("depth")))
                Problem(path, named + QStringLiteral(": a chantest step has one limit, \"tat\" "
                                                     "(a range test) or \"depth\" (a depth "
                                                     "test)"));
        }
    }

    const JsonRead& m_json;
    PlanRead& m_out;
};

} // namespace

// A problem with a line above 0 gets its position from JsonPositions::Describe; one with a default
// position, as from a size, existence or read failure, carries only the file name.
QStringList PlanRead::Lines(const QString& fileName) const {
    QStringList lines;
    for (const PlanProblem& p : problems)
        lines << (p.at.line > 0 ? QStringLiteral("%1: %2: %3")
                                      .arg(fileName, JsonPositions::Describe(p.at), p.text)
                                : QStringLiteral("%1: %2").arg(fileName, p.text));
    return lines;
}

namespace PlanFile {

// Rebuilt from the table on each call, in table order.
QStringList Kinds() {
    QStringList kinds;
    for (const Kind& k : ::Kinds())
        kinds << QLatin1String(k.kind);
    return kinds;
}

// The size test comes before parsing, so over-large text is never parsed; 1 << 20 is 1048576
// bytes, and exactly that size passes. Folder is left empty here; only ReadFile sets it.
PlanRead Parse(const QByteArray& text) {
    PlanRead out;
    if (text.size() > kMaxBytes) {
        out.problems << PlanProblem{
            {}, QStringLiteral("larger than %1 bytes: not a test plan").arg(kMaxBytes)};
        return out;
    }
    const JsonRead json = JsonPositions::Parse(text);
    if (!json.ok()) {
        // A syntax error gives one problem at the error's position and an empty plan.
        out.problems << PlanProblem{json.errorAt,
                                    QStringLiteral("not valid JSON: %1").arg(json.error)};
        return out;
    }
    Checker(json, out).Document();
    return out;
}

// Empty or absolute names are returned as given; with folder "/plans" and "hex/a.hex" the result
// is "/plans/hex/a.hex". A missing or non-string member gives empty text.
QString StepFile(const TestPlan& plan, const PlanStep& step, const QString& member) {
    const QString name = step.args.value(member).toString();
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QDir(plan.folder).filePath(name);
}

PlanRead ReadFile(const QString& path) {
    PlanRead out;
    // Existence is tested first so a missing file gets this short problem.
    if (!QFileInfo::exists(path)) {
        out.problems << PlanProblem{{}, QStringLiteral("no such file")};
        return out;
    }
    QByteArray text;
    const FileOutcome read = OutsideFile::Read(path, kMaxBytes, &text);
    if (!read.ok()) {
        out.problems << PlanProblem{{}, read.description};
        return out;
    }
    out = Parse(text);
    // The absolute folder is set after Parse, so relative step files resolve against the plan file
    // even when path itself was relative.
    out.plan.folder = QFileInfo(path).absolutePath();
    // Only steps Parse kept are looked at, and each is tried for both "file" and "list"; a kind
    // with neither yields empty text and is skipped.
    for (int i = 0; i < out.plan.steps.size(); ++i) {
        const PlanStep& step = out.plan.steps.at(i);
        for (const char* member : {"file", "list"}) {
            const QString file = StepFile(out.plan, step, QLatin1String(member));
            if (file.isEmpty())
                continue;
            const QFileInfo info(file);
            // A directory of that name is reported as not a regular file and a missing path as not
            // existing; these problems follow those Parse gave.
            if (!info.exists() || !info.isFile())
                out.problems << PlanProblem{
                    step.at, QStringLiteral("step %1 (%2): \"%3\" names %4, %5")
                                 .arg(i + 1)
                                 .arg(step.name, QLatin1String(member), file,
                                      info.exists() ? QStringLiteral("which is not a regular file")
                                                    : QStringLiteral("which does not exist"))};
        }
    }
    return out;
}

} // namespace PlanFile
