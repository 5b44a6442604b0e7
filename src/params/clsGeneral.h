#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// The transponder's general operating parameters, kept in the parameter memory of device
// E0: each is converted between engineering units and its stored bytes, checked against
// its limits, and described by a tool tip. The main window holds two instances: the values
// last read and the values being edited.
//
// Parameter index (intGenParam): 1 Gain, 2 Address, 3 Identity, 4 TAT, 5 PulseWidth,
// 6 Block, 7 RelayOnTime, 8 ChannelCode, 9 PowerLevel, 10 VariableTAT; 11 and 12 are
// firmware gates only (12: the two-step gain). Read groups (GenRWParam) 0..6 read
// parameters 1, 2, 3-6, 7, 8, 9 and 10.
class clsGeneral {
public:
    // Receiver gain, a list index: four-step 0 "Very Low", 1 "Low", 2 "Medium", 3 "High";
    // two-step 0 "Low", 1 "High"; -1 invalid.
    int16_t Gain() const { return m_Gain; }
    void setGain(int16_t v) { m_Gain = v; }
    int16_t Address() const { return m_Address; }
    void setAddress(int16_t v) { m_Address = v; }
    // 0 "Directional", 1 "Omni", 2 "Remote"; -1 invalid.
    int16_t Identity() const { return m_Identity; }
    void setIdentity(int16_t v) { m_Identity = v; }
    // Milliseconds.
    float TAT() const { return m_TAT; }
    void setTAT(float v) { m_TAT = v; }
    // Milliseconds.
    float PulseWidth() const { return m_PulseWidth; }
    void setPulseWidth(float v) { m_PulseWidth = v; }
    // Seconds.
    float Block() const { return m_Block; }
    void setBlock(float v) { m_Block = v; }
    // Seconds.
    float RelayOnTime() const { return m_RelayOnTime; }
    void setRelayOnTime(float v) { m_RelayOnTime = v; }
    int16_t ChannelCode() const { return m_ChannelCode; }
    void setChannelCode(int16_t v) { m_ChannelCode = v; }
    // 0 "Low", 1 "High"; -1 invalid.
    int16_t PowerLevel() const { return m_PowerLevel; }
    void setPowerLevel(int16_t v) { m_PowerLevel = v; }
    // Milliseconds.
    float VariableTAT() const { return m_VariableTAT; }
    void setVariableTAT(float v) { m_VariableTAT = v; }

    // The firmware code of the connected transponder. The variable turn-around time moves
    // in memory and widens its range on firmware 442 to 452, so the owner keeps this in
    // step with the identified firmware.
    int16_t FWVersion() const { return m_FWVersion; }
    void setFWVersion(int16_t v) { m_FWVersion = v; }

    bool HasBeenRead() const { return m_HasBeenRead; }
    void setHasBeenRead(bool v) { m_HasBeenRead = v; }
    // Flags indexed 0..11 (WriteOK 0..10). Another index is reported as error 9
    // (subscript out of range); a read then gives false and a write changes nothing.
    bool ReadOK(int16_t i) const;
    void setReadOK(int16_t i, bool v);
    bool OKToWrite(int16_t i) const;
    void setOKToWrite(int16_t i, bool v);
    bool WriteOK(int16_t i) const;
    void setWriteOK(int16_t i, bool v);

    QString StatusBarText() const { return m_StatusBarText; }

    // The range of the variable turn-around time list and its step, in milliseconds.
    float VariableTATLimit(bool blnGetMin) const;
    float VariableTATRes() const { return 5.0f; }

    bool EnableOK(int16_t intFWVersion, int16_t intGenParam) const;

    // Read of one group: "!R", E0, 00, memory address, count, count zero bytes. An unknown
    // group is a warning and an empty frame.
    Encoded ReadEncode(int16_t GenRWParam);
    // Stores the group's values and checks each; the outcome is in ReadOK / OKToWrite.
    // A reply too short for the group is reported and leaves the group's flags false.
    void ReadDecode(const QByteArray& strRS232Reply, int16_t GenRWParam, bool blnIsFSMGain);
    // Write of one parameter: "!W", E0, 00, memory address, count, data; one reply byte.
    // An unknown parameter shows a warning and leaves the frame empty; a value that does
    // not fit its bytes is thrown as AppError 5 to the caller.
    Encoded WriteEncode(int16_t intGenParam, bool blnIsFSMGain);
    // 0 and WriteOK true for the acknowledgement "?", otherwise 21.
    int16_t WriteDecode(const QByteArray& strRS232Reply, int16_t intGenParam,
                        int16_t intNumOfRxBytes);

    // The operator changed a value: snaps Block and RelayOnTime to 0.5 s, then checks it.
    void ChangedParam(int16_t intGenParam);
    // Sets ReadOK and OKToWrite of the parameter to whether its value is within limits.
    void ValidCheck(int16_t intGenParam);

    QString ToolTip(int16_t intGenParam, int16_t intFWVersion) const;
    // Address code (at least two digits) followed by the channel code (two digits).
    static QString ComposeFullAddressCode(int16_t intAddressCode, int16_t intChanCode);

    // The warnings and faults since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    int32_t EncodeWriteParams(int16_t intGenParam, bool blnIsFSMGain);
    int VariableTATAddress() const;
    bool IsWideVariableTATFirmware() const;
    void ClearGroupFlags(int16_t GenRWParam);
    void ParameterError(const char* operation) const;
    void SubscriptError(const char* property) const;

    int16_t m_Gain = 0;
    int16_t m_Address = 0;
    int16_t m_Identity = 0;
    float m_TAT = 0.0f;
    float m_PulseWidth = 0.0f;
    float m_Block = 0.0f;
    float m_RelayOnTime = 0.0f;
    int16_t m_ChannelCode = 0;
    int16_t m_PowerLevel = 0;
    float m_VariableTAT = 0.0f;

    int16_t m_FWVersion = 0;
    bool m_HasBeenRead = false;
    std::array<bool, 12> m_ReadOK{};
    std::array<bool, 12> m_OKToWrite{};
    std::array<bool, 11> m_WriteOK{};
    QString m_StatusBarText;
    // The flag getters and the tool tip are const, yet an unknown index is still reported.
    mutable Notices m_notices;
};
