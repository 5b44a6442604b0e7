/*
 * Turns field values to and from text for the parameter windows and for JSON, driven entirely by a
 * FieldSyntax: its kind, choice names and codes, optional window texts, limits, step and format.
 * Parse is the single gate for input. FromJson turns JSON into text and passes it through Parse,
 * and Entries and Allowed build the lists and messages Parse relies on. Format gives a value's
 * console name, Shown its window text, and Json the value rounded as the window shows it.
 */
#include "params/FieldTable.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"

#include <cmath>

namespace {

bool IsNumberKind(FieldKind kind) {
    return kind == FieldKind::Number || kind == FieldKind::Whole;
}

QString NumberText(const FieldSyntax& syntax, double value) {
    if (syntax.kind == FieldKind::Whole)
        return QString::number(qint64(std::llround(value)));
    if (syntax.format)
        return FormatNumber(value, QString::fromLatin1(syntax.format));
    return AddLeadingZero(SingleToText(float(value)));
}

const QStringList& WindowTexts(const FieldSyntax& syntax) {
    // Window texts, when given, replace the names only for display; parsing and Format still use
    // the names.
    return syntax.texts.isEmpty() ? syntax.names : syntax.texts;
}

int SettableCount(const FieldSyntax& syntax) {
    const int count = int(syntax.names.size());
    // A negative settable count, or one larger than the list, makes every name settable.
    return syntax.settable < 0 || syntax.settable > count ? count : syntax.settable;
}

FieldParse Refuse(FieldParse::Refusal why, const QString& message) {
    FieldParse p;
    p.refusal = why;
    p.message = message;
    return p;
}

FieldParse Accept(const QVariant& value) {
    FieldParse p;
    p.value = value;
    return p;
}

} // namespace

