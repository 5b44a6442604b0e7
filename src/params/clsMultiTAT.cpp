/*
 * Handles the multi turn-around times held in bank E2, read and written as two groups of five
 * two-byte codes at addresses 0x00 and 0x10. ReadDecode turns each code into milliseconds rounded
 * to one decimal and sets ReadOK per position; WriteEncode converts a group's values back into
 * codes. Faults become notices together with an empty frame or DecodeFault. Every indexed accessor
 * goes through IndexOK, which reports an out-of-range index and yields 0 or false.
 */
#include "params/clsMultiTAT.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

#include <cmath>

namespace {

constexpr uint8_t kTurnAroundBank = 0xE2;
constexpr int16_t kGroupBytes = 10;
constexpr int16_t kGroupSize = 5;

// Any group other than 2 maps to 0x00, including out-of-range ones.
uint8_t GroupAddress(int16_t group) {
    return group == 2 ? 0x10 : 0x00;
}

// Example: code 1541 gives 1562 × 0.04 = 62.48, rounded to 62.5 ms.
float TimeOfCode(int32_t code) {
    return FrameBytes::RoundOneDecimal(float(code + 21) * 0.04f);
}

} // namespace

bool clsMultiTAT::IndexOK(int16_t index, const char* procedure) const {
    if (index >= 0 && index < PositionCount)
        return true;
    m_notices.error(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                    QStringLiteral("%1 (clsMultiTAT)").arg(QLatin1String(procedure)));
    return false;
}

float clsMultiTAT::Value(int16_t intIndex) const {
    return IndexOK(intIndex, "Value") ? m_Value[size_t(intIndex)] : 0.0f;
}

void clsMultiTAT::setValue(int16_t intIndex, float v) {
    if (IndexOK(intIndex, "Value"))
        m_Value[size_t(intIndex)] = v;
}

bool clsMultiTAT::ReadOK(int16_t intIndex) const {
    return IndexOK(intIndex, "ReadOK") && m_ReadOK[size_t(intIndex)];
}

void clsMultiTAT::setReadOK(int16_t intIndex, bool v) {
    if (IndexOK(intIndex, "ReadOK"))
        m_ReadOK[size_t(intIndex)] = v;
}

bool clsMultiTAT::OKToWrite(int16_t intIndex) const {
    return IndexOK(intIndex, "OKToWrite") && m_OKToWrite[size_t(intIndex)];
}

void clsMultiTAT::setOKToWrite(int16_t intIndex, bool v) {
    if (IndexOK(intIndex, "OKToWrite"))
        m_OKToWrite[size_t(intIndex)] = v;
}

bool clsMultiTAT::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::MultiTAT, intFWVersion);
}

bool clsMultiTAT::IsValidTime(float sngTime) {
    return sngTime >= MinTime && sngTime <= MaxTime;
}

// A read of either group expects ten reply bytes, two per position.
Encoded clsMultiTAT::ReadEncode(int16_t intGroup) {
    const QByteArray frame = FrameBytes::Frame('R', kTurnAroundBank, 0x00, GroupAddress(intGroup),
                                               QByteArray(kGroupBytes, '\0'));
    m_StatusBarText = BarTrace(frame, frame.size());
    return Encoded{frame, kGroupBytes, m_StatusBarText};
}

Encoded clsMultiTAT::WriteEncode(int16_t intGroup) {
    QByteArray data;
    try {
        for (int k = 0; k < kGroupSize; ++k) {
            // Group 1 covers positions 0..4 and group 2 covers 5..9. A group outside PositionCount
            // aborts the whole frame, so no partial data is sent.
            const int position = (int(intGroup) - 1) * kGroupSize + k;
            if (position < 0 || position >= PositionCount)
                throw AppError(ErrNo::SubscriptOutOfRange,
                               QStringLiteral("Subscript out of range"));
            // Example: 875 ms / 0.04 ≈ 21875, minus 21, rounds to 21854.
            const float code = std::nearbyint(m_Value[size_t(position)] / 0.04f - 21.0f);
            // A NaN fails both comparisons and is reported as Overflow as well.
            if (!(code >= 0.0f && code <= 65535.0f))
                throw AppError(ErrNo::Overflow, QStringLiteral("Overflow"));
            // Four hex digits: high byte, then low byte.
            const uint16_t units = uint16_t(code);
            data.append(char(uint8_t(units >> 8)));
            data.append(char(uint8_t(units & 0xFF)));
        }
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description, QStringLiteral("WriteEncode (clsMultiTAT)"));
        return Encoded{};
    }
    const QByteArray frame =
        FrameBytes::Frame('W', kTurnAroundBank, 0x00, GroupAddress(intGroup), data);
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsMultiTAT::ReadDecode(const QByteArray& strRS232Reply, int16_t intGroup) {
    m_StatusBarText = FrameBytes::ReplyTrace(strRS232Reply, kGroupBytes);
    if (strRS232Reply.size() < kGroupBytes) {
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode (clsMultiTAT)"));
        return DecodeFault;
    }
    // Group 1 fills positions 0..4; any other group number fills 5..9.
    const int16_t first = intGroup == 1 ? 0 : kGroupSize;
    for (int k = 0; k < kGroupSize; ++k) {
        const int32_t code =
            FrameBytes::At(strRS232Reply, 2 * k) * 256 + FrameBytes::At(strRS232Reply, 2 * k + 1);
        const float time = TimeOfCode(code);
        m_Value[size_t(first + k)] = time;
        // Only ReadOK is set from the read; OKToWrite is left unchanged.
        m_ReadOK[size_t(first + k)] = IsValidTime(time);
    }
    return DecodeOK;
}

int16_t clsMultiTAT::WriteDecode(const QByteArray& strRS232Reply) {
    // One WriteOK flag is kept for the whole class, not one per position.
    m_WriteOK = DecodeWriteAck(strRS232Reply, &m_StatusBarText);
    return m_WriteOK ? DecodeOK : WriteNotAcknowledged;
}
