/*
 * Runs the transceiver range test against a TransceiverView. Start checks the settings, the
 * channel's telegram data and the firmware, then RunTest sends the channel's telegram alternatives
 * one by one until one yields a range, the alternatives run out, or a cancel or fault ends the
 * run. With the repeat setting on, AfterRun arms the view's repeat timer and each Tick runs
 * another test until Stop ends the run and writes the status line. Every attempt goes into the
 * in-memory log and, while a record is open, into an Operation record that EndRecord fills with
 * JSON details, a range spread and a summary. A session groups several Starts into one record.
 */
#include "transceiver/TransceiverSequence.h"

#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/TelegramFrame.h"
#include "transceiver/TransceiverView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

using TcvrSupport::Msg;
using TcvrSupport::TelegramOutcome;

namespace {
const char* const kFailed = " (Invalid or No Reply)";
// Between repeats the text has always carried one parenthesis too many.
const char* const kFailedRepeating = " (Invalid or No Reply))";

// Seconds since midnight from the services clock, or 0 when no clock is set, so every timing then
// reads as zero.
float Now() {
    return services().clock ? services().clock->secondsSinceMidnight() : 0.0f;
}

// A negative difference means midnight passed between the readings, so a day is added: started
// 86399.5 and now 0.5 give 1.0.
float Since(float started) {
    float elapsed = Now() - started;
    if (elapsed < 0)
        elapsed += 86400.0f;
    return elapsed;
}
} // namespace

// The view and the program objects are held by reference and must outlive the sequence; the owner
// name goes to the CommandSequence.
TransceiverSequence::TransceiverSequence(TransceiverView& view, ProgramObjects& objects,
                                         QString owner)
    : m_view(view), m_objects(objects), m_seq(view, std::move(owner)) {}

// A record still open at destruction is finished as "incomplete" rather than dropped.
TransceiverSequence::~TransceiverSequence() {
    EndRecord(QStringLiteral("incomplete"));
}

// A record left from an earlier single run is closed first, so the next Start's BeginRecord opens
// a fresh one that then stays open across the session's Starts.
void TransceiverSequence::BeginSession() {
    EndRecord(QStringLiteral("incomplete"));
    m_session = true;
    m_sessionOutcome.clear();
}

void TransceiverSequence::EndSession() {
    m_session = false;
    // An empty outcome means no run ended during the session.
    EndRecord(m_sessionOutcome.isEmpty() ? QStringLiteral("incomplete") : m_sessionOutcome);
}

// Outside a session the record is finished at once. Inside one, only the outcome is remembered,
// and it is overwritten only while it is empty or the success text. Runs ending Ok, then "no
// reply", then Ok leave the "no reply" text.
void TransceiverSequence::EndRun(const QString& outcome) {
    if (!m_session) {
        EndRecord(outcome);
        return;
    }
    // The first run that did not succeed names the session's outcome.
    const QString success = TcvrSupport::OutcomeText(TcvrResult::Ok);
    if (m_sessionOutcome.isEmpty() || m_sessionOutcome == success)
        m_sessionOutcome = outcome;
}

void TransceiverSequence::BeginRecord() {
    // Inside a session an open record is kept, so repeats and later Starts add their attempts to
    // it.
    if (m_session && m_record)
        return;
    EndRecord(QStringLiteral("incomplete"));
    m_record = std::make_unique<Operation>(QStringLiteral("range"));
    m_recorded.clear();
    // A chan2 of -1 marks a single channel rather than a Quorvat pair.
    int16_t chan1 = 0, chan2 = -1;
    SelectedChannel(&chan1, &chan2);
    const clsSettings* s = services().settings;
    // The settings are captured as they stand when the record opens, not when it ends.
    QJsonObject& details = m_record->details();
    details["channel"] = ChannelText(chan1, chan2);
    if (s) {
        details["repeat"] = s->RepeatTcvrTest();
        details["speedOfSound"] = double(s->SpeedOfSound());
        details["targetTat"] = double(s->TargetTAT());
    }
}

