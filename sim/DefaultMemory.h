#pragma once

#include "sim/TransponderProfile.h"

#include <QByteArray>
#include <QList>

namespace sim {

// The memory contents of a unit fresh from the factory: values that read back as valid for
// the unit's firmware, plus what its profile fixes (identity, types, channels, timed release).
class DefaultMemory {
public:
    struct Block {
        bool second; // second memory ("r"/"w") rather than main memory ("R"/"W")
        quint8 bank;
        quint16 address;
        QByteArray bytes;
    };

    static QList<Block> contents(const TransponderProfile& profile);

    // A turn-around time as the unit stores it, high byte first: 40-microsecond steps less 21,
    // an exact half going to the even step.
    static QByteArray tatCode(double milliseconds);
};

} // namespace sim
