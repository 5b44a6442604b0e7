// Feeds arbitrary files to the channel-list reader, and aborts on a list the test could not
// use (a negative or three-digit channel, more entries than its 16-bit index reaches, a kind
// other than 1 to 3) or on a file the writer makes that does not read back the same.
//
// The reader is compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches it.
#include "testbench/ChannelList.cpp"

#include "params/clsChannel.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ChannelList::Contents c = ChannelList::Parse(bytes);
    check(c.channels.size() <= ChannelList::MaxEntries);
    check(c.linesPastCap >= 0);
    for (const int16_t channel : c.channels)
        check(channel >= 0 && channel <= 99);
    check(c.kind >= 0 && c.kind <= 3);
    check(c.titleGiven || c.title.isEmpty());

    // Write, read, write: the same file.
    const QByteArray written = ChannelList::Format(c.channels, c.kind, c.title);
    const ChannelList::Contents back = ChannelList::Parse(written);
    check(back.channels == c.channels);
    check(back.kind == (c.kind == 0 ? ChannelList::MainKind : c.kind));
    check(ChannelList::Format(back.channels, back.kind, back.title) == written);

    // The editor's rule keeps entries of the list, in order, and counts the rest.
    static clsChannel lookup;
    for (int32_t kind = 0; kind <= 4; ++kind) {
        QVector<int16_t> list = c.channels;
        const int dropped = ChannelList::Tidy(list, kind, lookup);
        check(dropped == c.channels.size() - list.size());
        qsizetype from = 0;
        for (const int16_t channel : list) {
            from = c.channels.indexOf(channel, from);
            check(from >= 0);
            ++from;
        }
    }
    return 0;
}
