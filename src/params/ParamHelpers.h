#pragma once

#include "core/AppError.h"

#include <QString>

// Small helpers shared by the identity, firmware and channel classes.
namespace ParamHelpers {

inline bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The fault of a count or value that no frame or reply can have.
[[noreturn]] inline void ThrowInvalidArgument() {
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
}

} // namespace ParamHelpers
