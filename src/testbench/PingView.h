#pragma once

#include <QString>
#include <functional>

// What the ping test shows. The window implements it; the console and the tests record it.
class PingView {
public:
    virtual ~PingView() = default;
    // Status bar panel 1.
    virtual void ShowStatus(const QString& text) = 0;
    // The indicator: the active image (a ping is going out) or the inactive one, repainted
    // at once.
    virtual void ShowActive(bool active) = 0;
    virtual void ShowPingsSent(int count) = 0;
};

// The one-second timer that counts down to the next ping (tmrPing). The window drives a
// QTimer; tests fire it by hand.
class PingTimer {
public:
    virtual ~PingTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Enabled() const = 0;
    // Set by the test; called on every tick while the timer runs.
    std::function<void()> Tick;
};
