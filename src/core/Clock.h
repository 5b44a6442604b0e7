#pragma once

// The wall clock as seconds since local midnight in single precision, the event pump,
// and a short idle slice used by every wait so that no wait spins a processor core.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float secondsSinceMidnight() = 0;
    // Processes pending user-interface events.
    virtual void processEvents() = 0;
    // Waits up to ms milliseconds while serving the user interface.
    virtual void idle(int ms) = 0;
};

// The real clock: QTime for the time of day, the Qt event loop for events and idling.
class SystemClock : public Clock {
public:
    float secondsSinceMidnight() override;
    void processEvents() override;
    void idle(int ms) override;
};
