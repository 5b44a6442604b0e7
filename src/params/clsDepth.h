#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// The depth telemetry block of the transponder (bank 0xA0, address 0x0400): telemetry
// on/off, zero depth offset, sensor range and the HPR300 / HPR400 scale and offset bytes.
// Parameters are numbered 1 to 12 (13 is gated and flagged but carries no value); the number
// selects the flags, EnableOK, ChangedParam and ToolTip.
//
// Invalid values are stored as they are; their ReadOK / OKToWrite flags say whether they may
// be shown as good or written.
class clsDepth {
public:
    enum Param : int16_t {
        OnOffParam = 1,
        ZeroOffsetParam = 2,
        SensorParam = 3,
        Scale300Param = 4,
        Scale400Param = 5,
        Byte400Param = 6,
        HiPapParam = 7,
        Byte300Param = 8,
        Offset300Param = 9,
        Offset400Param = 10,
        Byte400HiParam = 11,
        Byte400LoParam = 12,
    };

    // The zero depth offset's range: a factory setting, not metres.
    static constexpr int16_t ZeroOffsetMin = 0;
    static constexpr int16_t ZeroOffsetMax = 15;

    // Result codes of the read decoders.
    static constexpr int16_t DecodeOK = 0;
    static constexpr int16_t InvalidOnOff = 19;
    static constexpr int16_t NoSensorFitted = 30;
    static constexpr int16_t DecodeFault = 31;
    // Result of WriteDecode when the write was not acknowledged.
    static constexpr int16_t WriteNotAcknowledged = 21;

    // 1 on, 2 off, 3 status telemetry on, 4 no sensor fitted, 0 undetermined.
    int16_t OnOff() const { return m_OnOff; }
    void setOnOff(int16_t v) { m_OnOff = v; }
    int16_t ZeroOffset() const { return m_ZeroOffset; }
    void setZeroOffset(int16_t v) { m_ZeroOffset = v; }
    // Range code 1, 2, 4 or 6 (thousands of metres); 255 or -1 for none.
    int16_t Sensor() const { return m_Sensor; }
    void setSensor(int16_t v) { m_Sensor = v; }
    float Scale300() const { return m_Scale300; }
    void setScale300(float v) { m_Scale300 = v; }
    float Scale400() const { return m_Scale400; }
    void setScale400(float v) { m_Scale400 = v; }
    float HiPap() const { return m_HiPap; }
    void setHiPap(float v) { m_HiPap = v; }
    int32_t Byte300() const { return m_Byte300; }
    void setByte300(int32_t v) { m_Byte300 = v; }
    int16_t Offset300() const { return m_Offset300; }
    void setOffset300(int16_t v) { m_Offset300 = v; }
    float Offset400() const { return m_Offset400; }
    void setOffset400(float v) { m_Offset400 = v; }
    int16_t Byte400Lo() const { return m_Byte400Lo; }
    void setByte400Lo(int16_t v) { m_Byte400Lo = v; }
    int16_t Byte400Hi() const { return m_Byte400Hi; }
    void setByte400Hi(int16_t v) { m_Byte400Hi = v; }
    float Byte400() const { return m_Byte400; }
    void setByte400(float v) { m_Byte400 = v; }

    bool Password() const { return m_Password; }
    void setPassword(bool v) { m_Password = v; }
    bool HiPapShow() const { return m_HiPapShow; }
    void setHiPapShow(bool v) { m_HiPapShow = v; }
    QString HiPapCaption() const;
    bool HasBeenRead() const { return m_HasBeenRead; }
    void setHasBeenRead(bool v) { m_HasBeenRead = v; }

    // Firmware gates (firmware codes of the identity table).
    bool EnableOK(int16_t intFWVersion, int16_t intParam) const;
    bool EnableStatusOK(int16_t intFWVersion) const;
    bool EnableSpanwaveDepthBytes(int16_t intFWVersion) const;

    // Flags for n = 0 to 13; any other n is reported as error 9 (the getters then answer
    // false and the setters change nothing).
    bool ReadOK(int16_t n) const;
    void setReadOK(int16_t n, bool v);
    bool OKToWrite(int16_t n) const;
    void setOKToWrite(int16_t n, bool v);
    bool WriteOK() const { return m_WriteOK; }
    QString StatusBarText() const { return m_StatusBarText; }

