#pragma once

#include "core/Encoded.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The channel selectors' calibration on the transponder link: the frame that stores the
// reading of one selector position, the reads of the two stored tables, and the rule that
// judges a table. No I/O.
namespace SelectorCalibration {

inline constexpr int16_t Positions = 10;
// A selector passes when every stored value exceeds the one before it by at least this.
inline constexpr int MinStep = 16;

// "!C", 00, 00, the position, 00: store the readings of both selectors for this position.
// One reply byte, "?" when accepted.
Encoded CalibrateEncode(int16_t position);
// Only the reply that is exactly "?" acknowledges a calibrate frame.
bool CalibrateAcknowledged(const QByteArray& reply);

// "!R", A0, 00 (selector 1) or 02 (selector 2), 00, 0A, then ten zero bytes; ten reply bytes.
Encoded ReadEncode(int16_t selector);

struct SelectorTable {
    std::array<uint8_t, Positions> values{};
    bool pass = false;
};
// The ten stored values of one selector (the first ten reply bytes) and their verdict;
// nullopt when the reply holds fewer than ten bytes.
std::optional<SelectorTable> Decode(const QByteArray& reply);
// True when each value exceeds the one before it by at least MinStep.
bool Passes(const std::array<uint8_t, Positions>& values);
// A stored value as the check shows it: upper-case hex without leading zeros ("5", "FF").
QString ValueText(uint8_t value);

// "&Calibrate 00" for the first position; "&Calibrate " + t + " " + t after that.
QString CalibrateCaption(int16_t position);

// One line of the dial drawing, in twips.
struct DialLine {
    QPoint from;
    QPoint to;
};
// The bar and the pointer of the first dial (dial 0) or the second (dial 1) for a position.
DialLine DialBar(int dial, int16_t position);
DialLine DialPointer(int dial, int16_t position);
// How far the second dial lies to the right of the first, in twips.
inline constexpr int SecondDialOffset = 3120;

} // namespace SelectorCalibration
