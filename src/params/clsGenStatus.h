#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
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

    Encoded ReadEncode_TypeNumber() const;
    Encoded ReadEncode_SerialNumber() const;
    // Store the first intNumOfRxBytes characters of the reply, trimmed of spaces.
    // Returns 0, or 31 after reporting a fault.
    int16_t ReadDecode_TypeNumber(const QByteArray& strReply, int16_t intNumOfRxBytes);
    int16_t ReadDecode_SerialNumber(const QByteArray& strReply, int16_t intNumOfRxBytes);

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    QString m_TypeNumber;
    QString m_SerialNumber;
    Notices m_notices;
};
