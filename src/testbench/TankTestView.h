#pragma once

#include "link/CommandSequence.h"

#include <cstdint>

// The two groups of tank test steps.
enum class TankGroup { SourceLevel, RxSensitivity };

// What the tank test shows besides the frame traces and the progress.
class TankTestView : public SequenceView {
public:
    // Active: everything disabled except Cancel. Dormant: the controls enabled, the status
    // "Dormant".
    virtual void SetActive(bool active) = 0;
    // Every row's level label and Go button back to normal.
    virtual void ResetHighlights() = 0;
    // The row's power (SL) or gain (RxSens) label in bold blue: its level is being written.
    virtual void HighlightLevel(TankGroup group, int16_t row) = 0;
    // The row's Go button red, the focus on the next row's Go.
    virtual void MarkDone(TankGroup group, int16_t row) = 0;
    virtual void FocusExit() = 0;
    // The log of written frames has a new entry.
    virtual void LogChanged() = 0;
};
