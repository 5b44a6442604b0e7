/*
 * Keeps a fake time of day within 0 to 86400 seconds; idle() advances it by milliseconds and then
 * runs the processEvents hook.
 */
#include "support/FakeClock.h"

#include <cmath>

namespace {
constexpr double kDay = 86400.0;
}

void FakeClock::setSeconds(double seconds) {
    m_seconds = std::fmod(seconds, kDay);
    // fmod keeps the sign of its argument, so -10 stays -10 and then becomes 86390.
    if (m_seconds < 0)
        m_seconds += kDay;
}

void FakeClock::advance(double seconds) {
    m_elapsed += seconds;
    setSeconds(m_seconds + seconds);
}

void FakeClock::processEvents() {
    ++m_processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

void FakeClock::idle(int ms) {
    ++m_idleCalls;
    advance(ms > 0 ? ms / 1000.0 : 0.0);
    processEvents();
}
