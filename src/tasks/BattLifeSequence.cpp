/*
 * Runs the battery life test behind a BattLifeView. GetLife refreshes the firmware version and
 * checks whether the battery type or the firmware allows a life reading. It then sends the
 * configured number of one-byte pings to the transponder port, reads the voltage byte and shows an
 * hours-left estimate with optional charge advice. Each transponder exchange goes through m_seq,
 * inside a Trap or TrapThen that carries a handler name, and every wait listens for m_seq's cancel
 * request. Each GetLife resets m_pingsSent and writes the ping count and hours into a unit record.
 */
#include "tasks/BattLifeSequence.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "link/ReplyWait.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"

namespace {
using State = BattLifeView::State;
} // namespace

// m_seq reports to the same view under the name "frmBattLife".
BattLifeSequence::BattLifeSequence(BattLifeView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmBattLife")) {}

// For inputs in range, the result depends only on the temperature choice: temperature 2 gives 12
// hours. A count outside 0..255 or a temperature outside 0..3 gives -1, which GetLife takes as no
// estimate.
int16_t BattLifeSequence::HoursLeft(int16_t batteryCount, int32_t temperature) {
    // The table holds one figure per temperature choice, whatever the voltage byte.
    if (batteryCount < 0 || batteryCount > 255 || temperature < 0 || temperature > 3)
        return -1;
    return int16_t(10 + temperature);
}

bool BattLifeSequence::Wait(float seconds) {
    Clock* clock = services().clock;
    // Without a clock there is nothing to wait on, so it returns at once with only the cancel
    // state.
    if (!clock)
        return !m_seq.CancelRequested();
    ReplyWait wait(*clock);
    // The wait can end early on Cancel. The result is true unless a cancel was requested, whether
    // before the wait or during it.
    wait.cancelRequested = [this] { return m_seq.CancelRequested(); };
    wait.run(seconds, 0.0f);
    return !m_seq.CancelRequested();
}

void BattLifeSequence::Ping() {
    SerialPort* port = services().tpdrPort;
    if (!port)
        throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("No transponder port"));
    // A ping is a single zero byte. It throws DeviceNotOpen when no transponder port is installed,
    // and it is traced only when IOListActive and a trace sink both exist.
    port->write(QByteArray(1, '\0'));
    if (IOListActive && services().trace)
        services().trace->IO_Command(QString::fromLatin1(BattLifeText::Ping));
    ++m_pingsSent;
}

bool BattLifeSequence::ReadBatteryType() {
    clsBattery& b = m_objects.battery;
    return m_seq.Trap(
        "ReadBatteryType",
        [&] {
            const StepReply reply = m_seq.Send(b, b.ReadEncode_BatteryType());
            // A failed reply leaves the battery type at 0, so CanMeasureLife is judged on no type.
            if (!reply.ok()) {
                b.setBatteryType(0);
                m_view.ShowStatus(QStringLiteral("Invalid Battery Type"));
                return false;
            }
            m_seq.Decoded(b, b.ReadDecode_BatteryType(reply.bytes));
            // Here the step decodes first and then pauses and initialises; ReadVoltage does the
            // two in the other order.
            m_seq.PauseAndInitialise();
            return true;
        },
        false);
}

bool BattLifeSequence::ReadVoltage() {
    clsBattery& b = m_objects.battery;
    const int16_t fw = m_objects.firmware.FWVersion();
    return m_seq.Trap(
        "ReadBatteryVoltage",
        [&] {
            // With firmware version 0 the refusal is silent; any other version shows the
            // not-supported message.
            if (!b.EnableOK(fw)) {
                if (fw != 0)
                    ShowNotSupported();
                return false;
            }
            const StepReply reply = m_seq.Send(b, b.ReadEncode_VoltageByte());
            if (!reply.ok())
                return false;
            m_seq.PauseAndInitialise();
            m_seq.Decoded(b, b.ReadDecode_VoltageByte(reply.bytes));
            // The result is the class's own verdict on the decoded byte, not just whether the
            // reply came.
            return b.ReadOK();
        },
        false);
}

