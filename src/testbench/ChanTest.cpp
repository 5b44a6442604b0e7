/*
 * Runs a transponder's channel test through a Tonebox. Start checks the settings, clears the run's
 * log, opens a record and readies the serial link and the Tonebox. StartChannel then sets up the
 * current channel of the test list and arms a single-shot timer. Each timer tick runs Tick, which
 * interrogates once, shows and logs the result, and schedules the next tick from the interrogation
 * rate. The operator's buttons only raise request flags; Tick and ServeRequests act on them
 * between interrogations. Each Tonebox step builds a fresh driver whose progress callback pumps
 * events, so presses can arrive mid-step, and the log feeds the CSV export and the record that
 * EndRecord finishes.
 */
#include "testbench/ChanTest.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CsvHeader.h"
#include "core/ErrorHandler.h"
#include "core/Notice.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/ResultCodes.h"
#include "core/SafeFile.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChannelList.h"
#include "testbench/UnitTiming.h"
#include "testbench/clsTonebox.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// Owner name given to the step sequencer built in the constructor.
const char* const kOwner = "frmChanTest";
// Number pattern behind Formatted, used for the times and values in labels, advice and the CSV.
const char* const kNumber = "######0.00";
// The channel-change pulse: one interrogation frequency, nothing to hear.
constexpr float kCcfFrequency = 25510.0f;
// A depth reply's second pulse follows the first by this much plus the depth's own delay.
constexpr float kDepthOffsetMs = 125.0f;
// Pause after a channel change before interrogating; the dual-mode change also adds it to the
// settings' delay between commands.
constexpr float kSettleSeconds = 0.5f;
// Result code for a link exchange the operator cancelled; StartChannel uses it to tell a cancel
// from a real failure, so a cancel leaves no row.
const int32_t kCancelled = code(LinkOutcome::Cancelled);

// Shows a single warning notice with the given title and text.
void Warn(const QString& title, const QString& text) {
    ShowNotices({Notice::message(title, text, MsgIcon::Warning)});
}

// Trimmed so that any padding the pattern leaves does not reach the labels or the CSV cells.
QString Formatted(float value) {
    return FormatNumber(double(value), QString::fromLatin1(kNumber)).trimmed();
}

} // namespace

QString ChanTestText::RateToolTip() {
    return QStringLiteral("Tonebox Interrogation Rate (0 - %1 Seconds) - 0 = fast as possible")
        .arg(ChanTest::MaxRate);
}

// With no passes there is nothing to average, so zero is returned rather than dividing by zero.
double ChanTestSummary::Mean() const {
    return passes > 0 ? sum / passes : 0.0;
}

