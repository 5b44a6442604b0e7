#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The transponder's main firmware and its transmitter synthesiser firmware. The version
// text read from the transponder is mapped to a firmware code (0 = not identified), the
// key by which every parameter class gates what the connected firmware supports.
class clsFirmware {
public:
    // The code of a version that nine characters cannot tell apart: read it again with ten.
    static constexpr int16_t PendingCode = 454;

    int16_t FWVersion() const { return m_FWVersion; }
    void setFWVersion(int16_t v) { m_FWVersion = v; }
    QString Caption() const { return m_Caption; }
    void setCaption(const QString& v) { m_Caption = v; }
    int16_t TxFWVersion() const { return m_TxFWVersion; }
    void setTxFWVersion(int16_t v) { m_TxFWVersion = v; }
    QString TxCaption() const { return m_TxCaption; }
    void setTxCaption(const QString& v) { m_TxCaption = v; }
    QString StatusBarText() const { return m_StatusBarText; }
    // True when the transmitter firmware can be read (codes 411 to 453).
    bool TxFWEnableOK() const;

    // Version read of intNumOfRxBytes characters (9, or 10 to settle the "Pending" case).
    // An impossible count is reported and leaves the frame empty.
    Encoded ReadEncode(int16_t intNumOfRxBytes);
    // Looks up the first intNumOfRxBytes characters of the reply. Returns 0 (an unknown
    // text is code 0, "Unrecognised"), or 31 after reporting a fault.
    int16_t ReadDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes);
    // Transmitter firmware read: asks for 9 bytes, the transponder sends 8.
    Encoded ReadEncodeTxFirmware();
    // The whole reply must be one of the known transmitter version texts.
    int16_t TxFWReadDecode(const QByteArray& strRS232Reply);

    // The code and caption of a main firmware version text (0 and "Unrecognised" when the
    // text is not in the table).
    static int16_t LookUpVersion(const QByteArray& text, QString* caption);

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    int16_t m_FWVersion = 0;
    QString m_Caption;
    int16_t m_TxFWVersion = 0;
    QString m_TxCaption;
    QString m_StatusBarText;
    Notices m_notices;
};
