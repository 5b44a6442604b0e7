#pragma once

#include <functional>

class Clock;
class SerialPort;

// The one wait of the program: the reply wait of an exchange, the pause between commands,
// the Tonebox and transceiver listens. It blocks in short slices (on the port when there is
// one, otherwise in the event loop), serves the user interface after every slice, raises
// progress events at fixed points of the wait, honours a cancel request between slices, and
// restarts its start time when the clock passes midnight.
class ReplyWait {
public:
    enum class Result { Ready, Expired, Cancelled };

    ReplyWait(Clock& clock, SerialPort* port = nullptr) : m_clock(clock), m_port(port) {}

    // Raised every period seconds of the wait with the fraction elapsed; the handler sets
    // cancel to stop the wait.
    std::function<void(float percent, bool& cancel)> percentDone;
    // Asked after every slice, so a cancel click is answered within a slice.
    std::function<bool()> cancelRequested;

    // Waits until ready() says so, the wait runs out (more than seconds elapsed) or the
    // operator cancels. Each pass asks ready() first, then raises the progress event that is
    // due, then tests the expiry: a pass that both completes and expires ends as Expired, and
    // an expiry in the same pass as a cancel wins. A period of 0 raises no progress events.
    Result run(float seconds, float period, const std::function<bool()>& ready = {});

private:
    Clock& m_clock;
    SerialPort* m_port;
};