// Sample standard deviation from the running sums. For example, the values 10 and 12 give sum 22,
// sumOfSquares 244 and mean 11, so the variance is (244 − 2·121)/1 = 2 and the spread is about
// 1.414. A negative variance from rounding is clamped to a spread of 0.
double ChanTestSummary::Spread() const {
    if (passes < 2)
        return 0.0;
    const double mean = Mean();
    const double variance = (sumOfSquares - passes * mean * mean) / (passes - 1);
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

// Binds the timer's tick to Tick, so every timer expiry drives the test through this object.
ChanTest::ChanTest(ChanTestView& view, ChanTestTimer& timer, ProgramObjects& objects,
                   SerialPort* tonebox)
    : m_view(view), m_timer(timer), m_objects(objects), m_tonebox(tonebox),
      m_seq(view, QString::fromLatin1(kOwner)) {
    m_timer.Tick = [this] { Tick(); };
}

ChanTest::~ChanTest() {
    // A window closed under a running test: what ran is kept, as incomplete.
    if (m_record)
        FillRecord();
}

clsSettings& ChanTest::Settings() const {
    return *services().settings;
}

// Leaves the test stopped at the first channel of the list, with no tick pending.
void ChanTest::Load() {
    m_timer.Stop();
    m_index = 0;
    EnableStatus(ChanTestState::Stopped);
}

// The window caption follows the test kind: a depth test or a range test.
QString ChanTest::Caption() const {
    return QString::fromLatin1(Settings().ToneboxDepthTest() ? ChanTestText::DepthCaption
                                                             : ChanTestText::RangeCaption);
}

QString ChanTest::RateText() const {
    return QString::number(Settings().ToneboxInterrogationRate());
}

// Accepts only numeric text within 0..MaxRate, stored as whole seconds. For example, "2.6" is
// stored as 3. The negated range test also rejects a NaN value.
bool ChanTest::RateEntered(const QString& text) {
    if (!IsNumericText(text))
        return false;
    const double value = text.trimmed().toDouble();
    if (!(value >= 0 && value <= MaxRate))
        return false;
    Settings().setToneboxInterrogationRate(int16_t(std::nearbyint(value)));
    return true;
}

QString ChanTest::RateRefusal(const QString& text) {
    return QStringLiteral("The Interrogation Rate is 0 to %1 seconds (0 = as fast as possible): "
                          "\"%2\" was not taken.")
        .arg(MaxRate)
        .arg(text.trimmed());
}

// A list holding a single negative entry means no channels, so it is returned empty.
QVector<int16_t> ChanTest::Channels() const {
    QVector<int16_t> list;
    m_objects.channelTest.TestChanArrayRead(list);
    if (list.size() == 1 && list.first() < 0)
        list.clear();
    return list;
}

// Gives -1 when m_index is outside the list, for example after the list shrank.
int16_t ChanTest::CurrentChannel() const {
    const QVector<int16_t> list = Channels();
    return m_index >= 0 && m_index < list.size() ? list.at(m_index) : int16_t(-1);
}

// ---- states ----------------------------------------------------------------------------

ChanTestControls ChanTest::Controls(ChanTestState state) const {
    // Turns a state into the controls' enabled and visible flags. Start needs Stopped and a
    // non-empty list. Exit is shown while idle or running but is enabled only when stopped. Cancel
    // is shown for link work and waiting, but is enabled only during link work.
    const clsSettings& s = Settings();
    const bool dual = s.TestChanType() == ChannelList::DualModeKind;
    const QVector<int16_t> list = Channels();
    ChanTestControls c;
    const bool stopped = state == ChanTestState::Stopped;
    c.startEnabled = stopped && !list.isEmpty();
    c.stopEnabled = state == ChanTestState::Running;
    c.exitVisible = stopped || state == ChanTestState::Running || state == ChanTestState::Paused;
    c.exitEnabled = stopped;
    c.cancelVisible = state == ChanTestState::RS232Activity || state == ChanTestState::Waiting;
    c.cancelEnabled = state == ChanTestState::RS232Activity;
    if (state == ChanTestState::Running) {
        // With looping on, Previous and Next work whenever there is more than one channel. Without
        // it they stop at the ends: with 3 channels at index 2, Next is disabled.
        const int last = int(list.size()) - 1;
        if (s.TestChanLoop()) {
            c.previousEnabled = c.nextEnabled = list.size() > 1;
        } else {
            c.previousEnabled = m_index > 0;
            c.nextEnabled = m_index < last;
        }
    }
    c.showChannelsEnabled = state == ChanTestState::Running;
    c.selectEnabled = stopped;
    // In a dual-mode list the Select button gives way to the CCF button while the test is not
    // stopped.
    c.selectVisible = stopped || !dual;
    c.ccfVisible = !stopped && dual;
    c.ccfEnabled = state == ChanTestState::Running && dual;
    c.rateEnabled = stopped;
    c.closeAllowed = stopped;
    return c;
}

// Trap returns false when the body faulted; callers such as Request use that to stay idle. The
// default texts are picked by the state's position in the enum (Stopped, Running, Paused,
// RS232Activity, Waiting), so that order must hold. The progress bar is reset on every state
// change.
bool ChanTest::EnableStatus(ChanTestState state, const QString& message) {
    return m_seq.Trap(
        "EnableStatusErrorHandler",
        [&] {
            m_state = state;
            m_view.ShowProgress(0.0f);
            static const char* const texts[] = {
                "Stopped", "Running", "Paused", "RS232 Activity",
                "Waiting for Tonebox timing sequence to finish. Please wait..."};
            const QString trimmed = message.trimmed();
            m_view.ShowState(state,
                             trimmed.isEmpty() ? QString::fromLatin1(texts[int(state)]) : trimmed,
                             Controls(state));
            return true;
        },
        false);
}

// Ends the record and clears every request flag, so that no request carries into the next Start.
void ChanTest::ShowStopped(const QString& why) {
    m_timer.Stop();
    EndRecord();
    m_stopRequest = m_nextRequest = m_previousRequest = m_showRequest = m_ccfRequest = false;
    EnableStatus(ChanTestState::Stopped, why);
}

// ---- the driver ------------------------------------------------------------------------

std::unique_ptr<clsTonebox> ChanTest::Driver() {
    // Each step gets a new driver on the shared Tonebox port. Progress is capped at 1, and pumping
    // events lets Stop, Next and the others arrive during long Tonebox work. The driver's cancel
    // follows ToneboxCancel.
    auto driver = std::make_unique<clsTonebox>(m_tonebox);
    driver->PercentDone = [this](float percent, bool& cancel) {
        m_view.ShowProgress(percent >= 1.0f ? 1.0f : percent);
        if (services().clock)
            services().clock->processEvents();
        cancel = ToneboxCancel();
    };
    driver->CancelRequested = [this] { return ToneboxCancel(); };
    return driver;
}

// True while any operator request waits to be served.
bool ChanTest::AnyRequest() const {
    return m_stopRequest || m_nextRequest || m_previousRequest || m_showRequest || m_ccfRequest;
}

// ---- start -------------------------------------------------------------------------------

void ChanTest::Start() {
    // Checks run cheapest first, and each failure returns before any state of the run is touched.
    clsSettings& s = Settings();
    const int16_t rate = s.ToneboxInterrogationRate();
    if (rate < 0 || rate > MaxRate) {
        Warn(QStringLiteral("Invalid Parameter"), QStringLiteral("Interrogation Rate not valid."));
        return;
    }
    // The depth shown is the delay over the scale: a scale of 0 or less shows nothing true.
    if (s.ToneboxDepthTest() && s.DisplayDepth() && !(s.DepthScale() > 0)) {
        Warn(QStringLiteral("Invalid Parameter"),
             QStringLiteral("Depth Scale not valid. It must be above 0 (Tonebox Parameters)."));
        return;
    }
    // An empty list starts nothing and shows no warning.
    if (Channels().isEmpty())
        return;
    // Channel changes over the serial link need a Tonebox port that is set and differs from the
    // transponder's port.
    if (s.RS232ChanChange() && (s.ToneboxComPort() == 0 || s.ToneboxComPort() == s.TpdrComPort())) {
        Warn(QStringLiteral("Com Port Not Valid"),
             QStringLiteral("The Tonebox Com Port is either not set correctly\r\nor is the same "
                            "as the Transponder's.\r\n\r\nCheck using the Settings Menu on the "
                            "Main Form."));
        return;
    }
    // Counters for a fresh run: the first channel, test number 1, the top row of the table and no
    // failure streak.
    m_index = 0;
    m_testNumber = 1;
    m_row = 0;
    m_failuresInARow = 0;
    m_portFailed = false;
    // Each run has its own rows, log and summary.
    ClearLog();
    m_view.NewRun();
    // Flags and the sequencer's cancel are cleared before the record opens, so that a stop from
    // the last run cannot end this one.
    m_stopRequest = m_nextRequest = m_previousRequest = m_showRequest = m_ccfRequest = false;
    m_seq.ClearCancel();
    BeginRecord();

    // The firmware is read only when the serial link changes channels. A version of 0 counts as
    // unread. The warning is skipped when the read itself failed or the operator stopped it.
    if (s.RS232ChanChange()) {
        EnableStatus(ChanTestState::RS232Activity);
        m_view.ShowStatus(QStringLiteral("Reading Firmware Version..."));
        const bool read =
            m_seq.Guarded("FirmwareAssignErrorHandler", [&] { RefreshFirmware(m_seq, m_objects); });
        if (!read || m_objects.firmware.FWVersion() == 0) {
            if (read && !m_stopRequest)
                Warn(QStringLiteral("Invalid Firmware"),
                     QStringLiteral("Ensure RS232 Comms is available to the Transponder.\r\n\r\n"
                                    "Alternatively, un-check the \"Change Channel using Serial "
                                    "Link\" box."));
            ShowStopped();
            return;
        }
    }

    // Advice about the rate and the depth scale is shown before the Tonebox is set up, and it
    // never blocks the start.
    AdviseOnUnit();

    // The Tonebox is initialised only when its parameters were taken. The driver is released
    // before StartChannel, which makes its own.
    std::unique_ptr<clsTonebox> driver = Driver();
    int32_t result = driver->AssignParameters(s);
    if (result == 0) {
        EnableStatus(ChanTestState::RS232Activity, QStringLiteral("Tonebox Initialising..."));
        result = driver->Initialise();
    }
    driver.reset();
    // A stop pressed during initialisation ends the run here as well.
    if (result != 0 || m_stopRequest) {
        ShowStopped();
        return;
    }
    StartChannel();
}

// ---- advice -------------------------------------------------------------------------------

void ChanTest::AdviseOnUnit() {
    // Joins the advice texts that are not empty into one warning, so the operator sees at most one
    // dialog.
    QStringList advice;
    for (const QString& text : {RateAdvice(), DepthScaleAdvice()})
        if (!text.isEmpty())
            advice << text;
    if (!advice.isEmpty())
        Warn(QStringLiteral("Channel Test"), advice.join(QStringLiteral("\r\n\r\n")));
}

// The unit's timing is read over the link only when that link is in use; otherwise only timing
// already known is used. No timing, or a rate the timing allows, gives no advice. The suggested
// rate is ShortestRate rounded up, so 3.2 becomes 4 seconds.
QString ChanTest::RateAdvice() {
    const clsSettings& s = Settings();
    const std::optional<UnitTiming> unit = UnitTimingOf(
        m_seq, m_objects, s.RS232ChanChange() ? TimingFrom::KnownElseRead : TimingFrom::Known);
    const int16_t rate = s.ToneboxInterrogationRate();
    if (!unit || unit->Allows(rate))
        return {};
    return QStringLiteral("The Interrogation Rate (%1 s) is shorter than the transponder's "
                          "blocking period (%2 s) plus its turn-around time (%3 ms): the "
                          "transponder will not hear every interrogation, and those it misses "
                          "will FAIL. Set the Interrogation Rate to %4 seconds or more.")
        .arg(rate)
        .arg(Formatted(unit->blockSeconds), Formatted(unit->tatMs))
        .arg(int(std::ceil(unit->ShortestRate())));
}

// Needed only when depths are shown. The scales come from the depth model when it was read with a
// scale. Otherwise they are read now over the link, when the firmware can do so.
QString ChanTest::DepthScaleAdvice() {
    const clsSettings& s = Settings();
    if (!s.ToneboxDepthTest() || !s.DisplayDepth())
        return {};
    const int16_t fw = m_objects.firmware.FWVersion();
    const clsDepth& known = m_objects.depth;
    clsDepth read;
    const clsDepth* unit = nullptr;
    if (known.HasBeenRead() &&
        (known.ReadOK(clsDepth::Scale300Param) || known.ReadOK(clsDepth::Scale400Param))) {
        unit = &known;
    } else if (s.RS232ChanChange() && fw != 0 && known.EnableOK(fw, clsDepth::OnOffParam)) {
        const bool status = known.EnableStatusOK(fw);
        m_seq.Guarded("ReadDepthErrorHandler", [&] {
            const StepReply reply = m_seq.Send(read, read.ReadEncode(fw, status),
                                               ExchangeOptions{.displayErrMsg = false});
            if (reply.ok()) {
                read.ReadDecode(reply.bytes, fw, status);
                unit = &read;
            }
            read.TakeNotices();
        });
    }
    if (!unit)
        return {};
    // The scale that applies is the one of the channels' reply kind: HPR300 or HPR400.
    int16_t chanType = 0;
    int16_t lookupFw = 0;
    // A list kind with no lookup arguments gives no advice.
    if (!ChannelList::LookupArgs(s.TestChanType(), chanType, lookupFw))
        return {};
    QStringList differing;
    clsChannel& lookup = m_objects.channelTest;
    // For HPR300 and then HPR400, the scale counts only if the unit read it, it is above 0 and it
    // differs from the settings. It is reported only when some channel of the list replies with
    // that frequency type. For example, a list of HPR400 channels ignores a differing HPR300
    // scale.
    for (const bool hpr400 : {false, true}) {
        const int16_t param = hpr400 ? clsDepth::Scale400Param : clsDepth::Scale300Param;
        const float scale = hpr400 ? unit->Scale400() : unit->Scale300();
        if (!unit->ReadOK(param) || !(scale > 0) || scale == s.DepthScale())
            continue;
        bool used = false;
        for (const int16_t channel : Channels()) {
            int16_t number = 0;
            int16_t freqType = 0;
            float i1 = 0, i2 = 0, r1 = 0, r2 = 0;
            if (lookup.GetChannelNumber(QString::number(channel), chanType, lookupFw, number,
                                        freqType, i1, i2, r1, r2) == 0)
                used = used || freqType == (hpr400 ? FreqTypes::HPR400 : FreqTypes::HPR300);
        }
        // The lookup's notices are taken and dropped, so they are not shown later.
        lookup.TakeNotices();
        if (used)
            differing << QStringLiteral("%1 %2 ms/m")
                             .arg(hpr400 ? QStringLiteral("HPR400") : QStringLiteral("HPR300"),
                                  FormatNumber(double(scale), QStringLiteral("0.000")));
    }
    if (differing.isEmpty())
        return {};
    return QStringLiteral("The depth scale of the Tonebox parameters (%1 ms/m) differs from the "
                          "transponder's (%2): the depths shown will not be the transponder's. "
                          "Set the Depth Scale in the Tonebox parameters to the transponder's.")
        .arg(FormatNumber(double(s.DepthScale()), QStringLiteral("0.000")),
             differing.join(QStringLiteral(", ")));
}

// Readies the current channel in three steps: configure the Tonebox, change the transponder's
// channel when the link is used, then send the CCF pulse when the list is dual-mode and the
// operator does not own CCF. With ccf set, ConfigureTonebox first tunes to the CCF frequency, and
// CcfPulse retunes to the channel afterwards. The failure's label follows the step that failed.
int32_t ChanTest::StartChannel() {
    m_timer.Stop();
    const clsSettings& s = Settings();
    const bool ccf = s.TestChanType() == ChannelList::DualModeKind && !s.CCFOperatorOnly();
    int16_t channel = -1;
    // channel receives the number the lookup gives for the list entry, and that number is what
    // ChangeChannel writes.
    int32_t result = ConfigureTonebox(ccf, &channel);
    auto failure = ChanTestRecord::Outcome::AccessError;
    if (result == 0 && s.RS232ChanChange()) {
        result = ChangeChannel(channel);
        failure = ChanTestRecord::Outcome::ChannelChangeError;
    }
    if (result == 0 && ccf) {
        result = CcfPulse();
        failure = ChanTestRecord::Outcome::AccessError;
    }
    // Any failure or stop ends the run; a row is added only for real failures.
    if (result != 0 || m_stopRequest) {
        // A unit or Tonebox gone silent leaves its mark in the rows and the log; the
        // operator's own stop does not.
        if (result != 0 && result != kCancelled && !m_stopRequest)
            ShowStartFailure(failure);
        ShowStopped();
        return result;
    }
    EnableStatus(ChanTestState::Running);
    // Ticks begin after FirstTickMs; from then on Tick schedules itself.
    m_timer.Start(FirstTickMs);
    return 0;
}

// Sets the Tonebox either to the CCF frequency with zeros for the rest, or to the four figures the
// channel lookup returns. A failure to show the Waiting state is reported as FaultReported without
// touching the Tonebox.
int32_t ChanTest::ConfigureTonebox(bool ccf, int16_t* channelOut) {
    if (!EnableStatus(ChanTestState::Waiting,
                      ccf ? QStringLiteral("Sending CCF pulse. Please wait...")
                          : QStringLiteral("Tonebox Configuring. Please wait...")))
        return code(Result::FaultReported);
    std::unique_ptr<clsTonebox> driver = Driver();
    const clsSettings& s = Settings();
    int32_t result = driver->AssignParameters(s);
    if (result != 0)
        return result;
    int16_t chanType = 0;
    int16_t fw = 0;
    // A list kind with no lookup arguments fails with NoChannelDigits.
    if (!ChannelList::LookupArgs(s.TestChanType(), chanType, fw))
        return clsChannel::NoChannelDigits;
    int16_t number = 0;
    int16_t freqType = 0;
    float i1 = 0, i2 = 0, r1 = 0, r2 = 0;
    clsChannel& lookup = m_objects.channelTest;
    const int16_t code = lookup.GetChannelNumber(QString::number(CurrentChannel()), chanType, fw,
                                                 number, freqType, i1, i2, r1, r2);
    // Unlike the advice lookups, these notices are shown, because they explain a failing start.
    ShowNotices(lookup.TakeNotices());
    if (code != 0)
        return code;
    if (channelOut)
        *channelOut = number;
    // Outside a depth test the fourth figure is zeroed before it reaches Configure.
    if (!s.ToneboxDepthTest())
        r2 = 0;
    result = ccf ? driver->Configure(kCcfFrequency, 0, 0, 0) : driver->Configure(i1, i2, r1, r2);
    return result;
}

// Starts the Tonebox without its depth flag, which fires the pulse at the frequency already set,
// then waits CCFDelay and retunes to the current channel. The driver is released before the wait.
int32_t ChanTest::CcfPulse() {
    std::unique_ptr<clsTonebox> driver = Driver();
    int32_t result = driver->AssignParameters(Settings());
    if (result == 0)
        result = driver->StartTonebox(false);
    driver.reset();
    if (result != 0)
        return result;
    Delay(Settings().CCFDelay());
    return ConfigureTonebox(false);
}

// ---- the transponder's channel ------------------------------------------------------------

int32_t ChanTest::ChangeChannel(int16_t channel) {
    // Main lists write the channel as a serial-link channel. Dual-mode lists write it as a
    // dual-mode channel and then re-initialise the transponder between two pauses; for example, a
    // delay between commands of 0.3 s gives two 0.8 s pauses. Any other kind fails with
    // ReplyNotDecimal.
    EnableStatus(ChanTestState::RS232Activity,
                 QStringLiteral("Sending Channel-Change command via Serial Link..."));
    const clsSettings& s = Settings();
    int32_t result = 0;
    const bool ok = m_seq.Guarded("ChangeChannelErrorHandler", [&] {
        switch (s.TestChanType()) {
        case ChannelList::MainKind:
            result = ChanWrite(channel, clsChannel::SerialLink);
            break;
        case ChannelList::DualModeKind: {
            result = ChanWrite(channel, clsChannel::DualMode);
            if (result != 0)
                break;
            const float pause = kSettleSeconds + s.DelayBetweenCmds();
            m_view.ShowStatus(QStringLiteral("Initialising Transponder."));
            Delay(pause);
            m_seq.Initialise();
            Delay(pause);
            break;
        }
        default:
            result = clsChannel::ReplyNotDecimal;
            break;
        }
    });
    // A fault caught by Guarded becomes FaultReported; a code from the write itself is passed on
    // unchanged.
    if (!ok)
        return code(Result::FaultReported);
    if (result != 0)
        return result;
    // Every successful change ends with kSettleSeconds of settling before any interrogation.
    EnableStatus(ChanTestState::Waiting, QStringLiteral("Transponder settling. Please wait..."));
    Delay(kSettleSeconds);
    return 0;
}

// Puts the channel in the model, encodes the write and sends it without the sequencer's own error
// message. A dual-mode write always stores the channel. A serial-link write stores it only when
// the firmware enables that parameter.
int32_t ChanTest::ChanWrite(int16_t channel, int16_t kind) {
    clsChannel& model = m_objects.channelTest;
    if (kind == clsChannel::DualMode)
        model.setDualModeChan(channel);
    else
        model.setRS232Chan(channel);
    const bool store = kind == clsChannel::DualMode ||
                       model.EnableOK(m_objects.firmware.FWVersion(), clsChannel::SerialLink);
    const StepReply reply =
        m_seq.Send(model, model.WriteEncode(kind, store), ExchangeOptions{.displayErrMsg = false});
    // A cancel is reported as kCancelled, so StartChannel adds no failure row for it.
    if (reply.code == Result::Cancelled)
        return kCancelled;
    // A failed exchange or a reply that will not decode gets one warning and FaultReported.
    if (!reply.ok() || model.WriteDecode(reply.bytes, 1) != 0) {
        Warn(QStringLiteral("Channel Change Invalid"),
             QString::fromLatin1(ChanTestText::ChannelChangeError));
        return code(Result::FaultReported);
    }
    return 0;
}

// ---- interrogation -------------------------------------------------------------------------

int32_t ChanTest::StartToneboxStep(bool& validate) {
    // Checks the detection state before and after starting the Tonebox, and validate ends up as
    // the last check's answer. A port failure is noted only when the step failed, so
    // StopAfterFailure can stop at once.
    std::unique_ptr<clsTonebox> driver = Driver();
    m_view.ShowProgress(0.0f);
    int32_t result = driver->AssignParameters(Settings());
    bool detect = false;
    if (result == 0)
        result = driver->DetectAndValidate(validate, detect);
    if (result == 0)
        result = driver->StartTonebox(Settings().ToneboxDepthTest());
    if (result == 0)
        result = driver->DetectAndValidate(validate, detect);
    m_portFailed = result != 0 && driver->PortFailed();
    return result;
}

// Counts failures in a row; Tick resets the count on a pass. A failed port stops the run at once.
// Otherwise the run stops when the count reaches MaxFailuresInARow: the window is stopped first,
// then the operator is told.
bool ChanTest::StopAfterFailure() {
    ++m_failuresInARow;
    if (m_portFailed) {
        // The port's own message has been shown once: nothing more can go out on it.
        ShowStopped(QStringLiteral("Stopped: the Tonebox's port failed."));
        return true;
    }
    if (m_failuresInARow < MaxFailuresInARow)
        return false;
    const QString why = QStringLiteral("Stopped: the Tonebox failed %1 interrogations in a row.")
                            .arg(m_failuresInARow);
    ShowStopped(why);
    Warn(QStringLiteral("Channel Test Stopped"),
         QStringLiteral("The Tonebox failed %1 interrogations in a row, so the test has "
                        "stopped.\r\n\r\nCheck that the Tonebox is switched on and connected "
                        "to the PC, then press Start.")
             .arg(m_failuresInARow));
    return true;
}

// The timer is stopped at once so that it cannot fire during the work. m_inTick blocks a nested
// tick while events are pumped inside a Tonebox step, and Leave clears it on every return path.
void ChanTest::Tick() {
    m_timer.Stop();
    if (m_inTick)
        return; // a sequence is under way: it restarts the timer itself
    m_inTick = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inTick};
    Clock* clock = services().clock;
    // Start of the tick, used to subtract the time the interrogation took from the wait before the
    // next one.
    float t0 = clock ? clock->secondsSinceMidnight() : 0.0f;
    if (m_stopRequest) {
        ShowStopped();
        return;
    }
    // An interrogation runs only when no request is pending. A request that arrives during the
    // step skips reading its result and goes to ServeRequests instead.
    if (!AnyRequest()) {
        bool validate = false;
        const int32_t r = StartToneboxStep(validate);
        if (m_stopRequest) {
            ShowStopped();
            return;
        }
        if (!AnyRequest()) {
            float t1 = 0;
            float t2 = 0;
            int32_t read = -1;
            if (r == 0) {
                std::unique_ptr<clsTonebox> driver = Driver();
                read = driver->AssignParameters(Settings());
                if (read == 0)
                    read = driver->ReadRangeTable(t1, t2);
                if (read != 0)
                    m_portFailed = driver->PortFailed();
            }
            if (m_stopRequest) {
                ShowStopped();
                return;
            }
            // A failure in either step makes the row an access error.
            const bool failed = r != 0 || read != 0;
            ShowResult(failed, validate, t1, t2);
            if (!failed)
                m_failuresInARow = 0;
            else if (StopAfterFailure())
                return;
        }
        // A request made while the result was shown is served now, not after another tick.
        if (!AnyRequest()) {
            // The next tick comes after the rate minus the time this tick took. For example, a 5 s
            // rate and 1.2 s elapsed give 3800 ms. A rate already used up gives FastTickMs. Across
            // midnight the elapsed time counts as 0, so the full rate is waited.
            float now = clock ? clock->secondsSinceMidnight() : 0.0f;
            if (now < t0)
                t0 = now; // midnight passed
            const float elapsed = now - t0;
            const int16_t rate = Settings().ToneboxInterrogationRate();
            const int ms = elapsed >= rate ? FastTickMs : int((rate - elapsed) * 1000.0f);
            m_timer.Start(ms);
        }
    }
    // While a request is pending the timer has not been restarted above; the handler that serves
    // the request restarts or stops it.
    ServeRequests();
}

