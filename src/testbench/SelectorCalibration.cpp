/*
 * Builds the calibrate and read frames for the two channel selectors, and decodes a read reply
 * into a table with its verdict. It also supplies the captions and the dial lines that the
 * calibration windows draw. Reads of either selector use the same bank byte and differ only in the
 * high location byte. The calibrate frame is assembled byte by byte, while the read frame goes
 * through FrameBytes::Frame. Dial positions outside 0 to 9 are clamped before the line table is
 * indexed, and the second dial reuses the first dial's lines shifted right by SecondDialOffset.
 */
#include "testbench/SelectorCalibration.h"

#include "core/CommonProcs.h"
#include "params/FrameBytes.h"

namespace SelectorCalibration {

namespace {

constexpr uint8_t kSelectorBank = 0xA0;
constexpr uint8_t kSelectorHigh[2] = {0x00, 0x02};

struct DialRow {
    DialLine bar;
    DialLine pointer;
};

// The first dial's lines for positions 0 to 9 (the second dial's are moved to the right).
constexpr DialRow kDial[Positions] = {
    {{{1240, 3400}, {2280, 4440}}, {{1240, 4480}, {1740, 4000}}},
    {{{1605, 3210}, {1955, 4590}}, {{1020, 4095}, {1770, 3915}}},
    {{{1920, 3225}, {1530, 4620}}, {{1035, 3750}, {1740, 3915}}},
    {{{2265, 3435}, {1260, 4485}}, {{1215, 3435}, {1755, 3945}}},
    {{{1050, 4080}, {2445, 3735}}, {{1590, 3225}, {1770, 3885}}},
    {{{2475, 4125}, {1020, 3750}}, {{1950, 3210}, {1770, 3900}}},
    {{{2250, 4470}, {1215, 3450}}, {{2295, 3450}, {1785, 3960}}},
    {{{1605, 3225}, {1935, 4635}}, {{2460, 3720}, {1770, 3870}}},
    {{{1935, 3225}, {1560, 4635}}, {{2460, 4140}, {1785, 3975}}},
    {{{2265, 3420}, {1260, 4485}}, {{2265, 4470}, {1785, 4005}}},
};

// Only dial 1 is shifted; any other dial number draws at the first dial's place.
DialLine Moved(DialLine line, int dial) {
    const QPoint by(dial == 1 ? SecondDialOffset : 0, 0);
    return {line.from + by, line.to + by};
}

// -3 gives 0 and 12 gives 9, so the line table is never indexed outside its ten rows.
int16_t Clamped(int16_t position) {
    return position < 0 ? int16_t(0) : position >= Positions ? int16_t(Positions - 1) : position;
}

} // namespace

Encoded CalibrateEncode(int16_t position) {
    // The position travels in the location bytes; no data follows, so the frame is six bytes.
    QByteArray frame("!C");
    frame.append(char(0x00));
    frame.append(char(0x00));
    // Only the low eight bits of position are sent: position 10 goes out as 0A, and 256 would go
    // out as 00.
    frame.append(char(uint8_t(position)));
    frame.append(char(0x00));
    // One reply byte is expected: the acknowledgement.
    return {frame, 1, FrameStatusText(frame)};
}

bool CalibrateAcknowledged(const QByteArray& reply) {
    return reply == QByteArrayLiteral("?");
}

Encoded ReadEncode(int16_t selector) {
    // Any selector other than 2 reads selector 1's table.
    const uint8_t high = kSelectorHigh[selector == 2 ? 1 : 0];
    const QByteArray frame =
        FrameBytes::Frame('R', kSelectorBank, high, 0x00, QByteArray(Positions, '\0'));
    // Ten reply bytes are expected, one per position.
    return {frame, Positions, FrameStatusText(frame)};
}

bool Passes(const std::array<uint8_t, Positions>& values) {
    for (int i = 0; i + 1 < Positions; ++i) {
        // The difference is taken in int, so a fall such as 200 to 10 gives -190 and fails rather
        // than wrapping. A step of exactly 16 passes; a step of 15 fails.
        if (int(values[size_t(i + 1)]) - int(values[size_t(i)]) <= MinStep - 1)
            return false;
    }
    return true;
}

std::optional<SelectorTable> Decode(const QByteArray& reply) {
    // Bytes beyond the tenth are ignored.
    if (reply.size() < Positions)
        return std::nullopt;
    SelectorTable table;
    for (int i = 0; i < Positions; ++i)
        table.values[size_t(i)] = FrameBytes::At(reply, i);
    table.pass = Passes(table.values);
    return table;
}

QString ValueText(uint8_t value) {
    return QString::number(value, 16).toUpper();
}

QString CalibrateCaption(int16_t position) {
    // Position 0 writes its digit twice as "00"; position 3 gives "&Calibrate 3 3".
    if (position == 0)
        return QStringLiteral("&Calibrate 00");
    const QString t = QString::number(position);
    return QStringLiteral("&Calibrate ") + t + QLatin1Char(' ') + t;
}

DialLine DialBar(int dial, int16_t position) {
    return Moved(kDial[Clamped(position)].bar, dial);
}

DialLine DialPointer(int dial, int16_t position) {
    return Moved(kDial[Clamped(position)].pointer, dial);
}

} // namespace SelectorCalibration
