/*
 * Drives the Tonebox test unit over its serial port. AssignParameters range-checks and stores the
 * settings that every later operation reads; Initialise, Configure, StartTonebox,
 * DetectAndValidate and ReadRangeTable then build encoded commands and pass them through
 * SendCommand. SendCommand reopens the port for each command that has text, waits through a
 * clsTpdrComms exchange for the expected reply length, and keeps extra characters in m_surplus for
 * a following listen on a port held open. Faults thrown as AppError reach each operation's catch,
 * pass through Fault, which flags port-level errors in m_portFailed, and then go to the error
 * policy. Each of the five operations clears m_portFailed first, so PortFailed describes only the
 * latest one.
 */
#include "testbench/clsTonebox.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/LinkOutcome.h"
#include "core/Notice.h"
#include "core/Prompter.h"
#include "core/ResultCodes.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "link/ReplyWait.h"
#include "link/clsTpdrComms.h"

#include <limits>

namespace {

// The cancel outcome as a result code, compared against what SendCommand returns to tell an
// operator's stop from a fault.
const int32_t kCancelled = code(LinkOutcome::Cancelled);
// Waits that show no progress pass 0 instead of this period.
constexpr float kProgressPeriod = 0.5f;
// The sequence wait covers the range (and depth) listens and this much more.
constexpr float kSequenceMargin = 0.1f;

// Tail of most settings prompts, put after a line break so the advice reads on its own line.
const char* const kSettingsMenu = "from the Settings menu of the Select Channel(s) to Test form.";
const char* const kLineBreak = "\r\n";

// A fault routed through the error policy: the decision's message, or the report with the
// source. The decision is the operation's result.
int32_t Decide(const AppError& e, const char* source, bool comms) {
    // Comms faults and general faults are judged by separate policies, and the caller picks one
    // through comms.
    const int16_t decision = comms ? CommsErrorDecision(e.number) : GeneralErrorDecision(e.number);
    // A Report decision, or any value outside the Retry..Report range, is reported with its source
    // and answered as Report, so callers only ever get a decision inside that range.
    if (decision == Decision::Report || decision < Decision::Retry || decision > Decision::Report) {
        ReportError(e.number, e.description, QString::fromLatin1(source));
        return Decision::Report;
    }
    return decision;
}

// Written as a negated in-range test so that a NaN, which fails both comparisons, counts as
// outside and is rejected.
bool Outside(float value, float low, float high) {
    return !(value >= low && value <= high);
}

} // namespace

int32_t clsTonebox::Fault(const AppError& e, const char* source, bool comms) {
    // The serial port's own failures (no such device, not open, read failure, ...): the line
    // to the Tonebox is gone or unusable, not just one answer.
    if (e.number >= 8000 && e.number < 8100)
        m_portFailed = true;
    return Decide(e, source, comms);
}

SerialPort* clsTonebox::Port() const {
    // The port given at construction wins; otherwise the shared services port is looked up on
    // every call.
    return m_port ? m_port : services().toneboxPort;
}

// ---- parameters ------------------------------------------------------------------------

