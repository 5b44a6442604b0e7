#pragma once

#include "link/CommandSequence.h"
#include "tasks/FieldView.h"

#include <QString>
#include <optional>

// What the depth sequence needs of its window besides the status text and progress.
class DepthView : public SequenceView, public FieldView {
public:
    // Busy: only the progress Cancel answers.
    virtual void SetBusy(bool busy) = 0;
    // The fields, colours and enabling are to be shown again from the objects; each row of
    // the depth table has just come through ShowField.
    virtual void ShowValues() = 0;
    // The depth password as typed; nullopt when the operator cancelled.
    virtual std::optional<QString> AskDepthPassword() = 0;
};
