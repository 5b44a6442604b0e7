/*
 * Builds the command frame, decodes the one-byte acknowledgement and reads numbers from a reply.
 */
#include "transceiver/TelegramFrame.h"

#include "core/CommonProcs.h"

namespace TelegramFrame {

Encoded Encode(char letter, const QByteArray& data) {
    Encoded e;
    if (data.isEmpty() || data.size() > MaxDataBytes)
        return e;
    // Worked: a letter and three data bytes give a 9-byte frame: "!", the letter, three zeros, the
    // count byte 3, then the data.
    e.frame.reserve(6 + data.size());
    e.frame.append('!');
    e.frame.append(letter);
    e.frame.append(3, '\0');
    e.frame.append(char(uint8_t(data.size())));
    e.frame.append(data);
    // The only reply awaited for the frame is the single acknowledgement byte.
    e.replyLength = 1;
    e.statusText = FrameStatusText(e.frame);
    return e;
}

bool DecodeAck(const QByteArray& reply, QString* text) {
    if (TrimSpaces(QString::fromLatin1(reply)).startsWith(QLatin1Char('?'))) {
        *text = QStringLiteral("?");
        return true;
    }
    *text = reply.isEmpty() ? QString() : QString::number(uint8_t(reply.at(0)), 16).toUpper();
    return false;
}

QString ReplyTrace(const QByteArray& reply) {
    return HexPairs(reply);
}

int32_t BigEndianValue(const QByteArray& reply, int count) {
    int32_t value = 0;
    // Worked: bytes 01 02 with count 2 give 258; a reply shorter than count supplies only the
    // bytes it has.
    for (int i = 0; i < count && i < reply.size(); ++i)
        value = value * 256 + uint8_t(reply.at(i));
    return value;
}

} // namespace TelegramFrame
