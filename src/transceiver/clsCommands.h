#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"
#include "transceiver/TcvrResult.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The acoustic commands the unit on the bench sends to a target transponder: which exist on
// the connected firmware, their telegrams and frames, the replies they draw and how long to
// wait for them; the target's full address (address code and ICF channel); the decoding of
// status delays and release replies.
class clsCommands {
public:
    // TcvrCommand values.
    enum Command : int16_t {
        Enable = 2,
        Disable = 3,
        SecondaryRelease = 4, // "Actuate Burn-Wire" on the older firmware
        PrimaryRelease = 5,   // "Release" on the older firmware
        InstrumentOn = 6,
        GetStatus = 7,
        StartRecording = 8,
        StopRecording = 9,
        PresetDelay1 = 10,
        PresetDelay8 = 17,
    };
    static constexpr int16_t FirstCommand = Enable;
    static constexpr int16_t LastCommand = PresetDelay8;
    // CommandType_3Pulse values.
    static constexpr int16_t TypeReply = 0;   // one reply byte, 0xAA
    static constexpr int16_t TypeStatus = 1;  // a status delay count
    static constexpr int16_t TypeRelease = 2; // the number of release pulses
    static constexpr int16_t TypeNone = 255;
    static constexpr int32_t TargetTpdrNoReply = 0;
    static constexpr int16_t AddressMin = 1;
    static constexpr int16_t AddressMax = 63;
    static constexpr int16_t ICFMin = 0;
    static constexpr int16_t ICFMax = 14;
    static constexpr float StatusClockPeriod = 0.00008f;

    static bool EnableOK(int16_t intFWVersion, int16_t TcvrCommand);
    static QString GetCommandText(int16_t TcvrCommand, int16_t intFWVersion);
    // "c", "r" or "s"; 0 when the command has no frame on this firmware.
    static char FrameLetter(int16_t TcvrCommand, int16_t intFWVersion);
    static int16_t TypeOfCommand(int16_t TcvrCommand, int16_t intFWVersion);
    static int16_t NumOfResultBytes(int16_t TcvrCommand, int16_t intFWVersion);
    static int32_t TargetTpdrValidReplyMin(int16_t CommandType_3Pulse);
    static int32_t TargetTpdrValidReplyMax(int16_t CommandType_3Pulse);

    // The telegram as byte text, "00,08,64,A3,...", or empty when any of its words is.
    // Also sets the address wait that AdditionalWait adds.
    QString GetCommandString(int16_t intAddressCode, int16_t intICFChannel, int16_t TcvrCommand,
                             int16_t intFWVersion);
    // The frame of the command to the address of the last CheckFullAddressCode (or the one
    // set); empty when the telegram is.
    Encoded WriteEncode(int16_t TcvrCommand, int16_t intFWVersion);
    void WriteDecode(const QByteArray& strRS232Reply);
    // Seconds to listen for the target beyond the range wait.
    float AdditionalWait(int16_t TcvrCommand, int16_t intFWVersion) const;

    static QString ComposeFullAddressCode(int16_t intAddressCode, int16_t intICFChannel);
    // TcvrResult::Ok, or TcvrResult::Invalid when the text is no full address; the channel may
    // be kept when only the address is wrong.
    TcvrResult CheckFullAddressCode(const QString& strFullAddrCode);
    static QString FullAddressToolTip();
    static QString StatusTimeDecode(float sngStatusDelay);
    static QString ReleaseByteDecode(int32_t intReleaseByte);

    int16_t Address() const { return m_Address; }
    void setAddress(int16_t v) { m_Address = v; }
    int16_t ICFChannel() const { return m_ICFChannel; }
    void setICFChannel(int16_t v) { m_ICFChannel = v; }
    bool WriteOK() const { return m_WriteOK; }
    QString StatusBarText() const { return m_StatusBarText; }
    QString DecodedText() const { return m_DecodedText; }
    QList<Notice> TakeNotices() { return {}; }

    // A timed word: t ms as counts of the period, rounded halves to even, as two bytes of
    // text ("67,F5,"); empty for 0.
    static QString TimedWord(double ms, float period);

private:
    int16_t m_Address = 0;
    int16_t m_ICFChannel = 0;
    float m_addressWait = 0;
    bool m_WriteOK = false;
    QString m_StatusBarText;
    QString m_DecodedText;
};
