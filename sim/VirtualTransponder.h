#pragma once

#include "sim/Acoustics.h"
#include "sim/DeviceReply.h"
#include "sim/Fault.h"
#include "sim/RotarySelectors.h"
#include "sim/TargetTransponder.h"
#include "sim/TransponderProfile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <span>

namespace sim {

// The transponder's command interpreter: takes the byte stream from the serial line, cuts it
// into frames ("!", letter, three location bytes, count, data) and answers them from its
// memories and its profile. After a download command it erases, announces "Downl" and takes
// 22-byte download records until the end-of-file record or the abort byte.
// No I/O, no locking and no clock of its own: the owner serialises access and tells it the
// time and the line speed.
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

    enum class Mode {
        Normal,   // answers command frames
        Erasing,  // deaf until the erase time is over
        Download, // takes download records
    };
    enum class DownloadResult { None, Complete, Aborted };

    static constexpr int HeaderLength = 6;
    static constexpr int BankSize = 0x10000;
    static constexpr char Acknowledge = '?';
    static constexpr int RecordLength = 22;
    static constexpr char RecordStart = ':';
    static constexpr char AbortByte = 'A';
    static constexpr quint8 EndOfFileType = 0x01;
    static constexpr int TimeUnitMs = 2 * 60 * 1000; // the timed release counts in 2 minutes

    VirtualTransponder();

    // Puts a fresh unit of this kind on the bench: every memory gets the profile's contents,
    // the unit is in normal mode, its release is closed and the time left starts counting.
    void setProfile(const TransponderProfile& profile);
    TransponderProfile profile() const { return m_profile; }

    // Feeds received bytes; answers every frame they complete, in order.
    DeviceReplies receive(const QByteArray& bytes);

    // Simulated time in milliseconds; it only goes forward.
    void setTime(qint64 ms);
    void advanceTime(qint64 ms) { setTime(m_nowMs + ms); }
    qint64 time() const { return m_nowMs; }

    // The speed the program set on the line (0: unknown, taken as right).
    void setLineBaud(int baud) { m_lineBaud = baud; }

    void injectFault(const Fault& fault) { m_faults.append(fault); }
    void clearFaults() { m_faults.clear(); }
    QList<Fault> faults() const { return m_faults; }

    // Every complete frame taken, in order of arrival (download records and the abort byte
    // included).
    QList<QByteArray> receivedFrames() const { return m_frames; }
    void clearReceivedFrames() { m_frames.clear(); }

    // The main memory ("R"/"W") or the second memory ("r"/"w"). Addresses wrap within a bank.
    QByteArray readMemory(quint8 bank, quint16 address, int length, bool second = false) const;
    void writeMemory(quint8 bank, quint16 address, const QByteArray& data, bool second = false);

    // Replaces the command set (a different mode answers a different set of letters).
    void setCommands(std::span<const Command> commands);
    static std::span<const Command> normalCommands();

    Mode mode() const { return m_mode; }
    // The unit asks for a download by itself: it goes to download mode and the returned
    // announcement is to be sent on the line.
    QByteArray requestDownload();
    // The 22-byte records of the last download, in order; a record sent again after a lost or
    // wrong acknowledgement is kept once. Records whose checksum does not add up are not kept.
    QList<QByteArray> downloadedRecords() const { return m_records; }
    DownloadResult lastDownload() const { return m_downloadResult; }
    // The line speed the download records came in at (0 when none came or it is unknown).
    int downloadBaud() const { return m_recordBaud; }

    // Time left before the timed release activates, in 2-minute units.
    int timeLeftCount() const;
    // The release mechanism is open (released) rather than closed (loaded).
    bool releaseOpen() const { return m_releaseOpen; }

    // ---- in the water ----------------------------------------------------------------
    // The channel-change pulse: after it the unit answers on its dual-mode channel until it
    // is initialised again.
    static constexpr double CcfFrequencyHz = 25510.0;
    // How far a tone may lie from a channel frequency and still be heard: one step of the
    // Tonebox's interrogation frequencies.
    static constexpr double FrequencyToleranceHz = 10.0;
    // The two pulses of a two-pulse interrogation start at most this far apart.
    static constexpr double PulsePairWindowMs = 50.0;
    // The depth telemetry pulse follows the range reply after this plus depth times scale.
    static constexpr double DepthBaseDelayMs = 125.0;
    // Reply level of the unit at low power, against high power, in dB.
    static constexpr double LowPowerDb = -12.0;
    static constexpr double GainStepDb = 6.0;

