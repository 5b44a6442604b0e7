#pragma once

#include "sim/Acoustics.h"
#include "sim/DeviceReply.h"
#include "sim/ToneboxFault.h"

#include <QByteArray>
#include <QList>
#include <span>

namespace sim {

// The Tonebox: an acoustic test unit with a small monitor. Keys from its opening menu lead
// into memory mode, where it reads and writes its memory in hexadecimal text ("AAAA/n." reads
// n bytes, "AAAA/HH,,HH," writes, an empty field skipping a byte) and "G" runs the event
// sequence programmed in its memory: transmit the interrogation into the water, listen for
// the replies, time them.
// No I/O, no locking and no clock of its own: the owner serialises access, tells it the time
// and whether the line runs at its speed, and gives it the water to send into.
class VirtualTonebox {
public:
    enum class Monitor { Off, Menu, SecondEscape, Five, Memory };
    using Handler = QByteArray (VirtualTonebox::*)();
    // One key of the menu: pressed in state `in`, it leads to `next` and is answered by the
    // handler (none: no answer).
    struct Key {
        char key;
        Monitor in;
        Monitor next;
        Handler handler;
    };

    static constexpr char Escape = 27;
    static constexpr char CarriageReturn = 13;
    static constexpr char Xon = 17;
    static constexpr char Xoff = 19;
    static constexpr int MemorySize = 0x10000;
    static constexpr int Baud = 9600;
    static constexpr double TicksPerMs = 1229.0;
    static constexpr quint32 NoArrival = 0xFFFFFFFF;

    // Where the sequence is programmed and its results kept.
    static constexpr quint16 SampleTimeAddress = 0x2016;  // 80, then the sample-time code
    static constexpr quint16 FrequencyAddress = 0x2390;   // 16-bit slots, high byte first
    static constexpr quint16 AttenuationAddress = 0x23DA; // one byte per slot
    static constexpr quint16 EventTableAddress = 0x2400;  // count, 04, then 5 bytes an event
    static constexpr quint16 StatusAddress = 0x00A7;
    static constexpr quint16 RangeTableAddress = 0x00C8; // two 32-bit counts, high byte first
    static constexpr quint8 DetectBit = 0x04;
    static constexpr quint8 ValidateBit = 0x08;
    static constexpr quint8 PowerOnStatus = 0x81; // bits the unit keeps set for its own use

    // Event codes: transmit (the first and the second pulse), listen, and the quiet ones.
    static constexpr quint8 TransmitCode = 0x70;
    static constexpr quint8 SecondTransmitCode = 0x50;
    static constexpr quint8 ListenCode = 0x54;
    static constexpr int MaxEvents = 32;
    // A transmit slot's frequency counts in 10 Hz, a listen slot's in 5 Hz; a reply is taken
    // within one step of the frequency listened for.
    static constexpr double TransmitStepHz = 10.0;
    static constexpr double ListenStepHz = 5.0;
    static constexpr double AttenuationStepDb = 1.5;
    // The weakest reply the hydrophone takes, in dB relative to the transmitter's full output.
    static constexpr double ThresholdDb = -50.0;
    static constexpr double DefaultValidateTimeMs = 0.79;
    static constexpr double QuietStartMs = 0.5;

    // What one received command was, and when (simulated milliseconds) it began.
    struct Command {
        double timeMs;
        QByteArray text;
    };
    // The last event sequence: what went into the water, what came back, what was timed.
    struct Sequence {
        bool ran = false;
        double startMs = 0;
        double durationMs = 0;
        Pulses sent;
        Pulses heard;
        quint32 count1 = NoArrival;
        quint32 count2 = NoArrival; // as reported, after the carry quirk
        quint8 status = 0;
    };

    VirtualTonebox();

    // Power cycle: memory cleared, status and range table at their power-on values, the
    // monitor waiting for its first key; faults and the command log are kept.
    void reset();

    // Feeds received bytes; answers what they complete, in order. Bytes sent at the wrong
    // line speed or framing are noise to the unit.
    DeviceReplies receive(const QByteArray& bytes, bool lineUnderstood = true);

    void setTime(double ms);
    double time() const { return m_nowMs; }
    void setWater(AcousticPath* water) { m_water = water; }

    // The unit's own validate time (it shows it on its menu under "C").
    void setValidateTimeMs(double ms) { m_validateMs = ms; }
    double validateTimeMs() const { return m_validateMs; }
    // The unit misses the carry into the third byte of the second count when the first count's
    // bits 15 to 12 are all ones (the program corrects for it). On by default.
    void setCarryQuirk(bool on) { m_carryQuirk = on; }
    bool carryQuirk() const { return m_carryQuirk; }

    void injectFault(const ToneboxFault& fault) { m_faults.append(fault); }
    void clearFaults() { m_faults.clear(); }
    QList<ToneboxFault> faults() const { return m_faults; }

    QList<Command> receivedCommands() const { return m_commands; }
    void clearReceivedCommands() {
        m_commands.clear();
        m_openEntry = -1;
    }

    QByteArray readMemory(quint16 address, int length) const;
    void writeMemory(quint16 address, const QByteArray& data);

    Monitor monitor() const { return m_monitor; }
    // True while a sequence runs: the unit takes no commands then.
    bool busy() const { return m_nowMs < m_busyUntilMs; }
    Sequence lastSequence() const { return m_sequence; }
    // The line has been cut (a port-gone fault): the unit hears nothing more until reset.
    bool lineCut() const { return m_lineCut; }

    static QByteArray openingMenu();
    static std::span<const Key> menuKeys();

private:
    enum class Parse { Idle, Address, Operand, Fields };
    enum class Answer { Menu, Go, Read, Other };

    void menuKey(char c, int endOffset, DeviceReplies& replies);
    void memoryByte(char c, int endOffset, DeviceReplies& replies);
    void resetParse();
    void startEntry(const QByteArray& text, double timeMs);
    void appendEntry(char c);
    void closeEntry() { m_openEntry = -1; }

    QByteArray printMenu();
    QByteArray printValidateTime();
    QByteArray readCommand(int count);
    void writeField(const QByteArray& field);
    void go(int endOffset, DeviceReplies& replies);
    void runSequence();

    // Applies the faults of this kind of answer to the first answer from firstReply on.
    void applyFaults(Answer answer, DeviceReplies& replies, int firstReply);
    bool takeFault(ToneboxFault::Kind kind, ToneboxFault* out = nullptr);

    quint8 byteAt(quint16 address) const { return quint8(m_memory.at(address)); }
    quint16 word(quint16 address) const;

    QByteArray m_memory;
    QList<ToneboxFault> m_faults;
    QList<Command> m_commands;
    AcousticPath* m_water = nullptr;
    double m_nowMs = 0;
    double m_busyUntilMs = 0;
    double m_validateMs = DefaultValidateTimeMs;
    bool m_carryQuirk = true;
    bool m_lineCut = false;
    Monitor m_monitor = Monitor::Off;
    Parse m_parse = Parse::Idle;
    QByteArray m_token;
    double m_tokenTimeMs = 0;
    int m_cursor = 0; // the address the next write field goes to
    int m_openEntry = -1;
    Sequence m_sequence;
};

} // namespace sim
