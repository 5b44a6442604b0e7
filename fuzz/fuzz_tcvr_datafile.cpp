// Feeds arbitrary text to the transceiver data file reader and looks up every kind of channel
// in it: no undefined behaviour, and every telegram it hands out is one the frame can carry,
// of the length the channel's kind asks for, built only from lines that were all bytes.
//
// The reader is compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches it.
#include "params/FirmwareCapabilities.cpp"
#include "transceiver/TcvrDataFile.cpp"
#include "transceiver/TelegramFrame.cpp"
#include "transceiver/clsTcvrStatus.cpp"
#include "transceiver/clsTransceiver.cpp"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const TcvrDataFile file = TcvrDataFile::FromText(text);
    check(file.lines().size() <= TcvrDataFile::MaxLines);
    // Every channel kind: single (type 2 and 3), letter alternatives (type 1), Quorvat pairs.
    const int16_t singles[] = {1, 5, 10, 12, 19, 55, 66, 87, 99};
    for (int16_t chan : singles) {
        for (int16_t command : {int16_t(0), int16_t(1)}) {
            const TcvrDataFile::Telegrams t = file.ReadDataFile(chan, -1, command);
            const int16_t type = clsTransceiver::GetChannelType(chan, -1);
            check(t.alternatives.size() <= TcvrDataFile::MaxLetters);
            for (const QByteArray& a : t.alternatives) {
                if (type == 1)
                    check(a.size() == 8);
                else if (command == 0)
                    check(a.size() == clsTransceiver::NumDataBytes(type, 0));
                else
                    check(a.size() == clsTcvrStatus::NumDataBytes(type));
                clsTransceiver tcvr;
                check(tcvr.WriteEncode(a).frame.size() == a.size() + 6);
            }
        }
    }
    for (int16_t rx = -1; rx <= 17; rx += 6)
        for (int16_t tx = 0; tx <= 16; tx += 5) {
            const TcvrDataFile::Telegrams t = file.ReadDataFile(rx, tx, 0);
            check(t.alternatives.size() <= 1);
            for (const QByteArray& a : t.alternatives)
                check(a.size() == 8);
        }
    return 0;
}
