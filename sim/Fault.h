#pragma once

#include <QByteArray>

namespace sim {

// A misbehaviour the virtual transponder shows on request. A fault touches only frames that
// would be answered (a wrong acknowledgement only frames answered with "?", a wrong checksum
// only download records), optionally only frames with the given command letters (":" for
// download records) or only the k-th download record, and wears off after `frames` such
// frames (0 or less: it stays until the faults are cleared).
//
// A download command whose answer is lost (no reply, port closed) was not heard: the unit
// stays in normal mode.
struct Fault {
    enum class Kind {
        NoReply,       // the frame is taken but never answered
        PartialReply,  // only the first `bytes` bytes of the answer are sent
        WrongAck,      // `data` (default "X") is sent instead of the acknowledgement
        Garbage,       // `data` is sent before the answer, or instead of it when `replace`
        Delay,         // the answer starts `delayMs` later than usual
        PortClosed,    // the link is cut when the frame has been read; nothing is answered
        WrongChecksum, // a download record is acknowledged with a checksum byte that is wrong
    };

    Kind kind = Kind::NoReply;
    int frames = 1;
    QByteArray letters;
    int bytes = 0;
    QByteArray data;
    bool replace = false;
    int delayMs = 0;
    int record = 0; // 0: any frame; k: only the k-th download record (retries included)
    int skip = 0;   // frames it would touch that still pass unharmed first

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
    static Fault wrongChecksum(int frames = 1) { return make(Kind::WrongChecksum, frames); }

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

    // Lets the first n frames the fault would touch pass unharmed (the second of two
    // writes refused, say).
    Fault after(int n) const {
        Fault f = *this;
        f.skip = n;
        return f;
    }

    // Restricts the fault to the k-th download record of a download (counted from 1; a
    // record sent again after a failed acknowledgement keeps its number).
    Fault onRecord(int k) const {
        Fault f = *this;
        f.record = k;
        return f;
    }
};

} // namespace sim
