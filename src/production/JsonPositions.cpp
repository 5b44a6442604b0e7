/*
 * A JSON reader that, beside the parsed value, records the line and column of every value under a
 * slash path such as /general/tat or /list/0. Reader walks the bytes once by recursive descent,
 * Value choosing Object, Array, String, Number or a literal, and every step moves the position
 * through Advance so line and column stay in step with it. The first failure is kept with its
 * place and each caller returns false up the chain. Parse then drops the value and positions, so a
 * caller sees either a whole result or an error; duplicate names and nesting past maxDepth are
 * refused too.
 */
#include "production/JsonPositions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <cmath>

namespace {

class Reader {
public:
    Reader(const QByteArray& text, int maxDepth, JsonRead& out)
        : m_text(text), m_maxDepth(maxDepth), m_out(out) {}

    // The mark is skipped by setting the position directly rather than through Advance, so the
    // column stays at 1.
    void Document() {
        // A byte-order mark is no character of the text: it moves no column.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        SkipSpace();
        if (AtEnd()) {
            Fail(QStringLiteral("the file is empty"));
            return;
        }
        QJsonValue value;
        if (!Value(QString(), 0, &value))
            return;
        SkipSpace();
        if (!AtEnd()) {
            Fail(QStringLiteral("text after the end of the document"));
            return;
        }
        m_out.value = value;
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text.at(m_pos); }

    // Only a line feed starts a new line, so CR LF counts as one line. Bytes of the form 10xxxxxx
    // add no column: "é", two bytes in UTF-8, moves one column.
    void Advance(qsizetype n = 1) {
        for (qsizetype i = 0; i < n && !AtEnd(); ++i) {
            const unsigned char c = static_cast<unsigned char>(m_text.at(m_pos++));
            if (c == '\n') {
                ++m_line;
                m_column = 1;
            } else if ((c & 0xC0) != 0x80) {
                // A column is a character: continuation bytes of UTF-8 add none.
                ++m_column;
            }
        }
    }

    TextPosition Here() const { return {m_line, m_column}; }

    // Only the first failure is kept, since callers higher up may fail again as the error unwinds;
    // returning false lets callers write "return Fail(...)".
    bool Fail(const QString& why) {
        if (m_out.error.isEmpty()) {
            m_out.error = why;
            m_out.errorAt = Here();
        }
        return false;
    }

    // Only the four whitespace characters JSON allows are skipped.
    void SkipSpace() {
        while (!AtEnd()) {
            const char c = Peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            Advance();
        }
    }

    // Compares the exact bytes; text after the word, as in "truex", is caught by whoever reads
    // next.
    bool Literal(const char* word, const QJsonValue& value, QJsonValue* out) {
        const qsizetype n = qsizetype(qstrlen(word));
        if (m_text.mid(m_pos, n) != word)
            return Fail(QStringLiteral("not a JSON value"));
        Advance(n);
        *out = value;
        return true;
    }

    // Records the place of every value under its path before reading it; for members Object later
    // replaces it with the place of the name. The root's path is the empty text.
    bool Value(const QString& path, int depth, QJsonValue* out) {
        SkipSpace();
        m_out.positions.insert(path, Here());
        switch (Peek()) {
        case '{':
            return Object(path, depth, out);
        case '[':
            return Array(path, depth, out);
        case '"': {
            QString s;
            if (!String(&s))
                return false;
            *out = s;
            return true;
        }
        case 't':
            return Literal("true", true, out);
        case 'f':
            return Literal("false", false, out);
        case 'n':
            return Literal("null", QJsonValue(QJsonValue::Null), out);
        // A zero byte is either the end of the text or a NUL inside it, which the two messages
        // tell apart.
        case '\0':
            if (AtEnd())
                return Fail(QStringLiteral("the file ends before the document does"));
            return Fail(QStringLiteral("not a JSON value"));
        // Anything else is left to Number, which refuses what does not start with a minus or a
        // digit.
        default:
            return Number(out);
        }
    }

    // depth is that of the container being opened: the root is 0, so maxDepth 1 allows a root
    // object but refuses any object or list inside it. Scalars are not counted.
    bool Deeper(int depth) {
        if (depth >= m_maxDepth)
            return Fail(QStringLiteral("nested deeper than %1 levels").arg(m_maxDepth));
        return true;
    }

