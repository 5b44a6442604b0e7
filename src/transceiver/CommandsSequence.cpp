/*
 * Carries one remote command or range/delay interrogation from the checks through to the decoded
 * reply, for the command windows. Run clears the view, opens a record and calls CheckCommand, then
 * asks for release confirmation and calls SendCommand. SendCommand encodes the telegram with
 * m_tcvr, m_status or m_commands and sends it. DecodeReply turns the reply bytes into milliseconds
 * or a message. AfterRun either stops or starts the view's repeat timer, and Tick then sends
 * again. The record in m_record gathers m_values and m_replies until EndRecord. Stop, a new run or
 * the destructor can call EndRecord.
 */
#include "transceiver/CommandsSequence.h"

#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/CommandsView.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/TelegramFrame.h"
#include "transceiver/TransceiverSequence.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

using TcvrSupport::Msg;
using TcvrSupport::TelegramOutcome;

namespace {
// Stop appends this to the status of a failed standard interrogation. AfterRun uses
// kFailedRepeating between repeats instead.
const char* const kFailed = " (Invalid or No Reply)";
const char* const kFailedRepeating = " (Invalid or No Reply))";
const QString kFormat = QStringLiteral("######0.0");

// A missing clock gives 0. Because this counts from midnight, AfterRun has to correct for the
// wrap.
float Now() {
    return services().clock ? services().clock->secondsSinceMidnight() : 0.0f;
}
} // namespace

// The sequence takes the window's name, so the standard and extended windows each get their own.
CommandsSequence::CommandsSequence(CommandsView& view, ProgramObjects& objects, bool extended)
    : m_view(view), m_objects(objects),
      m_seq(view, extended ? QStringLiteral("frmCommands2") : QStringLiteral("frmCommands")),
      m_extended(extended) {}

CommandsSequence::~CommandsSequence() {
    // A run still open here is closed as "incomplete". EndRecord does nothing when no record is
    // open.
    EndRecord(QStringLiteral("incomplete"));
}

// Any record left open by an earlier run is closed first, so each run has exactly one record. The
// delay interrogation is recorded as a "command".
void CommandsSequence::BeginRecord() {
    EndRecord(QStringLiteral("incomplete"));
    const bool release = NeedsConfirmation(m_index);
    m_record = std::make_unique<Operation>(m_index == RangeInterrogation ? QStringLiteral("range")
                                           : release                     ? QStringLiteral("release")
                                                     : QStringLiteral("command"));
    m_values.clear();
    m_replies.clear();
    QJsonObject& details = m_record->details();
    details["command"] = m_index;
    details["window"] = m_extended ? QStringLiteral("extended") : QStringLiteral("standard");
    if (const clsSettings* s = services().settings) {
        if (IsInterrogation()) {
            details["channel"] = QString::number(s->TcvrPKBChannel());
        } else {
            details["address"] = s->AddressCode();
            details["icfChannel"] = s->ICFChannel();
            details["fullAddress"] =
                clsCommands::ComposeFullAddressCode(s->AddressCode(), s->ICFChannel());
        }
    }
}

// Resetting m_record at the end makes a second call a no-op. That lets Run end the record with a
// specific outcome before Stop calls EndRecord again.
void CommandsSequence::EndRecord(const QString& outcome) {
    if (!m_record)
        return;
    QJsonObject& details = m_record->details();
    // The firmware is known once the checks have read it.
    if (m_fw != 0)
        details["commandText"] = CommandText();
    if (!m_trace.trimmed().isEmpty())
        details["reply"] = m_trace.trimmed();
    if (!m_replies.isEmpty())
        details["replies"] = QJsonArray::fromStringList(m_replies);
    // A missing commandText reads as an empty string. The summary then becomes, for example, "text
    // to address: last reply", or just the text and last reply for an interrogation.
    QString summary = details.value("commandText").toString();
    if (m_index == RangeInterrogation) {
        TcvrSupport::RecordSpread(*m_record, QStringLiteral("2-way range"),
                                  QStringLiteral("ranges"), m_values, QStringLiteral("ms"));
        details["count"] = int(m_values.size());
    } else if (m_index == DelayInterrogation) {
        TcvrSupport::RecordSpread(*m_record, QStringLiteral("instrument delay"),
                                  QStringLiteral("delays"), m_values, QStringLiteral("ms"));
        details["count"] = int(m_values.size());
    } else if (details.contains("fullAddress")) {
        summary += QStringLiteral(" to %1").arg(details.value("fullAddress").toString());
    }
    if (!m_replies.isEmpty())
        summary += QStringLiteral(": ") + m_replies.last();
    m_record->setSummary(summary.trimmed());
    m_record->finish(outcome);
    m_record.reset();
}

