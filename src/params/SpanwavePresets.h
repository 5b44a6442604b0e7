#pragma once

#include "core/Notice.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

class clsSpanwaveParams;
class clsGeneral;

// One quick-set preset for a spanwave transponder.
struct SpanwavePreset {
    QString Name;            // button caption
    int16_t IntChan = 0;     // Vendrakos interrogation channel, shown as "MF" + number
    int32_t FullAddress = 0; // address code x 100 + channel code
    float TAT = 0.0f;        // milliseconds
    float PulseWidth = 0.0f; // milliseconds
    float Block = 0.0f;      // seconds
    int16_t Gain = 0;        // gain list index
    int16_t PowerLevel = 0;  // power level list index
};

// The nine quick-set presets, indexed 1 to 9 ("A1" to "C3"). The table is empty until
// Fill() is called at start-up.
class SpanwavePresets {
public:
    static constexpr int16_t Count = 9;

    // Writes the nine entries.
    void Fill();
    bool IsFilled() const { return m_filled; }

    // The preset at index 1..9. Another index is a fault of the caller: it is reported as
    // error 9 (subscript out of range) and an empty preset is returned.
    SpanwavePreset Preset(int16_t index) const;
    QString Caption(int16_t index) const { return Preset(index).Name; }
    QString ToolTip(int16_t index) const;
    // "MF" followed by the preset's interrogation channel number.
    QString IntChanText(int16_t index) const;

    // The index (1..9) of the first preset the current interrogation channel, command
    // address, turn-around time and pulse width match exactly, or 0. Block, gain and power
    // level take no part.
    int16_t MatchCurrent(const clsSpanwaveParams& spanwave, const clsGeneral& general) const;

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    std::array<SpanwavePreset, Count> m_presets{};
    bool m_filled = false;
    // The lookups are const, yet an unknown index is still reported.
    mutable Notices m_notices;
};

// The program-wide preset table.
SpanwavePresets& spanwavePresets();
