/*
 * Runs the ping test on the console. PingTest sends its pings through ConsolePingView, which
 * records each one with the time since the start, and through ConsolePingTimer, a QTimer in place
 * of the window's timer. RunConsolePing spins a local event loop until Ctrl-C, a RunStopped from a
 * tick, the test stopping, or the requested count being reached. A stored RunStopped is rethrown
 * once the loop has returned. The report gets the pings sent, each ping with its time, and the
 * rate setting.
 */
#include "cli/ConsolePing.h"

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Interrupts.h"
#include "config/clsSettings.h"
#include "testbench/PingTest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

void PrintLine(const QString& text) {
    // Flushed after every line so each ping shows at once, even when stdout is a pipe.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

class ConsolePingView : public PingView {
public:
    // The clock starts when the view is built, just before the test starts, so atMs counts from
    // there.
    explicit ConsolePingView(bool printPings) : m_printPings(printPings) { m_clock.start(); }
    void ShowStatus(const QString& text) override { m_status = text; }
    void ShowActive(bool) override {}
    void ShowPingsSent(int count) override {
        // Counts of zero or less are ignored, so neither the JSON nor the output gets a ping 0.
        if (count <= 0)
            return;
        QJsonObject ping;
        ping["ping"] = count;
        ping["atMs"] = double(m_clock.elapsed());
        m_pings.append(ping);
        // With --json no ping lines are printed, and the pings go only into the report.
        if (m_printPings)
            PrintLine(QStringLiteral("Ping %1").arg(count));
    }
    QString Status() const { return m_status; }
    // Each ping as its line says it, with when it went out after the start.
    const QJsonArray& Pings() const { return m_pings; }

private:
    bool m_printPings;
    QString m_status;
    QElapsedTimer m_clock;
    QJsonArray m_pings;
};

// tmrPing on a QTimer. A question raised during a tick must not unwind through the event
// loop: the tick keeps it and the run ends once the loop returns.
class ConsolePingTimer : public PingTimer {
public:
    ConsolePingTimer() {
        m_timer.setInterval(PingTest::TimerMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The catch stops the timer and keeps the RunStopped for RunConsolePing to rethrow.
            try {
                if (Tick)
                    Tick();
            } catch (const RunStopped& stop) {
                m_timer.stop();
                m_stop = stop;
            }
            // AfterTick also runs after a tick that threw, so the loop quits on that same tick.
            if (AfterTick)
                AfterTick();
        });
    }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool Enabled() const override { return m_timer.isActive(); }

    std::function<void()> AfterTick;
    std::optional<RunStopped> m_stop;

private:
    QTimer m_timer;
};

} // namespace

ExitCode RunConsolePing(const CliOptions& options, clsSettings& settings, Report& report,
                        const Interrupts* interrupts) {
    ConsolePingView view(!options.json);
    ConsolePingTimer timer;
    PingTest test(view, timer);
    test.Load();
    // An empty --rate keeps the rate Load gave, and a rate RateEntered refuses is a usage error.
    if (!options.pingRate.isEmpty() && !test.RateEntered(options.pingRate)) {
        ConsoleError(
            QStringLiteral("ping: the rate is 1 to 60 seconds, not \"%1\".").arg(options.pingRate));
        return ExitCode::Usage;
    }
    // Without --count the value is 0, which sets no limit: the run lasts until Ctrl-C or until the
    // test stops.
    const int count = options.pingCount.value_or(0);

    QEventLoop loop;
    auto finishIfDone = [&] {
        const bool interrupted = interrupts && interrupts->Interrupted();
        if (interrupted || timer.m_stop || !test.Running() ||
            (count > 0 && test.PingsSent() >= count)) {
            test.Stop();
            loop.quit();
        }
    };
    timer.AfterTick = finishIfDone;
    // Ctrl-C between ticks ends the run without waiting for the next one.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, finishIfDone);
    test.Start();
    watch.start();
    loop.exec();
    watch.stop();
    // The RunStopped is thrown only here, after the loop and the watch timer have stopped, so it
    // unwinds through this function and not through Qt.
    if (timer.m_stop)
        throw *timer.m_stop;

    report.json["pings"] = test.PingsSent();
    report.json["results"] = view.Pings();
    report.json["rate"] = settings.PingRate();
    report.text << QStringLiteral("Pings sent: %1").arg(test.PingsSent());
    return ExitCode::Success;
}
