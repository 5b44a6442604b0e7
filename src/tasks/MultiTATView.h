#pragma once

#include "link/CommandSequence.h"

// What the multi-TAT sequence needs of its window besides the status text and progress.
class MultiTATView : public SequenceView {
public:
    // Busy: only the progress Cancel answers.
    virtual void SetBusy(bool busy) = 0;
    // Positions, colours and enabling are to be shown again from the objects.
    virtual void ShowValues() = 0;
};
