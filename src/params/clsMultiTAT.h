#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// A table of turn-around times, one per position, read and written in groups of five
// (group 1: positions 0 to 4, group 2: positions 5 to 9). On the wire a time is a 16-bit
// code, most significant byte first: time = (code + 21) x 0.04 ms.
class clsMultiTAT {
public:
    static constexpr int16_t PositionCount = 14;
    static constexpr int16_t DecodeOK = 0;
    static constexpr int16_t WriteNotAcknowledged = 21;
    static constexpr int16_t DecodeFault = 31;
    static constexpr float MinTime = 62.5f;
    static constexpr float MaxTime = 875.0f;

    // Per position 0 to 13; any other index is reported as error 9 (the getters then answer
    // 0 or false and the setters change nothing).
    float Value(int16_t intIndex) const;
    void setValue(int16_t intIndex, float v);
    bool ReadOK(int16_t intIndex) const;
    void setReadOK(int16_t intIndex, bool v);
    bool OKToWrite(int16_t intIndex) const;
    void setOKToWrite(int16_t intIndex, bool v);

    bool WriteOK() const { return m_WriteOK; }
    bool HasBeenRead() const { return m_HasBeenRead; }
    void setHasBeenRead(bool v) { m_HasBeenRead = v; }
    QString StatusBarText() const { return m_StatusBarText; }

    bool EnableOK(int16_t intFWVersion) const;
    // Whether a time lies in the valid range 62.5 to 875 ms.
    static bool IsValidTime(float sngTime);

    Encoded ReadEncode(int16_t intGroup);
    // Groups other than 1 and 2 address positions outside the table: reported as error 9 (or
    // a time outside the code range as error 6), and the frame is empty.
    Encoded WriteEncode(int16_t intGroup);
    // Returns 0, or 31 after reporting a reply shorter than ten bytes.
    int16_t ReadDecode(const QByteArray& strRS232Reply, int16_t intGroup);
    // Sets WriteOK; returns 0 for "?" and 21 otherwise.
    int16_t WriteDecode(const QByteArray& strRS232Reply);

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    bool IndexOK(int16_t index, const char* procedure) const;

    std::array<float, PositionCount> m_Value{};
    std::array<bool, PositionCount> m_ReadOK{};
    std::array<bool, PositionCount> m_OKToWrite{};
    bool m_WriteOK = false;
    bool m_HasBeenRead = false;
    QString m_StatusBarText;
    // The getters are const, yet an unknown index is still reported.
    mutable Notices m_notices;
};
