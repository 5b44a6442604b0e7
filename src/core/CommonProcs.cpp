/*
 * Text and number helpers shared by the program: space trimming, hexadecimal views of bytes and
 * frames, parsing of hex and leading numbers, rounding, key filtering and reading the write
 * acknowledgement. Only HexToDecimal reports an error, through ReportError, and only
 * ShowNotSupported speaks to the operator, through the prompter service.
 */
#include "core/CommonProcs.h"

#include "core/AppError.h"
#include "core/ErrorHandler.h"
#include "core/Prompter.h"
#include "core/Services.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The numeric value of the leading number of a short text: optional sign, digits and an
// optional fraction; anything else ends it; no number gives 0.
double leadingValue(const QString& text) {
    // There is no exponent and no leading-space skipping: "-3.5x" gives -3.5, while "e5", "." or a
    // lone sign give 0.
    qsizetype i = 0;
    double sign = 1.0;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        if (text.at(i) == QLatin1Char('-'))
            sign = -1.0;
        ++i;
    }
    double value = 0.0;
    while (i < text.size() && isDigit(text.at(i)))
        value = value * 10.0 + (text.at(i++).unicode() - '0');
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        double scale = 0.1;
        while (i < text.size() && isDigit(text.at(i))) {
            value += scale * (text.at(i++).unicode() - '0');
            scale /= 10.0;
        }
    }
    return sign * value;
}

// Whole-number conversion: the nearest integer, an exact half to the even neighbour.
int16_t roundToInteger(double value) {
    // In the default rounding mode nearbyint breaks ties to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int16_t>(std::nearbyint(value));
}

} // namespace

// Only the space character is removed; tabs and other white space at the ends stay.
QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString Hex2(uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// The first two bytes appear as characters, each later byte as a bar and two hex digits, with a
// closing bar when count is positive: "AB" then 01, FF with count 4 gives "AB|01|FF|". A count
// past the frame's end is cut to its size.
QString BarTrace(const QByteArray& frame, qsizetype count) {
    QString trace;
    const qsizetype n = std::min(count, frame.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (i < 2)
            trace += QChar::fromLatin1(frame.at(i));
        else
            trace += QLatin1Char('|') + Hex2(static_cast<uint8_t>(frame.at(i)));
    }
    if (count > 0)
        trace += QLatin1Char('|');
    return trace;
}

// Each byte is followed by a space, the last one included.
QString HexPairs(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes)
        text += Hex2(static_cast<uint8_t>(c)) + QLatin1Char(' ');
    return text;
}

// Lower-case digits are accepted through toUpper, and the first non-hex character ends the number:
// "1g" gives 1. Checking after every digit keeps the 64-bit sum from overflowing; past 7FFFFFFF
// the error is reported and 0 returned.
int32_t HexToDecimal(const QString& text) {
    const QString digits = TrimSpaces(text).toUpper();
    int64_t value = 0;
    for (const QChar c : digits) {
        int digit;
        if (isDigit(c))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            break;
        value = value * 16 + digit;
        if (value > std::numeric_limits<int32_t>::max()) {
            ReportError(ErrNo::Overflow, QStringLiteral("Overflow"),
                        QStringLiteral("HexToDecimal (CommonProcs)"));
            return 0;
        }
    }
    return static_cast<int32_t>(value);
}

// Bytes 01 02 03 with group 2 give "|0102|03".
QString HexTrace(const QByteArray& text, int groupSize) {
    // A group size below one would never consume the text.
    const int group = groupSize < 1 ? 1 : groupSize;
    QString out;
    for (qsizetype i = 0; i < text.size(); i += group) {
        out += QLatin1Char('|');
        for (qsizetype j = i; j < i + group && j < text.size(); ++j)
            out += Hex2(static_cast<unsigned char>(text.at(j)));
    }
    return out;
}

// Unlike HexPairs, no space follows the last byte.
QString StringToHexText(const QByteArray& text) {
    QStringList parts;
    for (const char c : text)
        parts << Hex2(static_cast<unsigned char>(c));
    return parts.join(QLatin1Char(' '));
}

