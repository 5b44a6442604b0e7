#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The transponder's identity: type number and serial number, two 16-character texts kept
// in bank 0xE0. One instance lives for the whole program.
class clsGenStatus {
public:
    QString TypeNumber() const { return m_TypeNumber; }
    QString SerialNumber() const { return m_SerialNumber; }
    // This class leaves the status bar alone.
    QString StatusBarText() const { return QString(); }
    // Only the F family firmware (codes 380 to 452) holds the identity block.
    bool EnableOK(int16_t intFWVersion) const;

    void ReadEncode_TypeNumber(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                               int16_t& intNumOfRxBytes);
    void ReadEncode_SerialNumber(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                                 int16_t& intNumOfRxBytes);
    // Store the first intNumOfRxBytes characters of the reply, trimmed of spaces.
    // Returns 0, or 31 after reporting a fault.
    int16_t ReadDecode_TypeNumber(const QByteArray& strReply, int16_t intNumOfRxBytes);
    int16_t ReadDecode_SerialNumber(const QByteArray& strReply, int16_t intNumOfRxBytes);

private:
    QString m_TypeNumber;
    QString m_SerialNumber;
};
