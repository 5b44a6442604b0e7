#pragma once

#include <QByteArray>
#include <initializer_list>

// A byte string from byte values, for frames and replies written out in tests.
inline QByteArray Bytes(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}
