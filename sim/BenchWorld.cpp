/*
 * Holds the transponder, the Tonebox and the target under one clock, and acts as the Tonebox's
 * water. The constructor hands the Tonebox this world as its acoustic path and routes the
 * transponder's telegrams to the target.
 */
#include "sim/BenchWorld.h"

#include <algorithm>
#include <cmath>

namespace sim {

BenchWorld::BenchWorld() {
    m_tonebox.setWater(this);
    m_transponder.setTelegramTarget([this](char letter, const QByteArray& data) {
        return m_target.answer(letter, data, m_tank.speedOfSound);
    });
}

void BenchWorld::setTime(double ms) {
    // The max keeps time from going backward; the transponder gets whole milliseconds, so 1234.7
    // becomes 1234.
    m_nowMs = std::max(m_nowMs, ms);
    m_transponder.setTime(qint64(std::floor(m_nowMs)));
    m_tonebox.setTime(m_nowMs);
}

DeviceReplies BenchWorld::transponderReceive(const QByteArray& bytes, int baud) {
    m_transponder.setLineBaud(baud);
    return m_transponder.receive(bytes);
}

DeviceReplies BenchWorld::toneboxReceive(const QByteArray& bytes, bool lineUnderstood) {
    return m_tonebox.receive(bytes, lineUnderstood);
}

Pulses BenchWorld::propagate(const Pulses& sent) {
    // Example: 15 m at 1500 m/s is 10 ms each way, so an echo starts 20 ms after its
    // interrogation.
    const double travelMs = m_tank.oneWayMs();
    Pulses arriving = sent;
    for (Pulse& p : arriving)
        p.startMs += travelMs;
    Pulses back = m_transponder.hear(arriving);
    for (Pulse& p : back)
        p.startMs += travelMs;
    return back;
}

} // namespace sim
