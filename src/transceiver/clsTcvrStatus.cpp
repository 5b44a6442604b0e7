/*
 * Frames the target status-delay request as a "d" telegram and reads the unit's acknowledgement.
 * WriteEncode comes first, then WriteDecode, and each leaves its text for the status bar.
 */
#include "transceiver/clsTcvrStatus.h"

#include "params/FirmwareCapabilities.h"
#include "transceiver/TelegramFrame.h"

bool clsTcvrStatus::EnableOK(int16_t intFWVersion) {
    return Supports(Capability::TransceiverStatus, intFWVersion);
}

int16_t clsTcvrStatus::NumDataBytes(int16_t TcvrChannelType) {
    return TcvrChannelType == 2 ? 12 : TcvrChannelType == 3 ? 16 : 0;
}

Encoded clsTcvrStatus::WriteEncode(const QByteArray& dataBytes) {
    Encoded e = TelegramFrame::Encode('d', dataBytes);
    m_StatusBarText = e.statusText;
    return e;
}

void clsTcvrStatus::WriteDecode(const QByteArray& strRS232Reply) {
    // The status bar takes the decoded reply, replacing the frame text WriteEncode put there.
    m_WriteOK = TelegramFrame::DecodeAck(strRS232Reply, &m_DecodedText);
    m_StatusBarText = m_DecodedText;
}