    // Read of the block: 10 bytes with status telemetry, else 1 (code 1), 2 (code 2) or 7.
    Encoded ReadEncode(int16_t intFWVersion, bool blnStatusEnabled);
    Encoded ReadEncode_OnOff();
    // Write of the block: 1 (code 1), 2 (code 2) or 7 values; code 0 gives the seven. A value
    // above 255 is sent as 255 with a notice.
    Encoded WriteEncode(int16_t intFWVersion);
    // The two spanwave depth bytes at 0x040A.
    Encoded WriteEncodeSpanwave(int16_t intFWVersion);
    // The status telemetry byte at 0x0409.
    Encoded WriteEncodeStatus(int16_t intFWVersion);

    // Sets WriteOK; returns 0 for "?" and 21 otherwise.
    int16_t WriteDecode(const QByteArray& strRS232Reply);
    // Decodes the block read with the same code and flag as ReadEncode. Returns the result of
    // the on/off byte (0, 19 or 30), or 31 when the reply is shorter than the block.
    int16_t ReadDecode(const QByteArray& strRS232Reply, int16_t intFWVersion,
                       bool blnStatusEnabled);
    // Returns 0, 19 (not an on/off value) or 30 (0xFF on spanwave firmware: no sensor), or 31
    // for an empty reply.
    int16_t ReadDecode_OnOff(const QByteArray& strRS232Reply, int16_t intFWVersion);

    // The operator changed parameter n (1 to 7): recompute and validate its dependants.
    void ChangedParam(int16_t n, bool blnStatusEnabled);
    QString ToolTip(int16_t n, bool blnStatusEnabled);

    // Whether the transponder of this type number carries a depth sensor.
    static bool FittedOK(const QString& strTypeNumber);

    // The warnings and faults since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    static constexpr int kFlagCount = 14;

    bool FlagIndexOK(int16_t n, const char* procedure) const;
    void ShowParamError(const char* procedure) const;

    // One parameter taken from a reply byte; parameter 1 returns its result code.
    int16_t AssignOnOff(uint8_t value, int16_t intFWVersion, bool useCode);
    void AssignZeroOffset(uint8_t value, int16_t intFWVersion);
    void AssignByte300(uint8_t value);
    void AssignByte400(uint8_t hi, uint8_t lo);
    void AssignStatusByte(uint8_t value);

    // Sets ReadOK(n) and OKToWrite(n) from the value; statusCheck admits OnOff 3.
    void ValidCheck(int16_t n, bool statusCheck = false);
    void SetValid(int16_t n, bool valid);

    // Recomputations shared by ChangedParam.
    void ByteFromScale(); // rule B
    void ScaleFromByte(); // rule S6
    void UpdateByte400Tail();
    void UpdateOffset300();

    // Written byte for block position 1..7 (firmware code chooses the zero offset form).
    uint8_t WrittenByte(int position, int16_t intFWVersion);
    uint8_t CapByte(double value);
    // Keeps the frame's status text and returns it with the frame.
    Encoded Framed(const QByteArray& frame, int16_t replyLength);

    int16_t m_OnOff = 0;
    int16_t m_ZeroOffset = 0;
    int16_t m_Sensor = 0;
    float m_Scale300 = 0;
    float m_Scale400 = 0;
    float m_HiPap = 0;
    int32_t m_Byte300 = 0;
    int16_t m_Offset300 = 0;
    float m_Offset400 = 0;
    int16_t m_Byte400Lo = 0;
    int16_t m_Byte400Hi = 0;
    float m_Byte400 = 0;
    bool m_Password = false;
    bool m_HiPapShow = false;
    bool m_HasBeenRead = false;
    bool m_WriteOK = false;
    std::array<bool, kFlagCount> m_ReadOK{};
    std::array<bool, kFlagCount> m_OKToWrite{};
    QString m_StatusBarText;
    // The flag getters are const, yet an unknown index is still reported.
    mutable Notices m_notices;
};
