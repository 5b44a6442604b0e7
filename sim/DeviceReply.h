#pragma once

#include <QByteArray>
#include <QList>

namespace sim {

// One answer of a simulated device to a complete frame of the bytes it was given.
struct DeviceReply {
    QByteArray bytes;     // what goes back on the wire (may be empty)
    int endOffset = 0;    // offset, in the bytes given, just past the frame's last byte
    int extraDelayMs = 0; // extra pause before the answer starts
    bool closePort = false;
};

using DeviceReplies = QList<DeviceReply>;

} // namespace sim
