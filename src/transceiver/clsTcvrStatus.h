#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The target's instrument status delay ("d"): the unit interrogates the target with the
// channel's telegram and the status request, and reports two counts, the range reply and the
// status reply; their difference is the delay.
class clsTcvrStatus {
public:
    static constexpr int16_t NumOfResultBytes = 4;
    static constexpr int16_t NumOf1stReplyBytes = 2;
    static constexpr int16_t NumOf2ndReplyBytes = 2;
    static constexpr int32_t TargetTpdrNoReply = 0;
    static constexpr float AdditionalWait = 0.5f;

    static bool EnableOK(int16_t intFWVersion);
    // 12 for a channel of type 2, 16 for type 3, 0 otherwise.
    static int16_t NumDataBytes(int16_t TcvrChannelType);

    Encoded WriteEncode(const QByteArray& dataBytes);
    void WriteDecode(const QByteArray& strRS232Reply);

    bool WriteOK() const { return m_WriteOK; }
    QString StatusBarText() const { return m_StatusBarText; }
    QString DecodedText() const { return m_DecodedText; }
    QList<Notice> TakeNotices() { return {}; }

private:
    bool m_WriteOK = false;
    QString m_StatusBarText;
    QString m_DecodedText;
};
