#pragma once

#include "core/AppError.h"

#include <QString>

// Small helpers shared by the identity, firmware and channel classes.
namespace ParamHelpers {

// Trims spaces only; any other character of a reply is kept as it came.
inline QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

inline bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The fault of a count or value that no frame or reply can have.
[[noreturn]] inline void ThrowInvalidArgument() {
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
}

} // namespace ParamHelpers
