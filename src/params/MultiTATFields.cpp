/*
 * Builds the multi-TAT table of ten rows, one per position, all sharing one time syntax bounded by
 * clsMultiTAT's MinTime and MaxTime. Each row's getter and setter reach the class's value at its
 * own position. MultiTATFields builds the table once and returns the same object, and
 * MultiTATEntries gives the list texts the positions offer.
 */
#include "params/MultiTATFields.h"

#include "core/NumberFormat.h"

#include <array>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr int16_t kPositions = 10;
constexpr int16_t kGroupSize = 5;
constexpr double kListStep = 62.5;
constexpr int kListEntries = 10;

// The rows keep plain character pointers: the texts live as long as the program.
constexpr std::array<const char*, kPositions> kKeys{"tat0", "tat1", "tat2", "tat3", "tat4",
                                                    "tat5", "tat6", "tat7", "tat8", "tat9"};
constexpr std::array<const char*, kPositions> kLabels{
    "Position 0", "Position 1", "Position 2", "Position 3", "Position 4",
    "Position 5", "Position 6", "Position 7", "Position 8", "Position 9"};
constexpr std::array<const char*, kPositions> kControls{"cboTAT0", "cboTAT1", "cboTAT2", "cboTAT3",
                                                        "cboTAT4", "cboTAT5", "cboTAT6", "cboTAT7",
                                                        "cboTAT8", "cboTAT9"};

FieldTable<clsMultiTAT> Build() {
    using M = clsMultiTAT;
    FieldTable<M> t;
    t.group = "multitat";
    t.enabled = [](const M& m, int16_t fw, int16_t) { return m.EnableOK(fw); };
    t.readOK = [](const M& m, int16_t p) { return m.ReadOK(p); };
    t.okToWrite = [](const M& m, int16_t p) { return m.OKToWrite(p); };
    // Step stays 0 and listed stays false, so any time from MinTime to MaxTime is accepted, not
    // only the list entries.
    FieldSyntax time;
    time.kind = FieldKind::Number;
    // No format: the shortest text, as the window has always shown a time (62.5, 250).
    time.minimum = double(M::MinTime);
    time.maximum = double(M::MaxTime);
    // Position 7, for example, lands at address 0x10, byte 2 * (7 % 5) = 4.
    for (int16_t p = 0; p < kPositions; ++p) {
        // Group 1 (address 00) holds positions 0 to 4, group 2 (address 10) the rest, two
        // bytes each.
        const FramePosition frame{p < kGroupSize ? 0x00 : 0x10, 2 * (p % kGroupSize)};
        // The lambdas capture p by value, so each row keeps its own position after the loop ends.
        t.rows.append(
            {.key = kKeys[size_t(p)],
             .label = kLabels[size_t(p)],
             .unit = "ms",
             .control = kControls[size_t(p)],
             .param = p,
             .frame = frame,
             .syntax = time,
             .get = [p](const M& m) { return QVariant(double(m.Value(p))); },
             .set = [p](M& m, const QVariant& v) { m.setValue(p, float(v.toDouble())); }});
    }
    return t;
}

} // namespace

const FieldTable<clsMultiTAT>& MultiTATFields() {
    static const FieldTable<clsMultiTAT> table = Build();
    return table;
}

// n from 1 to kListEntries gives 62.5, 125, ... up to 625 ms, each turned into text by
// SingleToText.
QStringList MultiTATEntries() {
    QStringList entries;
    for (int n = 1; n <= kListEntries; ++n)
        entries << SingleToText(float(kListStep * n));
    return entries;
}
