#pragma once

#include "sim/Acoustics.h"
#include "sim/DeviceReply.h"
#include "sim/TargetTransponder.h"
#include "sim/VirtualTonebox.h"
#include "sim/VirtualTransponder.h"

#include <QByteArray>

namespace sim {

// The bench as one simulated place: the transponder, the Tonebox and the water of the tank
// between them, under one clock. The Tonebox's interrogations cross the water to the
// transponder and its replies come back, each way taking the tank's distance over the speed
// of sound. No I/O and no locking: the owner serialises access and moves the clock.
class BenchWorld : private AcousticPath {
public:
    BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    VirtualTransponder& transponder() { return m_transponder; }
    const VirtualTransponder& transponder() const { return m_transponder; }
    VirtualTonebox& tonebox() { return m_tonebox; }
    const VirtualTonebox& tonebox() const { return m_tonebox; }

    // Simulated milliseconds; time only goes forward.
    void setTime(double ms);
    void advanceTime(double ms) { setTime(m_nowMs + ms); }
    double time() const { return m_nowMs; }

    void setTank(const Tank& tank) { m_tank = tank; }
    Tank tank() const { return m_tank; }
    void setDistance(double metres) { m_tank.distanceMetres = metres; }

    // The target transponder out in the water, which the transponder on the bench reaches
    // as a transceiver; its telegrams cross water of the tank's speed of sound.
    TargetTransponder& target() { return m_target; }
    const TargetTransponder& target() const { return m_target; }

    // What each device makes of bytes from its serial line: the transponder with the speed
    // the program set on its line (0: unknown), the Tonebox with whether the line runs at its
    // own speed and framing.
    DeviceReplies transponderReceive(const QByteArray& bytes, int baud = 0);
    DeviceReplies toneboxReceive(const QByteArray& bytes, bool lineUnderstood = true);

private:
    Pulses propagate(const Pulses& sent) override;

    VirtualTransponder m_transponder;
    VirtualTonebox m_tonebox;
    TargetTransponder m_target;
    Tank m_tank;
    double m_nowMs = 0;
};

} // namespace sim