bool CommandsSequence::NeedsConfirmation(int16_t index) {
    return index == clsCommands::SecondaryRelease || index == clsCommands::PrimaryRelease;
}

// Any nonzero param, or a missing prompter, shows nothing.
void CommandsSequence::MsgCommands(int16_t param) {
    if (param != 0 || !services().prompter)
        return;
    services().prompter->message(QStringLiteral("Invalid Target Beacon Address"),
                                 QStringLiteral("The Target Beacon Address is incorrect\n\n"
                                                "Before sending a Command,\n"
                                                "please enter a valid Address"),
                                 MsgButtons::Ok, MsgIcon::Warning);
}

QString CommandsSequence::CommandText() const {
    return clsCommands::GetCommandText(m_index, m_fw);
}

// Every log line begins with the time of day, which is why callers start their text with ":   ".
void CommandsSequence::Line(const QString& text) {
    m_view.AddLine(TcvrSupport::TimeOfDay() + text);
}

// BeginRecord comes before the checks, so a refused or cancelled run is recorded too. The
// confirmation follows CheckCommand because the question names CommandText, which needs the
// firmware version read there.
TcvrResult CommandsSequence::Run(int16_t index) {
    m_index = index;
    m_view.ShowReply(0, QString());
    m_view.ShowReply(1, QString());
    m_view.ShowDelayResult(QString());
    m_trace.clear();
    m_lastValue.clear();
    m_seq.SetBusy(true);
    m_seq.ClearCancel();
    m_active = true;
    m_view.ShowProgress(0.0f);
    m_view.SetActive(true);
    m_view.ShowStatus(QStringLiteral("Active"));
    BeginRecord();
    TcvrResult code = CheckCommand();
    if (code == TcvrResult::Ok && NeedsConfirmation(index)) {
        // Who said yes to a release in the water, or that nobody did.
        QString confirmation = QStringLiteral("given on the command line");
        if (!m_releaseConfirmed)
            confirmation = ConfirmRelease() ? QStringLiteral("operator answered Yes")
                                            : QStringLiteral("declined");
        m_record->details()["confirmation"] = confirmation;
        if (confirmation == QLatin1String("declined"))
            code = TcvrResult::Cancelled;
    }
    // Clearing the trace leaves Stop's status as "Stopped". The Stop call below finds the record
    // already ended.
    if (code != TcvrResult::Ok) {
        m_trace.clear();
        EndRecord(code == TcvrResult::Invalid ? QStringLiteral("refused")
                                              : TcvrSupport::OutcomeText(code));
        Stop(code);
        return code;
    }
    // AfterRun subtracts the time taken from this moment from the repeat interval.
    const float started = Now();
    code = SendCommand();
    AfterRun(code, started);
    return code;
}

// A missing prompter or missing settings counts as declined. YesNoDefaultNo keeps Enter from
// sending.
bool CommandsSequence::ConfirmRelease() const {
    // One click, or an Enter meant for something else, must not fire a mechanism in the
    // water: the question names the target and only an explicit Yes sends.
    if (!services().prompter || !services().settings)
        return false;
    const clsSettings& s = *services().settings;
    const QString question = QStringLiteral("Send the ") + CommandText() +
                             QStringLiteral(" command to the target transponder at address ") +
                             QString::number(s.AddressCode()) + QStringLiteral(", channel ") +
                             QString::number(s.ICFChannel()) + QStringLiteral(" (full address ") +
                             clsCommands::ComposeFullAddressCode(s.AddressCode(), s.ICFChannel()) +
                             QStringLiteral(")?\n\nThis acts on the equipment in the water.");
    return services().prompter->message(CommandText(), question, MsgButtons::YesNoDefaultNo,
                                        MsgIcon::Question) == MsgResult::Yes;
}