// One request is served per call, in this priority: stop, then next or previous (next wins when
// both are set), then show channels, then CCF. Others stay set and are served on the next tick.
void ChanTest::ServeRequests() {
    if (m_stopRequest) {
        ShowStopped();
    } else if (m_nextRequest || m_previousRequest) {
        const int step = m_nextRequest ? 1 : -1;
        m_nextRequest = m_previousRequest = false;
        Move(step);
    } else if (m_showRequest) {
        m_showRequest = false;
        EnableStatus(ChanTestState::Paused, QStringLiteral("Testing paused."));
        // The current index is stored before the channel window opens, so that window can see
        // where the test is.
        Settings().setTestChanIndex(m_index);
        m_view.ShowChannels();
        Resume(ResumeTickMs);
    } else if (m_ccfRequest) {
        m_ccfRequest = false;
        // Sends CCF as StartChannel does: tune to the CCF frequency, pulse, then retune to the
        // channel. A failure stops the run without a row.
        const int32_t result = ConfigureTonebox(true);
        if (result != 0 || CcfPulse() != 0 || m_stopRequest)
            ShowStopped();
        else
            Resume(ResumeTickMs);
    }
}

// With 3 channels at index 2, a step of +1 wraps to 0 when looping and otherwise stays at 2, which
// resumes. A step of −1 from 0 wraps to index 2 when looping. A looping list of one channel
// restarts that channel rather than resuming.
void ChanTest::Move(int step) {
    const int last = int(Channels().size()) - 1;
    int index = m_index + step;
    if (index > last)
        index = Settings().TestChanLoop() ? 0 : m_index;
    if (index < 0)
        index = Settings().TestChanLoop() ? last : m_index;
    if (index == m_index && !(Settings().TestChanLoop() && last == 0)) {
        // Nothing to move to: go on where the test was.
        Resume(ResumeTickMs);
        return;
    }
    m_index = int16_t(index);
    StartChannel();
}