// The text is trimmed first and never cut: a text already longer than length comes back unchanged.
QString PadZeros(const QString& text, int length) {
    QString out = TrimSpaces(text);
    while (out.size() < length)
        out.prepend(QLatin1Char('0'));
    return out;
}

QString AddLeadingZero(const QString& text) {
    QString out = TrimSpaces(text);
    if (out.startsWith(QLatin1Char('.')))
        out.prepend(QLatin1Char('0'));
    return out;
}

// Only upper-case hex digits count; "ab" is rejected.
bool IsHexText(const QString& text, int maxLength) {
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        if (!isDigit(c) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    return true;
}

bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

QString DigitsOnly(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (isDigit(c))
            out += c;
    }
    return out;
}

// With mode set, the control characters 1 to 31 are dropped as well; character 0 is always kept.
QString RemoveChars(const QString& text, QChar character, bool mode) {
    QString out;
    for (const QChar c : text) {
        if (c == character)
            continue;
        if (mode && c.unicode() >= 1 && c.unicode() <= 31)
            continue;
        out += c;
    }
    return out;
}

bool ContainsText(const QString& text, const QString& part) {
    return text.contains(part, Qt::CaseSensitive);
}

int16_t LeadingNumber(const QString& text) {
    const QString t = TrimSpaces(text);
    // A three-character text takes its first character, any other length its first two: "930"
    // gives 9 and "1230" gives 12, while TrailingNumber takes the last two, so "930" gives 30.
    return roundToInteger(leadingValue(t.size() == 3 ? t.left(1) : t.left(2)));
}

int16_t TrailingNumber(const QString& text) {
    return roundToInteger(leadingValue(TrimSpaces(text).right(2)));
}

float RoundToStep(float value, float step) {
    // A zero step has no multiples to round to.
    if (step == 0.0f)
        return value;
    // For positive values, 7 with step 5 gives 5 (2 away against 3), and a tie such as 7.5 goes to
    // the upper multiple, 10.
    const float q = std::trunc(value / step);
    const float lower = q * step;
    const float upper = (q + 1.0f) * step;
    return (std::fabs(value - lower) < std::fabs(upper - value)) ? lower : upper;
}

int FindComboItem(const QStringList& items, const QString& text) {
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) == text)
            return i;
    }
    return -1;
}

// Digits, 8 and 13 always pass, and 110 passes only when allowDecimalPoint is set; every other key
// comes back as 0.
int DigitKeyFilter(int keyCode, bool allowDecimalPoint) {
    if (keyCode >= '0' && keyCode <= '9')
        return keyCode;
    if (keyCode == 8 || keyCode == 13)
        return keyCode;
    if (allowDecimalPoint && keyCode == 110)
        return keyCode;
    return 0;
}

void ShowNotSupported() {
    // With no prompter service the call does nothing.
    if (Prompter* p = services().prompter)
        p->message(QStringLiteral("Not Supported"),
                   QStringLiteral("The Transponder firmware does not support this function."),
                   MsgButtons::Ok, MsgIcon::Information);
}

// The first two bytes stay as Latin-1 text and each later byte follows as hex with a trailing
// space.
QString FrameStatusText(const QByteArray& frame) {
    QString out = QString::fromLatin1(frame.left(2));
    out += QLatin1Char(' ');
    for (qsizetype i = 2; i < frame.size(); ++i)
        out += Hex2(static_cast<unsigned char>(frame.at(i))) + QLatin1Char(' ');
    return out;
}

bool DecodeWriteAck(const QByteArray& reply, QString* statusText) {
    // The reply counts only when, with the spaces at its ends trimmed, it is exactly "?".
    // Otherwise the status shows the first byte in upper-case hex without zero padding, so byte 0A
    // gives "A".
    const bool ok = TrimSpaces(QString::fromLatin1(reply)) == QLatin1String("?");
    if (statusText) {
        if (ok)
            *statusText = QStringLiteral("?");
        else if (reply.isEmpty())
            *statusText = QString(); // nothing came back: there is no first byte to show
        else
            *statusText = QString::number(static_cast<unsigned char>(reply.at(0)), 16).toUpper();
    }
    return ok;
}
