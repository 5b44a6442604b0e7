#pragma once

#include "core/CommonProcs.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>

// Small helpers shared by the depth, battery, release and multi-TAT parameter classes.
namespace FrameBytes {

// "!", the command letter, the three location bytes, the byte count, then the data (zero
// bytes for a read, the values for a write).
inline QByteArray Frame(char letter, uint8_t location1, uint8_t location2, uint8_t location3,
                        const QByteArray& data) {
    QByteArray frame;
    frame.reserve(6 + data.size());
    frame.append('!');
    frame.append(letter);
    frame.append(char(location1));
    frame.append(char(location2));
    frame.append(char(location3));
    frame.append(char(uint8_t(data.size())));
    frame.append(data);
    return frame;
}

inline uint8_t At(const QByteArray& bytes, qsizetype index) {
    return uint8_t(bytes.at(index));
}

// The reply trace of the decoders: each byte as two upper-case hex digits and a space, for
// at most count bytes of the reply.
inline QString ReplyTrace(const QByteArray& reply, qsizetype count) {
    QString text;
    const qsizetype n = count < reply.size() ? count : reply.size();
    for (qsizetype i = 0; i < n; ++i)
        text += Hex2(At(reply, i)) + QLatin1Char(' ');
    return text;
}

// Hex code of the first reply byte without a leading zero ("" for an empty reply): the
// trace of an unacknowledged write.
inline QString FirstByteHex(const QByteArray& reply) {
    if (reply.isEmpty())
        return QString();
    return QString::number(At(reply, 0), 16).toUpper();
}

// A number stored in a 16-bit property: clamped to the type's range, NaN as 0, so that an
// absurd operator entry never becomes undefined behaviour.
inline int16_t SaturateInt16(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    if (value <= std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    return int16_t(value);
}

// Rounded to one decimal place in single precision, an exact half going to even.
inline float RoundOneDecimal(float value) {
    return std::nearbyint(value * 10.0f) / 10.0f;
}

inline const QString& ShortReplyDescription() {
    static const QString text = QStringLiteral("Invalid procedure call or argument");
    return text;
}

} // namespace FrameBytes
