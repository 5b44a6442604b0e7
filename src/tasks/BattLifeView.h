#pragma once

#include "link/CommandSequence.h"

#include <QString>

// What the battery life sequence needs of its window besides the status text and progress.
class BattLifeView : public SequenceView {
public:
    enum class State { Idle, Measuring, Pinging };
    enum class Advice { None, Charge, NoNeed };
    // text: the status panel (the state's own text when empty, for measuring).
    virtual void SetState(State state, const QString& text) = 0;
    // imgPing: shown for the flash of each ping.
    virtual void ShowPing(bool on) = 0;
    // lblLifeLeft and lblWarning; an empty life clears the result.
    virtual void ShowResult(const QString& lifeLeft, Advice advice) = 0;
};
