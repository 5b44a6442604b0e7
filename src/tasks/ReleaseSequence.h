#pragma once

#include "link/CommandSequence.h"
#include "params/clsRelease.h"

#include <cstdint>

class ReleaseView;
struct ProgramObjects;

// The release window without its widgets: close (load) the mechanism, and fire it only
// inside the ten seconds after an Arm. The safeguard lives here, so every front end keeps it.
class ReleaseSequence {
public:
    static constexpr int ArmSeconds = 10;

    ReleaseSequence(ReleaseView& view, ProgramObjects& objects);

    // cmdClose: true when the close command was sent and the link reported no fault.
    bool Close();
    // cmdArm: true when armed; Release must follow within ArmSeconds ticks.
    bool Arm();
    // tmrRelease, once a second while armed.
    void Tick();
    // cmdRelease: sends the release only when armed; true when sent without a link fault.
    bool Release();
    // cmdProgressCancel: ends the running exchange, or the arming at the next tick.
    void Cancel() { m_seq.Cancel(); }
    // Unload: the arming ends.
    void Disarm();

    bool Armed() const { return m_release.ArmOK(); }
    int Countdown() const { return m_countdown; }
    CommandSequence& Sequence() { return m_seq; }

private:
    bool PreCheck();
    void Idle();

    ReleaseView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    clsRelease m_release;
    int m_countdown = 0;
};

namespace ReleaseText {
inline const char* const Caption = "Release Mechanism";
} // namespace ReleaseText
