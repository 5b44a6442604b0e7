// Feeds arbitrary transponder replies to every decode of the spanwave and general
// parameter classes, then builds frames from whatever was decoded. Checks that nothing
// reads past a reply, that decoded values stay in their documented ranges, that frames
// have their fixed lengths, and that stored values survive a decode and re-encode.
//
// The class sources are compiled into this target so that they carry the fuzzer's
// coverage and sanitizer instrumentation (the libraries are built without it).
#include "../src/params/FirmwareCapabilities.cpp"
#include "../src/params/SpanwavePresets.cpp"
#include "../src/params/clsGeneral.cpp"
#include "../src/params/clsSpanwaveParams.cpp"

#include "core/AppError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Each decode gets its own heap copy of exactly the reply, so any read past its end is
// caught by the address sanitizer.
QByteArray Exact(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void FuzzSpanwave(uint8_t control, int16_t count, const QByteArray& reply) {
    clsSpanwaveParams s;
    const int16_t cw = s.ReadDecode_SpanwaveCodeWord(reply, count);
    Check(cw == 0 || cw == 31, "codeword result");
    Check((cw == 31) == !s.TakeNotices().isEmpty(), "codeword fault told");
    if (cw == 0) {
        Check(s.AddressCode() >= 0 && s.AddressCode() <= 63, "codeword address");
        Check(s.ChannelCode() >= 0 && s.ChannelCode() <= 15, "codeword channel");
        Check(s.SpanwaveType() >= 0 && s.SpanwaveType() <= 3, "codeword type");
        // A codeword with a valid band and type encodes back to itself (bit 15 aside).
        if (s.SpanwaveType() != 0) {
            const Encoded command = s.WriteEncode_SWCodeword();
            Check(command.txCount() == 8 && command.replyLength == 1, "codeword frame length");
            const QByteArray& frame = command.frame;
            Check(frame.at(6) == char(reply.at(0) & 0x7F) && frame.at(7) == reply.at(1),
                  "codeword round trip");
        }
    }

    const int16_t pb = s.ReadDecode_SpanwaveParams(reply, count);
    Check(pb == 0 || pb == 31, "block result");
    Check(s.VendrakosIntChan() >= 0 && s.VendrakosIntChan() <= 19, "interrogation row");
    Check(s.VendrakosReplyChan() >= 0 && s.VendrakosReplyChan() <= 18, "reply row");

    const int16_t wd = s.WriteDecode(reply, count);
    Check(wd == 0 || wd == 21, "write decode result");
    Check(s.StatusBarText().isEmpty(), "status text");

    // Build a block from the decoded state under a chosen scheme; faults are the
    // documented run-time errors, thrown to the caller.
    s.setNavScheme(control & 0x7);
    s.setCmdAddressString(QString::fromLatin1(reply.left(5)));
    (void)s.CmdAddressString();
    (void)s.CmdAddressColor();
    try {
        const Encoded command = s.WriteEncode_SWParams();
        Check(command.txCount() == 26 && command.replyLength == 1, "block frame length");
    } catch (const AppError& e) {
        Check(e.number == 5 || e.number == 9, "block fault number");
    }
    s.DefineNavSchemes(int16_t(reply.size() > 2 ? (uint8_t(reply.at(2)) * 2) : 0));
}

// Decoding the stored bytes of a parameter and encoding it again gives the same bytes.
void CheckRoundTrip(clsGeneral& g, int16_t param, const QByteArray& stored, bool fsm) {
    Check(g.WriteEncode(param, fsm).frame.mid(6) == stored, "general round trip");
}

void FuzzGeneral(uint8_t control, int16_t count, const QByteArray& reply) {
    const bool fsm = control & 0x8;
    clsGeneral g;
    g.setFWVersion(int16_t(300 + (control >> 4) * 10)); // 300 .. 450
    for (int16_t group = 0; group <= 6; ++group) {
        g.ReadDecode(reply, group, fsm);
        for (int16_t i = 1; i <= 10; ++i)
            Check(g.ReadOK(i) == g.OKToWrite(i), "flags agree");
    }
    for (int16_t i = 0; i <= 10; ++i)
        (void)g.WriteDecode(reply, i, count);

    if (reply.size() >= 6) {
        clsGeneral r;
        r.ReadDecode(reply, 2, fsm);
        CheckRoundTrip(r, 4, reply.mid(1, 2), fsm);
        CheckRoundTrip(r, 5, reply.mid(3, 1), fsm);
        CheckRoundTrip(r, 6, reply.mid(4, 2), fsm);
        if (r.OKToWrite(3))
            CheckRoundTrip(r, 3, reply.left(1), fsm);
        r.ReadDecode(reply, 6, fsm);
        CheckRoundTrip(r, 10, reply.left(2), fsm);
        r.ReadDecode(reply, 0, fsm);
        if (r.OKToWrite(1))
            CheckRoundTrip(r, 1, reply.left(1), fsm);
        r.ReadDecode(reply, 3, fsm);
        const uint8_t steps = uint8_t(reply.at(0));
        if (steps >= 1 && steps <= 127)
            CheckRoundTrip(r, 7, reply.left(1), fsm);
        r.ReadDecode(reply, 5, fsm);
        if (r.OKToWrite(9))
            CheckRoundTrip(r, 9, reply.left(1), fsm);
    }

    // Every parameter encodes to a frame of its fixed length, or is refused as a run-time
    // error when its value does not fit.
    for (int16_t i = 1; i <= 10; ++i) {
        try {
            const Encoded command = g.WriteEncode(i, fsm);
            Check((command.txCount() == 7 || command.txCount() == 8) && command.replyLength == 1,
                  "write frame length");
        } catch (const AppError& e) {
            Check(e.number == 5 || e.number == 6, "write fault number");
        }
        g.ChangedParam(i);
    }

    clsSpanwaveParams s;
    s.ReadDecode_SpanwaveParams(reply, count);
    s.setCmdAddressString(QString::fromLatin1(reply.left(4)));
    const int16_t match = spanwavePresets().MatchCurrent(s, g);
    Check(match >= 0 && match <= 9, "preset match");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        spanwavePresets().Fill();
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const int16_t count = int16_t(int8_t(data[1])); // -128 .. 127, the reply count claimed
    const QByteArray reply = Exact(data + 2, size - 2);
    FuzzSpanwave(control, count, reply);
    FuzzGeneral(control, count, reply);
    return 0;
}
