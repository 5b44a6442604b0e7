#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

// A parameter group described once, one row a field: the windows, the console's get and set,
// the unit report and the configuration files walk the rows instead of naming each field.
// Nothing here reads a port or shows anything.

// How a field's value is written.
enum class FieldKind {
    Choice, // one entry of a list; the value is the entry's code (its index unless codes says)
    Number, // a decimal number, shown through the window's format
    Whole,  // a whole number
    Text,   // free text
};

// How an edited value is told from the value read.
enum class FieldCompare {
    Exact, // the stored values differ at all (list index, number to the last bit, text)
    Shown, // the texts the window shows differ
};

// A field's value syntax at one moment: the gain's list and the variable TAT's range follow
// the firmware, so a row may give its syntax through a function.
struct FieldSyntax {
    FieldKind kind = FieldKind::Text;
    // Choice: the console's names and the window's texts (empty: the names), in list order.
    QStringList names;
    QStringList texts;
    // Choice: the stored value of each entry (empty: the entry's index).
    QList<int> codes;
    // Choice: how many leading entries may be set (-1: all); the rest are only ever read.
    int settable = -1;
    // Number: the window's format (FormatNumber); null for the shortest text with a leading
    // zero.
    const char* format = nullptr;
    // Number and Whole: the allowed range and step (step 0: any value in the range).
    std::optional<double> minimum;
    std::optional<double> maximum;
    double step = 0.0;
    // Number: the window offers minimum..maximum by step as list entries, so a value must
    // be one of them as the window shows it.
    bool listed = false;
};

// Where a field sits in its group's frame: the memory address and the byte within the data
// (-1 when the field is not a frame value of its own).
struct FramePosition {
    int address = -1;
    int byte = -1;
};

// A text turned into a value, or the reason it cannot be one.
struct FieldParse {
    enum class Refusal {
        None,
        Syntax, // not a value of the field's kind at all: a mistake of the command line
        Range,  // a value of the right kind that the field does not allow
    };
    QVariant value;
    Refusal refusal = Refusal::None;
    QString message; // names the field and what it allows, e.g. "tat=300 is not one of ..."
    bool ok() const { return refusal == Refusal::None; }
};

namespace FieldText {
// The text to value and value to text rules every walker shares.
FieldParse Parse(const QString& key, const FieldSyntax& syntax, const QString& text);
// The console's text of a value: a list entry's name, a number in the window's format.
// "" for a list value with no entry.
QString Format(const FieldSyntax& syntax, const QVariant& value);
// The window's text of a value: a list entry's window text, a number in the window's format.
QString Shown(const FieldSyntax& syntax, const QVariant& value);
// The value in a JSON document: numbers as JSON numbers, list entries by their console name
// (null for a list value with no entry).
QJsonValue Json(const FieldSyntax& syntax, const QVariant& value);
// The inverse of Json, refused as Parse refuses a text.
FieldParse FromJson(const QString& key, const FieldSyntax& syntax, const QJsonValue& value);
// The window's list entries: the texts of a choice, the numbers of a listed number.
QStringList Entries(const FieldSyntax& syntax);
// What the field allows, for messages and help: "low|high", "62.5 to 875.0 in steps of 62.5".
QString Allowed(const FieldSyntax& syntax);
// The list position of a stored choice value; -1 when it has no entry.
int EntryIndex(const FieldSyntax& syntax, const QVariant& value);
bool Differ(FieldCompare compare, const FieldSyntax& syntax, const QVariant& a, const QVariant& b);
} // namespace FieldText

// One field of a parameter group, bound to the group's class.
template <class Group> struct FieldInfo {
    const char* key = "";     // the console's and the configuration file's name
    const char* label = "";   // as the window captions it
    const char* unit = "";    // "" when it has none
    const char* control = ""; // the window control's object name ("" when it has none)
    // The group's parameter number: its ReadOK / OKToWrite flags and its EnableOK capability.
    int16_t param = 0;
    FieldCompare compare = FieldCompare::Exact;
    FramePosition frame;
    FieldSyntax syntax;
    // When set, the syntax for this object on this firmware instead of syntax.
    std::function<FieldSyntax(const Group&, int16_t fw)> syntaxAt;
    std::function<QVariant(const Group&)> get;
    std::function<void(Group&, const QVariant&)> set;
    // Shown and reported, but worked out from the other fields rather than set.
    bool readOnly = false;
    // Names the reports gave the field before it had a row, kept so that their output stays
    // the same (null: key and label): the console report's member, the unit report's key and
    // label.
    const char* reportKey = nullptr;
    const char* recordKey = nullptr;
    const char* recordLabel = nullptr;

    QString ReportKey() const { return QString::fromLatin1(reportKey ? reportKey : key); }
    QString RecordKey() const { return QString::fromLatin1(recordKey ? recordKey : key); }
    QString RecordLabel() const { return QString::fromLatin1(recordLabel ? recordLabel : label); }

    FieldSyntax SyntaxOf(const Group& group, int16_t fw) const {
        return syntaxAt ? syntaxAt(group, fw) : syntax;
    }
    FieldParse Parse(const Group& group, int16_t fw, const QString& text) const {
        return FieldText::Parse(QString::fromLatin1(key), SyntaxOf(group, fw), text);
    }
    QString Format(const Group& group, int16_t fw) const {
        return FieldText::Format(SyntaxOf(group, fw), get(group));
    }
    QString Shown(const Group& group, int16_t fw) const {
        return FieldText::Shown(SyntaxOf(group, fw), get(group));
    }
    QJsonValue Json(const Group& group, int16_t fw) const {
        return FieldText::Json(SyntaxOf(group, fw), get(group));
    }
    bool Differs(const Group& edit, const Group& read, int16_t fw) const {
        return FieldText::Differ(compare, SyntaxOf(edit, fw), get(edit), get(read));
    }
    // The edit copy takes the value read (the flags are the group's business).
    void Copy(const Group& from, Group& to) const { set(to, get(from)); }
};

// A parameter group's rows and how the group answers for a row's parameter number.
template <class Group> struct FieldTable {
    const char* group = ""; // the console command and the configuration file's section
    QList<FieldInfo<Group>> rows;
    // Whether the firmware holds the field (fw 0: not identified).
    std::function<bool(const Group&, int16_t fw, int16_t param)> enabled;
    // The value read is valid / the edited value may be written.
    std::function<bool(const Group&, int16_t param)> readOK;
    std::function<bool(const Group&, int16_t param)> okToWrite;

    const FieldInfo<Group>* Find(const QString& key) const {
        for (const FieldInfo<Group>& row : rows)
            if (key == QLatin1String(row.key))
                return &row;
        return nullptr;
    }
    const FieldInfo<Group>* FindParam(int16_t param) const {
        for (const FieldInfo<Group>& row : rows)
            if (row.param == param)
                return &row;
        return nullptr;
    }
    QStringList Keys() const {
        QStringList keys;
        for (const FieldInfo<Group>& row : rows)
            keys << QString::fromLatin1(row.key);
        return keys;
    }
};
