#pragma once

#include "core/Encoded.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The frame of every transceiver command: "!", the letter, three zero location bytes, the
// number of data bytes, then the telegram bytes. The unit acknowledges it with one "?".
namespace TelegramFrame {

// The longest telegram the count byte can carry.
inline constexpr int MaxDataBytes = 255;

// An empty frame when there are no data bytes or more than the count byte can hold.
Encoded Encode(char letter, const QByteArray& data);

// The decoded acknowledgement: true when the trimmed reply begins with "?"; text becomes "?"
// or the first reply byte in hexadecimal ("21" for "!").
bool DecodeAck(const QByteArray& reply, QString* text);

// The reply trace of a target's answer: each byte as two upper-case hex digits and a space.
QString ReplyTrace(const QByteArray& reply);
// The first count bytes read as one big-endian number.
int32_t BigEndianValue(const QByteArray& reply, int count);

} // namespace TelegramFrame
