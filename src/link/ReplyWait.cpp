#include "link/ReplyWait.h"

#include "core/Clock.h"
#include "core/SerialPort.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <type_traits>

namespace {

// The longest a wait blocks between two looks at the port and the clock.
constexpr int kMaxSliceMs = 20;

// Milliseconds from now until target, at least 1 so a slice always blocks a little.
int msUntil(double target, double now) {
    const double ms = std::ceil((target - now) * 1000.0);
    return static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(kMaxSliceMs)));
}

} // namespace

namespace {

// The wait's loop in the clock's own precision: Time is float for a clock that reads only in
// single precision (the wait then ends on the first step of that clock past its length), double
// for one that reads finer.
template <class Time, class Now>
ReplyWait::Result runWait(Clock& clock, SerialPort* port, Now readNow, float seconds, float period,
                          const std::function<bool()>& ready,
                          const std::function<void(float, bool&)>& percentDone,
                          const std::function<bool()>& cancelRequested) {
    using Result = ReplyWait::Result;
    const bool progress = period > 0.0f && !std::isnan(period);
    Time start = readNow();
    Time nextEvent = progress ? period : seconds;
    for (;;) {
        // Without a port the wait is a pause: the user interface is served before each look
        // at the clock, so even a pause of 0 serves it once.
        if (!port)
            clock.processEvents();
        const bool done = ready && ready();
        Time now = readNow();
        if (now < start)
            start = now; // midnight passed: the wait starts again
        bool cancel = false;
        if (progress && start + nextEvent <= now) {
            bool c = false;
            if (percentDone)
                percentDone(float(nextEvent / seconds), c);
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
        now = readNow();
        const Time target =
            progress ? std::min(start + nextEvent, start + seconds) : start + seconds;
        if constexpr (std::is_same_v<Time, double>) {
            // The last part of a millisecond is slept exactly: a whole-millisecond slice
            // would carry the wait on by most of one.
            const double left = target - now;
            if (left > 0 && left < 0.001) {
                std::this_thread::sleep_for(std::chrono::microseconds(int(left * 1e6) + 20));
                continue;
            }
        }
        int slice = std::min(msUntil(double(target), double(now)), kMaxSliceMs);
        if constexpr (std::is_same_v<Time, double>)
            slice = std::clamp(int((target - now) * 1000.0), 1, kMaxSliceMs); // never past it
        if (port) {
            port->waitForInput(slice);
            clock.processEvents();
        } else {
            clock.idle(slice);
        }
        if (cancelRequested && cancelRequested())
            return Result::Cancelled;
    }
}

} // namespace

ReplyWait::Result ReplyWait::run(float seconds, float period, const std::function<bool()>& ready) {
    // A wait that is not a number would never expire.
    if (std::isnan(seconds))
        seconds = 0.0f;
    // A clock that reads finer than single precision measures the wait itself, so the wait
    // lasts its length rather than up to two steps of the single-precision clock more (a step
    // is 3.9 ms at midday).
    if (m_clock.hasPreciseTime())
        return runWait<double>(
            m_clock, m_port, [this] { return m_clock.preciseSecondsSinceMidnight(); }, seconds,
            period, ready, percentDone, cancelRequested);
    return runWait<float>(
        m_clock, m_port, [this] { return m_clock.secondsSinceMidnight(); }, seconds, period, ready,
        percentDone, cancelRequested);
}