// The checks run in order: settings, channel (standard window only), firmware read, firmware
// support, telegram data or address, then range wait (standard window only). Each failure is
// reported before it returns.
TcvrResult CommandsSequence::CheckCommand() {
    clsSettings* s = services().settings;
    if (!s)
        return TcvrResult::Invalid;
    m_seq.ClearCancel();
    if (!m_extended && !clsTransceiver::ChannelIsInLimits(s->TcvrPKBChannel(), -1)) {
        TcvrSupport::TcvrMsg(Msg::ChannelInvalid, QString::number(s->TcvrPKBChannel()));
        return TcvrResult::Invalid;
    }
    const Result read = m_seq.Trap(
        "FirmwareAssignErrorHandler", [&] { return RefreshFirmware(m_seq, m_objects); },
        Result::FaultReported);
    // A cancel requested during the firmware read wins over the read's result.
    if (m_seq.CancelRequested())
        return TcvrResult::Cancelled;
    if (read != Result::Ok)
        return TcvrResult::Firmware;
    m_fw = m_objects.firmware.FWVersion();
    // A zero version only warns here. The EnableOK test below decides whether the run goes on.
    if (m_fw == 0 && services().prompter)
        services().prompter->message(QStringLiteral("Firmware Version"),
                                     QStringLiteral("Invalid Firmware Version returned."),
                                     MsgButtons::Ok, MsgIcon::Warning);
    const bool enabled = m_index == RangeInterrogation   ? clsTransceiver::EnableOK(m_fw)
                         : m_index == DelayInterrogation ? clsTcvrStatus::EnableOK(m_fw)
                                                         : clsCommands::EnableOK(m_fw, m_index);
    if (!enabled) {
        ShowNotSupported();
        return TcvrResult::Invalid;
    }
    if (IsInterrogation()) {
        // This only checks that the channel has telegram data. SendCommand reads it again on each
        // attempt.
        const TcvrDataFile::Telegrams t = TcvrSupport::ReadTelegrams(
            s->TcvrPKBChannel(), -1, m_index, m_seq.Source("GetChannelData"));
        if (!t.found()) {
            if (!t.invalidByte)
                TcvrSupport::TcvrMsg(Msg::DataNotFound);
            return TcvrResult::Invalid;
        }
    } else {
        m_view.ShowAddress(clsCommands::ComposeFullAddressCode(s->AddressCode(), s->ICFChannel()));
        // The command object needs the address and channel before it can build a telegram. An
        // empty command string means the address cannot make one.
        m_commands.setAddress(s->AddressCode());
        m_commands.setICFChannel(s->ICFChannel());
        if (m_commands.GetCommandString(s->AddressCode(), s->ICFChannel(), m_index, m_fw)
                .isEmpty()) {
            MsgCommands(0);
            return TcvrResult::Invalid;
        }
    }
    m_seq.Pause();
    if (m_seq.CancelRequested())
        return TcvrResult::Cancelled;
    if (!m_extended) {
        const int16_t wait = s->TargetTpdrRangeWait();
        // A wait out of range is reset to its default and this run is refused, so the next run
        // uses the default.
        if (wait < clsTransceiver::RangeWaitMin || wait > clsTransceiver::RangeWaitMax) {
            TcvrSupport::TcvrMsg(Msg::RangeWaitInvalid);
            s->setTargetTpdrRangeWait(clsTransceiver::RangeWaitDefault);
            return TcvrResult::Invalid;
        }
    }
    return TcvrResult::Ok;
}