int32_t clsTonebox::AssignParameters(int32_t intComPort, float sngRangeWait, float sngDepthWait,
                                     float sngMemReadTime, float sngMemWriteTime, float sngTxAtten,
                                     float sngRxAtten, int16_t intGoAttempts, float sngValidateTime,
                                     int32_t intSampleTime, float sngTxPulseWidth1,
                                     float sngTxPulseWidth2, float sngHPR400PulsePeriod) {
    // Values are stored before they are checked, so a rejected set still replaces the earlier one;
    // only the returned code tells the caller not to go on.
    m_intComPort = intComPort;
    m_sngRangeWait = sngRangeWait;
    m_sngDepthWait = sngDepthWait;
    m_sngMemReadTime = sngMemReadTime;
    m_sngMemWriteTime = sngMemWriteTime;
    m_sngTxAtten = sngTxAtten;
    m_sngRxAtten = sngRxAtten;
    m_intGoAttempts = intGoAttempts;
    m_sngValidateTime = sngValidateTime;
    m_intSampleTime = intSampleTime;
    m_sngTxPulseWidth1 = sngTxPulseWidth1;
    m_sngTxPulseWidth2 = sngTxPulseWidth2;
    m_sngHPR400PulsePeriod = sngHPR400PulsePeriod;

    const QString settingsMenu = QLatin1String(kLineBreak) + QLatin1String(kSettingsMenu);
    const QString time = QStringLiteral("Check that a valid time is selected ") + settingsMenu;
    const QString value = QStringLiteral("Check that a valid value is selected ") + settingsMenu;
    const QString atten = QStringLiteral("Check that a valid Attenuation value is selected ");
    const QString width =
        QStringLiteral("Check that a valid Pulse Width value is selected ") + settingsMenu;
    // One row per parameter: the failure test, the warning title and the advice shown.
    struct Check {
        bool failed;
        const char* title;
        QString prompt;
    };
    // Rows are tested top to bottom and only the first failure is shown. For example, a zero com
    // port together with a range wait of 20 s shows only "Invalid Com Port".
    const Check checks[] = {
        {intComPort == 0, "Invalid Com Port",
         QStringLiteral("Check that a valid Tonebox Com Port is selected from the Main Menu.")},
        {Outside(sngRangeWait, 0.1f, 10.0f), "Invalid Tonebox Range Wait Time", time},
        {Outside(sngDepthWait, 0.1f, 10.0f), "Invalid Tonebox Depth Wait Time", time},
        {Outside(sngMemReadTime, 0.0f, 10.0f), "Invalid Tonebox Memory Read Time", time},
        {Outside(sngMemWriteTime, 0.0f, 10.0f), "Invalid Tonebox Memory Write Time", time},
        {Outside(sngTxAtten, 0.0f, 60.0f), "Invalid Tonebox Transmit Attenuation",
         atten + settingsMenu},
        {Outside(sngRxAtten, 0.0f, 60.0f), "Invalid Tonebox Receive Attenuation",
         atten + QLatin1String(kLineBreak)},
        {intGoAttempts < 1 || intGoAttempts > 10, "Invalid Number of Tonebox Retries", value},
        {Outside(sngValidateTime, 0.1f, 10.0f), "Invalid Tonebox Validate Time",
         time + QLatin1String(kLineBreak) + QLatin1String(kLineBreak) +
             QStringLiteral("The Tonebox will display this time from its opening menu by "
                            "pressing C.")},
        {intSampleTime < 0 || intSampleTime > 9, "Invalid Tonebox Sample Time", time},
        {Outside(sngTxPulseWidth1, 0.1f, 20.0f),
         "Invalid HPR300, or 1st HPR400 Tonebox Pulse Width", width},
        {Outside(sngTxPulseWidth2, 0.1f, 20.0f), "Invalid 2nd HPR400 Tonebox Pulse Width", width},
        {Outside(sngHPR400PulsePeriod, 20.0f, 40.0f), "Invalid HPR400 Interrogation Pulse Period",
         value},
    };
    for (const Check& c : checks) {
        if (!c.failed)
            continue;
        ShowNotices({Notice::message(QString::fromLatin1(c.title), c.prompt, MsgIcon::Warning)});
        // One warning, then FaultReported; later rows are not tested.
        return code(Result::FaultReported);
    }
    return code(Result::Ok);
}

int32_t clsTonebox::AssignParameters(const clsSettings& s) {
    // Reads each Tonebox value from the settings and runs the same checks.
    return AssignParameters(s.ToneboxComPort(), s.ToneboxRangeWait(), s.ToneboxDepthWait(),
                            s.ToneboxReadTime(), s.ToneboxWriteTime(), s.ToneboxTxAtten(),
                            s.ToneboxRxAtten(), s.ToneboxGoAttempts(), s.ToneboxValTime(),
                            s.ToneboxSampleTime(), s.ToneboxTxPWidth1(), s.ToneboxTxPWidth2(),
                            s.HPR400Period());
}

// ---- the port ----------------------------------------------------------------------------

void clsTonebox::ClosePort() {
    SerialPort* port = Port();
    // Only an open port is closed, and a missing port is ignored.
    if (port && port->isOpen())
        port->close();
}

