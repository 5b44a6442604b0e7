/*
 * Formats numbers by first turning a value into a digit string and decimal exponent through
 * printf's %e, then rounding and laying out those digits. SingleToText looks for the fewest
 * significant digits that read back as the same float. FormatNumber splits a display pattern,
 * rounds the source digits half away from zero to the pattern's places, then assembles grouped
 * integer and padded fraction parts. Two regular expressions read a leading or a whole-text
 * decimal number.
 */
#include "core/NumberFormat.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Digits and decimal exponent of a value printed with %.*e: "1.2345e+02" -> "12345", 2.
struct Decimal {
    bool negative = false;
    QByteArray digits; // no leading zeros unless the value is zero
    int exponent = 0;  // of the first digit
};

// Trailing zeros are stripped after printing: -123 with significant 5 prints "-1.2300e+02", which
// gives negative, digits "123" and exponent 2.
Decimal toDecimal(double value, int significant) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Plain positional text of a digit string without exponent: "5", -1 -> "0.5".
QString plainText(const Decimal& d) {
    QString out;
    const int n = int(d.digits.size());
    // Worked layouts: "5" at exponent -2 gives "0.05", "12" at exponent 3 pads to "1200", and
    // "123" at exponent 1 splits to "12.3".
    if (d.exponent < 0) {
        out = QStringLiteral("0.") + QString(-d.exponent - 1, QLatin1Char('0')) +
              QString::fromLatin1(d.digits);
    } else if (d.exponent + 1 >= n) {
        out = QString::fromLatin1(d.digits) + QString(d.exponent + 1 - n, QLatin1Char('0'));
    } else {
        out = QString::fromLatin1(d.digits.left(d.exponent + 1)) + QLatin1Char('.') +
              QString::fromLatin1(d.digits.mid(d.exponent + 1));
    }
    return out;
}

// The decimal text a number is rounded from. A value that is exactly a float is taken as
// the float's shortest text (2.35f is "2.35", not 2.3499999); other doubles with 15
// significant digits, as the display formatter always did.
Decimal sourceDecimal(double value) {
    const float f = static_cast<float>(value);
    // Only a double that survives the trip to float and back takes the float path. The loop finds
    // the fewest digits whose "0.<digits>e<exp+1>" text parses to the same float; 2.35f stops at 3
    // digits, "235".
    if (std::isfinite(value) && static_cast<double>(f) == value) {
        for (int p = 1; p <= 9; ++p) {
            Decimal d = toDecimal(value, p);
            QByteArray text = (d.negative ? QByteArray("-") : QByteArray()) + "0." + d.digits +
                              "e" + QByteArray::number(d.exponent + 1);
            if (std::strtof(text.constData(), nullptr) == f)
                return d;
        }
    }
    return toDecimal(value, 15);
}

// Adds one unit at digit index `pos` (0 = first digit) of a digit string, carrying.
void roundUpAt(Decimal& d, int pos) {
    // Digits after pos are dropped, then pos is incremented with a carry leftwards. A carry past
    // the first digit prepends 1 and raises the exponent: "999" at exponent 0, rounded at pos 2,
    // becomes "1000" at exponent 1, which is 10.00.
    d.digits.truncate(pos + 1);
    int i = pos;
    while (i >= 0) {
        if (d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        } else {
            d.digits[i] = char(d.digits[i] + 1);
            break;
        }
    }
    if (i < 0) {
        d.digits.prepend('1');
        ++d.exponent;
    }
}

} // namespace

QString SingleToText(float value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0.0f)
        return QStringLiteral("0");
    Decimal d;
    bool found = false;
    // The loop stops at the first digit count whose %e text reads back as the same float; 0.1f
    // stops at p=1 with digits "1" and exponent -1.
    for (int p = 1; p <= 7 && !found; ++p) {
        d = toDecimal(value, p);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(value));
        found = std::strtof(buf, nullptr) == value;
    }
    // A float needing more than 7 digits is shown with 7, as single precision always was.
    QString body;
    // Exponents -5 to 6 are written positionally. Others use E notation with a signed two-digit
    // exponent, so 1.5e7 gives "1.5E+07" and 1e-6 gives "1E-06".
    if (d.exponent >= -5 && d.exponent <= 6) {
        body = plainText(d);
        if (body.startsWith(QLatin1String("0.")))
            body.remove(0, 1);
    } else {
        body = QString::fromLatin1(d.digits.left(1));
        if (d.digits.size() > 1)
            body += QLatin1Char('.') + QString::fromLatin1(d.digits.mid(1));
        body += QStringLiteral("E%1%2")
                    .arg(d.exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(std::abs(d.exponent), 2, 10, QLatin1Char('0'));
    }
    return d.negative ? QLatin1Char('-') + body : body;
}

