#include "link/ReplyWait.h"

#include "core/Clock.h"
#include "core/SerialPort.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest a wait blocks between two looks at the port and the clock.
constexpr int kMaxSliceMs = 20;

// Milliseconds from now until target, at least 1 so a slice always blocks a little.
int msUntil(float target, float now) {
    const double ms = std::ceil((static_cast<double>(target) - now) * 1000.0);
    return static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(kMaxSliceMs)));
}

} // namespace

ReplyWait::Result ReplyWait::run(float seconds, float period, const std::function<bool()>& ready) {
    // A wait that is not a number would never expire.
    if (std::isnan(seconds))
        seconds = 0.0f;
    const bool progress = period > 0.0f && !std::isnan(period);
    float start = m_clock.secondsSinceMidnight();
    float nextEvent = progress ? period : seconds;
    for (;;) {
        // Without a port the wait is a pause: the user interface is served before each look
        // at the clock, so even a pause of 0 serves it once.
        if (!m_port)
            m_clock.processEvents();
        const bool done = ready && ready();
        float now = m_clock.secondsSinceMidnight();
        if (now < start)
            start = now; // midnight passed: the wait starts again
        bool cancel = false;
        if (progress && start + nextEvent <= now) {
            bool c = false;
            if (percentDone)
                percentDone(nextEvent / seconds, c);
            nextEvent += period;
            cancel = c;
        }
        if (start + seconds < now)
            return Result::Expired;
        if (cancel)
            return Result::Cancelled;
        if (done)
            return Result::Ready;

        // Block briefly, never past the next progress point or the expiry.
        now = m_clock.secondsSinceMidnight();
        const float target =
            progress ? std::min(start + nextEvent, start + seconds) : start + seconds;
        const int slice = std::min(msUntil(target, now), kMaxSliceMs);
        if (m_port) {
            m_port->waitForInput(slice);
            m_clock.processEvents();
        } else {
            m_clock.idle(slice);
        }
        if (cancelRequested && cancelRequested())
            return Result::Cancelled;
    }
}
