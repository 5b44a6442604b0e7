#pragma once

#include "core/Clock.h"

#include <functional>

// A clock for tests: the time of day is set by the test and moves only when told to or
// when something idles on it. It wraps at midnight (86400 s) like the real one, and keeps a
// running total that does not wrap, for measuring how long a wait lasted.
class FakeClock : public Clock {
public:
    explicit FakeClock(double secondsSinceMidnight = 43200.0) { setSeconds(secondsSinceMidnight); }

    void setSeconds(double seconds);
    // Moves the time forward (wrapping at midnight) and the running total with it.
    void advance(double seconds);
    double seconds() const { return m_seconds; }
    // Seconds advanced since construction; never wraps.
    double elapsed() const { return m_elapsed; }
    int processEventsCalls() const { return m_processEventsCalls; }
    int idleCalls() const { return m_idleCalls; }

    // Called from processEvents(), standing in for the user interface (e.g. a cancel click).
    std::function<void()> onProcessEvents;

    float secondsSinceMidnight() override { return static_cast<float>(m_seconds); }
    void processEvents() override;
    void idle(int ms) override;

private:
    double m_seconds = 0.0;
    double m_elapsed = 0.0;
    int m_processEventsCalls = 0;
    int m_idleCalls = 0;
};
