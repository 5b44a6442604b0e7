/*
 * Drives the responder trigger test from a one-second timer. Start arms the timer with a countdown
 * of one, and each Tick counts down. At zero the timer stops, one zero byte is written to the
 * transponder port, the indicator is held active for HoldSeconds, and the countdown restarts from
 * PingRate. m_running gates every tick, and m_ticking keeps a tick that comes due during the hold
 * from starting another ping. One Operation record spans a run from Start to Stop, Exit, a port
 * fault or destruction; EndRecord fills it and releases it, so a second call does nothing.
 */
#include "testbench/PingTest.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/ErrorHandler.h"
#include "core/NumberFormat.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "link/LinkProcs.h"
#include "records/Recording.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
const char* const kTickSource = "tmrPingErrorHandler (frmPingTest)";
} // namespace

namespace PingText {

QString NextPing(int16_t seconds) {
    return QStringLiteral("Next ping in ") + QString::number(seconds) +
           QStringLiteral(" Second(s).");
}

QString RateToolTip() {
    return QStringLiteral("Time between Triggers/Pings (") + QString::number(PingTest::MinRate) +
           QStringLiteral(" - ") + QString::number(PingTest::MaxRate) + QStringLiteral(" Seconds)");
}

} // namespace PingText

// The timer calls back into this object through the captured this pointer.
PingTest::PingTest(PingView& view, PingTimer& timer) : m_view(view), m_timer(timer) {
    m_timer.Tick = [this] { Tick(); };
}

// A run still open at destruction is recorded with the outcome "stopped".
PingTest::~PingTest() {
    EndRecord(QStringLiteral("stopped"));
}

void PingTest::EndRecord(const QString& outcome) {
    if (!m_record)
        return;
    const int sent = int(m_sent.size());
    const clsSettings* s = services().settings;
    QJsonObject& details = m_record->details();
    // Without settings the rate falls back to MinRate, in both the details and the summary.
    details["rate"] = s ? s->PingRate() : MinRate;
    details["pings"] = m_sent;
    // The trigger is a zero byte on the transponder's port: no reply comes back to the
    // program, the responder's answer is heard in the water.
    m_record->addMeasurement(recording::Figure(QStringLiteral("pings sent"), sent));
    // With one ping the summary reads "1 ping sent, every 5 s"; any other count uses "pings".
    m_record->setSummary(QStringLiteral("%1 %2 sent, every %3 s")
                             .arg(sent)
                             .arg(sent == 1 ? QStringLiteral("ping") : QStringLiteral("pings"))
                             .arg(s ? s->PingRate() : MinRate));
    m_record->finish(outcome);
    m_record.reset();
}

// m_pings is not reset here or at Start, so the count shown is the total since construction.
void PingTest::Load() {
    m_timer.Stop();
    m_running = false;
    m_view.ShowActive(false);
    m_view.ShowPingsSent(m_pings);
}

QString PingTest::RateText() const {
    const clsSettings* s = services().settings;
    return s ? QString::number(s->PingRate()) : QString();
}

QString PingTest::RateRefusal(const QString& text) {
    return QStringLiteral("The Ping Rate is %1 to %2 seconds: \"%3\" was not taken.")
        .arg(MinRate)
        .arg(MaxRate)
        .arg(text.trimmed());
}

// The text must be numeric and, read in the C locale, lie in 1 to 60; 12.7 stores 12. A NaN fails
// because both comparisons are false. Without settings a valid value is still accepted but stored
// nowhere.
bool PingTest::RateEntered(const QString& text) {
    if (!IsNumericText(text))
        return false;
    const double value = QLocale::c().toDouble(text.trimmed());
    if (!(value >= MinRate && value <= MaxRate))
        return false;
    if (clsSettings* s = services().settings)
        s->setPingRate(int16_t(std::trunc(value)));
    return true;
}

void PingTest::ShowCountdown() {
    m_view.ShowStatus(PingText::NextPing(m_countdown));
}

