#pragma once

#include "link/CommandSequence.h"

#include <QString>

// What the command windows need of their widgets besides the status text and progress.
class CommandsView : public SequenceView {
public:
    // Active: only Cancel (and the result list) answer; stopped: every control.
    virtual void SetActive(bool active) = 0;
    // lblCmdReply(index), 0 or 1.
    virtual void ShowReply(int index, const QString& text) = 0;
    // lblRangeResult (the range interrogation) and lblDelayResult.
    virtual void ShowRangeResult(const QString& text) = 0;
    virtual void ShowDelayResult(const QString& text) = 0;
    // A line of lstResult, shown as the newest.
    virtual void AddLine(const QString& line) = 0;
    // txtAddress, rewritten from the settings.
    virtual void ShowAddress(const QString& text) = 0;
    // The target answered: imgActive for a moment.
    virtual void ShowSuccess() = 0;
    // tmrRepeat (frmCommands' interrogations).
    virtual void StartRepeat(int ms) = 0;
    virtual void StopRepeat() = 0;
};
