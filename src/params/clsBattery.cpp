/*
 * Builds the read frames for the transponder's battery voltage byte and battery type, and decodes
 * the one-byte replies into the object's state. BatteryVoltage turns a voltage byte into text.
 * That conversion needs a resistive divider, taken from the battery type, or from the firmware
 * version band only when the type is 0. Every encode and decode sets the status bar text, and an
 * empty reply is reported through the notice list for TakeNotices.
 */
#include "params/clsBattery.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

namespace {

// The resistive divider in front of the converter: the scale factor is (top + bottom) / bottom.
struct Divider {
    int top;
    int bottom;
};
// The scale factors are 207/47 (about 4.404) and 660/100 (6.6).
constexpr Divider kDivider160_47{160, 47};
constexpr Divider kDivider560_100{560, 100};

struct FirmwareBand {
    int16_t first;
    int16_t last;
};

struct FirmwareDivider {
    FirmwareBand band;
    Divider divider;
};

// Bands are searched in order and the first one holding the code wins. Codes in no band, such as
// 35..37, 195..196 or 329..348, have no divider.
constexpr FirmwareDivider kFirmwareDividers[] = {
    {{4, 34}, kDivider160_47},    {{38, 194}, kDivider160_47},   {{349, 379}, kDivider160_47},
    {{453, 453}, kDivider160_47}, {{197, 328}, kDivider560_100},
};

const Divider* DividerOfFirmware(int16_t code) {
    for (const auto& row : kFirmwareDividers)
        if (code >= row.band.first && code <= row.band.last)
            return &row.divider;
    return nullptr;
}

// Only types 1 to 4 are known. ReadDecode_BatteryType also uses this as its test for a recognised
// type.
const Divider* DividerOfType(int32_t type) {
    if (type == 1)
        return &kDivider160_47;
    if (type >= 2 && type <= 4)
        return &kDivider560_100;
    return nullptr;
}

QString VoltsText(int16_t count, const Divider& divider) {
    const float factor = float(divider.top + divider.bottom) / float(divider.bottom);
    // Each count is 5/255 V at the converter. With 160/47, a count of 200 gives 3.922 V × 4.404,
    // about 17.27, shown as "17.3 Volts".
    const float volts = float(int32_t(count) * 5) / 255.0f * factor;
    return FormatNumber(volts, QStringLiteral("######0.0")) + QStringLiteral(" Volts");
}

} // namespace

bool clsBattery::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::BatteryVoltage, intFWVersion);
}

bool clsBattery::EnableOK_BattType(int16_t intFWVersion) const {
    return Supports(Capability::BatteryType, intFWVersion);
}

bool clsBattery::EnableOK_BattLife(int16_t intFWVersion) const {
    return Supports(Capability::BatteryLife, intFWVersion);
}

Encoded clsBattery::ReadEncode_VoltageByte() {
    // The reply is one byte long.
    const QByteArray frame = FrameBytes::Frame('v', 0x00, 0x00, 0x00, QByteArray(1, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsBattery::ReadDecode_VoltageByte(const QByteArray& strRS232Reply) {
    m_StatusBarText = FrameBytes::ReplyTrace(strRS232Reply, 1);
    // An empty reply keeps the previous count but marks the read as failed.
    if (strRS232Reply.isEmpty()) {
        m_ReadOK = false;
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode_VoltageByte (clsBattery)"));
        return DecodeFault;
    }
    m_BatteryCount = FrameBytes::At(strRS232Reply, 0);
    m_ReadOK = m_BatteryCount >= 0 && m_BatteryCount <= 255;
    return DecodeOK;
}

Encoded clsBattery::ReadEncode_BatteryType() {
    const QByteArray frame = FrameBytes::Frame('R', 0xE0, 0x0A, 0x80, QByteArray(1, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsBattery::ReadDecode_BatteryType(const QByteArray& strRS232Reply) {
    m_StatusBarText = FrameBytes::ReplyTrace(strRS232Reply, 1);
    // Cleared first, so an empty or unknown reply leaves type 0 and no life measurement.
    m_BatteryType = 0;
    m_CanMeasureLife = false;
    if (strRS232Reply.isEmpty()) {
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode_BatteryType (clsBattery)"));
        return DecodeFault;
    }
    const int32_t type = FrameBytes::At(strRS232Reply, 0);
    if (DividerOfType(type)) {
        m_BatteryType = type;
        // Only type 1 allows the battery life to be measured.
        m_CanMeasureLife = type == 1;
    }
    return DecodeOK;
}

QString clsBattery::BatteryVoltage(int16_t intBatteryCount, int16_t intFWVersion,
                                   int32_t BatteryType) const {
    if (intBatteryCount >= 256)
        return QString();
    // The count is widened before it is scaled, so the conversion itself cannot fail.
    const Divider* divider =
        BatteryType != 0 ? DividerOfType(BatteryType) : DividerOfFirmware(intFWVersion);
    // A non-zero type outside 1..4 does not fall back to the firmware band; it gives empty text.
    if (!divider)
        return QString();
    return VoltsText(intBatteryCount, *divider);
}
