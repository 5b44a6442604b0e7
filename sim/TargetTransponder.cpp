/*
 * Simulates a remote transponder answering the bench unit's acoustic telegrams. Range frames ("T",
 * "d") are matched byte for byte against the configured interrogations and answered with echo-time
 * counts. Command frames ("c", "s", "r") are decoded from their timed words and answered only on
 * the target's own ICF channel and address. Each result then passes through the fault queue, where
 * only the front fault acts.
 */
#include "sim/TargetTransponder.h"

#include <array>
#include <cmath>

namespace sim {

namespace {

// The frequency-pair words that select the ICF channels 0 to 14.
constexpr std::array<quint32, 15> kICFWords{
    0x000B02C8, 0x0007E069, 0x0008207B, 0x000864A3, 0x0008AD83, 0x0008FB6C, 0x0009399A, 0x00097B3E,
    0x0009C0A9, 0x000B40A6, 0x000BC515, 0x000C0BF8, 0x000C5650, 0x000CA453, 0x000CF638,
};
constexpr quint32 kLowAddresses = 0x000A72EA;  // addresses 1 to 31
constexpr quint32 kHighAddresses = 0x000B8158; // addresses 32 to 63
constexpr double kSlotMs = 62.5;
constexpr double kCommandBaseMs = 129.0;       // codes 0 to 35
constexpr double kUpperCommandBaseMs = 160.25; // codes 36 to 71
constexpr double kAddressBaseMs = 2504.0;
constexpr double kTimerMs = 0.08;
constexpr double kLongTimerMs = 0.16;

// Reads four bytes big-endian: 00 00 01 02 gives 0x102.
quint32 word4(const QByteArray& data, int at) {
    quint32 w = 0;
    for (int i = at; i < at + 4; ++i)
        w = w << 8 | quint8(data.at(i));
    return w;
}

// A big-endian 16-bit count times the unit: 100 counts at 0.08 ms give 8 ms.
double timed(const QByteArray& data, int at, double unitMs) {
    return (quint8(data.at(at)) << 8 | quint8(data.at(at + 1))) * unitMs;
}

// A whole number of slots from base, within a millisecond; -1 otherwise.
int slotsFrom(double ms, double baseMs) {
    const double n = (ms - baseMs) / kSlotMs;
    const double whole = std::nearbyint(n);
    return whole >= 0 && std::abs(n - whole) * kSlotMs < 1.0 ? int(whole) : -1;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

QList<QByteArray> TargetTransponder::sampleInterrogations() {
    return {
        bytes({0x00, 0x08, 0x20, 0x7B, 0x00, 0x08, 0xAD, 0x83, 0x00, 0x0A, 0x72, 0xEA}),
        bytes({0x00, 0x08, 0xFB, 0x6C, 0x00, 0x08, 0xFB, 0x6C}),
        bytes({0x00, 0x07, 0xE0, 0x69, 0x00, 0x08, 0x20, 0x7B}),
        bytes({0x00, 0x0B, 0x02, 0xC8, 0x00, 0x08, 0x64, 0xA3}),
    };
}

// The frame length must match the letter (c 16, s 20, r 18 bytes); otherwise every field stays -1.
// Word 0 selects the ICF channel and word 4 the address band. The command word and the address
// word follow at commandAt, and for "r" a long-timer word comes after them.
TargetTransponder::Command TargetTransponder::decode(char letter, const QByteArray& data) {
    Command c;
    // Where the command and address words sit, and whether a final word follows.
    int commandAt = 0;
    int length = 0;
    switch (letter) {
    case 'c':
        commandAt = 12, length = 16;
        break;
    case 's':
        commandAt = 16, length = 20;
        break;
    case 'r':
        commandAt = 12, length = 18;
        break;
    default:
        return c;
    }
    if (data.size() != length)
        return c;
    for (int i = 0; i < int(kICFWords.size()); ++i)
        if (word4(data, 0) == kICFWords[size_t(i)])
            c.icfChannel = i;
    const quint32 band = word4(data, 4);
    const int bandBase = band == kLowAddresses ? 0 : band == kHighAddresses ? 32 : -1;

    const double commandMs = timed(data, commandAt, kTimerMs);
    const double addressMs = timed(data, commandAt + 2, kTimerMs);
    c.lengthMs = commandMs + addressMs;
    if (letter == 'r')
        c.lengthMs += timed(data, commandAt + 4, kLongTimerMs);
    // The lower base is tried first. 160.25 ms is half a slot off the lower base and so fails
    // there, but it is 0 slots from the upper base, giving code 36.
    const int low = slotsFrom(commandMs, kCommandBaseMs);
    const int high = slotsFrom(commandMs, kUpperCommandBaseMs);
    if (low >= 0 && low <= 35)
        c.code = low;
    else if (high >= 0 && high <= 35)
        c.code = high + 36;
    const int step = slotsFrom(addressMs, kAddressBaseMs);
    // Step 0 in the low band would be address 0, which is rejected. 2566.5 ms in the low band is
    // step 1, address 1.
    if (bandBase >= 0 && step >= 0 && step <= 31 && bandBase + step >= 1)
        c.address = bandBase + step;
    return c;
}

std::optional<TelegramResult> TargetTransponder::answer(char letter, const QByteArray& data,
                                                        double speedOfSound) {
    // With 705 m at 1500 m/s the travel is 940 ms, so the echo comes at 1000 ms with a 60 ms
    // turn-around. A speed of 0 or less counts as no travel time.
    const double twoWayMs =
        speedOfSound > 0 ? 2.0 * m_setup.rangeMetres / speedOfSound * 1000.0 : 0.0;
    const double echoMs = twoWayMs + m_setup.turnAroundMs;
    auto count16 = [](double value) {
        const int v = int(std::nearbyint(value));
        return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
    };

    if (letter == 'T' || letter == 'd') {
        // A "d" frame carries four trailing bytes that are not part of the telegram. Its second
        // count adds the instrument delay: (1000 + 220) / 0.04 = 30500.
        const QByteArray telegram = letter == 'd' ? data.left(data.size() - 4) : data;
        if (!m_setup.interrogations.contains(telegram))
            return std::nullopt;
        TelegramResult r;
        r.bytes = count16(echoMs / RangeCountMs);
        r.delayMs = echoMs;
        if (letter == 'd') {
            r.bytes += count16((echoMs + m_setup.instrumentDelayMs) / RangeCountMs);
            r.delayMs += m_setup.instrumentDelayMs;
        }
        return applyFaults(r, true);
    }

    const Command c = decode(letter, data);
    if (c.icfChannel != m_setup.icfChannel || c.address != m_setup.address || c.code < 0)
        return std::nullopt;
    // Recorded before faults are applied, so a command whose result a fault suppresses still
    // counts as heard.
    m_heard.append(c.code);
    TelegramResult r;
    r.delayMs = c.lengthMs + echoMs;
    if (letter == 's') {
        // Message 2 gives 2750 + 250 = 3000; -1 gives 2500.
        const int value = m_setup.statusMessage < 0
                              ? StatusNoData
                              : StatusBase + StatusStep * m_setup.statusMessage;
        r.bytes = count16(value);
    } else if (letter == 'r') {
        r.bytes = QByteArray(1, char(m_setup.releasePulses));
    } else {
        r.bytes = QByteArray(1, char(CommandAccepted));
    }
    return applyFaults(r, false);
}

// Only the first queued fault acts. A copy is taken because removeFirst() invalidates the
// reference. A fault with frames 0 or less is never removed.
std::optional<TelegramResult> TargetTransponder::applyFaults(TelegramResult r, bool range) {
    if (m_faults.isEmpty())
        return r;
    Fault& f = m_faults.first();
    const Fault fault = f;
    if (f.frames > 0 && --f.frames == 0)
        m_faults.removeFirst();
    switch (fault.kind) {
    case Fault::Kind::NoResult:
        return std::nullopt;
    case Fault::Kind::ZeroResult:
        // The zeroed result keeps its length.
        r.bytes.fill('\0');
        break;
    case Fault::Kind::HalfResult:
        // Two bytes become one; a single byte becomes empty.
        r.bytes.truncate(r.bytes.size() / 2);
        break;
    case Fault::Kind::BelowTAT:
        if (range) {
            // Half the turn-around in range counts: 60 / 2 / 0.04 = 750. Only the first count is
            // replaced, and a non-range result passes unchanged but still uses up the fault.
            const int v = int(m_setup.turnAroundMs / 2 / RangeCountMs);
            r.bytes[0] = char((v >> 8) & 0xFF);
            r.bytes[1] = char(v & 0xFF);
        }
        break;
    case Fault::Kind::Late:
        r.delayMs += fault.lateMs;
        break;
    }
    return r;
}

} // namespace sim
