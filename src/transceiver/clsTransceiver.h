#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The range test through the unit on the bench: it sends the telegram of the target's
// channel ("T"), listens, and reports the two-way time as a count of 40 microseconds. Also
// the channel and turn-around-time tables the transceiver windows offer.
class clsTransceiver {
public:
    static constexpr int16_t NumOfResultBytes = 2;
    static constexpr int32_t TargetTpdrNoReply = 0;
    static constexpr int16_t RangeWaitMin = 1;
    static constexpr int16_t RangeWaitMax = 10;
    static constexpr int16_t RangeWaitDefault = 5;
    static constexpr int16_t RepeatMin = 2;
    static constexpr int16_t RepeatMax = 10;
    // Below RepeatMin, as the windows have always had it.
    static constexpr int16_t RepeatDefault = 1;
    static constexpr int16_t DataByteLimitMin = 0;
    static constexpr int16_t DataByteLimitMax = 255;
    static constexpr int16_t MinChannel = 1;
    static constexpr int16_t MaxChannel = 99;
    static constexpr float AdditionalWait = 0.5f;
    // The number of TAT options; TATCombo answers this for "no fixed choice".
    static constexpr int16_t TATCount = 16;
    static constexpr int16_t QuorvatCount = 17;
    // One result count is 40 microseconds.
    static constexpr double CountSeconds = 0.00004;

    static bool EnableOK(int16_t intFWVersion);
    // 0 a Quorvat pair, 2 single digit or a double digit, 3 two different digits 1 to 8,
    // 1 every other single channel.
    static int16_t GetChannelType(int16_t intChan1, int16_t intChan2);
    static int16_t NumDataBytes(int16_t TcvrChannelType, int16_t DataPhase);
    static int16_t TATCombo(int16_t intChannel);
    static float TAT(int32_t index);
    static QString TATText(int32_t index);
    static QString QuorvatChanText(int32_t QuorvatChannel);
    static bool ChannelIsInLimits(int16_t intChan1, int16_t intChan2);

    // The "T" frame around the telegram bytes; one acknowledgement byte awaited. More data
    // than the count byte can carry builds no frame.
    Encoded WriteEncode(const QByteArray& dataBytes);
    // WriteOK when the trimmed reply begins with "?".
    void WriteDecode(const QByteArray& strRS232Reply);

    bool WriteOK() const { return m_WriteOK; }
    QString StatusBarText() const { return m_StatusBarText; }
    QString DecodedText() const { return m_DecodedText; }
    // Nothing to tell: the windows report a missing or wrong acknowledgement.
    QList<Notice> TakeNotices() { return {}; }

private:
    bool m_WriteOK = false;
    QString m_StatusBarText;
    QString m_DecodedText;
};

// A range result turned into what the windows show.
struct RangeResult {
    enum class Kind { Range, NoReply, BelowTAT };
    Kind kind = Kind::NoReply;
    float twoWayMs = 0; // the two-way time including the target's turn-around time
    float range = 0;    // metres one way, or milliseconds two way
    bool metres = true;
    // "######0.0"
    QString rangeText() const;
    // ":   1-way Range = 705.0 metres" or ":   2-way Range = 1000.0 mSec"
    QString line() const;
};

// From the result count c: c x 40 us is the two-way time; below the target's TAT it is
// invalid; the TAT is taken off when asked; one way in metres at the speed of sound, or two
// way in milliseconds.
RangeResult ComputeRange(int32_t count, int32_t tatIndex, bool subtractTAT, bool displayMetres,
                         float speedOfSound);
