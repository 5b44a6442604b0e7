#pragma once

#include <QString>
#include <QtGlobal>

namespace sim {

// What the virtual transponder says about itself. The identity texts are written into its
// memory when the profile is applied; the firmware texts answer the version reads.
struct TransponderProfile {
    QString firmware = QStringLiteral("Vers2.05F");
    QString txFirmware = QStringLiteral("TxV2.05F");
    QString typeNumber = QStringLiteral("5130-123-05-1");
    QString serialNumber = QStringLiteral("SN00000000012345");
    // Battery type byte (E0:0A80) and release type byte (E0:0A81).
    quint8 batteryType = 1;
    quint8 releaseType = 1;
    // Raw battery voltage byte answered to "!v".
    quint8 batteryCount = 200;
    // Timed-release count answered to "!U" (units of two minutes, most significant byte first).
    quint32 timeLeftCount = 0;

    bool operator==(const TransponderProfile&) const = default;
};

} // namespace sim