// Shows Running and arms the timer; used after a request that needs no new channel.
void ChanTest::Resume(int ms) {
    EnableStatus(ChanTestState::Running);
    m_timer.Start(ms);
}

// A result that starts the table again clears every row's style first. A pass needs validation, no
// failure and the arrivals. A depth is (t2 − t1 − 125 ms) over the scale: t1 = 100, t2 = 325 and a
// scale of 0.5 ms/m give 200 m. A delay is simply t2 − t1.
void ChanTest::ShowResult(bool failed, bool validated, float t1, float t2) {
    const clsSettings& s = Settings();
    if (m_row == 0) {
        for (int row = 0; row < Rows; ++row)
            m_view.StyleRow(row, ChanTestRowStyle::Cleared);
    }
    ChanTestRecord record;
    record.msecsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    record.testNumber = m_testNumber;
    record.channel = CurrentChannel();
    // A failed interrogation is never logged as validated, whatever the detector said.
    record.validated = validated && !failed;
    record.t1 = t1;
    record.t2 = t2;
    const bool depth = s.ToneboxDepthTest();
    record.kind = !depth             ? ChanTestRecord::Value::Tat
                  : s.DisplayDepth() ? ChanTestRecord::Value::Depth
                                     : ChanTestRecord::Value::Delay;

    ChanTestRow texts;
    texts.testNum = QString::number(m_testNumber);
    texts.chanNum = QStringLiteral("Channel ") + QString::number(record.channel);
    if (failed) {
        texts.validCheck = QString::fromLatin1(ChanTestText::AccessError);
        record.outcome = ChanTestRecord::Outcome::AccessError;
    } else if (validated) {
        texts.validCheck = QString::fromLatin1(ChanTestText::Validated);
        // A pass needs the arrivals the test reads: the reply, and in a depth test the
        // telemetry pulse after it.
        const bool arrived = t1 > 0 && (!depth || t2 > 0);
        if (arrived) {
            switch (record.kind) {
            case ChanTestRecord::Value::Tat:
                record.value = t1;
                texts.tat = QStringLiteral("TAT = ") + Formatted(t1) + QStringLiteral("mSec");
                break;
            case ChanTestRecord::Value::Depth:
                record.value = (t2 - t1 - kDepthOffsetMs) / s.DepthScale();
                texts.tat =
                    QStringLiteral("Depth = ") + Formatted(record.value) + QStringLiteral("m");
                break;
            case ChanTestRecord::Value::Delay:
                record.value = t2 - t1;
                texts.tat =
                    QStringLiteral("Del = ") + Formatted(record.value) + QStringLiteral("mSec");
                break;
            }
            texts.result = QString::fromLatin1(ChanTestText::Pass);
            record.outcome = ChanTestRecord::Outcome::Pass;
        } else {
            texts.result = QString::fromLatin1(ChanTestText::Fail);
            record.outcome = ChanTestRecord::Outcome::Fail;
        }
    } else {
        texts.validCheck = QString::fromLatin1(ChanTestText::NotValidated);
        texts.result = QString::fromLatin1(ChanTestText::Fail);
        record.outcome = ChanTestRecord::Outcome::Fail;
    }
    ShowRecord(texts, record);
}

