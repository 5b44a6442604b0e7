#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace sim {

// A fault of one selector: stuck (the knob stays at `position` whatever it is turned to) or
// misread (at `position` the unit measures only 15 above the position before it, so the
// stored table has a step that is too small).
struct SelectorFault {
    enum class Kind { None, Stuck, Misread };
    Kind kind = Kind::None;
    int selector = 1; // 1 (first digit) or 2 (second digit)
    int position = 0;

    bool operator==(const SelectorFault&) const = default;

    static SelectorFault stuck(int selector, int position) {
        return {Kind::Stuck, selector, position};
    }
    static SelectorFault misread(int selector, int position) {
        return {Kind::Misread, selector, position};
    }
    // "stuck:S:P" or "misread:S:P" (selector 1 or 2, position 0 to 9); nullopt otherwise.
    static std::optional<SelectorFault> parse(const QString& text);
};

// The unit's two ten-position rotary channel selectors, the first and the second digit of
// its endcap channel. The unit measures each knob as a reading from 0 to 255; a calibration
// stores the reading of every position (selector 1 at A0:0000 + p, selector 2 at
// A0:0200 + p), and the unit tells the channel by the stored value nearest to each reading.
class RotarySelectors {
public:
    static constexpr int Positions = 10;
    static constexpr quint8 Bank = 0xA0;
    static constexpr quint16 Table1Address = 0x0000;
    static constexpr quint16 Table2Address = 0x0200;

    // A healthy knob reads 16 at position 0 and 24 more at each position after it.
    static quint8 factoryReading(int position);
    // The table a unit leaves the factory with: the healthy readings.
    static QByteArray factoryTable();

    void setFault(const SelectorFault& fault) { m_fault = fault; }
    SelectorFault fault() const { return m_fault; }

    // The operator turns the knobs to these positions (0 to 9).
    void turn(int first, int second);
    // Both knobs to the digits of a channel in binary-coded decimal (0x12: 1 and 2).
    void turnTo(quint8 bcdChannel);
    // On the simulated bench the operator turns both knobs to the position a calibrate
    // command names before the unit measures them; off, the knobs stay where they are.
    void setTurnedForCalibration(bool on) { m_turnedForCalibration = on; }
    bool turnedForCalibration() const { return m_turnedForCalibration; }

    // Where the knob of selector 1 or 2 is.
    int position(int selector) const;
    // What the unit measures there.
    quint8 reading(int selector) const;

    // The position whose stored value is nearest to the reading (the lower one on a tie).
    static int digitFor(quint8 reading, const QByteArray& table);
    // The endcap channel in binary-coded decimal, by the two stored tables.
    quint8 channel(const QByteArray& table1, const QByteArray& table2) const;

private:
    int m_turned[2] = {0, 0};
    SelectorFault m_fault;
    bool m_turnedForCalibration = true;
};

} // namespace sim