    // Hears the pulses that arrive at its transducer (times on the world's clock, levels as
    // they arrive) and returns the pulses it sends in answer, as they leave it.
    Pulses hear(const Pulses& arriving);
    // The channel the unit answers on now; -1 when it holds no valid channel.
    int activeChannel() const;
    bool ccfReceived() const { return m_ccfActive; }
    // The level below which it hears nothing, from its threshold and receiver gain.
    double hearingThresholdDb() const;
    // Reply level from its power level: 0 dB at high power.
    double replyLevelDb() const;
    // Trigger pings (a zero byte outside any frame), by the simulated time they arrived.
    QList<qint64> triggerTimes() const { return m_triggers; }
    void clearTriggerTimes() { m_triggers.clear(); }

    // The channel selectors on the endcap: set from the profile (their positions and fault)
    // when it is applied; "!C" stores their readings, "!P" reports the channel they select.
    RotarySelectors& selectors() { return m_selectors; }
    // ---- as a transceiver ---------------------------------------------------------------
    // Where the unit's telegrams ("T", "d", "c", "s", and "r" on the newer transceiver
    // firmware) go: the world sets it. The unit acknowledges a telegram frame at once and
    // reports the result bytes when they come back; with nothing in the water, nothing comes.
    using TelegramTarget =
        std::function<std::optional<TelegramResult>(char letter, const QByteArray& data)>;
    void setTelegramTarget(TelegramTarget target) { m_telegramTarget = std::move(target); }

private:
    using Memory = QHash<quint8, QByteArray>;

    // One frame of each mode from `consumed` on: false when more bytes are needed.
    bool normalStep(int& consumed, int carried, DeviceReplies& replies);
    bool downloadStep(int& consumed, int carried, DeviceReplies& replies);
    bool lineUnderstood() const;
    void catchUp();

    QByteArray readMain(const QByteArray& frame);
    QByteArray writeMain(const QByteArray& frame);
    QByteArray readSecond(const QByteArray& frame);
    QByteArray writeSecond(const QByteArray& frame);
    QByteArray firmwareVersion(const QByteArray& frame);
    QByteArray txFirmwareVersion(const QByteArray& frame);
    QByteArray batteryVoltage(const QByteArray& frame);
    QByteArray timeLeft(const QByteArray& frame);
    QByteArray endcapChannel(const QByteArray& frame);
    QByteArray calibrateSelectors(const QByteArray& frame);
    quint8 selectorChannel() const;
    QByteArray rs232ChannelWrite(const QByteArray& frame);
    QByteArray releaseOpenCommand(const QByteArray& frame);
    QByteArray releaseCloseCommand(const QByteArray& frame);
    QByteArray downloadCommand(const QByteArray& frame);
    QByteArray noAnswer(const QByteArray& frame);
    QByteArray initialiseCommand(const QByteArray& frame);
    QByteArray telegramCommand(const QByteArray& frame);

    QByteArray record(const QByteArray& frame, int* number);
    void startCountdown(int count);

    static QByteArray read(const Memory& memory, const QByteArray& frame);
    static QByteArray write(Memory& memory, const QByteArray& frame);
    static QByteArray read(const Memory& memory, quint8 bank, quint16 address, int length);
    static void write(Memory& memory, quint8 bank, quint16 address, const QByteArray& data);
    static QByteArray padded(const QString& text, int length);

    DeviceReply applyFaults(char letter, int record, DeviceReply reply);

    TransponderProfile m_profile;
    QHash<char, Command> m_commands;
    Memory m_main;
    Memory m_second;
    QByteArray m_pending;
    QList<QByteArray> m_frames;
    QList<Fault> m_faults;

    qint64 m_nowMs = 0;
    int m_lineBaud = 0;
    Mode m_mode = Mode::Normal;
    qint64 m_eraseEndMs = 0;
    bool m_downloadAsked = false; // set by the download command's handler
    QList<QByteArray> m_records;
    DownloadResult m_downloadResult = DownloadResult::None;
    int m_recordBaud = 0;
    int m_countdownStart = 0; // time left when the countdown began; 0: not counting
    qint64 m_countdownStartMs = 0;
    bool m_releaseOpen = false;
    bool m_ccfActive = false;
    bool m_replied = false; // m_lastReplyMs holds the start of the last reply
    double m_lastReplyMs = 0;
    QList<qint64> m_triggers;
    RotarySelectors m_selectors;
    TelegramTarget m_telegramTarget;
    std::optional<TelegramResult> m_telegramResult; // set by telegramCommand for its frame
};

} // namespace sim