// A row for a channel that could not be readied: only the test number, the channel and the outcome
// text are set, and the value stays at its default. The log counts it among the access errors.
void ChanTest::ShowStartFailure(ChanTestRecord::Outcome outcome) {
    if (m_row == 0) {
        for (int row = 0; row < Rows; ++row)
            m_view.StyleRow(row, ChanTestRowStyle::Cleared);
    }
    ChanTestRecord record;
    record.msecsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    record.testNumber = m_testNumber;
    record.channel = CurrentChannel();
    record.outcome = outcome;
    const clsSettings& s = Settings();
    record.kind = !s.ToneboxDepthTest() ? ChanTestRecord::Value::Tat
                  : s.DisplayDepth()    ? ChanTestRecord::Value::Depth
                                        : ChanTestRecord::Value::Delay;
    ChanTestRow texts;
    texts.testNum = QString::number(m_testNumber);
    texts.chanNum = QStringLiteral("Channel ") + QString::number(record.channel);
    texts.validCheck = RecordResult(outcome);
    ShowRecord(texts, record);
}

// The table cycles through Rows rows. The new row is styled newest and the one before it previous.
// After the last row, m_row returns to 0, and the next result clears the table. AfterResult is
// called only after the record is logged.
void ChanTest::ShowRecord(const ChanTestRow& texts, const ChanTestRecord& record) {
    m_view.ShowRow(m_row, texts);
    m_view.StyleRow(m_row, ChanTestRowStyle::Newest);
    if (m_row != 0)
        m_view.StyleRow(m_row - 1, ChanTestRowStyle::Previous);
    m_row = (m_row + 1) % Rows;
    ++m_testNumber;
    Record(record);
    if (AfterResult)
        AfterResult(record);
}

