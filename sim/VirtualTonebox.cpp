/*
 * Simulates a Tonebox on a serial line: receive() takes the host's bytes and hands each one,
 * unless the line is cut or a sequence is running, to menuKey() outside memory mode or to
 * memoryByte() inside it. The menu walks the menuKeys() table, and ESC ESC 5 D reaches memory
 * mode, where "AAAA/nn." reads, "AAAA/xx,yy," writes and "G" runs the event table held in memory
 * through runSequence(), which writes the status and range counts back into memory. Every key
 * heard is logged in m_commands, and each answer passes through applyFaults(), where takeFault()
 * uses up the queued faults.
 */
#include "sim/VirtualTonebox.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {

namespace {

// Upper-case digits only; a lower-case 'a' in memory mode is treated as noise.
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool allDecimal(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Two upper-case digits, zero-padded: 10 gives "0A".
QByteArray hex2(quint8 value) {
    return QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

// The transmit attenuator takes its step count with the bit order reversed.
double transmitAttenuationDb(quint8 code) {
    // Bit 0 of the code becomes bit 7 of the count: 0x01 is 128 steps, 0x80 one step, and 0x03
    // gives 0xC0, 192 steps.
    quint8 steps = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (code & (1 << bit))
            steps |= quint8(0x80 >> bit);
    return steps * VirtualTonebox::AttenuationStepDb;
}

// The receive attenuator's code carries a flag in bit 6 above its step count.
double receiveAttenuationDb(quint8 code) {
    // Masking with 0x3F drops bits 6 and 7, so 0x45 is five steps.
    return (code & 0x3F) * VirtualTonebox::AttenuationStepDb;
}

} // namespace

// The menu keys; a key not listed for the state it comes in changes nothing, except that it
// breaks the run of keys into memory mode.
std::span<const VirtualTonebox::Key> VirtualTonebox::menuKeys() {
    using VT = VirtualTonebox;
    // Searched in order, and the first row matching both key and state wins. From Off, the keys
    // ESC, ESC, 5, D print the menu, then move to SecondEscape, Five and finally Memory; a handler
    // runs only on rows that name one.
    static const Key table[] = {
        {Escape, Monitor::Off, Monitor::Menu, &VT::printMenu},
        {Escape, Monitor::Menu, Monitor::SecondEscape, nullptr},
        {Escape, Monitor::SecondEscape, Monitor::Menu, &VT::printMenu},
        {Escape, Monitor::Five, Monitor::Menu, &VT::printMenu},
        {'5', Monitor::SecondEscape, Monitor::Five, nullptr},
        {'D', Monitor::Five, Monitor::Memory, nullptr},
        {'C', Monitor::Menu, Monitor::Menu, &VT::printValidateTime},
    };
    return table;
}

QByteArray VirtualTonebox::openingMenu() {
    return QByteArrayLiteral("\r\n"
                             "  VZ TONEBOX  ACOUSTIC TEST UNIT  MONITOR 3.2\r\n"
                             "  1 Interrogate    2 Listen     3 Range table\r\n"
                             "  4 Attenuators    C Validate time\r\n"
                             "  ESC Menu\r\n"
                             "> ");
}

VirtualTonebox::VirtualTonebox() {
    reset();
}

void VirtualTonebox::reset() {
    // Memory clears to zeros; then the status byte and the eight range-table bytes, the two
    // four-byte counts that runSequence() writes, get their start values.
    m_memory = QByteArray(MemorySize, '\0');
    m_memory[StatusAddress] = char(PowerOnStatus);
    writeMemory(RangeTableAddress, QByteArray(8, char(0xFF)));
    // Any running sequence ends at once, and a cut line is restored.
    m_busyUntilMs = m_nowMs;
    m_lineCut = false;
    m_monitor = Monitor::Off;
    m_sequence = Sequence{};
    resetParse();
    closeEntry();
}

void VirtualTonebox::setTime(double ms) {
    // Time never runs backward: an earlier value is ignored.
    m_nowMs = std::max(m_nowMs, ms);
}

QByteArray VirtualTonebox::readMemory(quint16 address, int length) const {
    QByteArray out;
    // Addresses wrap at MemorySize, so a read starting at the last byte goes on with byte 0;
    // writeMemory wraps alike.
    for (int i = 0; i < length; ++i)
        out.append(m_memory.at((address + i) % MemorySize));
    return out;
}

void VirtualTonebox::writeMemory(quint16 address, const QByteArray& data) {
    for (int i = 0; i < data.size(); ++i)
        m_memory[(address + i) % MemorySize] = data.at(i);
}

quint16 VirtualTonebox::word(quint16 address) const {
    // High byte at `address`, low byte at the next address, wrapping at 0xFFFF.
    return quint16(byteAt(address) << 8 | byteAt(quint16(address + 1)));
}

DeviceReplies VirtualTonebox::receive(const QByteArray& bytes, bool lineUnderstood) {
    DeviceReplies replies;
    // A cut line stays dead until reset(): nothing is heard or logged.
    if (m_lineCut)
        return replies;
    // Bytes at a wrong line speed are not logged, and they drop any half-typed command together
    // with its open log entry.
    if (!lineUnderstood) {
        resetParse();
        closeEntry();
        return replies;
    }
    QByteArray unheard;
    for (int i = 0; i < bytes.size(); ++i) {
        // Whatever comes while the sequence runs is lost (but kept in the log).
        if (busy()) {
            unheard += bytes.at(i);
            continue;
        }
        // Checked before each byte that is heard; when it fires, the reply closes the port just
        // after that byte and the remaining bytes are dropped.
        if (takeFault(ToneboxFault::Kind::PortGone)) {
            DeviceReply cut;
            cut.endOffset = i + 1;
            cut.closePort = true;
            replies.append(cut);
            m_lineCut = true;
            return replies;
        }
        // The offset passed on is the index just past this byte, where its answer belongs.
        if (m_monitor == Monitor::Memory)
            memoryByte(bytes.at(i), i + 1, replies);
        else
            menuKey(bytes.at(i), i + 1, replies);
    }
    if (!unheard.isEmpty()) {
        // All lost bytes of one call form a single entry, and no later key may extend the command
        // that was open before them.
        m_commands.append({m_nowMs, unheard});
        m_openEntry = -1;
    }
    return replies;
}

void VirtualTonebox::startEntry(const QByteArray& text, double timeMs) {
    m_commands.append({timeMs, text});
    m_openEntry = int(m_commands.size()) - 1;
}

void VirtualTonebox::appendEntry(char c) {
    if (m_openEntry >= 0 && m_openEntry < m_commands.size())
        m_commands[m_openEntry].text.append(c);
}

void VirtualTonebox::resetParse() {
    m_parse = Parse::Idle;
    m_token.clear();
}

void VirtualTonebox::menuKey(char c, int endOffset, DeviceReplies& replies) {
    // Each menu key is its own closed log entry.
    startEntry(QByteArray(1, c), m_nowMs);
    closeEntry();
    if (c == CarriageReturn)
        return; // wakes the unit; it has nothing to say
    for (const Key& key : menuKeys()) {
        if (key.key != c || key.in != m_monitor)
            continue;
        m_monitor = key.next;
        if (key.handler) {
            const int first = int(replies.size());
            DeviceReply reply;
            reply.bytes = (this->*key.handler)();
            reply.endOffset = endOffset;
            replies.append(reply);
            // Only the menu counts as Answer::Menu; the validate-time answer is Other, so menu
            // faults wait for a real menu.
            applyFaults(key.handler == &VirtualTonebox::printMenu ? Answer::Menu : Answer::Other,
                        replies, first);
        }
        return;
    }
    // A wrong key in the middle of ESC ESC 5 D starts the run over from the menu: ESC ESC 4 leaves
    // the monitor at Menu. A carriage return has already returned above and does not break the
    // run.
    if (m_monitor == Monitor::SecondEscape || m_monitor == Monitor::Five)
        m_monitor = Monitor::Menu;
}

void VirtualTonebox::memoryByte(char c, int endOffset, DeviceReplies& replies) {
    // Drops the half-typed command and logs the offending byte as its own closed entry.
    auto noise = [this, c] {
        resetParse();
        startEntry(QByteArray(1, c), m_nowMs);
        closeEntry();
    };
    if (c == Escape) {
        // Out of memory mode and back to the opening menu, as from a fresh start.
        resetParse();
        m_monitor = Monitor::Off;
        // With the monitor at Off, the escape prints the opening menu and leaves the monitor at
        // Menu.
        menuKey(c, endOffset, replies);
        return;
    }
    if (c == ' ') {
        // A space is logged inside the open command but changes nothing in it.
        appendEntry(c);
        return;
    }
    if (c == CarriageReturn || c == '\n') {
        // Line ends mean nothing here, but they are heard; a command they fall inside goes on.
        m_commands.append({m_nowMs, QByteArray(1, c)});
        return;
    }
    // G counts only between commands; once hex digits have been typed, it is noise.
    if (c == 'G' && m_token.isEmpty()) {
        resetParse();
        startEntry("G", m_nowMs);
        closeEntry();
        go(endOffset, replies);
        return;
    }
    if (isHex(c)) {
        // The first hex digit after Idle opens a new log entry and is taken as the start of an
        // address.
        if (m_parse == Parse::Idle) {
            m_parse = Parse::Address;
            m_token = QByteArray(1, c);
            m_tokenTimeMs = m_nowMs;
            startEntry(m_token, m_nowMs);
            return;
        }
        // Within a write, the first digit of each field records when it came, in case the token
        // turns out to be the next address.
        if (m_token.isEmpty())
            m_tokenTimeMs = m_nowMs;
        m_token.append(c);
        appendEntry(c);
        // Five hex digits fit neither an address nor a field.
        if (m_token.size() > 4)
            noise();
        return;
    }
    if (c == '/') {
        if (m_token.size() != 4) {
            noise();
            return;
        }
        // Example: in "0400/12,0410/3." the digits 0410 were first logged into the write's entry;
        // the slash chops them off and opens a new entry dated at the arrival of their first
        // digit.
        if (m_parse != Parse::Address) {
            // A new command starts: the write before it ends where its address began.
            if (m_openEntry >= 0 && m_openEntry < m_commands.size())
                m_commands[m_openEntry].text.chop(4);
            startEntry(m_token, m_tokenTimeMs);
        }
        appendEntry('/');
        m_cursor = m_token.toInt(nullptr, 16);
        m_parse = Parse::Operand;
        m_token.clear();
        return;
    }
    if (c == '.') {
        // The count must be one to three decimal digits: "0A80/2." reads two bytes, while
        // "0A80/0A." is noise because its count is not decimal.
        if (m_parse != Parse::Operand || m_token.isEmpty() || m_token.size() > 3 ||
            !allDecimal(m_token)) {
            noise();
            return;
        }
        appendEntry('.');
        closeEntry();
        const int count = m_token.toInt();
        resetParse();
        const int first = int(replies.size());
        DeviceReply reply;
        reply.bytes = readCommand(count);
        reply.endOffset = endOffset;
        replies.append(reply);
        applyFaults(Answer::Read, replies, first);
        return;
    }
    if (c == ',') {
        const bool inWrite = m_parse == Parse::Operand || m_parse == Parse::Fields;
        // A field is empty or two hex digits: "0400/12,,34," writes 0x12 at 0400, leaves 0401 as
        // it is and writes 0x34 at 0402.
        if (!inWrite || (m_token.size() != 0 && m_token.size() != 2)) {
            noise();
            return;
        }
        appendEntry(',');
        writeField(m_token);
        m_token.clear();
        m_parse = Parse::Fields;
        return;
    }
    noise();
}

QByteArray VirtualTonebox::printMenu() {
    return openingMenu();
}

QByteArray VirtualTonebox::printValidateTime() {
    return "\r\n  VALIDATE TIME " + QByteArray::number(m_validateMs, 'f', 2) + " ms\r\n> ";
}

QByteArray VirtualTonebox::readCommand(int count) {
    // Each byte answers in its place: a separator and two digits; the answer ends with XON.
    QByteArray out;
    // With two bytes holding 0x01 and 0x02 the answer is " 01 02", a carriage return and XON; a
    // count of 0 gives only the last two.
    for (int i = 0; i < count; ++i)
        out += ' ' + hex2(byteAt(quint16(m_cursor + i)));
    return out + CarriageReturn + Xon;
}

void VirtualTonebox::writeField(const QByteArray& field) {
    if (!field.isEmpty())
        m_memory[m_cursor] = char(field.toInt(nullptr, 16));
    m_cursor = (m_cursor + 1) % MemorySize;
}

void VirtualTonebox::go(int endOffset, DeviceReplies& replies) {
    // With this fault G is swallowed: no sequence runs, memory and state stay as they are, and no
    // answer goes out.
    if (takeFault(ToneboxFault::Kind::NoXoff))
        return;
    runSequence();
    const int first = int(replies.size());
    DeviceReply xoff;
    xoff.bytes = QByteArray(1, Xoff);
    xoff.endOffset = endOffset;
    replies.append(xoff);
    if (!takeFault(ToneboxFault::Kind::NoXon)) {
        DeviceReply xon;
        xon.bytes = QByteArray(1, Xon);
        xon.endOffset = endOffset;
        // The XON waits for the whole sequence, rounded up to whole milliseconds: 12.3 ms becomes
        // 13.
        xon.extraDelayMs = int(std::ceil(m_sequence.durationMs));
        ToneboxFault late;
        if (takeFault(ToneboxFault::Kind::LateXon, &late)) {
            // The unit is still at it until its XON goes out.
            xon.extraDelayMs += std::max(0, late.delayMs);
            // runSequence() set the busy time to the sequence end; this moves it to when the late
            // XON goes out.
            m_busyUntilMs = m_nowMs + xon.extraDelayMs;
        }
        replies.append(xon);
    }
    // Of the faults, only Garbage applies to a G answer, and then to the XOFF, which is the first
    // of the two replies.
    applyFaults(Answer::Go, replies, first);
}

void VirtualTonebox::runSequence() {
    Sequence s;
    s.ran = true;
    s.startMs = m_nowMs;
    // Status bits are only ever added to the stored status, never cleared here.
    quint8 status = byteAt(StatusAddress);
    quint32 counts[2] = {NoArrival, NoArrival};
    int listens = 0;
    int slot = 0; // slot 0 holds the idle settings; each transmit and listen takes the next
    // The shortest pulse a listen accepts: the byte after SampleTimeAddress plus half a
    // millisecond.
    const double sampleMs = byteAt(SampleTimeAddress + 1) + 0.5;
    // The event table's first byte counts its events, capped at MaxEvents; the five-byte entries
    // start two bytes in.
    const int events = std::min<int>(byteAt(EventTableAddress), MaxEvents);
    Pulses pending;
    double t = 0;
    // Counts run from the interrogation's leading edge, offset by the quiet half millisecond
    // the sequence begins with.
    std::optional<double> leadingEdgeMs;
    for (int i = 0; i < events; ++i) {
        const quint16 at = quint16(EventTableAddress + 2 + 5 * i);
        // Two 16-bit halves, the low half first, each high byte first.
        const quint32 ticks = quint32(byteAt(at + 3)) << 24 | quint32(byteAt(at + 4)) << 16 |
                              quint32(byteAt(at + 1)) << 8 | byteAt(at + 2);
        const double durationMs = ticks / TicksPerMs;
        const quint8 code = byteAt(at);
        if (code == TransmitCode || code == SecondTransmitCode) {
            ++slot;
            // Each transmit and each listen reads the frequency word and attenuation byte of its
            // own slot; a transmit's level is the negative of its attenuation.
            const Pulse p{s.startMs + t, durationMs,
                          word(quint16(FrequencyAddress + 2 * slot)) * TransmitStepHz,
                          -transmitAttenuationDb(byteAt(quint16(AttenuationAddress + slot)))};
            pending.append(p);
            s.sent.append(p);
            if (!leadingEdgeMs)
                leadingEdgeMs = p.startMs;
            t += durationMs;
        } else if (code == ListenCode) {
            ++slot;
            // Pulses sent since the last listen go into the water only now, and their echoes join
            // those already heard, in time order; without a water model nothing is heard.
            if (!pending.isEmpty() && m_water) {
                s.heard += m_water->propagate(pending);
                std::sort(s.heard.begin(), s.heard.end(),
                          [](const Pulse& a, const Pulse& b) { return a.startMs < b.startMs; });
            }
            pending.clear();
            const double frequency = word(quint16(FrequencyAddress + 2 * slot)) * ListenStepHz;
            const double attenuation =
                receiveAttenuationDb(byteAt(quint16(AttenuationAddress + slot)));
            const double from = s.startMs + t;
            double end = t + durationMs;
            for (const Pulse& p : s.heard) {
                // Pulses are tried in time order. Each that starts inside this window, lies within
                // one listen step of the frequency, stays above the threshold after the receive
                // attenuation and lasts at least the sample time sets the detect bit, and the
                // first one also longer than the validate time ends the search.
                if (p.startMs < from || p.startMs >= s.startMs + t + durationMs ||
                    std::abs(p.frequencyHz - frequency) > ListenStepHz ||
                    p.levelDb - attenuation <= ThresholdDb || p.widthMs < sampleMs)
                    continue;
                status |= DetectBit;
                if (p.widthMs <= m_validateMs)
                    continue;
                status |= ValidateBit;
                // The listen ends once the pulse is validated.
                end = p.startMs - s.startMs + m_validateMs;
                // Example: a leading edge at 100 ms, a pulse at 140 ms and a validate time of 2 ms
                // give 40 ms plus QuietStartMs plus 2 ms, turned into ticks and rounded down. A
                // listen with no validated pulse still uses up its place, which keeps NoArrival.
                const double timedMs =
                    p.startMs - leadingEdgeMs.value_or(s.startMs) + QuietStartMs + m_validateMs;
                if (listens < 2)
                    counts[listens] = quint32(std::floor(timedMs * TicksPerMs));
                break;
            }
            ++listens;
            // A validated listen ends early; otherwise it runs its full duration.
            t = end;
        } else {
            // Any other code only lets its duration pass.
            t += durationMs;
        }
    }
    // A transmit-only sequence (the channel-change pulse) still goes into the water; nobody
    // listens for what comes back.
    if (!pending.isEmpty() && m_water)
        s.heard += m_water->propagate(pending);
    // Example with the quirk on: counts 0x0000F100 and 0x00012345 make the second 0x00002345.
    if (m_carryQuirk && (counts[0] & 0xF000) == 0xF000 && counts[1] != NoArrival &&
        counts[1] >= 0x10000)
        counts[1] -= 0x10000;

    // Both counts go out high byte first, eight bytes in all, over the range table.
    QByteArray table;
    for (quint32 count : counts)
        for (int shift = 24; shift >= 0; shift -= 8)
            table.append(char((count >> shift) & 0xFF));
    writeMemory(RangeTableAddress, table);
    m_memory[StatusAddress] = char(status);
    s.durationMs = t;
    s.count1 = counts[0];
    s.count2 = counts[1];
    s.status = status;
    m_sequence = s;
    // Busy until the sequence's end, which is also when the XON is sent unless a late XON moves
    // it.
    m_busyUntilMs = s.startMs + t;
}

bool VirtualTonebox::takeFault(ToneboxFault::Kind kind, ToneboxFault* out) {
    // Only the first queued fault of the kind is used. It is copied to `out` before its count
    // drops, and a fault whose times is 0 or less is never removed.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != kind)
            continue;
        if (out)
            *out = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

void VirtualTonebox::applyFaults(Answer answer, DeviceReplies& replies, int firstReply) {
    if (firstReply >= replies.size())
        return;
    // Faults change only the first reply of the answer.
    DeviceReply& reply = replies[firstReply];
    ToneboxFault f;
    if (answer == Answer::Menu) {
        // NoMenu wins over ShortMenu, which then stays queued for the next menu.
        if (takeFault(ToneboxFault::Kind::NoMenu))
            reply.bytes.clear();
        else if (takeFault(ToneboxFault::Kind::ShortMenu, &f))
            reply.bytes.truncate(std::max(0, f.bytes));
    }
    if (answer == Answer::Read) {
        // The space replaces the closing XON. Both this and PartialReply can be used up on one
        // read, with the truncation last, so a short enough cut also drops the space.
        if (takeFault(ToneboxFault::Kind::ReadWithoutXon) && !reply.bytes.isEmpty())
            reply.bytes.back() = ' ';
        if (takeFault(ToneboxFault::Kind::PartialReply, &f))
            reply.bytes.truncate(std::max(0, f.bytes));
    }
    // Garbage is used up on an answer of any kind, whether or not other faults fired on it.
    if (takeFault(ToneboxFault::Kind::Garbage, &f))
        reply.bytes = f.replace ? f.data : f.data + reply.bytes;
}

} // namespace sim