TcvrResult CommandsSequence::SendCommand() {
    clsSettings* s = services().settings;
    const QString text = CommandText();
    // The loop only repeats for a standard interrogation whose channel has several telegram
    // alternatives. Each failed attempt moves on to the next one. With 3 alternatives, attempt 3
    // has more false and returns whatever it got.
    for (int attempt = 1;; ++attempt) {
        // The interrogations take the channel's telegram alternatives; a command has one.
        QByteArray data;
        int count = 1;
        if (IsInterrogation()) {
            const TcvrDataFile::Telegrams t = TcvrSupport::ReadTelegrams(
                s->TcvrPKBChannel(), -1, m_index, m_seq.Source("GetChannelData"));
            if (!t.found())
                return TcvrResult::Invalid;
            count = int(t.alternatives.size());
            // ElementNumber gives the current alternative counting from 1, so 1 is subtracted to
            // get the list index.
            data = t.alternatives.at(TcvrSupport::ElementNumber(count) - 1);
            if (data.isEmpty()) {
                TcvrSupport::TcvrMsg(Msg::NoDataBytes);
                return TcvrResult::Invalid;
            }
        }
        m_view.ShowProgress(0.0f);
        m_view.ShowReply(0, text + QStringLiteral(" sent..."));
        m_view.ShowReply(1, QString());
        m_view.ShowDelayResult(QString());
        Line(m_index == RangeInterrogation ? QStringLiteral(":   Getting the Transponder Range...")
             : m_index == DelayInterrogation
                 ? QStringLiteral(":   Getting the Transponder Instrument Status Delay...")
                 : QStringLiteral(":   Transmitting ") + text + QStringLiteral(" command..."));

        TelegramOutcome out;
        // The stored range wait plus each encoder's additional wait becomes the reply timeout.
        const float wait = float(s->TargetTpdrRangeWait());
        if (m_index == RangeInterrogation)
            out = TcvrSupport::SendTelegram(m_seq, m_tcvr, m_tcvr.WriteEncode(data),
                                            clsTransceiver::NumOfResultBytes,
                                            wait + clsTransceiver::AdditionalWait);
        else if (m_index == DelayInterrogation)
            out = TcvrSupport::SendTelegram(m_seq, m_status, m_status.WriteEncode(data),
                                            clsTcvrStatus::NumOfResultBytes,
                                            wait + clsTcvrStatus::AdditionalWait);
        else {
            const Encoded frame = m_commands.WriteEncode(m_index, m_fw);
            out = TcvrSupport::SendTelegram(m_seq, m_commands, frame,
                                            clsCommands::NumOfResultBytes(m_index, m_fw),
                                            wait + m_commands.AdditionalWait(m_index, m_fw));
        }
        // Only a reply or a missing result gets decoded. Cancel, refusal and acknowledgement
        // faults end the attempt loop at once.
        switch (out.kind) {
        case TelegramOutcome::Kind::Cancelled:
            return TcvrResult::Cancelled;
        case TelegramOutcome::Kind::Refused:
            return TcvrResult::Invalid;
        case TelegramOutcome::Kind::LinkFault:
        case TelegramOutcome::Kind::NoAck: {
            TcvrSupport::TcvrMsg(Msg::InvalidReply);
            // A missing acknowledgement shows "Invalid" and a link fault shows "No".
            const QString word = out.kind == TelegramOutcome::Kind::NoAck
                                     ? QStringLiteral("Invalid")
                                     : QStringLiteral("No");
            m_view.ShowReply(1, word + (m_extended ? QStringLiteral(" Transceiver acknowledgement")
                                                   : QStringLiteral(" Tcvr acknowledge")));
            Line(QStringLiteral(":   ") + word + QStringLiteral(" Transceiver acknowledge to ") +
                 text + QStringLiteral(" command"));
            return TcvrResult::Invalid;
        }
        case TelegramOutcome::Kind::NoResult:
        case TelegramOutcome::Kind::Result:
            break;
        }
        const bool more = !m_extended && attempt < count;
        TcvrResult code = TcvrResult::Ok;
        // A standard window decodes a short reply as empty, which counts as no reply. The trace
        // keeps the bytes that did arrive.
        if (out.kind == TelegramOutcome::Kind::NoResult) {
            if (m_extended) {
                Line(QStringLiteral(
                    ":   Less than expected number of bytes returned by Transceiver"));
                m_view.ShowReply(1, QStringLiteral("Invalid/No Transceiver reply"));
                return TcvrResult::NoReply;
            }
            m_trace = HexPairs(out.result);
            code = DecodeReply(QByteArray(), more);
        } else {
            code = DecodeReply(out.result, more);
        }
        // The extended window never retries. A standard run stops at success or after the last
        // alternative, and only a success or the extended window pauses before returning.
        if (m_extended || code == TcvrResult::Ok || !more) {
            if (code == TcvrResult::Ok || m_extended)
                m_seq.Pause();
            return code;
        }
        // The pause and cancel check come before the next alternative is tried.
        TcvrSupport::AdvanceElement(count);
        m_seq.Pause();
        if (m_seq.CancelRequested())
            return TcvrResult::Cancelled;
    }
}

// The wording depends on the window and the reply type. Standard with TypeReply and no reply gives
// the line ":   No Reply (text)" and the label "No Reply".
TcvrResult CommandsSequence::CommandFailure(bool noReply, int16_t type) {
    const QString text = CommandText();
    const bool plain = type == clsCommands::TypeReply;
    QString line, label;
    if (noReply) {
        line = m_extended || !plain ? QStringLiteral(":   No Reply from Target Transponder (")
                                    : QStringLiteral(":   No Reply (");
        label = m_extended ? QStringLiteral("No Reply from Target Transponder")
                : plain    ? QStringLiteral("No Reply")
                           : QStringLiteral("No Reply from Target");
    } else {
        line = m_extended || !plain ? QStringLiteral(":   Invalid Reply from Target Transponder (")
                                    : QStringLiteral(":   Invalid Reply (");
        label = m_extended ? QStringLiteral("Invalid Target Transponder Reply")
                : plain    ? QStringLiteral("Invalid Reply")
                           : QStringLiteral("Invalid Reply from Target");
    }
    Line(line + text + QLatin1Char(')'));
    m_view.ShowReply(1, label);
    return noReply ? TcvrResult::NoReply : TcvrResult::Invalid;
}

