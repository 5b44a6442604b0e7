#pragma once

#include "link/CommandSequence.h"
#include "params/clsTimedRelease.h"
#include "tasks/TimedReleaseView.h"

#include <QString>
#include <cstdint>

struct ProgramObjects;

// The timed-release window without its widgets: read the timed release and the time left,
// set a new one or disable it.
class TimedReleaseSequence {
public:
    TimedReleaseSequence(TimedReleaseView& view, ProgramObjects& objects);

    // Load: the value not read, state 0.
    void Open();
    // cmdRead: true when the values were read.
    bool Read();
    // cmdWrite with the hours typed and whether "&Disable" is selected: true when written.
    // Text that is not a valid number of hours never reaches the unit.
    // After an acknowledged write the timed release (and the time left) are read back.
    bool Write(const QString& hoursText, bool disable);
    // The last Write read back the value it wrote.
    bool Verified() const { return m_verified; }
    // cmdProgressCancel.
    void Cancel() { m_seq.Cancel(); }

    const clsTimedRelease& TimedRelease() const { return m_timed; }
    bool Supported() const;
    CommandSequence& Sequence() { return m_seq; }

private:
    bool ReadSteps();
    Result ReadValue(bool timeLeft);
    bool ReadBack();

    TimedReleaseView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    clsTimedRelease m_timed;
    bool m_verified = false;
};

namespace TimedReleaseText {
inline const char* const Caption = "Timed Release";
} // namespace TimedReleaseText
