#pragma once

#include "link/CommandSequence.h"

#include <QString>

struct RangeLogEntry;

// What the range test needs of its window besides the status text and progress.
class TransceiverView : public SequenceView {
public:
    // Active: only Cancel answers; stopped: every control.
    virtual void SetActive(bool active) = 0;
    // lblRange: the last range, or blank.
    virtual void ShowRange(const QString& text) = 0;
    // A line of lstResult, shown as the newest.
    virtual void AddLine(const QString& line) = 0;
    // tmrRepeat.
    virtual void StartRepeat(int ms) = 0;
    virtual void StopRepeat() = 0;
    // A range measured, for the plot (the sequence's log keeps every attempt).
    virtual void RangeLogged(const RangeLogEntry&) {}
};