namespace FieldText {

int EntryIndex(const FieldSyntax& syntax, const QVariant& value) {
    if (!value.isValid())
        return -1;
    const int stored = value.toInt();
    // Without codes, the stored value is itself the list position. With codes, the value is looked
    // up, and an unknown code gives -1.
    if (syntax.codes.isEmpty())
        return stored >= 0 && stored < syntax.names.size() ? stored : -1;
    return int(syntax.codes.indexOf(stored));
}

QStringList Entries(const FieldSyntax& syntax) {
    if (syntax.kind == FieldKind::Choice)
        return WindowTexts(syntax);
    QStringList entries;
    if (!syntax.listed || !syntax.minimum || !syntax.maximum || syntax.step <= 0.0)
        return entries;
    // Counted steps, so that no rounding error adds or loses the last entry.
    const auto steps = std::llround((*syntax.maximum - *syntax.minimum) / syntax.step);
    for (qint64 n = 0; n <= steps; ++n)
        entries << NumberText(syntax, *syntax.minimum + double(n) * syntax.step);
    return entries;
}

QString Allowed(const FieldSyntax& syntax) {
    if (syntax.kind == FieldKind::Choice)
        return syntax.names.mid(0, SettableCount(syntax)).join(QLatin1Char('|'));
    if (syntax.kind == FieldKind::Text)
        return QStringLiteral("any text");
    QString text;
    if (syntax.minimum && syntax.maximum)
        text = NumberText(syntax, *syntax.minimum) + QStringLiteral(" to ") +
               NumberText(syntax, *syntax.maximum);
    else if (syntax.minimum)
        text = QStringLiteral("at least ") + NumberText(syntax, *syntax.minimum);
    else if (syntax.maximum)
        text = QStringLiteral("at most ") + NumberText(syntax, *syntax.maximum);
    else
        text = syntax.kind == FieldKind::Whole ? QStringLiteral("a whole number")
                                               : QStringLiteral("a number");
    // Whole fields never mention a step. The step is printed in the field's own number format.
    if (syntax.step > 0.0 && syntax.kind == FieldKind::Number)
        text += QStringLiteral(" in steps of ") + NumberText(syntax, syntax.step);
    return text;
}

FieldParse Parse(const QString& key, const FieldSyntax& syntax, const QString& text) {
    using R = FieldParse::Refusal;
    switch (syntax.kind) {
    case FieldKind::Choice: {
        // Names must match exactly, including case, and a name beyond the settable count is
        // refused like an unknown one.
        const int index = int(syntax.names.indexOf(text));
        if (index < 0 || index >= SettableCount(syntax))
            return Refuse(R::Syntax, QStringLiteral("%1 is one of %2").arg(key, Allowed(syntax)));
        return Accept(syntax.codes.isEmpty() ? index : syntax.codes.at(index));
    }
    case FieldKind::Number:
    case FieldKind::Whole: {
        bool numeric = false;
        const double number = text.trimmed().toDouble(&numeric);
        if (!numeric || !IsNumericText(text.trimmed()))
            return Refuse(R::Syntax,
                          QStringLiteral("%1 needs a number, not \"%2\"").arg(key, text));
        if (syntax.kind == FieldKind::Whole) {
            // 4.5 is no address; nor is a number no 16-bit field can hold.
            if (number != std::floor(number) || number < -32768 || number > 32767)
                return Refuse(R::Syntax, QStringLiteral("%1 needs a whole number").arg(key));
        }
        if (syntax.listed) {
            // Membership is tested on formatted text, so any number that prints like an entry
            // passes. The accepted value is the number as parsed, not the entry.
            if (!Entries(syntax).contains(NumberText(syntax, number)))
                return Refuse(
                    R::Range,
                    QStringLiteral("%1=%2 is not one of the window's entries").arg(key, text));
        } else if ((syntax.minimum && number < *syntax.minimum) ||
                   (syntax.maximum && number > *syntax.maximum)) {
            return Refuse(R::Range, QStringLiteral("%1=%2 is out of range").arg(key, text));
        }
        if (syntax.kind == FieldKind::Whole)
            return Accept(int(number));
        return Accept(number);
    }
    case FieldKind::Text:
        return Accept(text);
    }
    // Reached only for a kind value outside the four handled above.
    return Refuse(R::Syntax, key);
}

QString Format(const FieldSyntax& syntax, const QVariant& value) {
    if (syntax.kind == FieldKind::Choice) {
        const int index = EntryIndex(syntax, value);
        // Uses console names, not window texts; an invalid value or an unknown code formats as
        // empty text.
        return index < 0 ? QString() : syntax.names.at(index);
    }
    if (IsNumberKind(syntax.kind))
        return value.isValid() ? NumberText(syntax, value.toDouble()) : QString();
    return value.toString();
}

QString Shown(const FieldSyntax& syntax, const QVariant& value) {
    if (syntax.kind == FieldKind::Choice) {
        const int index = EntryIndex(syntax, value);
        const QStringList& texts = WindowTexts(syntax);
        return index < 0 || index >= texts.size() ? QString() : texts.at(index);
    }
    return Format(syntax, value);
}

QJsonValue Json(const FieldSyntax& syntax, const QVariant& value) {
    if (IsNumberKind(syntax.kind)) {
        // As the window shows it: a float of 0.5243 s is 0.5 to the operator, not 0.52429997.
        bool ok = false;
        const double number = Format(syntax, value).toDouble(&ok);
        // Text that does not read as a number, such as the empty text of an invalid value, becomes
        // JSON null.
        return ok ? QJsonValue(number) : QJsonValue();
    }
    const QString text = Format(syntax, value);
    if (syntax.kind == FieldKind::Choice && text.isEmpty())
        return QJsonValue();
    return text;
}

FieldParse FromJson(const QString& key, const FieldSyntax& syntax, const QJsonValue& value) {
    if (value.isDouble())
        return Parse(key, syntax, QString::number(value.toDouble(), 'g', 17));
    if (value.isString())
        return Parse(key, syntax, value.toString());
    // Booleans, null, arrays and objects are refused with the allowed-values text.
    return Refuse(FieldParse::Refusal::Syntax,
                  QStringLiteral("%1 needs %2").arg(key, Allowed(syntax)));
}

bool Differ(FieldCompare compare, const FieldSyntax& syntax, const QVariant& a, const QVariant& b) {
    // Shown compares what the operator sees, so two values that print the same are equal. The
    // other mode compares stored values according to the field's kind.
    if (compare == FieldCompare::Shown)
        return Shown(syntax, a) != Shown(syntax, b);
    if (IsNumberKind(syntax.kind))
        return a.toDouble() != b.toDouble();
    if (syntax.kind == FieldKind::Choice)
        return a.toInt() != b.toInt();
    return a.toString() != b.toString();
}

} // namespace FieldText
