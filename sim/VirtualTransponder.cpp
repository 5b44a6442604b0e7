#include "sim/VirtualTransponder.h"

#include "sim/ChannelPlan.h"
#include "sim/DefaultMemory.h"
#include "sim/MemoryMap.h"

#include <cmath>

namespace sim {

namespace {

constexpr int TxFirmwareLength = 8;
const QByteArray ReadyForDownload("Downl");

quint8 byteAt(const QByteArray& frame, int index) {
    return quint8(frame.at(index));
}
int countOf(const QByteArray& frame) {
    return byteAt(frame, 5);
}
quint8 bankOf(const QByteArray& frame) {
    return byteAt(frame, 2);
}
quint16 addressOf(const QByteArray& frame) {
    return quint16(byteAt(frame, 3) << 8 | byteAt(frame, 4));
}

} // namespace

// One row per command letter: how long its frame is and who answers it. Letters whose frames
// always have the same size are fixed, so a count byte that does not match cannot make the
// unit swallow the next frame.
std::span<const VirtualTransponder::Command> VirtualTransponder::normalCommands() {
    using VT = VirtualTransponder;
    static const Command table[] = {
        {'R', Length::HeaderPlusCount, 0, &VT::readMain},    // main memory read
        {'W', Length::HeaderPlusCount, 0, &VT::writeMain},   // main memory write
        {'r', Length::HeaderPlusCount, 0, &VT::readSecond},  // second memory read
        {'w', Length::HeaderPlusCount, 0, &VT::writeSecond}, // second memory write
        {'V', Length::HeaderPlusCount, 0, &VT::firmwareVersion},
        {'U', Length::HeaderPlusCount, 0, &VT::timeLeft},
        {'A', Length::Fixed, 15, &VT::txFirmwareVersion}, // asks for 9, answers 8
        {'I', Length::Fixed, 6, &VT::initialiseCommand},  // initialise
        {'v', Length::Fixed, 7, &VT::batteryVoltage},
        {'P', Length::Fixed, 9, &VT::endcapChannel},       // answers 3 bytes
        {'F', Length::Fixed, 7, &VT::rs232ChannelWrite},   // serial-link channel
        {'O', Length::Fixed, 7, &VT::releaseOpenCommand},  // release (open), no answer
        {'L', Length::Fixed, 7, &VT::releaseCloseCommand}, // close (load), no answer
        {'E', Length::Fixed, 7, &VT::downloadCommand},
        {'C', Length::Fixed, 6, &VT::calibrateSelectors},        // selector calibration
        {'T', Length::HeaderPlusCount, 0, &VT::telegramCommand}, // transceiver: range
        {'d', Length::HeaderPlusCount, 0, &VT::telegramCommand}, // instrument status delay
        {'c', Length::HeaderPlusCount, 0, &VT::telegramCommand}, // remote command
        {'s', Length::HeaderPlusCount, 0, &VT::telegramCommand}, // remote status command
    };
    return table;
}

VirtualTransponder::VirtualTransponder() {
    setCommands(normalCommands());
    setProfile(m_profile);
}

void VirtualTransponder::setCommands(std::span<const Command> commands) {
    m_commands.clear();
    for (const Command& c : commands)
        m_commands.insert(c.letter, c);
}

void VirtualTransponder::setProfile(const TransponderProfile& profile) {
    m_profile = profile;
    m_main.clear();
    m_second.clear();
    for (const DefaultMemory::Block& b : DefaultMemory::contents(profile))
        write(b.second ? m_second : m_main, b.bank, b.address, b.bytes);
    m_pending.clear();
    m_mode = Mode::Normal;
    m_downloadAsked = false;
    m_records.clear();
    m_downloadResult = DownloadResult::None;
    m_recordBaud = 0;
    m_releaseOpen = false;
    m_ccfActive = false;
    m_replied = false;
    m_triggers.clear();
    m_selectors = RotarySelectors();
    m_selectors.setFault(profile.selectorFault);
    m_selectors.turnTo(profile.endcapChannel);
    startCountdown(profile.timeLeftCount);
}

void VirtualTransponder::setTime(qint64 ms) {
    m_nowMs = qMax(m_nowMs, ms);
    catchUp();
}

// What happens by itself as time passes: an erase ends, the timed release runs out.
void VirtualTransponder::catchUp() {
    if (m_mode == Mode::Erasing && m_nowMs >= m_eraseEndMs)
        m_mode = Mode::Download;
    if (m_countdownStart > 0 && timeLeftCount() == 0) {
        m_countdownStart = 0;
        if (m_profile.releaseFitted())
            m_releaseOpen = true; // the timed release has run out
    }
}

void VirtualTransponder::startCountdown(int count) {
    m_countdownStart = count;
    m_countdownStartMs = m_nowMs;
}

int VirtualTransponder::timeLeftCount() const {
    if (m_countdownStart <= 0)
        return 0;
    const qint64 elapsedUnits = (m_nowMs - m_countdownStartMs) / TimeUnitMs;
    return int(qMax<qint64>(0, m_countdownStart - elapsedUnits));
}

bool VirtualTransponder::lineUnderstood() const {
    const int expected = m_mode == Mode::Download ? m_profile.downloadBaud : m_profile.lineBaud;
    return expected == 0 || m_lineBaud == 0 || m_lineBaud == expected;
}

DeviceReplies VirtualTransponder::receive(const QByteArray& bytes) {
    DeviceReplies replies;
    // Offsets in `bytes` are counted from the start of the pending buffer, which already
    // holds bytes from earlier calls.
    const int carried = int(m_pending.size());
    m_pending.append(bytes);
    int consumed = 0; // bytes of m_pending already dealt with
    for (;;) {
        catchUp();
        // While erasing the unit hears nothing; at the wrong speed it hears only noise.
        if (m_mode == Mode::Erasing || !lineUnderstood()) {
            consumed = int(m_pending.size());
            break;
        }
        const bool more = m_mode == Mode::Normal ? normalStep(consumed, carried, replies)
                                                 : downloadStep(consumed, carried, replies);
        if (!more)
            break;
    }
    m_pending.remove(0, consumed);
    return replies;
}

bool VirtualTransponder::normalStep(int& consumed, int carried, DeviceReplies& replies) {
    // Anything before a frame start is line noise, except a zero byte on its own: the trigger
    // (ping) that makes the unit answer acoustically.
    const int start = int(m_pending.indexOf('!', consumed));
    const int noiseEnd = start < 0 ? int(m_pending.size()) : start;
    for (int i = consumed; i < noiseEnd; ++i)
        if (m_pending.at(i) == '\0')
            m_triggers.append(m_nowMs);
    if (start < 0) {
        consumed = int(m_pending.size());
        return false;
    }
    consumed = start;
    if (m_pending.size() - start < 2)
        return false;
    const auto command = m_commands.constFind(m_pending.at(start + 1));
    if (command == m_commands.constEnd()) {
        consumed = start + 1; // not a command: look for the next "!"
        return true;
    }
    int length = command->length;
    if (command->rule == Length::HeaderPlusCount) {
        if (m_pending.size() - start < HeaderLength)
            return false;
        length = HeaderLength + quint8(m_pending.at(start + 5));
    }
    if (m_pending.size() - start < length)
        return false;
    const QByteArray frame = m_pending.mid(start, length);
    consumed = start + length;
    m_frames.append(frame);
    DeviceReply reply;
    reply.bytes = (this->*command->handler)(frame);
    reply.endOffset = consumed - carried;
    reply = applyFaults(command->letter, 0, reply);
    replies.append(reply);
    if (m_telegramResult && !reply.bytes.isEmpty()) {
        DeviceReply result;
        result.bytes = m_telegramResult->bytes;
        result.endOffset = reply.endOffset;
        result.extraDelayMs = reply.extraDelayMs + int(std::lround(m_telegramResult->delayMs));
        replies.append(result);
    }
    m_telegramResult.reset();

    if (m_downloadAsked) {
        m_downloadAsked = false;
        // A command whose answer was lost was not heard; otherwise the unit erases and then
        // says it is ready.
        if (!reply.bytes.isEmpty()) {
            m_mode = Mode::Erasing;
            m_eraseEndMs = m_nowMs + qMax(0, m_profile.eraseTimeMs);
            m_records.clear();
            m_downloadResult = DownloadResult::None;
            m_recordBaud = 0;
            DeviceReply ready;
            ready.bytes = ReadyForDownload;
            ready.endOffset = reply.endOffset;
            ready.extraDelayMs = reply.extraDelayMs + qMax(0, m_profile.eraseTimeMs);
            replies.append(ready);
        }
    }
    return true;
}

bool VirtualTransponder::downloadStep(int& consumed, int carried, DeviceReplies& replies) {
    int at = consumed;
    while (at < m_pending.size() && m_pending.at(at) != RecordStart &&
           m_pending.at(at) != AbortByte)
        ++at;
    if (at >= m_pending.size()) {
        consumed = int(m_pending.size());
        return false;
    }
    consumed = at;
    if (m_pending.at(at) == AbortByte) {
        // The program gave up: back to normal work, with what was received so far.
        consumed = at + 1;
        m_frames.append(QByteArray(1, AbortByte));
        m_mode = Mode::Normal;
        m_downloadResult = DownloadResult::Aborted;
        return true;
    }
    if (m_pending.size() - at < RecordLength)
        return false;
    const QByteArray frame = m_pending.mid(at, RecordLength);
    consumed = at + RecordLength;
    m_frames.append(frame);
    int number = 0;
    DeviceReply reply;
    reply.bytes = record(frame, &number);
    reply.endOffset = consumed - carried;
    replies.append(applyFaults(RecordStart, number, reply));
    return true;
}

// Checks and keeps one download record; answers "?" and the checksum the unit worked out.
QByteArray VirtualTransponder::record(const QByteArray& frame, int* number) {
    // The record says how many data bytes it holds; a short record (an address record)
    // carries its checksum straight after its data and zero fill after that.
    const int dataBytes = qMin<int>(byteAt(frame, 1), RecordLength - 6);
    const int checksumAt = 5 + dataBytes;
    quint8 sum = 0;
    for (int i = 1; i < checksumAt; ++i)
        sum = quint8(sum + byteAt(frame, i));
    const quint8 checksum = quint8(0x100 - sum);
    const bool intact = byteAt(frame, checksumAt) == checksum;
    const bool again = !m_records.isEmpty() && m_records.last() == frame;
    *number = int(m_records.size()) + (again ? 0 : 1);
    if (intact) {
        if (!again)
            m_records.append(frame);
        m_recordBaud = m_lineBaud;
        if (byteAt(frame, 4) == EndOfFileType) {
            m_mode = Mode::Normal;
            m_downloadResult = DownloadResult::Complete;
            // The end of a complete download: the unit restarts into what it was sent.
            if (!m_profile.firmwareAfterDownload.isEmpty())
                m_profile.firmware = m_profile.firmwareAfterDownload;
        }
    }
    return QByteArray(1, Acknowledge) + char(checksum);
}

QByteArray VirtualTransponder::requestDownload() {
    m_pending.clear();
    m_mode = Mode::Download;
    m_records.clear();
    m_downloadResult = DownloadResult::None;
    m_recordBaud = 0;
    return ReadyForDownload;
}

DeviceReply VirtualTransponder::applyFaults(char letter, int record, DeviceReply reply) {
    if (reply.bytes.isEmpty())
        return reply;
    const bool acknowledgement = reply.bytes == QByteArray(1, Acknowledge);
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        const bool applies = (it->letters.isEmpty() || it->letters.contains(letter)) &&
                             (it->record == 0 || it->record == record) &&
                             (it->kind != Fault::Kind::WrongAck || acknowledgement) &&
                             (it->kind != Fault::Kind::WrongChecksum || letter == RecordStart);
        if (!applies) {
            ++it;
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            ++it;
            continue;
        }
        switch (it->kind) {
        case Fault::Kind::NoReply:
            reply.bytes.clear();
            break;
        case Fault::Kind::PartialReply:
            reply.bytes.truncate(qMax(0, it->bytes));
            break;
        case Fault::Kind::WrongAck:
            reply.bytes = it->data.isEmpty() ? QByteArray("X") : it->data;
            break;
        case Fault::Kind::Garbage:
            reply.bytes = it->replace ? it->data : it->data + reply.bytes;
            break;
        case Fault::Kind::Delay:
            reply.extraDelayMs += qMax(0, it->delayMs);
            break;
        case Fault::Kind::PortClosed:
            reply.bytes.clear();
            reply.closePort = true;
            break;
        case Fault::Kind::WrongChecksum:
            reply.bytes.back() = char(quint8(reply.bytes.back()) + 1);
            break;
        }
        if (it->frames > 0 && --it->frames == 0)
            it = m_faults.erase(it);
        else
            ++it;
    }
    return reply;
}

