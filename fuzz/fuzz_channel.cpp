// Feeds arbitrary replies, counts, firmware codes and channel texts to every decode and
// check of the identity, firmware and channel classes, and aborts on a result that the
// callers are not prepared for.
//
// The classes are compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches them.
#include "params/ChannelTables.cpp"
#include "params/FirmwareCapabilities.cpp"
#include "params/clsChannel.cpp"
#include "params/clsFirmware.cpp"
#include "params/clsGenStatus.cpp"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads parameters from the front of the input; what is left is the reply.
struct Input {
    const uint8_t* data;
    size_t size;

    int16_t take16() {
        int16_t v = 0;
        if (size >= 2) {
            v = int16_t(uint16_t(data[0]) | uint16_t(data[1]) << 8);
            data += 2;
            size -= 2;
        }
        return v;
    }
    uint8_t take8() {
        uint8_t v = 0;
        if (size >= 1) {
            v = data[0];
            ++data;
            --size;
        }
        return v;
    }
    QByteArray rest() const {
        return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
};

bool IsOneOf(int16_t code, std::initializer_list<int16_t> codes) {
    for (int16_t c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

void FuzzIdentity(int16_t count, const QByteArray& reply) {
    clsGenStatus gs;
    const int16_t code = gs.ReadDecode_TypeNumber(reply, count);
    check(code == 0 || code == 31);
    if (code == 0)
        check(gs.TypeNumber().size() <= qMin<qsizetype>(count, reply.size()));
    check(gs.ReadDecode_SerialNumber(reply, count) == code);

    clsFirmware fw;
    const int16_t fwCode = fw.ReadDecode(reply, count);
    check(fwCode == 0 || fwCode == 31);
    check(fw.FWVersion() >= 0 && fw.FWVersion() <= 454);
    check(fw.TxFWReadDecode(reply) == 0);
    check(fw.TxFWVersion() >= 0 && fw.TxFWVersion() <= 11);
    // A fault is told as a notice, never as a box.
    check((fwCode == 31) == !fw.TakeNotices().isEmpty());

    const Encoded command = fw.ReadEncode(count);
    check(command.replyLength == count);
    check(command.frame.isEmpty() || command.frame.size() == count + 6);
    check(command.valid() == fw.TakeNotices().isEmpty());
}

void FuzzChannel(int16_t chanType, int16_t fwVersion, int16_t number, uint8_t flagIndex,
                 const QByteArray& reply) {
    clsChannel ch;
    const int16_t code = ch.ReadDecode(reply, chanType, fwVersion);
    check(IsOneOf(code, {0, 15, 16, 17, 19, 31}));
    if (code == 0 && InRange(chanType, 1, 3)) {
        const int16_t stored = chanType == 1   ? ch.EndcapChan()
                               : chanType == 2 ? ch.DualModeChan()
                                               : ch.RS232Chan();
        check(InRange(stored, 0, 99) || (chanType == 2 && stored == 255));
        // A channel that was accepted can be written back.
        if (chanType != 1) {
            const Encoded command = ch.WriteEncode(chanType, true);
            check(command.txCount() == 7 && command.replyLength == 1);
        }
    }

    const QString text = QString::fromLatin1(reply);
    check(IsOneOf(ch.ValidCheck(text, chanType, fwVersion), {0, 15, 16, 17, 31}));
    int16_t outNumber = 0, outType = 0;
    float i1 = 0, i2 = 0, r1 = 0, r2 = 0;
    const int16_t gcn =
        ch.GetChannelNumber(text, chanType, fwVersion, outNumber, outType, i1, i2, r1, r2);
    check(gcn == 0 || gcn == 15);

    QString prefix, id, postfix;
    ch.IsHPRChannel(number, prefix, id, (flagIndex & 1) != 0, fwVersion, postfix);
    clsChannel::FormatChannelLabel(number, int32_t(chanType));
    const int16_t maxElement = clsChannel::GetMaxElement(chanType, fwVersion);
    check(maxElement == 0 || maxElement == 3 || maxElement == 99);

    ch.setRS232Chan(number);
    ch.setDualModeChan(number);
    ch.TakeNotices(); // what the checks above had to say; the encoders' own come next
    for (int16_t param : {chanType, int16_t(2), int16_t(3)}) {
        const Encoded write = ch.WriteEncode(param, true);
        check((!write.valid() && write.replyLength == 0) ||
              (write.txCount() == 7 && write.replyLength == 1));
        // A refused frame comes with the reason.
        check(write.valid() == ch.TakeNotices().isEmpty());
        const Encoded read = ch.ReadEncode(param);
        check(read.valid() == InRange(param, 1, 3));
        check(read.valid() == ch.TakeNotices().isEmpty());
    }
    const int16_t wd = ch.WriteDecode(reply, number);
    check(IsOneOf(wd, {0, 21, 31}));

    const int16_t i = int16_t(int8_t(flagIndex));
    ch.setHasBeenRead(i, true);
    check(ch.HasBeenRead(i) == InRange(i, 0, 3));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const int16_t count = in.take16();
    const int16_t chanType = int16_t(int8_t(in.take8()) % 6);
    const int16_t fwVersion = in.take16();
    const int16_t number = in.take16();
    const uint8_t flagIndex = in.take8();
    const QByteArray reply = in.rest();

    FuzzIdentity(count, reply);
    FuzzChannel(chanType, fwVersion, number, flagIndex, reply);
    return 0;
}
