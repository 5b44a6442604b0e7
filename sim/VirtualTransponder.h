#pragma once

#include "sim/DeviceReply.h"
#include "sim/Fault.h"
#include "sim/TransponderProfile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <span>

namespace sim {

// The transponder's command interpreter: takes the byte stream from the serial line, cuts it
// into frames ("!", letter, three location bytes, count, data) and answers them from its
// memories and its profile. No I/O and no locking; the owner serialises access.
class VirtualTransponder {
public:
    // How long a frame with a given letter is.
    enum class Length {
        HeaderPlusCount, // 6 header bytes followed by `count` data or fill bytes
        Fixed,           // always `length` bytes
    };
    using Handler = QByteArray (VirtualTransponder::*)(const QByteArray& frame);
    struct Command {
        char letter;
        Length rule;
        int length;
        Handler handler;
    };

    static constexpr int HeaderLength = 6;
    static constexpr int BankSize = 0x10000;
    static constexpr char Acknowledge = '?';

    VirtualTransponder();

    void setProfile(const TransponderProfile& profile);
    TransponderProfile profile() const { return m_profile; }

    // Feeds received bytes; answers every frame they complete, in order.
    DeviceReplies receive(const QByteArray& bytes);

    void injectFault(const Fault& fault) { m_faults.append(fault); }
    void clearFaults() { m_faults.clear(); }
    QList<Fault> faults() const { return m_faults; }

    // Every complete frame taken, in order of arrival.
    QList<QByteArray> receivedFrames() const { return m_frames; }
    void clearReceivedFrames() { m_frames.clear(); }

    // The main memory ("R"/"W") or the second memory ("r"/"w"). Addresses wrap within a bank.
    QByteArray readMemory(quint8 bank, quint16 address, int length, bool second = false) const;
    void writeMemory(quint8 bank, quint16 address, const QByteArray& data, bool second = false);

    // Replaces the command set (a different mode answers a different set of letters).
    void setCommands(std::span<const Command> commands);
    static std::span<const Command> normalCommands();

private:
    using Memory = QHash<quint8, QByteArray>;

    QByteArray readMain(const QByteArray& frame);
    QByteArray writeMain(const QByteArray& frame);
    QByteArray readSecond(const QByteArray& frame);
    QByteArray writeSecond(const QByteArray& frame);
    QByteArray firmwareVersion(const QByteArray& frame);
    QByteArray txFirmwareVersion(const QByteArray& frame);
    QByteArray batteryVoltage(const QByteArray& frame);
    QByteArray timeLeft(const QByteArray& frame);
    QByteArray noAnswer(const QByteArray& frame);

    static QByteArray read(const Memory& memory, const QByteArray& frame);
    static QByteArray write(Memory& memory, const QByteArray& frame);
    static QByteArray read(const Memory& memory, quint8 bank, quint16 address, int length);
    static void write(Memory& memory, quint8 bank, quint16 address, const QByteArray& data);
    static QByteArray padded(const QString& text, int length);

    DeviceReply applyFaults(char letter, DeviceReply reply);

    TransponderProfile m_profile;
    QHash<char, Command> m_commands;
    Memory m_main;
    Memory m_second;
    QByteArray m_pending;
    QList<QByteArray> m_frames;
    QList<Fault> m_faults;
};

} // namespace sim