QByteArray VirtualTransponder::readMain(const QByteArray& frame) {
    return read(m_main, frame);
}
QByteArray VirtualTransponder::writeMain(const QByteArray& frame) {
    return write(m_main, frame);
}
QByteArray VirtualTransponder::readSecond(const QByteArray& frame) {
    // The newer transceiver firmware sends remote releases with this letter.
    if (m_profile.transceiverBand() == TransponderProfile::TransceiverBand::B)
        return telegramCommand(frame);
    return read(m_second, frame);
}
QByteArray VirtualTransponder::writeSecond(const QByteArray& frame) {
    const QByteArray answer = write(m_second, frame);
    // A new timed release starts the countdown again (0 stops it).
    if (bankOf(frame) == MemoryMap::TimedReleaseBank) {
        bool touched = false;
        for (int i = 0; i < countOf(frame); ++i)
            touched = touched || (addressOf(frame) + i) % BankSize <= 1;
        if (touched) {
            const QByteArray count = read(m_second, MemoryMap::TimedReleaseBank, 0, 2);
            startCountdown(quint8(count.at(0)) << 8 | quint8(count.at(1)));
        }
    }
    return answer;
}

QByteArray VirtualTransponder::firmwareVersion(const QByteArray& frame) {
    return padded(m_profile.firmware, countOf(frame));
}

