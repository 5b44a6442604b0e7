#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What an encoder returns: the frame to send (every byte of it goes out), the number of reply
// bytes to await, and the status text of the frame. A frame the encoder refused is empty; the
// encoder's notices say why.
struct Encoded {
    QByteArray frame;
    int16_t replyLength = 0;
    QString statusText;

    bool valid() const { return !frame.isEmpty(); }
    int16_t txCount() const { return int16_t(frame.size()); }
};
