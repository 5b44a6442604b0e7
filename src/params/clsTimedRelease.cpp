/*
 * Reads and writes the timed-release setting and reads the time left before release, both held as
 * hours and exchanged with the transponder as counts of two-minute units. Each encode builds a
 * FrameBytes frame, stores its status text in m_StatusBarText and returns it with the expected
 * reply length. Both read decodes share DecodeHours, which turns reply bytes into hours and, on a
 * fault, stores the invalid marker and reports a notice instead of throwing. Validity checks and
 * tool-tip texts share the 0.5 to 99.5 hour range.
 */
#include "params/clsTimedRelease.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

#include <cmath>

namespace {

constexpr uint8_t kTimedReleaseBank = 0x20;
// Outside this range TimedReleaseIsOK accepts only 0 and TimeLeftIsOK accepts nothing; the tool
// tip quotes the same bounds.
constexpr float kMinHours = 0.5f;
constexpr float kMaxHours = 99.5f;

bool InHoursRange(float hours) {
    return hours >= kMinHours && hours <= kMaxHours;
}

} // namespace

bool clsTimedRelease::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::TimedRelease, intFWVersion);
}

Encoded clsTimedRelease::TimedReleaseReadEncode() {
    const QByteArray frame =
        FrameBytes::Frame('r', kTimedReleaseBank, 0x00, 0x00, QByteArray(2, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 2, m_StatusBarText};
}

Encoded clsTimedRelease::TimeLeftReadEncode() {
    const QByteArray frame = FrameBytes::Frame('U', 0x00, 0x00, 0x00, QByteArray(2, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 2, m_StatusBarText};
}

Encoded clsTimedRelease::TimedReleaseWriteEncode() {
    // Hours become two-minute units: 1.5 h is 90 minutes, or 45 units, and 99.5 h is 2985;
    // nearbyint rounds halves to even in the default mode.
    const float count = std::nearbyint(m_TimedRelease * 60.0f / 2.0f);
    // Written negated so that a NaN setting also fails; 65535 is the most two bytes hold.
    if (!(count >= 0.0f && count <= 65535.0f)) {
        m_notices.error(ErrNo::Overflow, QStringLiteral("Overflow"),
                        QStringLiteral("TimedReleaseWriteEncode (clsTimedRelease)"));
        return Encoded{};
    }
    // Four hex digits: the first two are the high byte, the last two the low byte.
    const uint16_t units = uint16_t(count);
    QByteArray data;
    data.append(char(uint8_t(units >> 8)));
    data.append(char(uint8_t(units & 0xFF)));
    const QByteArray frame = FrameBytes::Frame('w', kTimedReleaseBank, 0x00, 0x00, data);
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsTimedRelease::DecodeHours(const QByteArray& reply, int16_t rxBytes, float& hours,
                                     const QString& source) {
    // The trace covers the whole reply, even bytes past rxBytes.
    m_StatusBarText = FrameBytes::ReplyTrace(reply, reply.size());
    try {
        // The first rxBytes bytes are read as one big-endian count of two-minute units: 0x00 0x2D
        // is 45, so 90 minutes or 1.5 hours. A count of 0 reads no bytes and gives 0 hours with
        // DecodeOK.
        if (rxBytes < 0 || reply.size() < rxBytes)
            throw AppError(5, FrameBytes::ShortReplyDescription());
        int64_t count = 0;
        for (int16_t i = 0; i < rxBytes; ++i) {
            count = count * 256 + FrameBytes::At(reply, i);
            // Checked after every byte, so the int64 count never passes INT32_MAX x 256 + 255 and
            // cannot overflow itself.
            if (count > INT32_MAX)
                throw AppError(ErrNo::Overflow, QStringLiteral("Overflow"));
        }
        hours = float(count * 2) / 60.0f;
        return DecodeOK;
    } catch (const AppError& e) {
        // The target field gets TimedReleaseInvalidValue(), so no hours from an earlier read
        // remain after a failed one.
        hours = TimedReleaseInvalidValue();
        m_notices.error(e.number, e.description, source);
        return DecodeFault;
    }
}

int16_t clsTimedRelease::TimedReleaseReadDecode(const QByteArray& strRS232Reply,
                                                int16_t intNumOfRxBytes) {
    return DecodeHours(strRS232Reply, intNumOfRxBytes, m_TimedRelease,
                       QStringLiteral("TimedReleaseReadDecode (clsTimedRelease)"));
}

int16_t clsTimedRelease::TimeLeftReadDecode(const QByteArray& strRS232Reply,
                                            int16_t intNumOfRxBytes) {
    return DecodeHours(strRS232Reply, intNumOfRxBytes, m_TimeLeft,
                       QStringLiteral("TimeLeftReadDecode (clsTimedRelease)"));
}

int16_t clsTimedRelease::WriteDecode(const QByteArray& strRS232Reply, int16_t /*intNumOfRxBytes*/) {
    // Only the first byte counts; trimmed() turns a whitespace byte into an empty array, which,
    // like an empty reply, is not an acknowledgement.
    if (strRS232Reply.left(1).trimmed() == "?") {
        m_StatusBarText = QStringLiteral("?");
        return DecodeOK;
    }
    m_StatusBarText = FrameBytes::FirstByteHex(strRS232Reply);
    return WriteNotAcknowledged;
}

bool clsTimedRelease::TimedReleaseIsOK() const {
    // 0 is accepted besides the range, while TimeLeftIsOK has no such exception.
    return m_TimedRelease == 0.0f || InHoursRange(m_TimedRelease);
}

bool clsTimedRelease::TimeLeftIsOK() const {
    return InHoursRange(m_TimeLeft);
}

QString clsTimedRelease::TimedReleaseToolTip() const {
    return QStringLiteral("Time set by operator after which the ") +
           QStringLiteral("Release Mechanism will automatically activate (") +
           AddLeadingZero(SingleToText(kMinHours)) + QStringLiteral("-") +
           AddLeadingZero(SingleToText(kMaxHours)) + QStringLiteral(" hours)");
}

QString clsTimedRelease::TimeLeftToolTip() const {
    return QStringLiteral("Time before the Release Mechanism activates. ") +
           QStringLiteral("(This value updates every 2 minutes.)");
}