void TransceiverSequence::EndRecord(const QString& outcome) {
    if (!m_record)
        return;
    const clsSettings* s = services().settings;
    // The unit follows the first attempt's metres flag. With no attempts it follows the settings,
    // and it is metres when no settings exist.
    const bool metres =
        m_recorded.isEmpty() ? (!s || s->DisplayMetres()) : m_recorded.first().metres;
    const QString unit = metres ? QStringLiteral("m") : QStringLiteral("ms");
    QJsonArray attempts;
    QList<double> ranges;
    for (const RangeLogEntry& e : m_recorded) {
        QJsonObject o{{"at", e.time}, {"alternative", e.alternative}, {"result", e.result}};
        // The count and two-way time are written only when the unit returned a count, and the
        // range only when a range was computed.
        if (e.counted) {
            o["count"] = e.count;
            o["twoWayMs"] = double(e.twoWayMs);
        }
        if (e.ranged) {
            o["range"] = double(e.range);
            ranges << double(e.range);
        }
        attempts.append(o);
    }
    QJsonObject& details = m_record->details();
    details["attempts"] = attempts;
    details["count"] = int(ranges.size());
    details["unit"] = unit;
    TcvrSupport::RecordSpread(*m_record, QStringLiteral("range"), QStringLiteral("ranges"), ranges,
                              unit);
    // For example: "Channel 12: 2 of 5 attempts ranged, 101.3 to 104.9 m".
    QString summary = QStringLiteral("Channel %1: %2 of %3 attempts ranged")
                          .arg(details.value("channel").toString())
                          .arg(ranges.size())
                          .arg(m_recorded.size());
    // The minimum and maximum are read only when at least one range exists, since minmax_element
    // on an empty list yields end iterators.
    if (!ranges.isEmpty()) {
        const auto [least, most] = std::minmax_element(ranges.begin(), ranges.end());
        summary +=
            QStringLiteral(", %1 to %2 %3").arg(*least, 0, 'f', 1).arg(*most, 0, 'f', 1).arg(unit);
    }
    m_record->setSummary(summary);
    m_record->finish(outcome);
    // Resetting the record makes a second EndRecord call return early at its null check.
    m_record.reset();
    m_recorded.clear();
}

void TransceiverSequence::SelectedChannel(int16_t* chan1, int16_t* chan2) {
    const clsSettings* s = services().settings;
    // Without settings, channel 0 is used as a single channel.
    if (!s || s->IsPKBTcvrTest()) {
        *chan1 = s ? s->TcvrPKBChannel() : int16_t(0);
        *chan2 = -1;
    } else {
        *chan1 = int16_t(std::clamp<int32_t>(s->QuorvatRxChan(), -1, 32767));
        *chan2 = int16_t(std::clamp<int32_t>(s->QuorvatTxChan(), -1, 32767));
    }
}

QString TransceiverSequence::ChannelText(int16_t chan1, int16_t chan2) {
    if (chan2 == -1)
        return QString::number(chan1);
    // chan1 is the reply channel, chan2 the interrogation: named as the window shows them.
    return QStringLiteral("Interrogation ") + clsTransceiver::QuorvatChanText(chan2) +
           QStringLiteral(" / Reply ") + clsTransceiver::QuorvatChanText(chan1);
}

// Busy is set and any earlier cancel is cleared before the check, so a cancel left from the last
// run does not stop this one. The record opens before the check, so a refused start is still
// recorded.
TcvrResult TransceiverSequence::Start() {
    m_seq.SetBusy(true);
    m_seq.ClearCancel();
    m_active = true;
    m_view.SetActive(true);
    m_view.ShowStatus(QStringLiteral("Active"));
    m_view.ShowRange(QString());
    m_view.ShowProgress(0.0f);
    BeginRecord();
    const TcvrResult check = Check();
    if (check != TcvrResult::Ok) {
        // The check has said what is wrong; no test ran.
        EndRun(check == TcvrResult::Invalid ? QStringLiteral("refused")
                                            : TcvrSupport::OutcomeText(check));
        m_trace.clear();
        // The trace is cleared and Ok passed, so the status reads "Stopped" without the failure
        // suffix.
        Stop(TcvrResult::Ok);
        return check;
    }
    // The start time is taken before the run, so the repeat interval counts from the start of this
    // run.
    const float started = Now();
    const TcvrResult code = RunTest();
    AfterRun(code, started);
    return code;
}