QByteArray VirtualTransponder::txFirmwareVersion(const QByteArray&) {
    return padded(m_profile.txFirmware, TxFirmwareLength);
}

QByteArray VirtualTransponder::batteryVoltage(const QByteArray&) {
    return QByteArray(1, char(m_profile.batteryCount));
}

QByteArray VirtualTransponder::timeLeft(const QByteArray& frame) {
    QByteArray reply(countOf(frame), '\0');
    quint32 value = quint32(timeLeftCount());
    for (qsizetype i = reply.size() - 1; i >= 0 && value != 0; --i, value >>= 8)
        reply[i] = char(value & 0xFF);
    return reply;
}

QByteArray VirtualTransponder::endcapChannel(const QByteArray&) {
    // The channel byte comes last.
    return QByteArray(2, '\0') + char(selectorChannel());
}

// The channel the selectors select, as the unit reads them through its calibration tables.
quint8 VirtualTransponder::selectorChannel() const {
    using RS = RotarySelectors;
    return m_selectors.channel(read(m_main, RS::Bank, RS::Table1Address, RS::Positions),
                               read(m_main, RS::Bank, RS::Table2Address, RS::Positions));
}

// "!C" with the position p in the fifth byte: stores what each selector reads now as the
// value of position p of its table.
QByteArray VirtualTransponder::calibrateSelectors(const QByteArray& frame) {
    using RS = RotarySelectors;
    const int position = byteAt(frame, 4);
    if (position >= RS::Positions)
        return {}; // no such position: the unit ignores the frame
    if (m_selectors.turnedForCalibration())
        m_selectors.turn(position, position);
    write(m_main, RS::Bank, quint16(RS::Table1Address + position),
          QByteArray(1, char(m_selectors.reading(1))));
    write(m_main, RS::Bank, quint16(RS::Table2Address + position),
          QByteArray(1, char(m_selectors.reading(2))));
    return QByteArray(1, Acknowledge);
}

