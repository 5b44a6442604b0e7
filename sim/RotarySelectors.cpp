/*
 * Simulates the unit's two ten-position channel knobs. turn() and turnTo() set where the knobs
 * stand, clamped to 0–9. A stuck fault overrides a knob's position, and a misread fault overrides
 * the reading measured there. channel() maps each reading to the nearest entry of a stored
 * calibration table and packs the two digits as BCD.
 */
#include "sim/RotarySelectors.h"

#include <QStringList>
#include <cstdlib>

namespace sim {

namespace {
// Healthy readings run 16, 40, 64 … 232 for positions 0 to 9, all within a byte.
constexpr int FirstReading = 16;
constexpr int ReadingStep = 24;
// A misread position reads this much above the position before it.
constexpr int MisreadStep = 15;

// Out-of-range positions are clamped: 12 becomes 9, and -1 becomes 0.
int bounded(int position) {
    return qBound(0, position, RotarySelectors::Positions - 1);
}
} // namespace

// For example, "stuck:2:7" gives selector 2 stuck at 7. "stuck:3:1", "misread:1:10", an unknown
// kind or a wrong number of fields give nullopt.
std::optional<SelectorFault> SelectorFault::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    bool selectorOk = false;
    bool positionOk = false;
    const int selector = parts[1].toInt(&selectorOk);
    const int position = parts[2].toInt(&positionOk);
    if (!selectorOk || !positionOk || (selector != 1 && selector != 2) || position < 0 ||
        position >= RotarySelectors::Positions)
        return std::nullopt;
    if (parts[0] == QLatin1String("stuck"))
        return stuck(selector, position);
    if (parts[0] == QLatin1String("misread"))
        return misread(selector, position);
    return std::nullopt;
}

quint8 RotarySelectors::factoryReading(int position) {
    return quint8(FirstReading + ReadingStep * bounded(position));
}

QByteArray RotarySelectors::factoryTable() {
    QByteArray table;
    for (int p = 0; p < Positions; ++p)
        table.append(char(factoryReading(p)));
    return table;
}

void RotarySelectors::turn(int first, int second) {
    m_turned[0] = bounded(first);
    m_turned[1] = bounded(second);
}

// 0x12 turns the knobs to 1 and 2; a nibble above 9, as in 0x1F, is clamped to 9.
void RotarySelectors::turnTo(quint8 bcdChannel) {
    turn(bcdChannel >> 4, bcdChannel & 0x0F);
}

// Any selector number other than 2 reads the first knob.
int RotarySelectors::position(int selector) const {
    const int index = selector == 2 ? 1 : 0;
    if (m_fault.kind == SelectorFault::Kind::Stuck && m_fault.selector == selector)
        return bounded(m_fault.position);
    return m_turned[index];
}

quint8 RotarySelectors::reading(int selector) const {
    const int p = position(selector);
    if (m_fault.kind == SelectorFault::Kind::Misread && m_fault.selector == selector &&
        bounded(m_fault.position) == p) {
        // At position 3 the misread gives 64 + 15 = 79 instead of 88. At position 0 there is no
        // position before, so it reads 40 − 15 = 25.
        return p == 0 ? quint8(factoryReading(1) - MisreadStep)
                      : quint8(factoryReading(p - 1) + MisreadStep);
    }
    return factoryReading(p);
}

// The strict comparison keeps the lower position on a tie: 52 is 12 from both 40 and 64, so the
// result is 1. Only the table's first ten entries are used; an empty table gives 0.
int RotarySelectors::digitFor(quint8 reading, const QByteArray& table) {
    int best = 0;
    int bestDistance = 256;
    for (int p = 0; p < Positions && p < table.size(); ++p) {
        const int distance = std::abs(int(quint8(table.at(p))) - int(reading));
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

quint8 RotarySelectors::channel(const QByteArray& table1, const QByteArray& table2) const {
    return quint8(digitFor(reading(1), table1) << 4 | digitFor(reading(2), table2));
}

} // namespace sim
