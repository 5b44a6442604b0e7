#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"
#include "params/ChannelTables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

// The transponder's channel settings and the acoustic channel plan. The three settings are
// addressed by index: 1 endcap channel (read only), 2 dual-mode channel (255 = not set),
// 3 serial-link ("HPR") channel. The class builds frames and decodes replies; it does no
// I/O.
class clsChannel {
public:
    static constexpr int16_t Endcap = 1;
    static constexpr int16_t DualMode = 2;
    static constexpr int16_t SerialLink = 3;

    // Decode and check results.
    static constexpr int16_t NoChannelDigits = 15;
    static constexpr int16_t NotAChannel = 16;
    static constexpr int16_t ZeroAsSerialLink = 17;
    static constexpr int16_t ReplyNotDecimal = 19;
    static constexpr int16_t WriteNotAcknowledged = 21;
    static constexpr int16_t FaultReported = 31;

    int16_t EndcapChan() const { return m_EndcapChan; }
    void setEndcapChan(int16_t v) { m_EndcapChan = v; }
    int16_t DualModeChan() const { return m_DualModeChan; }
    void setDualModeChan(int16_t v) { m_DualModeChan = v; }
    int16_t RS232Chan() const { return m_RS232Chan; }
    void setRS232Chan(int16_t v) { m_RS232Chan = v; }
    // Frequency type of the most recent lookup.
    int32_t ChanType() const { return m_Record.FreqType; }
    const ChannelRecord& Record() const { return m_Record; }
    int32_t OldFWVersion() const { return m_OldFWVersion; }
    void setOldFWVersion(int32_t v) { m_OldFWVersion = v; }
    int16_t NumOfHPRChans() const { return m_NumOfHPRChans; }
    void setNumOfHPRChans(int16_t v) { m_NumOfHPRChans = v; }
    int16_t NumOfDualModeChans() const { return m_NumOfDualModeChans; }
    void setNumOfDualModeChans(int16_t v) { m_NumOfDualModeChans = v; }
    bool WriteOK() const { return m_WriteOK; }
    QString StatusBarText() const { return m_StatusBarText; }

    // Per-setting flags, index 0 to 3. Any other index is reported as error 9 "Subscript
    // out of range"; the getter then answers false and the setter changes nothing.
    bool HasBeenRead(int16_t i) const;
    void setHasBeenRead(int16_t i, bool v);
    bool ReadOK(int16_t i) const;
    void setReadOK(int16_t i, bool v);
    bool OKToWrite(int16_t i) const;
    void setOKToWrite(int16_t i, bool v);

    bool EnableOK(int16_t intFWVersion, int16_t intParam) const;

    // An unknown setting is a warning and an empty frame.
    Encoded ReadEncode(int16_t intParam);
    int16_t ReadDecode(const QByteArray& strRS232Reply, int16_t intChanType, int16_t intFWVersion);
    // The frame does not depend on blnWriteToEEPROM. A channel that cannot be written as
    // one decimal-coded byte is reported and leaves the frame empty.
    Encoded WriteEncode(int16_t intParam, bool blnWriteToEEPROM);
    int16_t WriteDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes);

    // Channel text typed or listed by the operator ("B12", "12", "255") to a channel number
    // and its frequencies. Returns 0, 15 when the text holds no channel digits, or 31 after
    // reporting a fault. lngUnrecognizedErrNum is not used.
    int16_t GetChannelNumber(const QString& strChannel, int16_t intChanType, int16_t intFWVersion,
                             int16_t& intChannelNumber, int16_t& intFreqType, float& sngInt1,
                             float& sngInt2, float& sngReply1, float& sngReply2,
                             int32_t lngUnrecognizedErrNum = 0);
    // Checks a channel text for the setting intChanType and stores its number there.
    int16_t ValidCheck(const QString& strChannel, int16_t intChanType, int16_t intFWVersion);
    void LookUpChannel(int16_t number, int16_t tableChoice, int16_t intFWVersion);
    static int16_t SelectChannelTable(int16_t intChanType, int16_t intFWVersion);
    bool IsHPRChannel(int16_t intChanToCheck, QString& strPrefix, QString& strHPR300ID,
                      bool blnLookForVendrakosAlso, int16_t intFWVersion, QString& strPostfix);
    static int16_t GetMaxElement(int16_t intChanType, int16_t intFWVersion);
    static QString FormatChannelLabel(int16_t number, int32_t FreqType);

    // The channel test's list of channel numbers; an empty list is the single entry -1.
    void TestChanArrayRead(QVector<int16_t>& TestChanArray) const;
    void TestChanArrayWrite(const QVector<int16_t>& TestChanArray);

    // The warnings and faults since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    static int16_t CheckedIndex(int16_t i);
    bool GetFlag(const std::array<bool, 4>& flags, int16_t i, const char* source) const;
    void SetFlag(std::array<bool, 4>& flags, int16_t i, bool v, const char* source);
    void ReportBadIndex(const char* source) const;
    int16_t CheckChannel(const QString& strChannel, int16_t intChanType, int16_t intFWVersion);
    int16_t ScanChannelNumber(const QString& strChannel, int16_t intChanType, int16_t intFWVersion,
                              int16_t& intChannelNumber, int16_t& intFreqType, float& sngInt1,
                              float& sngInt2, float& sngReply1, float& sngReply2);

    int16_t m_EndcapChan = 0;
    int16_t m_DualModeChan = 0;
    int16_t m_RS232Chan = 0;
    int32_t m_OldFWVersion = 0;
    int16_t m_NumOfHPRChans = 0;
    int16_t m_NumOfDualModeChans = 0;
    bool m_WriteOK = false;
    QString m_StatusBarText;
    std::array<bool, 4> m_HasBeenRead{};
    std::array<bool, 4> m_ReadOK{};
    std::array<bool, 4> m_OKToWrite{};
    ChannelRecord m_Record;
    QVector<int16_t> m_TestChans{-1};
    // The flag getters are const, yet an unknown index is still reported.
    mutable Notices m_notices;
};