// ---- the record ------------------------------------------------------------------------------

void ChanTest::Record(const ChanTestRecord& record) {
    // Appends to the log and updates the channel's summary, creating it on first sight. min and
    // max are seeded by the first pass, and only passes feed the sums behind Mean and Spread.
    m_log.append(record);
    ChanTestSummary* summary = nullptr;
    for (ChanTestSummary& s : m_summary) {
        if (s.channel == record.channel)
            summary = &s;
    }
    if (!summary) {
        m_summary.append(ChanTestSummary{});
        summary = &m_summary.last();
        summary->channel = record.channel;
    }
    ++summary->interrogations;
    switch (record.outcome) {
    case ChanTestRecord::Outcome::Pass:
        summary->min =
            summary->passes == 0 ? record.value : std::min<double>(summary->min, record.value);
        summary->max =
            summary->passes == 0 ? record.value : std::max<double>(summary->max, record.value);
        ++summary->passes;
        summary->sum += record.value;
        summary->sumOfSquares += double(record.value) * record.value;
        break;
    case ChanTestRecord::Outcome::Fail:
        ++summary->fails;
        break;
    case ChanTestRecord::Outcome::AccessError:
    case ChanTestRecord::Outcome::ChannelChangeError:
        ++summary->accessErrors;
        break;
    }
}

