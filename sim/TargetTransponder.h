#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace sim {

// What a unit acting as a transceiver reports on its serial line after one of its telegrams:
// the result bytes and how long after the frame they start.
struct TelegramResult {
    QByteArray bytes;
    double delayMs = 0;
};

// A transponder in the water, out of reach of the bench: the unit on the bench sends it
// acoustic telegrams and reports what comes back. It answers an interrogation on one of its
// channels after the two-way travel time and its turn-around time, and commands only to its
// own address on its ICF channel: 0xAA, the release pulses it counted, or a status delay.
class TargetTransponder {
public:
    // The telegrams of the bench's sample data file that this target answers: channel 12,
    // channel 5, the second alternative of channel 10 (not the first), and the Quorvat pair
    // receive CRF, transmit MF3.
    static QList<QByteArray> sampleInterrogations();

    struct Setup {
        double rangeMetres = 705.0;
        double turnAroundMs = 60.0;
        int address = 1;
        int icfChannel = 3;
        // How much later than the range reply the instrument status reply comes.
        double instrumentDelayMs = 220.0;
        // The status message the target holds, 0 to 63; -1: no data.
        int statusMessage = 0;
        int releasePulses = 1;
        // The interrogation telegrams it answers, as the unit sends them.
        QList<QByteArray> interrogations = sampleInterrogations();
    };

    // A misbehaviour of the result, for the next `frames` telegrams that draw one.
    struct Fault {
        enum class Kind {
            NoResult,   // acknowledged, but nothing follows
            ZeroResult, // the result bytes are all zero
            HalfResult, // only the first half of the result bytes
            BelowTAT,   // a range count shorter than the target's turn-around time
            Late,       // the result comes lateMs later
        };
        Kind kind = Kind::NoResult;
        int lateMs = 0;
        int frames = 1;
    };

    // Counts of the result: 40 microseconds for ranges, 80 for status delays.
    static constexpr double RangeCountMs = 0.04;
    static constexpr double StatusCountMs = 0.08;
    static constexpr quint8 CommandAccepted = 0xAA;
    // Status reply counts: no data, and message k at StatusBase + StatusStep x k.
    static constexpr int StatusNoData = 2500;
    static constexpr int StatusBase = 2750;
    static constexpr int StatusStep = 125;

    void setSetup(const Setup& setup) { m_setup = setup; }
    Setup setup() const { return m_setup; }
    void injectFault(const Fault& fault) { m_faults.append(fault); }
    void clearFaults() { m_faults.clear(); }

    // The telegram of a "T", "d", "c", "s" or "r" frame crosses water of this speed of sound;
    // nullopt when nothing comes back.
    std::optional<TelegramResult> answer(char letter, const QByteArray& data, double speedOfSound);

    // The commands the target understood, by command code, in order.
    QList<int> commandsHeard() const { return m_heard; }

    // A telegram's parts as the target reads them; -1 where a word means nothing to it.
    struct Command {
        int icfChannel = -1;
        int address = -1;
        int code = -1;
        double lengthMs = 0; // the timed words' time in the water
    };
    static Command decode(char letter, const QByteArray& data);

private:
    std::optional<TelegramResult> applyFaults(TelegramResult result, bool range);

    Setup m_setup;
    QList<Fault> m_faults;
    QList<int> m_heard;
};

} // namespace sim
