// Feeds arbitrary replies, counts, firmware codes, property values and type-number texts to
// every decode, encode, check and helper of the depth, battery, release, timed-release and
// multi-TAT classes, and aborts on a result that the callers are not prepared for.
//
// The classes are compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches them.
#include "params/FirmwareCapabilities.cpp"
#include "params/clsBattery.cpp"
#include "params/clsDepth.cpp"
#include "params/clsMultiTAT.cpp"
#include "params/clsRelease.cpp"
#include "params/clsTimedRelease.cpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Aborting instead of returning makes any failed expectation a crash that the fuzzer records along
// with the input that caused it.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Takes parameters from the front of the input; what is left is the reply.
struct Input {
    // A cursor over the input not yet consumed; each take moves it forward, and rest() hands over
    // whatever remains as the reply.
    const uint8_t* data;
    size_t size;

    // Once the input is used up this returns 0 and leaves the cursor alone, so later parameters
    // read as zero and the reply comes out empty.
    uint8_t take8() {
        uint8_t v = 0;
        if (size >= 1) {
            v = data[0];
            ++data;
            --size;
        }
        return v;
    }
    int16_t take16() { return int16_t(uint16_t(take8()) | uint16_t(take8()) << 8); }
    // Each half goes through uint16_t first, so a negative low half such as 0xFFFF stays
    // 0x0000FFFF and cannot sign-extend into the high half.
    int32_t take32() {
        return int32_t(uint32_t(uint16_t(take16())) | uint32_t(uint16_t(take16())) << 16);
    }
    // Any bit pattern, NaN and infinities included.
    float takeFloat() {
        // memcpy reinterprets the raw bits without breaking aliasing rules, so NaN payloads and
        // infinities reach the setters unchanged.
        const uint32_t bits = uint32_t(take32());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A firmware code that lands near the interesting bands more often than not.
    int16_t takeCode() {
        // An odd mode byte reduces the value modulo 460, but take16 is signed, so the result spans
        // -459 to 459; 0xFFFF gives -1.
        const uint8_t mode = take8();
        return mode & 1 ? int16_t(take16() % 460) : take16();
    }
    QByteArray rest() const {
        return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
};

bool IsOneOf(int16_t v, std::initializer_list<int16_t> set) {
    for (int16_t s : set)
        if (v == s)
            return true;
    return false;
}

// A refused frame is empty, awaits nothing and comes with a notice saying why; any other
// frame is as long as its count byte says.
template <class Params> void checkFrame(Params& params, const Encoded& command, int16_t expectRx) {
    // The notices are drained before the frame is inspected, so each frame's notice count starts
    // clean and a refusal cannot be credited to the next frame.
    const bool told = !params.TakeNotices().isEmpty();
    if (!command.valid()) {
        check(command.replyLength == 0 && told);
        return;
    }
    check(command.frame.at(0) == '!');
    // A valid frame's byte 5 is its payload count; a count byte of 2 means eight bytes in all, the
    // six-byte header plus two.
    check(command.txCount() == 6 + uint8_t(command.frame.at(5)));
    check(command.replyLength == expectRx);
}

void fuzzDepth(Input& in) {
    clsDepth depth;
    const int16_t code = in.takeCode();
    const bool status = in.take8() & 1;
    // The op byte picks one of three paths, and each consumes a different set of parameters from
    // the input.
    const uint8_t op = in.take8() % 3;
    if (op == 0) {
        const QByteArray reply = in.rest();
        const int16_t result = depth.ReadDecode(reply, code, status);
        check(IsOneOf(result, {0, 19, 30, 31}));
        for (int16_t n = 0; n <= 13; ++n)
            check(depth.ReadOK(n) == depth.OKToWrite(n));
        const int16_t ack = depth.WriteDecode(reply);
        check((ack == 0) == depth.WriteOK());
        // A reply of exactly "?" must count as an acknowledgement, and a reply with no '?'
        // anywhere never does.
        if (reply == "?")
            check(depth.WriteOK());
        if (!reply.contains('?'))
            check(!depth.WriteOK());
        return;
    }
    if (op == 1) {
        const int16_t result = depth.ReadDecode_OnOff(in.rest(), code);
        check(IsOneOf(result, {0, 19, 30, 31}));
        if (result != 31)
            check(IsOneOf(depth.OnOff(), {0, 1, 2, 4}));
        return;
    }
    // Arbitrary properties, then the operator changes and every encoder.
    depth.setOnOff(in.take16());
    depth.setZeroOffset(in.take16());
    depth.setSensor(in.take16());
    depth.setScale400(in.takeFloat());
    depth.setByte400(in.takeFloat());
    depth.setHiPap(in.takeFloat());
    depth.setByte300(in.take32());
    depth.setByte400Hi(in.take16());
    depth.setByte400Lo(in.take16());
    depth.setOKToWrite(3, in.take8() & 1);
    for (int i = 0; i < 3; ++i) {
        // Indexes run from -1 to 14, one below and one above the 1 to 13 range, so both edges get
        // probed.
        const int16_t n = int16_t(in.take8() % 16) - 1;
        depth.ChangedParam(n, status);
        depth.ToolTip(n, status);
        // Because of precedence, codes 1 and 2 satisfy this check whatever EnableOK returns; for
        // any other code, EnableOK must be true exactly when the code is 3 to 453 and n is 1 to
        // 13.
        check(depth.EnableOK(code, n) == (code >= 3 && code <= 453 && n >= 1 && n <= 13) ||
              code == 1 || code == 2);
    }
    // The read frame is checked against its own reply length here, so only its shape is tested;
    // the next line limits which lengths are allowed.
    const Encoded read = depth.ReadEncode(code, status);
    checkFrame(depth, read, read.replyLength);
    check(IsOneOf(read.replyLength, {1, 2, 7, 10}));
    checkFrame(depth, depth.WriteEncode(code), 1);
    const Encoded spanwave = depth.WriteEncodeSpanwave(code);
    checkFrame(depth, spanwave, 1);
    check(spanwave.txCount() == 8);
    const Encoded statusWrite = depth.WriteEncodeStatus(code);
    checkFrame(depth, statusWrite, 1);
    check(statusWrite.txCount() == 7);
    // The decoder reads back what the encoder wrote, whatever the values were.
    const QByteArray frame = depth.WriteEncode(0).frame;
    clsDepth readBack;
    check(readBack.ReadDecode(frame.mid(6), 100, false) != 31);
}

void fuzzBattery(Input& in) {
    clsBattery battery;
    const int16_t code = in.takeCode();
    const int16_t count = in.take16();
    // The type is either an arbitrary 32-bit value or 0 to 5, where 5 sits just past the 0 to 4
    // range that yields text.
    const int32_t type = in.take8() & 1 ? in.take32() : in.take8() % 6;
    const QString volts = battery.BatteryVoltage(count, code, type);
    check(volts.isEmpty() || volts.endsWith(QLatin1String(" Volts")));
    // Counts of 256 or more, and types outside 0 to 4, give no text; types 1 to 4 below that count
    // always give some, and type 0 may give either.
    if (count >= 256 || type < 0 || type > 4)
        check(volts.isEmpty());
    else if (type != 0)
        check(!volts.isEmpty());
    const QByteArray reply = in.rest();
    const int16_t r1 = battery.ReadDecode_VoltageByte(reply);
    check(r1 == 0 || r1 == 31);
    check(battery.ReadOK() == (r1 == 0));
    check(battery.BatteryCount() >= 0 && battery.BatteryCount() <= 255);
    const int16_t r2 = battery.ReadDecode_BatteryType(reply);
    check(r2 == 0 || r2 == 31);
    check(battery.BatteryType() >= 0 && battery.BatteryType() <= 4);
    check(battery.CanMeasureLife() == (battery.BatteryType() == 1));
    battery.BatteryVoltage(battery.BatteryCount(), code, battery.BatteryType());
}

void fuzzRelease(Input& in) {
    clsRelease release;
    // Release commands await no reply, so a valid frame must expect zero bytes.
    checkFrame(release, release.WriteEncode(in.take16()), 0);
    const QByteArray rest = in.rest();
    const int16_t result = release.ReadDecode_ReleaseType(rest);
    check(result == 0 || result == 31);
    check(release.ReleaseType() >= 0 && release.ReleaseType() <= 2);
    const QString text = QString::fromLatin1(rest);
    if (clsRelease::ReleaseFittedOK(text))
        check(text.startsWith(QLatin1String("5120-")) || text.startsWith(QLatin1String("5121-")) ||
              text.startsWith(QLatin1String("5130-")));
    if (!clsDepth::FittedOK(text))
        check(text.startsWith(QLatin1String("5120-")) || text.startsWith(QLatin1String("5121-")) ||
              text.startsWith(QLatin1String("5130-")) || text.startsWith(QLatin1String("5133-")));
}

void fuzzTimedRelease(Input& in) {
    clsTimedRelease timed;
    // The reply length claimed is either arbitrary or 0 to 5, which keeps the short lengths the
    // decoders branch on common.
    const int16_t rxBytes = in.take8() & 1 ? in.take16() : int16_t(in.take8() % 6);
    timed.setTimedRelease(in.takeFloat());
    checkFrame(timed, timed.TimedReleaseWriteEncode(), 1);
    const QByteArray reply = in.rest();
    const int16_t r1 = timed.TimedReleaseReadDecode(reply, rxBytes);
    check(r1 == 0 || r1 == 31);
    // A failed decode leaves the time at -1.0, which callers can tell apart from any accepted
    // time, since those are never negative.
    check(r1 == 0 ? timed.TimedRelease() >= 0 : timed.TimedRelease() == -1.0f);
    const int16_t r2 = timed.TimeLeftReadDecode(reply, rxBytes);
    check(r1 == r2);
    const int16_t r3 = timed.WriteDecode(reply, rxBytes);
    check(r3 == 0 || r3 == 21);
    // A valid time read from two bytes is written back as the same two bytes.
    if (r1 == 0 && rxBytes == 2 && timed.TimedReleaseIsOK()) {
        const Encoded write = timed.TimedReleaseWriteEncode();
        check(write.txCount() == 8 && write.frame.mid(6) == reply.left(2));
    }
}

void fuzzMultiTAT(Input& in) {
    clsMultiTAT tat;
    const int16_t group = in.take8() & 1 ? in.take16() : int16_t(in.take8() % 4);
    for (int16_t i = 0; i < clsMultiTAT::PositionCount; ++i)
        tat.setValue(i,
                     in.take8() & 1 ? in.takeFloat() : 62.5f + float(in.take16() % 8126) / 10.0f);
    tat.Value(in.take16());
    checkFrame(tat, tat.ReadEncode(group), 10);
    const Encoded write = tat.WriteEncode(group);
    checkFrame(tat, write, 1);
    const QByteArray& frame = write.frame;
    if (!frame.isEmpty()) {
        // Written codes read back within half a code step of what was written.
        clsMultiTAT readBack;
        check(readBack.ReadDecode(frame.mid(6), group) == 0);
        // Group 1 reads into positions 0 to 4 and every other group into 5 to 9, while group g
        // writes positions (g-1)*5 onwards; group 2, for example, reads into and writes 5 to 9.
        const int16_t first = group == 1 ? 0 : 5;
        const int16_t source = int16_t((group - 1) * 5);
        for (int16_t k = 0; k < 5; ++k) {
            const float written = tat.Value(int16_t(source + k));
            check(std::fabs(readBack.Value(int16_t(first + k)) - written) <= 0.08f);
        }
    }
    const QByteArray reply = in.rest();
    const int16_t result = tat.ReadDecode(reply, group);
    check(result == 0 || result == 31);
    // After any decode that is not a fault, the first position's read flag must match whether its
    // value is a valid time.
    check(result == 31 || (tat.ReadOK(group == 1 ? 0 : 5) ==
                           clsMultiTAT::IsValidTime(tat.Value(group == 1 ? 0 : 5))));
    const int16_t ack = tat.WriteDecode(reply);
    check((ack == 0) == tat.WriteOK());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    // The first byte picks the class under test, and values 4 and above fall to the multi-TAT
    // case.
    switch (in.take8() % 5) {
    case 0:
        fuzzDepth(in);
        break;
    case 1:
        fuzzBattery(in);
        break;
    case 2:
        fuzzRelease(in);
        break;
    case 3:
        fuzzTimedRelease(in);
        break;
    default:
        fuzzMultiTAT(in);
        break;
    }
    return 0;
}
