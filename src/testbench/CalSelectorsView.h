#pragma once

#include "link/CommandSequence.h"
#include "testbench/SelectorCalibration.h"

#include <QString>
#include <cstdint>

// The display states of the calibration window.
enum class CalState { Idle, Writing, Adjust, Ready, Complete };

// What the calibration sequence shows. ShowStatus (from SequenceView) carries the trace of
// each frame; the state's status text has a place of its own.
class CalSelectorsView : public SequenceView {
public:
    // The window's controls for a state, and its status text (already trimmed).
    virtual void ShowState(CalState state, const QString& status) = 0;
    // The positions to set on both selectors, the calibrate button's caption and the dials.
    virtual void ShowPosition(int16_t position, const QString& calibrateCaption) = 0;
    // What an interrupted run left in the unit; an empty text hides the note.
    virtual void ShowPartial(const QString& note) = 0;
    // Asks for the calibration password; whoever asks hands the typed text to
    // CalSelectorsSequence::OfferPassword. Nothing typed leaves the password refused.
    virtual void AskCalPassword() = 0;
};

// The display states of the check window.
enum class CheckState { Idle, Reading, Done };

class CheckSelCalView : public SequenceView {
public:
    virtual void ShowCheckState(CheckState state, const QString& status) = 0;
    // The stored values of both selectors with their verdicts and the overall verdict.
    virtual void ShowTables(const SelectorCalibration::SelectorTable& selector1,
                            const SelectorCalibration::SelectorTable& selector2, bool pass) = 0;
};