TcvrResult CommandsSequence::DecodeReply(const QByteArray& reply, bool more) {
    // An empty reply leaves the trace alone, so the partial bytes SendCommand stored stay visible.
    if (!reply.isEmpty())
        m_trace = HexPairs(reply);
    const QString text = CommandText();
    auto success = [&](const QString& label) {
        m_view.ShowReply(1, label);
        m_view.ShowSuccess();
        return TcvrResult::Ok;
    };

    if (m_index == RangeInterrogation) {
        const int32_t value =
            TelegramFrame::BigEndianValue(reply, clsTransceiver::NumOfResultBytes);
        // An empty reply or the no-reply marker counts as no reply. The log line says another
        // channel is coming when more alternatives remain.
        if (reply.isEmpty() || value == clsTransceiver::TargetTpdrNoReply) {
            m_view.ShowRangeResult(QString());
            Line(more ? QStringLiteral(":   Trying different channel")
                      : QStringLiteral(":   No Reply"));
            return TcvrResult::NoReply;
        }
        // The count is converted with CountSeconds and scaled to milliseconds. Each value joins
        // m_values, so repeats add up in the record.
        const float ms = float(double(value) * clsTransceiver::CountSeconds * 1000.0);
        m_lastValue = FormatNumber(ms, kFormat);
        m_values << double(ms);
        m_replies << m_lastValue + QStringLiteral(" ms");
        m_view.ShowRangeResult(m_lastValue);
        Line(QStringLiteral(":   2-way Range = ") + m_lastValue + QStringLiteral(" mSec"));
        return success(QStringLiteral("Reply Received"));
    }
    if (m_index == DelayInterrogation) {
        // The first value is read from the start of the reply. The second is read from the last
        // NumOf2ndReplyBytes bytes of a full reply: with 8 result bytes and a 4-byte second value,
        // it starts at offset 4. The delay is second minus first, in milliseconds.
        const int32_t first =
            TelegramFrame::BigEndianValue(reply, clsTcvrStatus::NumOf1stReplyBytes);
        const int32_t second = TelegramFrame::BigEndianValue(
            reply.mid(clsTcvrStatus::NumOfResultBytes - clsTcvrStatus::NumOf2ndReplyBytes),
            clsTcvrStatus::NumOf2ndReplyBytes);
        if (reply.size() < clsTcvrStatus::NumOfResultBytes ||
            first == clsTcvrStatus::TargetTpdrNoReply ||
            second == clsTcvrStatus::TargetTpdrNoReply) {
            m_view.ShowDelayResult(QString());
            Line(QStringLiteral(":   Invaid, or No Reply"));
            return TcvrResult::NoReply;
        }
        const float ms = float(double(second - first) * clsTransceiver::CountSeconds * 1000.0);
        m_lastValue = FormatNumber(ms, kFormat);
        m_values << double(ms);
        m_replies << m_lastValue + QStringLiteral(" ms");
        m_view.ShowDelayResult(m_lastValue);
        Line(QStringLiteral(":   Instrument Delay = ") + m_lastValue + QStringLiteral(" mSec"));
        return success(QStringLiteral("Reply Received"));
    }

    // The reply type and its byte count depend on both the command and the firmware.
    const int16_t type = clsCommands::TypeOfCommand(m_index, m_fw);
    const int n = clsCommands::NumOfResultBytes(m_index, m_fw);
    const int32_t value = TelegramFrame::BigEndianValue(reply, n);
    if (reply.isEmpty() || value == clsCommands::TargetTpdrNoReply)
        return CommandFailure(true, type);
    if (type == clsCommands::TypeStatus) {
        // A status reply is a clock count turned into milliseconds. StatusTimeDecode maps it to a
        // message, and an empty message means the delay matched none.
        const float delay = clsCommands::StatusClockPeriod * float(value) * 1000.0f;
        const QString message = clsCommands::StatusTimeDecode(delay);
        if (message.isEmpty()) {
            Line(QStringLiteral(":   Invalid Reply (") + text + QLatin1Char(')'));
            m_view.ShowReply(1, QStringLiteral("Invalid Reply"));
            return TcvrResult::Invalid;
        }
        m_lastValue = message;
        m_replies << message;
        m_view.ShowReply(0, QStringLiteral("Status Message Reply:"));
        m_view.ShowDelayResult(FormatNumber(delay, kFormat));
        Line(QStringLiteral(":   Status Delay = ") + FormatNumber(delay, kFormat) +
             QStringLiteral(" mSec (") + text + QLatin1Char(')'));
        Line(QStringLiteral(":   Status Message = ") + message);
        return success(message + QStringLiteral("  "));
    }
    // Each type has its own range of valid values. Status replies are decoded above, before this
    // test.
    if (value < clsCommands::TargetTpdrValidReplyMin(type) ||
        value > clsCommands::TargetTpdrValidReplyMax(type))
        return CommandFailure(false, type);
    if (type == clsCommands::TypeRelease) {
        const QString message = clsCommands::ReleaseByteDecode(value);
        if (message.isEmpty()) {
            Line(QStringLiteral(":   Invalid Reply (") + text + QLatin1Char(')'));
            m_view.ShowReply(1, QStringLiteral("Invalid Reply"));
            return TcvrResult::Invalid;
        }
        m_lastValue = message;
        m_replies << message;
        m_view.ShowReply(0, QStringLiteral("Release Status:"));
        Line(QStringLiteral(":   Release Status = ") + message);
        return success(message + QStringLiteral("  "));
    }
    // Any other type only needs an in-range value to count as success.
    Line(QStringLiteral(":   Reply received (") + text + QLatin1Char(')'));
    m_lastValue = QStringLiteral("Reply Received");
    m_replies << m_lastValue;
    return success(m_lastValue);
}

