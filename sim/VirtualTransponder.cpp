#include "sim/VirtualTransponder.h"

namespace sim {

namespace {

// Where the profile's identity lives in the main memory.
constexpr quint8 IdentityBank = 0xE0;
constexpr quint16 TypeNumberAddress = 0x0A00;
constexpr quint16 SerialNumberAddress = 0x0A20;
constexpr quint16 BatteryTypeAddress = 0x0A80;
constexpr quint16 ReleaseTypeAddress = 0x0A81;
constexpr int IdentityLength = 16;
constexpr int TxFirmwareLength = 8;

quint8 byteAt(const QByteArray& frame, int index) {
    return quint8(frame.at(index));
}
int countOf(const QByteArray& frame) {
    return byteAt(frame, 5);
}
quint16 addressOf(const QByteArray& frame) {
    return quint16(byteAt(frame, 3) << 8 | byteAt(frame, 4));
}

} // namespace

// One row per command letter: how long its frame is and who answers it.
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
        {'I', Length::Fixed, 6, &VT::noAnswer},           // initialise
        {'v', Length::Fixed, 7, &VT::batteryVoltage},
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
    write(m_main, IdentityBank, TypeNumberAddress, padded(profile.typeNumber, IdentityLength));
    write(m_main, IdentityBank, SerialNumberAddress, padded(profile.serialNumber, IdentityLength));
    write(m_main, IdentityBank, BatteryTypeAddress, QByteArray(1, char(profile.batteryType)));
    write(m_main, IdentityBank, ReleaseTypeAddress, QByteArray(1, char(profile.releaseType)));
}

DeviceReplies VirtualTransponder::receive(const QByteArray& bytes) {
    DeviceReplies replies;
    // Offsets in `bytes` are counted from the start of the pending buffer, which already
    // holds bytes from earlier calls.
    const int carried = int(m_pending.size());
    m_pending.append(bytes);
    int consumed = 0; // bytes of m_pending already dealt with
    for (;;) {
        // Anything before a frame start is line noise.
        const int start = int(m_pending.indexOf('!', consumed));
        if (start < 0) {
            consumed = int(m_pending.size());
            break;
        }
        consumed = start;
        if (m_pending.size() - start < 2)
            break;
        const auto command = m_commands.constFind(m_pending.at(start + 1));
        if (command == m_commands.constEnd()) {
            consumed = start + 1; // not a command: look for the next "!"
            continue;
        }
        int length = command->length;
        if (command->rule == Length::HeaderPlusCount) {
            if (m_pending.size() - start < HeaderLength)
                break;
            length = HeaderLength + quint8(m_pending.at(start + 5));
        }
        if (m_pending.size() - start < length)
            break;
        const QByteArray frame = m_pending.mid(start, length);
        consumed = start + length;
        m_frames.append(frame);
        DeviceReply reply;
        reply.bytes = (this->*command->handler)(frame);
        reply.endOffset = consumed - carried;
        replies.append(applyFaults(command->letter, reply));
    }
    m_pending.remove(0, consumed);
    return replies;
}

DeviceReply VirtualTransponder::applyFaults(char letter, DeviceReply reply) {
    if (reply.bytes.isEmpty())
        return reply;
    const bool acknowledgement = reply.bytes == QByteArray(1, Acknowledge);
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        const bool applies = (it->letters.isEmpty() || it->letters.contains(letter)) &&
                             (it->kind != Fault::Kind::WrongAck || acknowledgement);
        if (!applies) {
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
    return read(m_second, frame);
}
QByteArray VirtualTransponder::writeSecond(const QByteArray& frame) {
    return write(m_second, frame);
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
    quint32 value = m_profile.timeLeftCount;
    for (qsizetype i = reply.size() - 1; i >= 0 && value != 0; --i, value >>= 8)
        reply[i] = char(value & 0xFF);
    return reply;
}

QByteArray VirtualTransponder::noAnswer(const QByteArray&) {
    return {};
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

} // namespace sim
