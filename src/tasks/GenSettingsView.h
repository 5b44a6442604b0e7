#pragma once

#include "link/CommandSequence.h"
#include "tasks/FieldView.h"

// What the general settings sequence needs of its window (besides the status text and
// progress): the busy state and a repaint from the parameter objects. The window implements
// it; tests implement it with a recorder and the console with its own.
class GenSettingsView : public SequenceView, public FieldView {
public:
    // Busy: only the progress Cancel answers.
    virtual void SetBusy(bool busy) = 0;
    // The values, colours and enabling are to be shown again from the objects; each row of
    // the general table has just come through ShowField.
    virtual void ShowValues() = 0;
};