int32_t clsTonebox::SendCommand(const Encoded& command, float wait, bool progress,
                                QByteArray& reply, bool keepOpen) {
    // Cleared first so that no path, including a thrown fault, leaves a previous reply in the
    // caller's buffer.
    reply.clear();
    try {
        SerialPort* port = Port();
        if (!port)
            throw AppError(ErrNo::InvalidPortNumber, QStringLiteral("No Tonebox port"));
        // Spaces are trimmed from the frame. An empty result means no command, only a listen on
        // the port as it was left.
        const QByteArray text = TrimSpaces(QString::fromLatin1(command.frame)).toLatin1();
        // A real command always starts on a freshly opened port with the stored number and line
        // settings, and drops any surplus, since leftover characters belong to the previous
        // exchange.
        if (!text.isEmpty()) {
            if (port->isOpen())
                port->close();
            port->setPortNumber(m_intComPort);
            port->setSettings(QString::fromLatin1(Tonebox::LineSettings));
            port->open();
            m_surplus.clear();
        }
        const int16_t expected = command.replyLength;

        LinkOutcome outcome = LinkOutcome::Complete;
        // Example: when "G" is answered with XOFF and XON together, expected 1 leaves XON in
        // m_surplus. The following listen for 1 character is then served at once, without touching
        // the port.
        if (text.isEmpty() && expected > 0 && m_surplus.size() >= expected) {
            reply = m_surplus; // the listen's character came with the last reply
        } else {
            clsTpdrComms link(port);
            if (progress)
                link.PercentDone = [this](float percent, bool& cancel) {
                    if (PercentDone)
                        PercentDone(percent, cancel);
                };
            // Cancel is polled through the link in every wait, whether or not it shows progress.
            link.CancelRequested = [this] { return CancelRequested && CancelRequested(); };
            // Nothing expected: the wait always runs out.
            const auto awaited = expected > 0 ? int16_t(expected - m_surplus.size())
                                              : std::numeric_limits<int16_t>::max();
            // Input is flushed before sending only when there is text to send, so a listen keeps
            // what has already arrived.
            outcome = link.SendAndReceive(
                text, int16_t(text.size()), awaited, wait, progress ? kProgressPeriod : 0.0f,
                ExchangeOptions{
                    .displayErrMsg = false, .flushFirst = !text.isEmpty(), .traceIO = false});
            // Earlier surplus goes first so characters stay in arrival order.
            reply = m_surplus + link.TpdrReply();
        }
        // The surplus has been spent here; only a complete exchange refills it below.
        m_surplus.clear();
        if (!keepOpen)
            ClosePort();

        switch (outcome) {
        case LinkOutcome::Complete:
            // Characters beyond the expected length are kept for a later listen. A two-character
            // reply with expected 1 keeps the first as the reply and moves the second to
            // m_surplus.
            m_surplus = reply.mid(expected);
            reply.truncate(expected);
            return code(Result::Ok);
        case LinkOutcome::Cancelled:
            return kCancelled;
        case LinkOutcome::NoReply:
            // For a pure wait with nothing expected, silence is the normal end; otherwise it is a
            // fault.
            if (expected == 0)
                return code(Result::Ok);
            throw AppError(ErrNo::ToneboxNotResponding, QStringLiteral("Tonebox Not Responding"));
        case LinkOutcome::FaultShown:
        case LinkOutcome::FaultReported:
            // The link fails only when the port itself does, and has said so.
            m_portFailed = true;
            return code(outcome);
        }
        return code(Result::Ok);
    } catch (const AppError& e) {
        try {
            // On a fault the port is still closed unless it was meant to stay open.
            if (!keepOpen)
                ClosePort();
        } catch (const AppError&) {
            // The fault at hand is the one to tell.
        }
        // Send faults are judged by the comms policy, unlike the operation-level handlers.
        return Fault(e, "SendCommandErrorHandler (clsTonebox)", true);
    }
}

int32_t clsTonebox::Write(const Encoded& command, bool progress) {
    QByteArray reply;
    // Waits the fixed memory write time, discards the reply and closes the port afterwards.
    return SendCommand(command, m_sngMemWriteTime, progress, reply, false);
}

void clsTonebox::WaitOut(float seconds, float since) {
    // Both times are clock seconds since midnight; with no clock there is no wait at all.
    Clock* clock = services().clock;
    if (!clock)
        return;
    float now = clock->secondsSinceMidnight();
    // Across midnight the elapsed time cannot be known, so it counts as zero and the full time is
    // waited.
    if (now < since)
        since = now; // midnight passed
    // Example: seconds 3.1, since 100.0, now 101.0 gives 2.1 s left; when the time has already
    // passed, nothing is waited.
    const float left = seconds - (now - since);
    if (left > 0)
        ReplyWait(*clock).run(left, 0.0f);
}

// ---- operations ----------------------------------------------------------------------------