// Empties the per-run log and summaries; Start calls it before each run.
void ChanTest::ClearLog() {
    m_log.clear();
    m_summary.clear();
}

QString ChanTest::RecordKind(ChanTestRecord::Value kind) {
    switch (kind) {
    case ChanTestRecord::Value::Tat:
        return QStringLiteral("TAT (ms)");
    case ChanTestRecord::Value::Depth:
        return QStringLiteral("Depth (m)");
    case ChanTestRecord::Value::Delay:
        return QStringLiteral("Delay (ms)");
    }
    return {};
}

QString ChanTest::RecordResult(ChanTestRecord::Outcome outcome) {
    switch (outcome) {
    case ChanTestRecord::Outcome::Pass:
        return QString::fromLatin1(ChanTestText::Pass);
    case ChanTestRecord::Outcome::Fail:
        return QString::fromLatin1(ChanTestText::Fail);
    case ChanTestRecord::Outcome::AccessError:
        return QString::fromLatin1(ChanTestText::AccessError);
    case ChanTestRecord::Outcome::ChannelChangeError:
        return QString::fromLatin1(ChanTestText::ChannelChangeError);
    }
    return {};
}

// The test kind comes from the first logged record. The run's start is that record's time, or the
// current time when the log is empty. Row times are written in local time, and the value is left
// empty for any result other than a pass.
QByteArray ChanTest::Csv() const {
    // The file says which unit, firmware and test it holds, and when the run began.
    const bool depth = !m_log.isEmpty() && m_log.first().kind == ChanTestRecord::Value::Depth;
    const CsvSubject subject{
        m_objects.genStatus.SerialNumber(), m_objects.firmware.Caption(),
        m_objects.genStatus.TypeNumber(),
        depth ? QStringLiteral("Channel Depth Test") : QStringLiteral("Channel Range Test"),
        m_log.isEmpty() ? QDateTime::currentDateTimeUtc()
                        : QDateTime::fromMSecsSinceEpoch(m_log.first().msecsSinceEpoch, Qt::UTC)};
    QByteArray out = CsvHeader(subject, "\r\n") +
                     "Time,Test,Channel,Kind,Validated,t1 (ms),t2 (ms),Value,Result\r\n";
    for (const ChanTestRecord& r : m_log) {
        const bool pass = r.outcome == ChanTestRecord::Outcome::Pass;
        const QString line = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                                 .arg(QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch)
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                 .arg(r.testNumber)
                                 .arg(r.channel)
                                 .arg(RecordKind(r.kind))
                                 .arg(r.validated ? QStringLiteral("Yes") : QStringLiteral("No"))
                                 .arg(Formatted(r.t1))
                                 .arg(Formatted(r.t2))
                                 .arg(pass ? Formatted(r.value) : QString())
                                 .arg(RecordResult(r.outcome));
        out += line.toLatin1() + "\r\n";
    }
    return out;
}

// Writes the CSV in a single call; any failure is reported under this window's name and gives
// false.
bool ChanTest::SaveCsv(const QString& path) const {
    const FileOutcome saved = SafeFile::Write(path, Csv());
    if (saved.ok())
        return true;
    ReportError(saved.number, saved.description, QStringLiteral("SaveResults (frmChanTest)"));
    return false;
}

// ---- the unit records ---------------------------------------------------------------------

namespace {

// A kind with no name is written as its number.
QString ListKindName(int32_t kind) {
    switch (kind) {
    case ChannelList::MainKind:
        return QStringLiteral("main");
    case ChannelList::DualModeKind:
        return QStringLiteral("dual");
    case ChannelList::AlternativeKind:
        return QStringLiteral("alternative");
    }
    return QString::number(kind);
}

QString ValueName(ChanTestRecord::Value kind) {
    switch (kind) {
    case ChanTestRecord::Value::Tat:
        return QStringLiteral("TAT");
    case ChanTestRecord::Value::Depth:
        return QStringLiteral("depth");
    case ChanTestRecord::Value::Delay:
        return QStringLiteral("delay");
    }
    return {};
}

QString ValueUnit(ChanTestRecord::Value kind) {
    return kind == ChanTestRecord::Value::Depth ? QStringLiteral("m") : QStringLiteral("ms");
}

} // namespace

// Any record still open is finished first. The settings recorded are those in force at Start, and
// the planned count is added only when it is above 0.
void ChanTest::BeginRecord() {
    // A run left behind by a window that started again without stopping ends here.
    EndRecord();
    m_endOutcome.clear();
    m_record = std::make_unique<Operation>(QStringLiteral("chantest"));
    const clsSettings& s = Settings();
    const bool depth = s.ToneboxDepthTest();
    QJsonArray channels;
    for (const int16_t channel : Channels())
        channels.append(channel);
    QJsonObject settings{{"kind", depth ? QStringLiteral("depth") : QStringLiteral("range")},
                         {"value", RecordKind(!depth             ? ChanTestRecord::Value::Tat
                                              : s.DisplayDepth() ? ChanTestRecord::Value::Depth
                                                                 : ChanTestRecord::Value::Delay)},
                         {"rate", s.ToneboxInterrogationRate()},
                         {"listKind", ListKindName(s.TestChanType())},
                         {"listFile", s.TestChanFilename()},
                         {"loop", s.TestChanLoop()},
                         {"serialLinkChange", s.RS232ChanChange()},
                         {"channels", channels}};
    if (m_plannedCount > 0)
        settings["count"] = m_plannedCount;
    m_record->details()["settings"] = settings;
}

