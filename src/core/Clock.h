#pragma once

#include <QtGlobal>

// The wall clock as seconds since local midnight in single precision, the event pump,
// and a short idle slice used by every wait so that no wait spins a processor core.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float secondsSinceMidnight() = 0;
    // The same time of day without the rounding to single precision (which at midday is a
    // step of 3.9 ms), for measuring how long a wait has lasted.
    virtual double preciseSecondsSinceMidnight() { return secondsSinceMidnight(); }
    // True when preciseSecondsSinceMidnight reads finer than secondsSinceMidnight.
    virtual bool hasPreciseTime() const { return false; }
    // Processes pending user-interface events.
    virtual void processEvents() = 0;
    // Waits up to ms milliseconds while serving the user interface.
    virtual void idle(int ms) = 0;
};

// The real clock: the system's time of day, the Qt event loop for events and idling. The
// distance from UTC is looked up at most once a second (each lookup reads the time zone).
class SystemClock : public Clock {
public:
    float secondsSinceMidnight() override;
    double preciseSecondsSinceMidnight() override;
    bool hasPreciseTime() const override { return true; }
    void processEvents() override;
    void idle(int ms) override;

private:
    qint64 usecsSinceMidnight();
    qint64 m_offsetUs = 0;
    qint64 m_offsetFrom = 0;
    qint64 m_offsetUntil = -1;
};
