#pragma once

#include <QByteArray>

namespace sim {

// A misbehaviour the virtual Tonebox shows on request. Each kind touches only the answers it
// names and wears off after `times` of them (0 or less: it stays until the faults are
// cleared).
struct ToneboxFault {
    enum class Kind {
        NoMenu,         // the escape key prints no menu
        ShortMenu,      // the menu stops after `bytes` characters
        NoXoff,         // "G" is not heard: no XOFF, no sequence, no XON
        NoXon,          // the sequence runs, but its closing XON never comes
        LateXon,        // the XON comes `delayMs` after the sequence has ended
        ReadWithoutXon, // a memory read ends in a space where its XON belongs
        PartialReply,   // a memory read answers only its first `bytes` characters
        Garbage,        // `data` before the next answer, or instead of it when `replace`
        PortGone,       // the line is cut as the next command arrives
    };

    Kind kind = Kind::NoMenu;
    int times = 1;
    int bytes = 0;
    int delayMs = 0;
    QByteArray data;
    bool replace = false;

    static ToneboxFault make(Kind kind, int times = 1) {
        ToneboxFault f;
        f.kind = kind;
        f.times = times;
        return f;
    }
    static ToneboxFault noMenu(int times = 1) { return make(Kind::NoMenu, times); }
    static ToneboxFault shortMenu(int keep, int times = 1) {
        ToneboxFault f = make(Kind::ShortMenu, times);
        f.bytes = keep;
        return f;
    }
    static ToneboxFault noXoff(int times = 1) { return make(Kind::NoXoff, times); }
    static ToneboxFault noXon(int times = 1) { return make(Kind::NoXon, times); }
    static ToneboxFault lateXon(int delayMs, int times = 1) {
        ToneboxFault f = make(Kind::LateXon, times);
        f.delayMs = delayMs;
        return f;
    }
    static ToneboxFault readWithoutXon(int times = 1) { return make(Kind::ReadWithoutXon, times); }
    static ToneboxFault partialReply(int keep, int times = 1) {
        ToneboxFault f = make(Kind::PartialReply, times);
        f.bytes = keep;
        return f;
    }
    static ToneboxFault garbage(const QByteArray& bytes, bool instead = false, int times = 1) {
        ToneboxFault f = make(Kind::Garbage, times);
        f.data = bytes;
        f.replace = instead;
        return f;
    }
    static ToneboxFault portGone() { return make(Kind::PortGone, 1); }
};

} // namespace sim
