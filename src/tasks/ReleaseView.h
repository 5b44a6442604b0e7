#pragma once

#include "link/CommandSequence.h"

#include <QString>

// What the release sequence needs of its window besides the status text and progress.
class ReleaseView : public SequenceView {
public:
    // Busy: the three commands disabled, Exit hidden, the progress Cancel shown. Idle: Close
    // and Arm enabled; Release answers only while armed.
    virtual void SetBusy(bool busy) = 0;
    // Armed: only Release (and the progress Cancel) answer.
    virtual void SetArmed() = 0;
    // lblCount: the time left to press Release, or blank.
    virtual void ShowCount(const QString& text) = 0;
    // The one-second countdown ticks.
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
};