int32_t clsTonebox::Initialise() {
    m_portFailed = false;
    try {
        QByteArray reply;
        struct Step {
            Encoded command;
            float wait;
            bool progress;
        };
        // Steps run in this order, each on a port opened and closed for it; the sample time is
        // written last, with the memory write time.
        const Step steps[] = {
            {KeyCommand(Tonebox::CarriageReturn), 1.0f, true},
            // The opening menu answers the first escape.
            {KeyCommand(Tonebox::Escape, Tonebox::MenuLength), 3.0f, true},
            {KeyCommand(Tonebox::Escape), 3.0f, true},
            {KeyCommand('5'), 0.5f, false},
            {KeyCommand('D'), 0.5f, false},
            {SampleTimeCommand(m_intSampleTime), m_sngMemWriteTime, false},
        };
        int32_t result = code(Result::Ok);
        // The first result other than Ok stops the run and is returned, so a cancel or fault
        // leaves the later keys unsent.
        for (const Step& step : steps) {
            result = SendCommand(step.command, step.wait, step.progress, reply, false);
            if (result != code(Result::Ok))
                break;
        }
        return result;
    } catch (const AppError& e) {
        return Fault(e, "InitialiseErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::Configure(float sngIntFreq1, float sngIntFreq2, float sngReplyFreq1,
                              float sngReplyFreq2) {
    m_portFailed = false;
    try {
        const ToneboxWaveform type = WaveformType(sngIntFreq2, sngReplyFreq1, sngReplyFreq2);
        // A zero first interrogation frequency is refused as a bad waveform before any table is
        // sent.
        if (sngIntFreq1 == 0)
            throw AppError(ErrNo::BadToneboxWaveform, QStringLiteral("Bad Tonebox Waveform"));
        // Tables load attenuation, then frequency, then event, each only after the previous one
        // returned Ok.
        int32_t result = AttenTable(type);
        if (result == code(Result::Ok))
            result = FreqTable(type, sngIntFreq1, sngIntFreq2, sngReplyFreq1, sngReplyFreq2);
        if (result == code(Result::Ok))
            result = OET(type);
        return result;
    } catch (const AppError& e) {
        return Fault(e, "ConfigureErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::AttenTable(ToneboxWaveform type) {
    try {
        Notices notices;
        // The builder reports problems as notices rather than by throwing; they are shown whether
        // or not a command came out.
        const Encoded command = AttenTableCommand(type, m_sngTxAtten, m_sngRxAtten, notices);
        ShowNotices(notices.take());
        if (!command.valid())
            return code(Result::Ok); // an attenuation that cannot be coded has been reported
        return Write(command);
    } catch (const AppError& e) {
        return Fault(e, "AttenTableErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::FreqTable(ToneboxWaveform type, float sngIntFreq1, float sngIntFreq2,
                              float sngReplyFreq1, float sngReplyFreq2) {
    try {
        return Write(
            FreqTableCommand(type, sngIntFreq1, sngIntFreq2, sngReplyFreq1, sngReplyFreq2));
    } catch (const AppError& e) {
        return Fault(e, "FreqTableErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::OET(ToneboxWaveform type) {
    try {
        Notices notices;
        // The event table's timing comes from the stored pulse widths, period and waits.
        const ToneboxTiming timing{m_sngTxPulseWidth1, m_sngTxPulseWidth2, m_sngHPR400PulsePeriod,
                                   m_sngRangeWait, m_sngDepthWait};
        const Encoded command = EventTableCommand(type, timing, notices);
        ShowNotices(notices.take());
        return Write(command);
    } catch (const AppError& e) {
        return Fault(e, "OETErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::StartTonebox(bool blnToneboxDepthTest) {
    m_portFailed = false;
    try {
        // Example: range wait 1.0 and depth wait 2.0 give 3.1 s for a depth test and 1.1 s
        // otherwise.
        const float sequenceWait =
            m_sngRangeWait + kSequenceMargin + (blnToneboxDepthTest ? m_sngDepthWait : 0.0f);
        bool started = false;
        Clock* clock = services().clock;
        for (int16_t attempt = 1; !started && attempt <= m_intGoAttempts; ++attempt) {
            QByteArray reply;
            // Send time, used to wait out the unit's sequence after a cancel; it is 0 without a
            // clock, where WaitOut waits nothing anyway.
            const float sent = clock ? clock->secondsSinceMidnight() : 0.0f;
            // The port stays open so the listen for XON can follow on the same line.
            const int32_t go = SendCommand(GoCommand(), m_sngMemReadTime, false, reply, true);
            if (go == kCancelled) {
                // The unit may have heard "G": its sequence is never cut short.
                ClosePort();
                WaitOut(sequenceWait, sent);
                return kCancelled;
            }
            if (go != code(Result::Ok)) {
                // "G" drew no answer at all (or the port failed): the operator has been told
                // once, and sending it again would only tell him again.
                ClosePort();
                return go;
            }
            int32_t last = go;
            char lastChar = reply.isEmpty() ? '\0' : reply.back();
            // Only a reply of exactly one XOFF means the unit took "G" and is running; the listen
            // below waits for the XON that ends its sequence.
            if (reply == QByteArray(1, Tonebox::Xoff)) {
                const float since = clock ? clock->secondsSinceMidnight() : 0.0f;
                QByteArray end;
                // No text and expected length 1: a listen on the open port, for the whole sequence
                // wait with progress, after which the port is closed.
                last = SendCommand(Encoded{{}, 1, {}}, sequenceWait, true, end, false);
                if (last == kCancelled) {
                    // The unit's sequence is never cut short: the next command waits for it.
                    WaitOut(sequenceWait, since);
                    return kCancelled;
                }
                lastChar = end.isEmpty() ? '\0' : end.back();
            }
            // Any other ending, such as an answer other than XOFF or XON or a listen that ran out,
            // counts as a failed attempt.
            if (lastChar == Tonebox::Xon && last == code(Result::Ok)) {
                started = true;
            } else {
                SerialPort* port = Port();
                if (!port)
                    throw AppError(ErrNo::InvalidPortNumber, QStringLiteral("No Tonebox port"));
                // The port is reopened if needed so that stale input can be discarded before the
                // next "G".
                if (!port->isOpen()) {
                    port->setPortNumber(m_intComPort);
                    port->setSettings(QString::fromLatin1(Tonebox::LineSettings));
                    port->open();
                }
                port->discardBuffers();
                port->close();
            }
            // The port is closed after every attempt, so the next attempt starts on a fresh open.
            ClosePort();
        }
        // Every allowed attempt was used without an XON.
        if (!started)
            throw AppError(ErrNo::NoResponseToGo,
                           QStringLiteral("No response to Tonebox GO Command"));
        return code(Result::Ok);
    } catch (const AppError& e) {
        return Fault(e, "StartToneboxErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::DetectAndValidate(bool& blnValidate, bool& blnDetect) {
    m_portFailed = false;
    try {
        QByteArray reply;
        // Status read with progress, on a port closed afterwards.
        const int32_t read = SendCommand(StatusRead(), m_sngMemReadTime, true, reply, false);
        if (read == kCancelled)
            return kCancelled; // the operator's own stop: nothing to tell
        if (read != code(Result::Ok) && m_portFailed)
            return read; // the port's fault has been told: the flags add nothing to it
        if (read != code(Result::Ok))
            throw AppError(ErrNo::DetectValidateUnreadable,
                           QStringLiteral("Could Not Read the Tonebox's Detect & Validate Flags"));
        // The second and third characters are parsed as hex, so "1F" gives 31. The detect and
        // validate bits are then tested separately.
        const auto status = uint8_t(HexToDecimal(QString::fromLatin1(reply.mid(1, 2))));
        blnDetect = (status & Tonebox::DetectBit) != 0;
        blnValidate = (status & Tonebox::ValidateBit) != 0;
        // The flags are set before the clear is sent, with the status just read. If the write
        // fails, the flags still hold what was read.
        return Write(ClearFlagsCommand(status), true);
    } catch (const AppError& e) {
        return Fault(e, "DetectAndValidateErrorHandler (clsTonebox)", false);
    }
}

int32_t clsTonebox::ReadRangeTable(float& sngArrivalTime1, float& sngArrivalTime2) {
    m_portFailed = false;
    try {
        QByteArray reply;
        const int32_t read = SendCommand(RangeTableRead(), m_sngMemReadTime, false, reply, false);
        if (read == kCancelled)
            return kCancelled; // the operator's own stop: nothing to tell
        if (read != code(Result::Ok) && m_portFailed)
            return read; // the port's fault has been told: the table adds nothing to it
        const QString trimmed = TrimSpaces(QString::fromLatin1(reply));
        // A reply is accepted only if, once trimmed of spaces, it ends in XON.
        if (read != code(Result::Ok) || !trimmed.endsWith(QLatin1Char(Tonebox::Xon)))
            throw AppError(ErrNo::RangeTableUnreadable,
                           QStringLiteral("Could Not Read the Tonebox's Range Table"));
        // The arrival times are decoded with the validate time; the output values are set only on
        // this path.
        DecodeRangeTable(reply, m_sngValidateTime, sngArrivalTime1, sngArrivalTime2);
        return code(Result::Ok);
    } catch (const AppError& e) {
        return Fault(e, "ReadRangeTableErrorHandler (clsTonebox)", false);
    }
}
