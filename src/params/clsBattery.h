#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The battery voltage byte of the transponder's 8-bit converter, the battery type held by
// spanwave firmware, and the conversion of the byte into a voltage text.
class clsBattery {
public:
    static constexpr int16_t DecodeOK = 0;
    static constexpr int16_t DecodeFault = 31;

    // The raw voltage byte as last read.
    int16_t BatteryCount() const { return m_BatteryCount; }
    void setBatteryCount(int16_t v) { m_BatteryCount = v; }
    // 1 to 4; 0 when not read or not recognised.
    int32_t BatteryType() const { return m_BatteryType; }
    void setBatteryType(int32_t v) { m_BatteryType = v; }
    // Only battery type 1 allows the battery life to be measured.
    bool CanMeasureLife() const { return m_CanMeasureLife; }
    bool ReadOK() const { return m_ReadOK; }
    void setReadOK(bool v) { m_ReadOK = v; }
    QString StatusBarText() const { return m_StatusBarText; }

    bool EnableOK(int16_t intFWVersion) const;
    bool EnableOK_BattType(int16_t intFWVersion) const;
    bool EnableOK_BattLife(int16_t intFWVersion) const;

    Encoded ReadEncode_VoltageByte();
    // Returns 0, or 31 for an empty reply (ReadOK false).
    int16_t ReadDecode_VoltageByte(const QByteArray& strRS232Reply);
    Encoded ReadEncode_BatteryType();
    // Returns 0, or 31 for an empty reply (type 0).
    int16_t ReadDecode_BatteryType(const QByteArray& strRS232Reply);

    // "25.9 Volts": the divider comes from the battery type when it is not 0, else from the
    // firmware. Empty when the byte is 256 or more or no divider is known.
    QString BatteryVoltage(int16_t intBatteryCount, int16_t intFWVersion,
                           int32_t BatteryType) const;

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    int16_t m_BatteryCount = 0;
    int32_t m_BatteryType = 0;
    bool m_CanMeasureLife = false;
    bool m_ReadOK = false;
    QString m_StatusBarText;
    Notices m_notices;
};