QByteArray VirtualTransponder::rs232ChannelWrite(const QByteArray& frame) {
    write(m_main, MemoryMap::DepthBank, MemoryMap::Rs232ChannelAddress, frame.mid(HeaderLength, 1));
    return QByteArray(1, Acknowledge);
}

QByteArray VirtualTransponder::releaseOpenCommand(const QByteArray&) {
    if (m_profile.releaseFitted())
        m_releaseOpen = true;
    return {};
}

QByteArray VirtualTransponder::releaseCloseCommand(const QByteArray&) {
    m_releaseOpen = false;
    return {};
}

QByteArray VirtualTransponder::downloadCommand(const QByteArray&) {
    if (!m_profile.downloadAllowed())
        return {}; // this firmware does not know the command
    m_downloadAsked = true;
    return QByteArrayLiteral("?E");
}

QByteArray VirtualTransponder::noAnswer(const QByteArray&) {
    return {};
}

QByteArray VirtualTransponder::initialiseCommand(const QByteArray&) {
    m_ccfActive = false; // back on its own channel
    return {};
}

// ---- in the water ------------------------------------------------------------------------

namespace {

bool onFrequency(double frequency, double wanted) {
    return wanted > 0 && std::abs(frequency - wanted) <= VirtualTransponder::FrequencyToleranceHz;
}

// Sensor range code from the HPR300 scale byte (4, 8, 16, 24 for 1, 2, 4, 6 thousand metres).
int sensorOf(quint8 byte300) {
    switch (byte300) {
    case 4:
        return 1;
    case 8:
        return 2;
    case 16:
        return 4;
    case 24:
        return 6;
    default:
        return 0;
    }
}

} // namespace