QString FormatNumber(double value, const QString& format) {
    // Split the format into literal prefix, the placeholder run and literal suffix.
    int first = -1, last = -1;
    // The placeholder run is the first unbroken stretch of 0, #, . and , characters; "$#0.00 V"
    // gives prefix "$", pattern "#0.00" and suffix " V".
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
            c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0)
        return format;
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString pattern = format.mid(first, last - first + 1);
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    // Counts for "#0.0#": minInt 1 (zeros before the point), fracDigits 2 (all places after it)
    // and minFrac 1 (zeros after it).
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int fracDigits = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));

    if (!std::isfinite(value))
        return prefix + (std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("Inf")) +
               suffix;

    // Round half away from zero on the decimal digits.
    Decimal d = sourceDecimal(value);
    const bool negative = d.negative;
    bool zero = d.digits == "0";
    if (!zero) {
        // The digit at index keep decides the rounding. For 2.35 ("235", exponent 0) at one place,
        // keep is 2, and the 5 there rounds "23" up to "24", which is 2.4.
        const int keep = d.exponent + 1 + fracDigits; // digits kept before rounding
        // A negative keep means the value is under half the last place and rounds to zero. With
        // keep 0 the first digit alone decides: 0.06 at one place becomes "1" at exponent -1,
        // which is 0.1.
        if (keep < 0) {
            zero = true;
        } else if (keep < d.digits.size()) {
            const bool up = d.digits[keep] >= '5';
            if (up) {
                if (keep == 0) {
                    d.digits = "1";
                    d.exponent += 1;
                } else {
                    roundUpAt(d, keep - 1);
                }
            } else {
                d.digits.truncate(keep);
                while (d.digits.size() > 1 && d.digits.endsWith('0'))
                    d.digits.chop(1);
                if (d.digits.isEmpty() || d.digits == "0")
                    zero = true;
            }
            if (!zero && d.digits.count('0') == d.digits.size())
                zero = true;
        }
    }

    QString intDigits, fracText;
    if (!zero) {
        const QString plain = plainText(d);
        const int dot = plain.indexOf(QLatin1Char('.'));
        intDigits = dot < 0 ? plain : plain.left(dot);
        fracText = dot < 0 ? QString() : plain.mid(dot + 1);
        // A lone 0 integer part is dropped, so only minInt decides whether a 0 is written: 0.5
        // gives ".5" under "#.0" and "0.5" under "0.0".
        if (intDigits == QLatin1String("0"))
            intDigits.clear();
    }
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    if (grouping) {
        // Commas are inserted every three digits from the right, zero padding included: 1234567
        // gives 1,234,567.
        for (int i = int(intDigits.size()) - 3; i > 0; i -= 3)
            intDigits.insert(i, QLatin1Char(','));
    }
    if (fracText.size() < fracDigits)
        fracText += QString(fracDigits - fracText.size(), QLatin1Char('0'));
    // Optional places ("#") after the point drop their trailing zeros.
    while (fracText.size() > minFrac && fracText.endsWith(QLatin1Char('0')))
        fracText.chop(1);

    QString body = intDigits;
    // The point is written when there are fraction places or no integer digits. "0.#" applied to 3
    // leaves the fraction empty and gives "3.".
    if (point >= 0 && (fracDigits > 0 || intDigits.isEmpty()))
        body += QLatin1Char('.') + fracText;
    if (point >= 0 && fracText.isEmpty() && !intDigits.isEmpty() && minFrac == 0)
        body = intDigits + QLatin1Char('.');
    // A result rounded to zero carries no sign.
    return prefix + (negative && !zero ? QStringLiteral("-") : QString()) + body + suffix;
}

double RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, round-to-nearest-even by default: 2.5 gives 2
    // and 3.5 gives 4.
    return std::nearbyint(value);
}

namespace {
const QRegularExpression& numericPattern() {
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return re;
}
} // namespace

double LeadingNumericValue(const QString& text) {
    // The pattern is anchored only at the start, after optional whitespace, so "12.5 mm" reads
    // 12.5 and "mm 12" reads 0.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    const QByteArray number = m.captured(1).toLatin1();
    return std::strtod(number.constData(), nullptr);
}

bool IsNumericText(const QString& text) {
    return numericPattern().match(text.trimmed()).hasMatch();
}