bool BattLifeSequence::GetLife() {
    CommandSequence::BusyScope busy(m_seq);
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("battery life");
    m_seq.ForgetFault();
    // Reset here so that PingsSent and the record count only this run's pings.
    m_pingsSent = 0;
    // The previous run's estimate and advice are cleared before anything is sent.
    m_view.ShowResult(QString(), BattLifeView::Advice::None);
    m_view.SetState(State::Measuring, QString());
    const clsSettings* settings = services().settings;
    bool shown = false;
    // This stays the failure text unless the run proves unsupported or reaches a voltage.
    QString endText = QString::fromLatin1(BattLifeText::Failed);
    m_seq.TrapThen(
        "cmdGetLifeErrorHandler",
        [&] {
            // A failed firmware refresh ends the body; the outcome is settled by the fault check
            // after TrapThen.
            if (RefreshFirmware(m_seq, m_objects) != Result::Ok)
                return;
            const int16_t fw = m_objects.firmware.FWVersion();
            clsBattery& b = m_objects.battery;
            // The type is cleared first, so a skipped or failed type read counts as no type.
            b.setBatteryType(0);
            bool canMeasure = false;
            if (b.EnableOK_BattType(fw) && ReadBatteryType())
                canMeasure = b.CanMeasureLife();
            // Measuring goes ahead if either the firmware enables battery life or the battery type
            // allows it. Only when both refuse does it end as not supported.
            if (!b.EnableOK_BattLife(fw) && !canMeasure) {
                ShowNotSupported();
                endText = QString::fromLatin1(BattLifeText::NotSupported);
                record.finish(Result::NothingSupported);
                return;
            }
            m_view.SetState(State::Pinging, QString());
            // The count comes from the settings file unchecked: a huge one must still stop
            // at Cancel, so every wait listens for it.
            const int pings = settings ? settings->BattLifePings() : 0;
            // Half a second passes before the first ping. A cancel here ends the run with no ping
            // sent.
            if (!Wait(0.5f))
                return;
            // Each cycle is a 0.2 s flash with the indicator lit, then 0.8 s. With 5 pings the
            // pinging takes about 0.5 + 5 × 1.0 = 5.5 s.
            for (int i = 0; i < pings; ++i) {
                Ping();
                m_view.ShowPing(true);
                const bool going = Wait(0.2f);
                // The indicator goes off before the cancel check, so it never stays lit after
                // Cancel.
                m_view.ShowPing(false);
                if (!going || !Wait(0.8f))
                    return;
            }
            m_view.SetState(State::Measuring, QString());
            if (!ReadVoltage())
                return;
            m_seq.TrapThen(
                "ResultsErrorHandler",
                [&] {
                    const int16_t hours =
                        HoursLeft(b.BatteryCount(), settings ? settings->BattLifeTemperature() : 0);
                    // HoursLeft's -1 leaves shown false, so the run is recorded as a fault.
                    if (hours < 0)
                        return;
                    BattLifeView::Advice advice = BattLifeView::Advice::None;
                    // Advice needs the setting on. With threshold 12, 11 hours advises Charge and
                    // 12 hours advises NoNeed; an equal value does not call for charging.
                    if (settings && settings->BattLifeAdvice())
                        advice = hours < settings->BattChargeThreshold()
                                     ? BattLifeView::Advice::Charge
                                     : BattLifeView::Advice::NoNeed;
                    m_view.ShowResult(QString::number(hours) + QStringLiteral(" hours"), advice);
                    // The status panel shows the voltage text, while the result label shows the
                    // hours.
                    endText = QStringLiteral("Voltage = ") +
                              b.BatteryVoltage(b.BatteryCount(), fw, b.BatteryType());
                    shown = true;
                    record.details()["hoursLeft"] = hours;
                    record.details()["pings"] = m_pingsSent;
                    record.setSummary(QStringLiteral("%1 hours left, %2").arg(hours).arg(endText));
                },
                [] {});
        },
        [] {});
    // Every path, including cancel and faults, returns the view to Idle with the final text.
    m_view.SetState(State::Idle, endText);
    if (!shown)
        record.finish(m_seq.CancelRequested()            ? Result::Cancelled
                      : m_seq.FirstFault() != Result::Ok ? m_seq.FirstFault()
                                                         : Result::FaultReported);
    else
        record.finish(Result::Ok);
    return shown;
}
