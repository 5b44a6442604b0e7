#pragma once

#include <QByteArray>

namespace sim {

// A misbehaviour the virtual transponder shows on request. A fault touches only frames that
// would be answered (a wrong acknowledgement only frames answered with "?"), optionally only
// frames with the given command letters, and wears off after `frames` such frames (0 or less:
// it stays until the faults are cleared).
struct Fault {
    enum class Kind {
        NoReply,      // the frame is taken but never answered
        PartialReply, // only the first `bytes` bytes of the answer are sent
        WrongAck,     // `data` (default "X") is sent instead of the acknowledgement
        Garbage,      // `data` is sent before the answer, or instead of it when `replace`
        Delay,        // the answer starts `delayMs` later than usual
        PortClosed,   // the link is cut when the frame has been read; nothing is answered
    };

    Kind kind = Kind::NoReply;
    int frames = 1;
    QByteArray letters;
    int bytes = 0;
    QByteArray data;
    bool replace = false;
    int delayMs = 0;

    static Fault noReply(int frames = 1) { return make(Kind::NoReply, frames); }
    static Fault partialReply(int keepBytes, int frames = 1) {
        Fault f = make(Kind::PartialReply, frames);
        f.bytes = keepBytes;
        return f;
    }
    static Fault wrongAck(const QByteArray& reply = "X", int frames = 1) {
        Fault f = make(Kind::WrongAck, frames);
        f.data = reply;
        return f;
    }
    static Fault garbage(const QByteArray& bytes, bool instead = false, int frames = 1) {
        Fault f = make(Kind::Garbage, frames);
        f.data = bytes;
        f.replace = instead;
        return f;
    }
    static Fault delay(int ms, int frames = 1) {
        Fault f = make(Kind::Delay, frames);
        f.delayMs = ms;
        return f;
    }
    static Fault portClosed() { return make(Kind::PortClosed, 1); }

    static Fault make(Kind kind, int frames) {
        Fault f;
        f.kind = kind;
        f.frames = frames;
        return f;
    }

    // Restricts the fault to frames with these command letters.
    Fault only(const QByteArray& commandLetters) const {
        Fault f = *this;
        f.letters = commandLetters;
        return f;
    }
};

} // namespace sim