int VirtualTransponder::activeChannel() const {
    using namespace MemoryMap;
    quint16 address = Rs232ChannelAddress;
    if (m_ccfActive)
        address = DualModeChannelAddress;
    else if (!m_profile.serialLinkChannel)
        return ChannelPlan::fromBcd(selectorChannel());
    return ChannelPlan::fromBcd(quint8(read(m_main, DepthBank, address, 1).at(0)));
}

double VirtualTransponder::hearingThresholdDb() const {
    const quint8 gain = quint8(read(m_main, MemoryMap::GeneralBank, 0x00, 1).at(0));
    int step = 0;
    if (m_profile.twoStepGain()) {
        step = gain == 0xFF ? 3 : 0;
    } else {
        switch (gain) {
        case 0x08:
            step = 1;
            break;
        case 0x0A:
            step = 2;
            break;
        case 0x0B:
            step = 3;
            break;
        default:
            step = 0; // very low, or a byte the unit does not know
        }
    }
    return m_profile.thresholdDb - GainStepDb * step;
}

double VirtualTransponder::replyLevelDb() const {
    // Only the units with the spanwave memory layout keep a power level (byte 0A); the others
    // always answer at full power.
    const auto f = m_profile.family();
    if (f != TransponderProfile::Family::F && f != TransponderProfile::Family::TestMode)
        return 0.0;
    const quint8 power = quint8(read(m_main, MemoryMap::GeneralBank, 0x0A, 1).at(0));
    return power == 0xFF ? 0.0 : LowPowerDb;
}