// Can run more than once, from EndRecord and from the destructor; each call rebuilds the details
// from the log and the summaries. A log with no records is named as TAT.
void ChanTest::FillRecord() {
    if (!m_record)
        return;
    const ChanTestRecord::Value kind =
        m_log.isEmpty() ? ChanTestRecord::Value::Tat : m_log.first().kind;
    const QString name = ValueName(kind);
    const QString unit = ValueUnit(kind);
    QJsonArray interrogations;
    for (const ChanTestRecord& r : m_log) {
        QJsonObject o{
            {"channel", r.channel},
            {"index", r.testNumber},
            {"at", EventTimeText(QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch, Qt::UTC))},
            {"validated", r.validated},
            {"t1", double(r.t1)},
            {"t2", double(r.t2)},
            {"result", RecordResult(r.outcome)}};
        o["value"] = r.outcome == ChanTestRecord::Outcome::Pass ? QJsonValue(double(r.value))
                                                                : QJsonValue(QJsonValue::Null);
        interrogations.append(o);
    }
    QJsonArray channels;
    QStringList failing;
    int passed = 0;
    for (const ChanTestSummary& c : m_summary) {
        QJsonObject o{
            {"channel", c.channel}, {"interrogations", c.interrogations}, {"replies", c.passes},
            {"fails", c.fails},     {"accessErrors", c.accessErrors},     {"passed", c.Passed()}};
        const QString channel = QStringLiteral("Channel %1").arg(c.channel);
        // A channel passes when every interrogation of it passed.
        m_record->addMeasurement(recording::Measurement(channel + QStringLiteral(" replies"),
                                                        c.passes, QString(), c.interrogations,
                                                        c.interrogations, c.Passed()));
        // The mean, minimum and maximum figures exist only for channels with at least one pass.
        if (c.passes > 0) {
            o["mean"] = c.Mean();
            o["min"] = c.min;
            o["max"] = c.max;
            o["spread"] = c.Spread();
            for (const auto& [what, value] :
                 {std::pair{"mean", c.Mean()}, std::pair{"min", c.min}, std::pair{"max", c.max}})
                m_record->addMeasurement(recording::Figure(
                    QStringLiteral("%1 %2 %3").arg(channel, name, QLatin1String(what)), value,
                    unit));
        }
        channels.append(o);
        if (c.Passed())
            ++passed;
        else
            failing << QStringLiteral("%1 %2/%3 replies")
                           .arg(channel)
                           .arg(c.passes)
                           .arg(c.interrogations);
    }
    QJsonObject& details = m_record->details();
    details["channels"] = channels;
    details["interrogations"] = interrogations;
    // The verdict is a pass only when every channel passed; with no channels it is left out.
    if (!m_summary.isEmpty())
        details["verdict"] =
            passed == m_summary.size() ? QStringLiteral("pass") : QStringLiteral("fail");
    constexpr int kNamed = 5;
    // For example: "3 channels, 2 passed; Channel 7 4/5 replies". At most kNamed failing channels
    // are named, followed by ", ..." when more failed.
    QString summary =
        QStringLiteral("%1 %2, %3 passed")
            .arg(m_summary.size())
            .arg(m_summary.size() == 1 ? QStringLiteral("channel") : QStringLiteral("channels"))
            .arg(passed);
    if (!failing.isEmpty()) {
        const int named = std::min<int>(kNamed, int(failing.size()));
        summary +=
            QStringLiteral("; ") + QStringList(failing.mid(0, named)).join(QStringLiteral(", "));
        if (failing.size() > named)
            summary += QStringLiteral(", ...");
    }
    m_record->setSummary(summary);
}

// Fills and finishes the record once, then drops it and the outcome, so a later call does nothing.
void ChanTest::EndRecord() {
    if (!m_record)
        return;
    FillRecord();
    // A stop nobody asked for came from the Tonebox or the link failing.
    m_record->finish(m_endOutcome.isEmpty() ? recording::OutcomeOf(Result::LinkFaultReported)
                                            : m_endOutcome);
    m_record.reset();
    m_endOutcome.clear();
}

// ---- requests ------------------------------------------------------------------------------

void ChanTest::Request(bool& flag) {
    // Shows the wait first; when that fails the request is not taken. Within a tick the tick
    // serves the flag itself, so the timer is only hurried when no tick is running.
    if (!EnableStatus(ChanTestState::Waiting))
        return;
    flag = true;
    // Between interrogations the timer may be minutes away: serve the request now.
    if (!m_inTick && m_timer.Enabled())
        m_timer.Start(0);
}

// The first outcome set is kept. Cancelling the sequencer ends any link exchange in progress, so
// the stop is not kept waiting on it.
void ChanTest::Stop() {
    if (m_endOutcome.isEmpty())
        m_endOutcome = QStringLiteral("stopped");
    m_seq.Cancel();
    Request(m_stopRequest);
}

// Ends like Stop but records the run as finished well rather than as stopped.
void ChanTest::Finish() {
    if (m_endOutcome.isEmpty())
        m_endOutcome = recording::OutcomeOf(Result::Ok);
    m_seq.Cancel();
    Request(m_stopRequest);
}

void ChanTest::Next() {
    Request(m_nextRequest);
}

void ChanTest::Previous() {
    Request(m_previousRequest);
}

void ChanTest::ShowChannels() {
    Request(m_showRequest);
}

void ChanTest::SendCCF() {
    Request(m_ccfRequest);
}

// Raises the stop flag directly, without the Waiting state or a timer restart, because the Cancel
// button is enabled only during link work. The sequence under way checks m_stopRequest and ends
// the run itself.
void ChanTest::Cancel() {
    if (m_endOutcome.isEmpty())
        m_endOutcome = recording::OutcomeOf(Result::Cancelled);
    m_stopRequest = true;
    m_seq.Cancel();
}