void PingTest::ShowStopped() {
    m_view.ShowActive(false);
    m_view.ShowStatus(QLatin1String(PingText::Stopped));
}

// Starting while a run's record is open keeps that record and its ping list. The countdown of one
// makes the first ping go out on the next tick.
void PingTest::Start() {
    if (!m_record) {
        m_record = std::make_unique<Operation>(QStringLiteral("ping"));
        m_sent = QJsonArray();
    }
    m_running = true;
    m_countdown = 1;
    ShowCountdown();
    m_timer.Start();
}

// Unlike Exit, Stop also shows the stopped text; both close the record with the Ok outcome.
void PingTest::Stop() {
    m_running = false;
    m_timer.Stop();
    EndRecord(recording::OutcomeOf(Result::Ok));
    m_view.ShowStatus(QLatin1String(PingText::Stopped));
}

void PingTest::Exit() {
    m_running = false;
    m_timer.Stop();
    EndRecord(recording::OutcomeOf(Result::Ok));
}

// Retry repeats the write. LeaveQuietly and Continue stop the pinging without a report. Any other
// decision reports the fault under the tmrPing source and then stops.
bool PingTest::TickFault(const AppError& e) {
    const int16_t decision = CommsErrorDecision(e.number);
    if (decision == Decision::Retry)
        return true;
    if (decision != Decision::LeaveQuietly && decision != Decision::Continue)
        ReportError(e.number, e.description, QLatin1String(kTickSource));
    return false;
}

// Loops until the write goes through or the policy stops it. A missing port is raised as
// DeviceNotOpen so that it passes through the same policy. The trace line is written only while IO
// listing is on and a trace sink exists.
bool PingTest::SendPing() {
    for (;;) {
        try {
            SerialPort* port = services().tpdrPort;
            if (!port)
                throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("No transponder port"));
            port->write(QByteArray(1, '\0'));
            if (IOListActive && services().trace)
                services().trace->IO_Command(QLatin1String(PingText::Trace));
            return true;
        } catch (const AppError& e) {
            if (!TickFault(e))
                return false;
        }
    }
}

void PingTest::Tick() {
    // The hold serves the user interface; a tick that comes due inside it is not another ping.
    if (m_ticking || !m_running)
        return;
    m_ticking = true;
    // With PingRate 3, the ticks take the countdown from 3 to 2 to 1, and the third tick reaches 0
    // and pings.
    --m_countdown;
    if (m_countdown != 0) {
        ShowCountdown();
        m_ticking = false;
        return;
    }
    // The timer stops before the write and the hold, and restarts only once the countdown is
    // reloaded.
    m_timer.Stop();
    ShowCountdown();
    m_view.ShowActive(true);
    if (!SendPing()) {
        // The port failed: the pinging ends here, and the window says so.
        m_running = false;
        ShowStopped();
        m_ticking = false;
        EndRecord(recording::OutcomeOf(Result::LinkFaultReported));
        return;
    }
    ++m_pings;
    // Each entry's index is its 1-based place in this run, which can differ from m_pings, the
    // count across all runs.
    m_sent.append(QJsonObject{{"index", int(m_sent.size()) + 1},
                              {"at", EventTimeText(QDateTime::currentDateTimeUtc())}});
    m_view.ShowPingsSent(m_pings);
    // The indicator stays active for HoldSeconds, 0.2 s, before the inactive image returns.
    Delay(HoldSeconds);
    m_view.ShowActive(false);
    m_ticking = false;
    // Stop or Exit pressed during the hold have the last word.
    if (!m_running)
        return;
    const clsSettings* s = services().settings;
    // The countdown reloads from the current PingRate, so a rate changed during a run applies from
    // the next ping on.
    m_countdown = s ? s->PingRate() : MinRate;
    m_timer.Start();
    ShowCountdown();
    // AfterPing runs only after a successful ping, with the timer started again.
    if (AfterPing)
        AfterPing();
}