// The checks run in order: settings, channel limits, telegram data, speed of sound, firmware read,
// firmware support, a pause, then the range wait. The first failure is returned.
TcvrResult TransceiverSequence::Check() {
    clsSettings* s = services().settings;
    if (!s)
        return TcvrResult::Invalid;
    int16_t chan1 = 0, chan2 = -1;
    SelectedChannel(&chan1, &chan2);
    if (!clsTransceiver::ChannelIsInLimits(chan1, chan2)) {
        // The channel number goes into the message only for a single channel.
        TcvrSupport::TcvrMsg(Msg::ChannelInvalid, chan2 == -1 ? QString::number(chan1) : QString());
        return TcvrResult::Invalid;
    }
    const TcvrDataFile::Telegrams telegrams =
        TcvrSupport::ReadTelegrams(chan1, chan2, 0, m_seq.Source("GetChannelData"));
    if (!telegrams.found()) {
        // When invalidByte is set, no data-not-found message is shown here.
        if (!telegrams.invalidByte)
            TcvrSupport::TcvrMsg(Msg::DataNotFound);
        return TcvrResult::Invalid;
    }
    // Without a speed of sound every range would read 0.0 metres.
    if (s->DisplayMetres() && !(s->SpeedOfSound() > 0)) {
        TcvrSupport::TcvrMsg(Msg::SpeedOfSoundInvalid);
        return TcvrResult::Invalid;
    }
    const Result read = m_seq.Trap(
        "FirmwareAssignErrorHandler", [&] { return RefreshFirmware(m_seq, m_objects); },
        Result::FaultReported);
    // Cancel is tested before the read's result, so a cancel during the firmware refresh reports
    // Cancelled rather than Firmware.
    if (m_seq.CancelRequested())
        return TcvrResult::Cancelled;
    if (read != Result::Ok)
        return TcvrResult::Firmware;
    const int16_t fw = m_objects.firmware.FWVersion();
    // A version of 0 only warns; EnableOK then decides whether the test can run.
    if (fw == 0 && services().prompter)
        services().prompter->message(QStringLiteral("Firmware Version"),
                                     QStringLiteral("Invalid Firmware Version returned."),
                                     MsgButtons::Ok, MsgIcon::Warning);
    if (!clsTransceiver::EnableOK(fw)) {
        ShowNotSupported();
        return TcvrResult::Invalid;
    }
    m_seq.Pause();
    if (m_seq.CancelRequested())
        return TcvrResult::Cancelled;
    const int16_t wait = s->TargetTpdrRangeWait();
    if (wait < clsTransceiver::RangeWaitMin || wait > clsTransceiver::RangeWaitMax) {
        TcvrSupport::TcvrMsg(Msg::RangeWaitInvalid);
        // An out-of-range wait is reset to the default in the settings and this start is refused,
        // so the next Start passes this check.
        s->setTargetTpdrRangeWait(clsTransceiver::RangeWaitDefault);
        return TcvrResult::Invalid;
    }
    return TcvrResult::Ok;
}

