#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// A registry value as the program handles it: empty, text, 32-bit number, string list or
// raw bytes; a floating-point or Boolean value is accepted for writing and stored as text.
class RegValue {
public:
    enum class Kind { Empty, Text, Number, List, Bytes, Real, Boolean };

    RegValue() = default;
    RegValue(const QString& text) : m_kind(Kind::Text), m_text(text) {}
    RegValue(const char* text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}
    RegValue(int32_t number) : m_kind(Kind::Number), m_number(number) {}
    RegValue(int16_t number) : m_kind(Kind::Number), m_number(number) {}
    RegValue(const QStringList& list) : m_kind(Kind::List), m_list(list) {}
    RegValue(const QByteArray& bytes) : m_kind(Kind::Bytes), m_bytes(bytes) {}
    RegValue(double real) : m_kind(Kind::Real), m_real(real) {}
    RegValue(bool flag) : m_kind(Kind::Boolean), m_flag(flag) {}

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    // Text form of any kind: numbers in decimal, lists joined by NULs, Booleans True/False.
    QString toText() const;
    int32_t toNumber() const { return m_number; }
    QStringList toList() const { return m_list; }
    QByteArray toBytes() const { return m_bytes; }
    double toReal() const { return m_real; }
    bool toBool() const { return m_flag; }

    bool operator==(const RegValue& other) const;

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    int32_t m_number = 0;
    QStringList m_list;
    QByteArray m_bytes;
    double m_real = 0.0;
    bool m_flag = false;
};
