#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The timed release: a delay in hours after which the release mechanism activates by itself,
// and the time left before it does. On the wire both are counts of 2-minute units, most
// significant byte first. The timed-release window owns one for as long as it is open.
class clsTimedRelease {
public:
    static constexpr int16_t DecodeOK = 0;
    static constexpr int16_t WriteNotAcknowledged = 21;
    static constexpr int16_t DecodeFault = 31;

    // Hours; 0 disables the timed release, -1 marks a value not read or rejected.
    float TimedRelease() const { return m_TimedRelease; }
    void setTimedRelease(float v) { m_TimedRelease = v; }
    float TimeLeft() const { return m_TimeLeft; }
    QString StatusBarText() const { return m_StatusBarText; }
    float TimedReleaseDisabledValue() const { return 0.0f; }
    float TimedReleaseInvalidValue() const { return -1.0f; }
    // The most characters the operator may type for the timed release.
    int16_t TimedReleaseMaxLength() const { return 4; }

    bool EnableOK(int16_t intFWVersion) const;

    Encoded TimedReleaseReadEncode();
    Encoded TimeLeftReadEncode();
    // A timed release whose count does not fit the two bytes (below 0 or above 65535 units)
    // is reported as an overflow and the frame is empty.
    Encoded TimedReleaseWriteEncode();

    // Return 0, or 31 after reporting a reply shorter than intNumOfRxBytes or a count too
    // large for 32 bits; the time then becomes the invalid value.
    int16_t TimedReleaseReadDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes);
    int16_t TimeLeftReadDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes);
    // 0 when the first reply character is "?", else 21.
    int16_t WriteDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes);

    bool TimedReleaseIsOK() const;
    bool TimeLeftIsOK() const;
    bool TimedReleaseIsDisabled() const { return m_TimedRelease == 0.0f; }

    QString TimedReleaseToolTip() const;
    QString TimeLeftToolTip() const;

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    int16_t DecodeHours(const QByteArray& reply, int16_t rxBytes, float& hours,
                        const QString& source);

    float m_TimedRelease = -1.0f;
    float m_TimeLeft = -1.0f;
    QString m_StatusBarText;
    Notices m_notices;
};
