/*
 * Holds the tank test's fixed plan as two constant tables indexed by test number, plus the
 * window's message texts. Every plan accessor goes through Find, so a test number outside a table
 * falls back to 0 or to empty text. Two helpers work on a spanwave parameter block read from the
 * unit. One reads the first reply frequency out of it; the other wraps the same 20 bytes in a
 * write frame so the block can be put back unchanged.
 */
#include "testbench/clsKTXTankTest.h"

#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

#include <array>
#include <cmath>

namespace {

// One source-level step: the channel written, the plan's label, the frequency shown, and the power
// level from 0 to 2.
struct SLRow {
    int16_t chan;
    const char* text;
    int32_t freq;
    int16_t power;
};

struct RxRow {
    int16_t chan;
    const char* text;
    int32_t freq;
    int16_t gain;
};

// The labels are the plan's own; the bytes written follow the channel numbers (the window
// shows the frequency each block really asks for beside the label).
constexpr std::array<SLRow, 6> kSLPlan{{
    {12, "MF 12", 30120, 0},
    {12, "MF 12", 30120, 1},
    {12, "MF 12", 30120, 2},
    {1, "MF 1", 19230, 1},
    {15, "MF CRF", 26040, 1},
    {0, "", 34000, 1},
}};

// Test numbers 0 to 4. The counts of the two tables match NumOfSL_Tests (6) and NumOfRxSens_Tests
// (5).
constexpr std::array<RxRow, 5> kRxPlan{{
    {0, "MF CIF", 24750, 0},
    {0, "MF CIF", 24750, 1},
    {2, "MF 1", 19230, 1},
    {13, "MF 12", 30120, 1},
    {18, "TZ F2", 36760, 1},
}};

// The messages are ordered by TankMsg's values 0 to 9, because TankMessageText indexes this array
// directly by the enum's number.
constexpr TankMessage kMessages[] = {
    {"Invalid Firmware Version", "Invalid Firmware Version returned"},
    {"Not Supported", "The Transponder firmware does not support this function"},
    {"Invalid HPR Channel Write", "The Transponder reply to an HPR Channel Write was invalid"},
    {"Invalid Spanwave Parameter Write",
     "The Transponder reply to a Spanwave Parameter Write was invalid"},
    {"Invalid Spanwave Codeword Write",
     "The Transponder reply to a Spanwave Codeword Write was invalid"},
    {"Invalid Pulse-Length Write", "The Transponder reply to a Pulse-Length Write was invalid"},
    {"Invalid Power-Level Write", "The Transponder reply to a Power-Level Write was invalid"},
    {"Invalid Gain Write", "The Transponder reply to a Gain Write was invalid"},
    {"Invalid General Setting Write",
     "The Transponder reply to an unrecognised General Setting Write was invalid"},
    {"Invalid Number of Interrogations",
     "Please ensure that the Number of Interrogations value is valid before proceeding"},
};

// Returns null for a negative number or one at or past N. For example, test 6 on the six-row plan
// gives null.
template <class Row, size_t N> const Row* Find(const std::array<Row, N>& plan, int16_t i) {
    return i >= 0 && size_t(i) < N ? &plan[size_t(i)] : nullptr;
}

constexpr uint8_t kParamsBank = 0x00;
// The only block length WriteEncode_SavedSWParams accepts; any other length gives an empty
// Encoded.
constexpr int kBlockLength = 20;

} // namespace

bool clsKTXTankTest::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::TankTest, intFWVersion);
}

// An inclusive range, so both 1 and 100000 pass.
bool clsKTXTankTest::NumOfIntsIsOK(int32_t value) {
    return value >= NumOfIntsMin && value <= NumOfIntsMax;
}

QString clsKTXTankTest::NumOfIntsToolTip() {
    return QStringLiteral("Number of interrogations to perform for each test (%1 - %2)")
        .arg(NumOfIntsMin)
        .arg(NumOfIntsMax);
}

QString clsKTXTankTest::PowerLevelString(int16_t intLevel) {
    switch (intLevel) {
    case 0:
        return QStringLiteral("Low");
    case 1:
        return QStringLiteral("High");
    case 2:
        return QStringLiteral("High + Ext Pwr");
    default:
        return QString();
    }
}

QString clsKTXTankTest::GainLevelString(int16_t intLevel) {
    switch (intLevel) {
    case 0:
        return QStringLiteral("Low");
    case 1:
        return QStringLiteral("High");
    default:
        return QString();
    }
}

int16_t clsKTXTankTest::SL_TestChan(int16_t i) {
    const SLRow* row = Find(kSLPlan, i);
    return row ? row->chan : int16_t(0);
}
QString clsKTXTankTest::SL_TestString(int16_t i) {
    const SLRow* row = Find(kSLPlan, i);
    return row ? QString::fromLatin1(row->text) : QString();
}
int32_t clsKTXTankTest::SL_TestFreq(int16_t i) {
    const SLRow* row = Find(kSLPlan, i);
    return row ? row->freq : 0;
}
int16_t clsKTXTankTest::PowerLevel(int16_t i) {
    const SLRow* row = Find(kSLPlan, i);
    return row ? row->power : int16_t(0);
}

int16_t clsKTXTankTest::RxSens_TestChan(int16_t i) {
    const RxRow* row = Find(kRxPlan, i);
    return row ? row->chan : int16_t(0);
}
QString clsKTXTankTest::RxSens_TestString(int16_t i) {
    const RxRow* row = Find(kRxPlan, i);
    return row ? QString::fromLatin1(row->text) : QString();
}
int32_t clsKTXTankTest::RxSens_TestFreq(int16_t i) {
    const RxRow* row = Find(kRxPlan, i);
    return row ? row->freq : 0;
}
int16_t clsKTXTankTest::GainLevel(int16_t i) {
    const RxRow* row = Find(kRxPlan, i);
    return row ? row->gain : int16_t(0);
}

// Bytes 4 to 7 are taken most significant first and scaled by 10 000 000 / 2^28. For example, the
// word 808528 gives 30120.015, which rounds to 30120 Hz.
int32_t clsKTXTankTest::FirstReplyFrequency(const QByteArray& block) {
    if (block.size() < 8)
        return 0;
    uint32_t word = 0;
    for (int i = 4; i < 8; ++i)
        word = word << 8 | FrameBytes::At(block, i);
    return int32_t(std::lround(double(word) * 10'000'000.0 / 268'435'456.0));
}

// A 'w' frame to bank 0 with two zero bytes before the block. One reply character is expected, and
// the status text is taken from the frame itself.
Encoded clsKTXTankTest::WriteEncode_SavedSWParams(const QByteArray& block) {
    if (block.size() != kBlockLength)
        return {};
    const QByteArray frame = FrameBytes::Frame('w', kParamsBank, 0x00, 0x00, block);
    return {frame, 1, FrameStatusText(frame)};
}

const TankMessage& TankMessageText(TankMsg msg) {
    return kMessages[static_cast<int16_t>(msg)];
}
