#pragma once

#include "link/CommandSequence.h"
#include "params/clsRelease.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class Operation;
class ReleaseView;
struct ProgramObjects;

// The release window without its widgets: close (load) the mechanism, and fire it only
// inside the ten seconds after an Arm. The safeguard lives here, so every front end keeps it.
// Whether a mechanism is fitted is found out as the window opens; a unit the operator has
// already chosen to try anyway is not asked about again while it answers the same.
class ReleaseSequence {
public:
    static constexpr int ArmSeconds = 10;

    ReleaseSequence(ReleaseView& view, ProgramObjects& objects);
    ~ReleaseSequence();

    // As the window opens: reads the firmware and the release type, asks what Close and Arm
    // would ask, and says in the status panel whether the unit is ready.
    void Check();
    // cmdClose: true when the close command was sent and the link reported no fault.
    bool Close();
    // cmdArm: true when armed; Release must follow within ArmSeconds ticks.
    bool Arm();
    // tmrRelease, once a second while armed.
    void Tick();
    // cmdRelease: sends the release only when armed; true when sent without a link fault.
    bool Release();
    // cmdProgressCancel: ends the running exchange, or the arming at once.
    void Cancel();
    // Unload: the arming ends.
    void Disarm();

    bool Armed() const { return m_release.ArmOK(); }
    int Countdown() const { return m_countdown; }
    CommandSequence& Sequence() { return m_seq; }
    // lblCount while armed: "Armed: Release within 10 s".
    static QString CountText(int seconds);

private:
    bool PreCheck();
    // The firmware and release-type reads and their questions: true to go ahead.
    bool Fitted();
    // Message 0 or 1, unless already answered Yes for this firmware and release type.
    bool GoAheadAnyway(int number, int16_t fw, int16_t type);
    void ShowCountdown();
    QString UnitName() const;
    void Idle();
    // The arming's record ends: released, expired or cancelled.
    void EndArming(const QString& outcome, const QString& confirmation);

    ReleaseView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    clsRelease m_release;
    int m_countdown = 0;
    std::optional<std::pair<int16_t, int16_t>> m_accepted;
    std::unique_ptr<Operation> m_arming;
};

namespace ReleaseText {
inline const char* const Caption = "Release Mechanism";
} // namespace ReleaseText