// Only a standard interrogation repeats, and only when it was not cancelled and RepeatTcvrTest is
// set. Everything else stops here.
void CommandsSequence::AfterRun(TcvrResult code, float started) {
    const clsSettings* s = services().settings;
    if (m_extended || !IsInterrogation() || code == TcvrResult::Cancelled || !s ||
        !s->RepeatTcvrTest()) {
        Stop(code);
        return;
    }
    m_view.ShowStatus(TrimSpaces(m_trace) + (code == TcvrResult::Ok ? "" : kFailedRepeating));
    // Example of the midnight wrap: started at 86399.5 and now 0.7 gives -86398.8, which becomes
    // 1.2 seconds.
    float elapsed = Now() - started;
    if (elapsed < 0)
        elapsed += 86400.0f;
    // The send time is taken off the repeat period, with 0.1 s as the floor. RepeatTcvrTime 5 with
    // 1.2 s spent gives 3.8 s, which starts a 3800 ms timer.
    const float interval = std::max(0.1f, float(s->RepeatTcvrTime()) - elapsed);
    m_view.StartRepeat(int(interval * 1000.0f + 0.5f));
}

// Does nothing once the run has stopped. The timer is stopped first so no second tick can arrive
// while this one sends. The record stays open across repeats.
TcvrResult CommandsSequence::Tick() {
    if (!m_active)
        return TcvrResult::Ok;
    m_view.StopRepeat();
    if (m_seq.CancelRequested()) {
        Stop(TcvrResult::Cancelled);
        return TcvrResult::Cancelled;
    }
    m_seq.Pause();
    m_trace.clear();
    if (m_seq.CancelRequested()) {
        Stop(TcvrResult::Cancelled);
        return TcvrResult::Cancelled;
    }
    const float started = Now();
    const TcvrResult code = SendCommand();
    AfterRun(code, started);
    return code;
}

// Ends the record, the repeat timer and the busy state. The status shows the last trace, or
// "Stopped" when there is none.
void CommandsSequence::Stop(TcvrResult code) {
    EndRecord(TcvrSupport::OutcomeText(code));
    m_view.StopRepeat();
    m_active = false;
    m_seq.SetBusy(false);
    m_view.SetActive(false);
    QString status = TrimSpaces(m_trace);
    if (status.isEmpty())
        status = QStringLiteral("Stopped");
    if (!m_extended && IsInterrogation() && code != TcvrResult::Ok && code != TcvrResult::Cancelled)
        status += QLatin1String(kFailed);
    m_view.ShowStatus(status);
}
