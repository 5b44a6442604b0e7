#pragma once

#include "testbench/PingView.h"

#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct AppError;
class Operation;

namespace PingText {
inline const char* const Caption = "Responder Trigger (Ping) Test";
inline const char* const Stopped = "Stopped Pinging.";
inline const char* const Trace = "|00| <Ping>";
// "Next ping in " + seconds + " Second(s)."
QString NextPing(int16_t seconds);
// "Time between Triggers/Pings (1 - 60 Seconds)"
QString RateToolTip();
} // namespace PingText

// The responder trigger test without the widgets: every PingRate seconds one zero byte is
// written straight to the transponder port (no exchange, no reply awaited), the indicator
// flashes for 0.2 s and the countdown starts again. Faults on the port stop the pinging and
// are shown by the error policy.
class PingTest {
public:
    static constexpr int16_t MinRate = 1;
    static constexpr int16_t MaxRate = 60;
    static constexpr int TimerMs = 1000;
    static constexpr float HoldSeconds = 0.2f;

    PingTest(PingView& view, PingTimer& timer);
    ~PingTest();

    // The window has loaded: the timer stopped, the inactive image.
    void Load();
    // The text the rate box shows.
    QString RateText() const;
    // Leaving the rate box: a number from 1 to 60 sets PingRate to its whole part; anything
    // else is refused (the box keeps the focus).
    bool RateEntered(const QString& text);
    // Why a rate typed as text was refused: the field and the values it takes.
    static QString RateRefusal(const QString& text);

    void Start();
    void Stop();
    // Exit: the timer stops; the window then unloads.
    void Exit();
    // tmrPing.
    void Tick();

    bool Running() const { return m_running; }
    int16_t Countdown() const { return m_countdown; }
    int PingsSent() const { return m_pings; }
    // Called once a ping has gone out and the countdown has started again.
    std::function<void()> AfterPing;

private:
    void ShowCountdown();
    void ShowStopped();
    // Writes the ping; false after a fault that stopped the pinging.
    bool SendPing();
    // The error policy for a fault in a tick: true to repeat the step.
    bool TickFault(const AppError& e);
    // The run's event in the unit records, from Start to Stop, Exit or a port fault.
    void EndRecord(const QString& outcome);

    PingView& m_view;
    PingTimer& m_timer;
    int16_t m_countdown = 0;
    int m_pings = 0;
    bool m_running = false;
    bool m_ticking = false;
    std::unique_ptr<Operation> m_record;
    QJsonArray m_sent; // the pings of this run and when they went out
};