Pulses VirtualTransponder::hear(const Pulses& arriving) {
    using namespace MemoryMap;
    const double threshold = hearingThresholdDb();
    auto audible = [threshold](const Pulse& p) { return p.levelDb > threshold; };

    const quint8 dualMode = quint8(read(m_main, DepthBank, DualModeChannelAddress, 1).at(0));
    for (const Pulse& p : arriving)
        if (audible(p) && onFrequency(p.frequencyHz, CcfFrequencyHz) &&
            ChannelPlan::fromBcd(dualMode) > 0)
            m_ccfActive = true;

    const ChannelFrequencies channel = ChannelPlan::lookUp(activeChannel());
    if (!channel.valid)
        return {};
    const Pulse* first = nullptr;
    for (const Pulse& p : arriving) {
        if (!audible(p) || !onFrequency(p.frequencyHz, channel.interrogation1))
            continue;
        if (!channel.twoPulse()) {
            first = &p;
            break;
        }
        for (const Pulse& q : arriving) {
            const double gap = q.startMs - p.startMs;
            if (audible(q) && onFrequency(q.frequencyHz, channel.interrogation2) && gap > 0 &&
                gap <= PulsePairWindowMs) {
                first = &p;
                break;
            }
        }
        if (first)
            break;
    }
    if (!first)
        return {};

    const QByteArray general = read(m_main, GeneralBank, GeneralAddress, 8);
    const auto byteAt = [&general](int i) { return quint8(general.at(i)); };
    const double blockMs = (byteAt(6) << 8 | byteAt(7)) * 0.08;
    if (m_replied && first->startMs < m_lastReplyMs + blockMs)
        return {}; // still blocked after its last reply
    const double tatMs = ((byteAt(3) << 8 | byteAt(4)) + 21) * 0.04;
    const double widthMs = byteAt(5) * 0.04;

    Pulses replies;
    const Pulse range{first->startMs + tatMs, widthMs, channel.reply1, replyLevelDb()};
    replies.append(range);
    m_replied = true;
    m_lastReplyMs = range.startMs;

    const QByteArray depth = read(m_main, DepthBank, DepthAddress, 7);
    const int sensor = sensorOf(quint8(depth.at(4)));
    if (quint8(depth.at(0)) == 0xD2 && sensor > 0) {
        const double scaleByte = channel.twoPulse()
                                     ? quint8(depth.at(5)) + quint8(depth.at(6)) / 10.0
                                     : quint8(depth.at(4));
        const double msPerMetre = scaleByte * 0.125 / sensor;
        replies.append(Pulse{range.startMs + DepthBaseDelayMs + m_profile.depthMetres * msPerMetre,
                             widthMs, channel.reply2, range.levelDb});
    }
    return replies;
}

QByteArray VirtualTransponder::read(const Memory& memory, const QByteArray& frame) {
    return read(memory, byteAt(frame, 2), addressOf(frame), countOf(frame));
}

QByteArray VirtualTransponder::write(Memory& memory, const QByteArray& frame) {
    write(memory, byteAt(frame, 2), addressOf(frame), frame.mid(HeaderLength));
    return QByteArray(1, Acknowledge);
}

QByteArray VirtualTransponder::read(const Memory& memory, quint8 bank, quint16 address,
                                    int length) {
    QByteArray out(qMax(0, length), '\0');
    const auto it = memory.constFind(bank);
    if (it == memory.constEnd())
        return out; // a bank never written reads as zeros
    for (int i = 0; i < out.size(); ++i)
        out[i] = it->at((address + i) % BankSize);
    return out;
}

void VirtualTransponder::write(Memory& memory, quint8 bank, quint16 address,
                               const QByteArray& data) {
    QByteArray& cells = memory[bank];
    if (cells.isEmpty())
        cells = QByteArray(BankSize, '\0');
    for (int i = 0; i < data.size(); ++i)
        cells[(address + i) % BankSize] = data.at(i);
}

QByteArray VirtualTransponder::readMemory(quint8 bank, quint16 address, int length,
                                          bool second) const {
    return read(second ? m_second : m_main, bank, address, length);
}

void VirtualTransponder::writeMemory(quint8 bank, quint16 address, const QByteArray& data,
                                     bool second) {
    write(second ? m_second : m_main, bank, address, data);
}

QByteArray VirtualTransponder::padded(const QString& text, int length) {
    QByteArray bytes = text.toLatin1().left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

// A telegram for the target: acknowledged at once on transceiver firmware; the result, if
// the water brings one, follows (see normalStep).
QByteArray VirtualTransponder::telegramCommand(const QByteArray& frame) {
    if (m_profile.transceiverBand() == TransponderProfile::TransceiverBand::None)
        return {};
    if (m_telegramTarget)
        m_telegramResult = m_telegramTarget(frame.at(1), frame.mid(HeaderLength));
    return QByteArray(1, Acknowledge);
}

} // namespace sim
