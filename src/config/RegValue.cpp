/*
 * Converts a value of any kind to text and compares two values; both switch on the kind, so only
 * the member that kind fills is read or compared.
 */
#include "config/RegValue.h"

QString RegValue::toText() const {
    switch (m_kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return m_text;
    case Kind::Number:
        return QString::number(m_number);
    case Kind::List:
        // The items are joined with NUL characters, so {"a","b"} gives "a\0b" and an empty list
        // gives empty text.
        return m_list.join(QChar(0));
    case Kind::Bytes:
        return QString::fromLatin1(m_bytes.toHex());
    case Kind::Real:
        return QString::number(m_real, 'g', 15);
    case Kind::Boolean:
        return m_flag ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

bool RegValue::operator==(const RegValue& other) const {
    // Values of different kinds never compare equal, so RegValue(1) differs from the text "1".
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Number:
        return m_number == other.m_number;
    case Kind::List:
        return m_list == other.m_list;
    case Kind::Bytes:
        return m_bytes == other.m_bytes;
    case Kind::Real:
        return m_real == other.m_real;
    case Kind::Boolean:
        return m_flag == other.m_flag;
    }
    return false;
}