TcvrResult TransceiverSequence::RunTest() {
    clsSettings* s = services().settings;
    int16_t chan1 = 0, chan2 = -1;
    SelectedChannel(&chan1, &chan2);
    m_trace.clear();
    // The telegrams are read again on each run, because a repeat tick calls RunTest without Check.
    const TcvrDataFile::Telegrams telegrams =
        TcvrSupport::ReadTelegrams(chan1, chan2, 0, m_seq.Source("GetChannelData"));
    if (!telegrams.found()) {
        if (!telegrams.invalidByte)
            TcvrSupport::TcvrMsg(Msg::DataNotFound);
        return TcvrResult::Invalid;
    }
    const int count = int(telegrams.alternatives.size());
    // The listen time is the range wait plus the transceiver's extra wait, in the same units as
    // the settings value.
    const float listen = float(s->TargetTpdrRangeWait()) + clsTransceiver::AdditionalWait;
    auto line = [this](const QString& text) { m_view.AddLine(TcvrSupport::TimeOfDay() + text); };

    // ElementNumber gives a 1-based alternative, and AdvanceElement moves it only after a failed
    // attempt. With count 3, attempts 1 and 2 fail and advance; a failure on attempt 3 ends the
    // run.
    for (int attempt = 1;; ++attempt) {
        const int element = TcvrSupport::ElementNumber(count);
        const QByteArray data = telegrams.alternatives.at(element - 1);
        if (data.isEmpty()) {
            TcvrSupport::TcvrMsg(Msg::NoDataBytes);
            return TcvrResult::Invalid;
        }
        m_view.ShowProgress(0.0f);
        const TelegramOutcome out = TcvrSupport::SendTelegram(
            m_seq, m_tcvr, m_tcvr.WriteEncode(data), clsTransceiver::NumOfResultBytes, listen);
        const bool more = attempt < count;
        // Every attempt that went out is logged, in the order the window lists them.
        RangeLogEntry e;
        e.channel = ChannelText(chan1, chan2);
        e.alternative = element;
        e.metres = s->DisplayMetres();
        // Refused returns without a log entry; the other failures log the attempt before
        // returning.
        switch (out.kind) {
        case TelegramOutcome::Kind::Cancelled:
            Log(e, QStringLiteral("Cancelled"));
            return TcvrResult::Cancelled;
        case TelegramOutcome::Kind::Refused:
            return TcvrResult::Invalid;
        case TelegramOutcome::Kind::LinkFault:
            Log(e, QStringLiteral("No acknowledgement from the transceiver"));
            return TcvrResult::Invalid;
        case TelegramOutcome::Kind::NoAck:
            Log(e, QStringLiteral("Invalid Reply from Transceiver"));
            TcvrSupport::TcvrMsg(Msg::InvalidReply);
            return TcvrResult::Invalid;
        case TelegramOutcome::Kind::NoResult:
        case TelegramOutcome::Kind::Result:
            break;
        }
        // The trace lists each result byte as a space and two hex digits, as " 61 A8".
        m_trace.clear();
        for (char b : out.result.left(clsTransceiver::NumOfResultBytes))
            m_trace += QLatin1Char(' ') + Hex2(uint8_t(b));
        RangeResult r;
        const int32_t value =
            TelegramFrame::BigEndianValue(out.result, clsTransceiver::NumOfResultBytes);
        // Only a Result outcome is converted to a range; on NoResult no count or two-way time is
        // stored.
        if (out.kind == TelegramOutcome::Kind::Result) {
            r = ComputeRange(value, s->TargetTAT(), s->SubractTAT(), s->DisplayMetres(),
                             s->SpeedOfSound());
            e.counted = true;
            e.count = value;
            e.twoWayMs = r.twoWayMs;
        }
        if (r.kind == RangeResult::Kind::Range) {
            line(r.line());
            m_view.ShowRange(r.rangeText());
            e.ranged = true;
            e.range = r.range;
            Log(e, r.line());
            m_view.RangeLogged(m_log.last());
            // The first alternative that ranges ends the run; the alternatives after it are not
            // tried.
            return TcvrResult::Ok;
        }
        m_view.ShowRange(QString());
        QString failure;
        if (r.kind == RangeResult::Kind::BelowTAT)
            failure = more ? QStringLiteral(":   Invalid TAT. Trying next channel")
                           : QStringLiteral(":   Invalid Reply (Less than TAT)");
        else
            failure = more ? QStringLiteral(":   Trying different channel")
                           : QStringLiteral(":   No Reply");
        line(failure);
        Log(e, failure);
        // A failure on the last alternative returns Invalid when the reply was below the TAT,
        // otherwise NoReply.
        if (!more)
            return r.kind == RangeResult::Kind::BelowTAT ? TcvrResult::Invalid
                                                         : TcvrResult::NoReply;
        TcvrSupport::AdvanceElement(count);
        // The pause comes after advancing, and cancel is tested after it, so a cancel sent during
        // the pause stops the run before the next telegram goes out.
        m_seq.Pause();
        if (m_seq.CancelRequested())
            return TcvrResult::Cancelled;
    }
}