    bool Object(const QString& path, int depth, QJsonValue* out) {
        if (!Deeper(depth))
            return false;
        Advance(); // {
        QJsonObject object;
        SkipSpace();
        if (Peek() == '}') {
            Advance();
            *out = object;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '"')
                return Fail(AtEnd() ? QStringLiteral("the file ends inside an object")
                                    : QStringLiteral("expected a member name in quotes"));
            const TextPosition keyAt = Here();
            QString key;
            if (!String(&key))
                return false;
            // The error is placed at the opening quote of the repeated name, not where the reader
            // stands after it.
            if (object.contains(key)) {
                m_out.errorAt = keyAt;
                m_out.error = QStringLiteral("\"%1\" is given twice").arg(key);
                return false;
            }
            SkipSpace();
            if (Peek() != ':')
                return Fail(QStringLiteral("expected ':' after \"%1\"").arg(key));
            Advance();
            const QString member = path + QLatin1Char('/') + key;
            QJsonValue value;
            if (!Value(member, depth + 1, &value))
                return false;
            // The place of a member is where its name stands: that is what a reader looks for.
            m_out.positions.insert(member, keyAt);
            object.insert(key, value);
            SkipSpace();
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == '}') {
                Advance();
                *out = object;
                return true;
            }
            return Fail(AtEnd() ? QStringLiteral("the file ends inside an object")
                                : QStringLiteral("expected ',' or '}'"));
        }
    }

    // Elements take their index as the path step: /0, /1 and so on.
    bool Array(const QString& path, int depth, QJsonValue* out) {
        if (!Deeper(depth))
            return false;
        Advance(); // [
        QJsonArray array;
        SkipSpace();
        if (Peek() == ']') {
            Advance();
            *out = array;
            return true;
        }
        for (;;) {
            QJsonValue value;
            if (!Value(path + QLatin1Char('/') + QString::number(array.size()), depth + 1, &value))
                return false;
            array.append(value);
            SkipSpace();
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == ']') {
                Advance();
                *out = array;
                return true;
            }
            return Fail(AtEnd() ? QStringLiteral("the file ends inside a list")
                                : QStringLiteral("expected ',' or ']'"));
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Needs four bytes present and all hexadecimal; e.g. 00e9 gives the unit 0xE9.
    bool Hex4(char16_t* unit) {
        if (m_pos + 4 > m_text.size())
            return Fail(QStringLiteral("the file ends inside a text"));
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(m_text.at(m_pos + i));
            if (d < 0)
                return Fail(QStringLiteral("\\u needs four hexadecimal digits"));
            v = v * 16 + d;
        }
        Advance(4);
        *unit = char16_t(v);
        return true;
    }

    // Plain bytes are gathered in raw and decoded as UTF-8 at each escape and at the closing
    // quote, while escapes add their characters straight to text. A decoding error is placed at
    // the opening quote of the text.
    bool String(QString* out) {
        const TextPosition start = Here();
        Advance(); // "
        QByteArray raw;
        QString text;
        auto flush = [&]() -> bool {
            if (raw.isEmpty())
                return true;
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString part = decode(raw);
            if (decode.hasError()) {
                Fail(QStringLiteral("a text that is not UTF-8"));
                m_out.errorAt = start;
                return false;
            }
            text += part;
            raw.clear();
            return true;
        };
        for (;;) {
            if (AtEnd())
                return Fail(QStringLiteral("the file ends inside a text"));
            const char c = Peek();
            if (c == '"') {
                Advance();
                if (!flush())
                    return false;
                *out = text;
                return true;
            }
            // Raw control characters must be escaped in JSON; bytes from 0x80 are negative as
            // char, so the cast keeps them from tripping this test.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail(QStringLiteral("a control character inside a text"));
            if (c != '\\') {
                raw.append(c);
                Advance();
                continue;
            }
            if (!flush())
                return false;
            Advance();
            const char e = Peek();
            Advance();
            switch (e) {
            case '"':
                text += QLatin1Char('"');
                break;
            case '\\':
                text += QLatin1Char('\\');
                break;
            case '/':
                text += QLatin1Char('/');
                break;
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u': {
                char16_t unit = 0;
                if (!Hex4(&unit))
                    return false;
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (Peek() != '\\' || m_text.mid(m_pos + 1, 1) != "u")
                        return Fail(QStringLiteral("half of a surrogate pair"));
                    Advance(2);
                    if (!Hex4(&low) || !QChar::isLowSurrogate(low))
                        return Fail(QStringLiteral("half of a surrogate pair"));
                    text += QChar(unit);
                    text += QChar(low);
                } else if (QChar::isLowSurrogate(unit)) {
                    return Fail(QStringLiteral("half of a surrogate pair"));
                } else {
                    text += QChar(unit);
                }
                break;
            }
            default:
                return Fail(QStringLiteral("an unknown escape in a text"));
            }
        }
    }

    // Scans the JSON number grammar: an optional minus, 0 or a run of digits, an optional fraction
    // and an optional exponent. A leading 0 ends the integer part, so in 01 only 0 is read and the
    // 1 is refused by the caller. +1 and .5 fail as not a JSON value, and a value that overflows,
    // such as 1e400, is refused.
    bool Number(QJsonValue* out) {
        const qsizetype start = m_pos;
        qsizetype p = m_pos;
        auto digit = [&](qsizetype at) {
            return at < m_text.size() && m_text.at(at) >= '0' && m_text.at(at) <= '9';
        };
        if (p < m_text.size() && m_text.at(p) == '-')
            ++p;
        if (!digit(p))
            return Fail(QStringLiteral("not a JSON value"));
        if (m_text.at(p) == '0')
            ++p;
        else
            while (digit(p))
                ++p;
        if (p < m_text.size() && m_text.at(p) == '.') {
            ++p;
            if (!digit(p))
                return Fail(QStringLiteral("a number needs digits after its point"));
            while (digit(p))
                ++p;
        }
        if (p < m_text.size() && (m_text.at(p) == 'e' || m_text.at(p) == 'E')) {
            ++p;
            if (p < m_text.size() && (m_text.at(p) == '+' || m_text.at(p) == '-'))
                ++p;
            if (!digit(p))
                return Fail(QStringLiteral("a number needs digits in its exponent"));
            while (digit(p))
                ++p;
        }
        bool ok = false;
        const double v = m_text.mid(start, p - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return Fail(QStringLiteral("a number too large"));
        // The position moves only after the number converts, so the error place above is at its
        // first character.
        Advance(p - start);
        *out = v;
        return true;
    }

    const QByteArray& m_text;
    const int m_maxDepth;
    JsonRead& m_out;
    // m_pos counts bytes; m_line and m_column count from 1.
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

} // namespace

namespace JsonPositions {

// On failure the partly built value and positions are dropped, so only error and errorAt carry
// anything.
JsonRead Parse(const QByteArray& text, int maxDepth) {
    JsonRead out;
    Reader(text, maxDepth, out).Document();
    if (!out.ok()) {
        out.value = QJsonValue();
        out.positions.clear();
    }
    return out;
}

QString Describe(TextPosition at) {
    return QStringLiteral("line %1, column %2").arg(at.line).arg(at.column);
}

} // namespace JsonPositions
