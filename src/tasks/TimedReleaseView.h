#pragma once

#include "link/CommandSequence.h"

#include <QString>

// What the timed-release sequence needs of its window besides the status text and progress.
class TimedReleaseView : public SequenceView {
public:
    enum class State { NotRead = 0, Ready = 1, Busy = 2 };
    virtual void SetState(State state) = 0;
    // txtTimedRelease and lblTimeLeft.
    virtual void ShowHours(const QString& text) = 0;
    virtual void ShowTimeLeft(const QString& text) = 0;
    // optEnable: 0 "&Enable", 1 "&Disable", -1 neither.
    virtual void ShowOption(int index) = 0;
    // A successful Set leaves cmdWrite disabled until the next Get.
    virtual void SetWritten() = 0;
};