void TransceiverSequence::Log(RangeLogEntry entry, const QString& result) {
    entry.time = TcvrSupport::TimeOfDay();
    entry.secondsOfDay = Now();
    // The log keeps the line as the window shows it after the time, without the separator.
    entry.result = result.startsWith(QLatin1Char(':')) ? result.mid(1).trimmed() : result;
    if (m_log.isEmpty())
        m_logStarted = QDateTime::currentDateTimeUtc();
    m_log.append(entry);
    if (m_record)
        m_recorded.append(entry);
}

// When nothing has been logged yet, the current time stands as the log's start.
CsvSubject TransceiverSequence::LogSubject() const {
    return {m_objects.genStatus.SerialNumber(), m_objects.firmware.Caption(),
            m_objects.genStatus.TypeNumber(), QStringLiteral("Transponder-to-Transponder Test"),
            m_logStarted.isValid() ? m_logStarted : QDateTime::currentDateTimeUtc()};
}

void TransceiverSequence::AfterRun(TcvrResult code, float started) {
    const clsSettings* s = services().settings;
    // A repeat happens only when settings exist, the repeat is switched on and the run was not
    // cancelled; otherwise the run stops here.
    if (code == TcvrResult::Cancelled || !s || !s->RepeatTcvrTest()) {
        Stop(code);
        return;
    }
    m_view.ShowStatus(m_trace + (code == TcvrResult::Ok ? "" : kFailedRepeating));
    // The interval is the set period minus the run's duration, with a floor of 0.1 s. A period of
    // 5 and a 1.2 s run give 3.8 s, or 3800 ms; a 6 s run gives 100 ms.
    const float interval = std::max(0.1f, float(s->RepeatTcvrTime()) - Since(started));
    m_view.StartRepeat(int(interval * 1000.0f + 0.5f));
}

TcvrResult TransceiverSequence::Tick() {
    // A tick that arrives after Stop does nothing.
    if (!m_active)
        return TcvrResult::Ok;
    // The timer is stopped before the run, and AfterRun restarts it if the repeat continues.
    m_view.StopRepeat();
    if (m_seq.CancelRequested()) {
        m_trace.clear();
        Stop(TcvrResult::Cancelled);
        return TcvrResult::Cancelled;
    }
    // A cancel seen after the pause keeps the last trace on the status line; a cancel seen before
    // the pause clears it.
    m_seq.Pause();
    if (m_seq.CancelRequested()) {
        Stop(TcvrResult::Cancelled);
        return TcvrResult::Cancelled;
    }
    const float started = Now();
    const TcvrResult code = RunTest();
    AfterRun(code, started);
    return code;
}

void TransceiverSequence::Stop(TcvrResult code) {
    EndRun(TcvrSupport::OutcomeText(code));
    m_view.StopRepeat();
    m_active = false;
    m_seq.SetBusy(false);
    m_view.SetActive(false);
    const QString trace = TrimSpaces(m_trace);
    // With no trace and an Ok or Cancelled result the status reads "Stopped". Otherwise it shows
    // the trace, or "Stopped", plus the failure suffix when the result is not Ok: " 61 A8" with
    // NoReply gives " 61 A8 (Invalid or No Reply)".
    if (trace.isEmpty() && (code == TcvrResult::Ok || code == TcvrResult::Cancelled))
        m_view.ShowStatus(QStringLiteral("Stopped"));
    else
        m_view.ShowStatus((trace.isEmpty() ? QStringLiteral("Stopped") : m_trace) +
                          (code == TcvrResult::Ok ? "" : kFailed));
}
