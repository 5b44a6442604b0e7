/*
 * Runs the timed-release window over a CommandSequence and a clsTimedRelease. Read checks the
 * firmware, then reads the timed-release value and, unless it is disabled, the time left; the view
 * goes from Busy to Ready, or back to NotRead on any failure. Write checks the typed hours, sends
 * them or the disabled value, then reads the unit back to verify. Both keep an Operation record:
 * Read its values, and Write its changes and whether a read-back showed them.
 */
#include "tasks/TimedReleaseSequence.h"

#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "params/TimedReleaseFields.h"
#include "tasks/FieldRecord.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"

#include <array>

namespace {
struct Message {
    const char* title;
    const char* text;
};

// The window's messages by number; all exclamation but 6.
const std::array<Message, 7> kMessages{{
    {"Invalid Firmware Version", "Invalid Firmware Version returned"},
    {"Not Supported", "The Transponder firmware does not support this function"},
    {"Invalid Timed Release parameter", "The returned Timed Release parameter is invalid"},
    {"Invalid Time Left parameter", "The returned Timed Release parameter is invalid"},
    {"Invalid Write Decode",
     "The Transponder reply to a Timed Release parameter Write was invalid"},
    {"Invalid Timed Release",
     "Please ensure that the Timed Release value is valid before proceeding"},
    {"Read Parameters", "Please read the parameters"},
}};

// number must be 0 to 6; only message 6 shows the information icon.
void Show(int number) {
    const Message& m = kMessages[size_t(number)];
    services().prompter->message(QString::fromLatin1(m.title), QString::fromLatin1(m.text),
                                 MsgButtons::Ok,
                                 number == 6 ? MsgIcon::Information : MsgIcon::Warning);
}

// The hours as the window shows them, in the hours field's format.
QString Hours(float value) {
    return FieldText::Format(TimedReleaseFields().FindParam(TimedReleaseParam::Hours)->syntax,
                             double(value));
}

using State = TimedReleaseView::State;
} // namespace

TimedReleaseSequence::TimedReleaseSequence(TimedReleaseView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmTimedRelease")) {}

// Uses the firmware version from the last refresh and sends nothing.
bool TimedReleaseSequence::Supported() const {
    return m_timed.EnableOK(m_objects.firmware.FWVersion());
}

// Until a read succeeds, the value is the invalid one and the fields stay blank.
void TimedReleaseSequence::Open() {
    m_timed.setTimedRelease(m_timed.TimedReleaseInvalidValue());
    m_view.ShowOption(-1);
    m_view.ShowHours(QString());
    m_view.ShowTimeLeft(QString());
    m_view.SetState(State::NotRead);
}

// Sends one read, either the time left or the timed release. A link failure returns the reply's
// code unchanged. Only the timed-release read is followed by PauseAndInitialise, whether or not it
// decoded. A bad decode shows message 2 or 3 and returns the decode's code.
Result TimedReleaseSequence::ReadValue(bool timeLeft) {
    return m_seq.Trap(
        timeLeft ? "ReadTimeLeft" : "ReadTimedRelease",
        [&]() -> Result {
            const Encoded command =
                timeLeft ? m_timed.TimeLeftReadEncode() : m_timed.TimedReleaseReadEncode();
            const StepReply reply = m_seq.Send(m_timed, command);
            if (!reply.ok())
                return reply.code;
            const Result code = m_seq.Decoded(
                m_timed, timeLeft
                             ? m_timed.TimeLeftReadDecode(reply.bytes, command.replyLength)
                             : m_timed.TimedReleaseReadDecode(reply.bytes, command.replyLength));
            if (!timeLeft)
                m_seq.PauseAndInitialise();
            if (code != Result::Ok)
                Show(timeLeft ? 3 : 2);
            return code;
        },
        Result::FaultReported);
}

// Values are recorded only for rows whose readOK passes, and none when the read failed. A failed
// read ends as Cancelled when a cancel was requested, otherwise as FaultReported.
bool TimedReleaseSequence::Read() {
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("timedRelease");
    const bool read = ReadSteps();
    const int16_t fw = m_objects.firmware.FWVersion();
    const QJsonObject values = fieldrecord::Values<clsTimedRelease>(
        TimedReleaseFields(), m_timed, fw,
        [&](const auto& row) { return read && TimedReleaseFields().readOK(m_timed, row.param); });
    record.details()["values"] = values;
    record.setSummary(fieldrecord::ReadSummary(TimedReleaseFields(), values));
    if (read)
        record.finish(Result::Ok);
    else
        record.finish(m_seq.CancelRequested() ? Result::Cancelled : Result::FaultReported);
    return read;
}

// The busy scope covers every step. Each stop sets NotRead, in this order: firmware read, version
// 0 (message 0), unsupported firmware (message 1), timed-release read, invalid value (message 2).
// An invalid time left only shows message 3 and still ends Ready.
bool TimedReleaseSequence::ReadSteps() {
    CommandSequence::BusyScope busy(m_seq);
    m_view.ShowHours(QString());
    m_view.ShowTimeLeft(QString());
    m_view.SetState(State::Busy);
    const Result firmware = m_seq.Trap(
        "FirmwareAssignErrorHandler", [&] { return RefreshFirmware(m_seq, m_objects); },
        Result::FaultReported);
    if (firmware != Result::Ok) {
        m_view.SetState(State::NotRead);
        return false;
    }
    if (m_objects.firmware.FWVersion() == 0) {
        Show(0);
        m_view.SetState(State::NotRead);
        return false;
    }
    if (!Supported()) {
        Show(1);
        m_view.SetState(State::NotRead);
        return false;
    }
    if (ReadValue(false) != Result::Ok) {
        m_timed.setTimedRelease(m_timed.TimedReleaseInvalidValue());
        m_view.SetState(State::NotRead);
        return false;
    }
    if (!m_timed.TimedReleaseIsOK()) {
        Show(2);
        m_timed.setTimedRelease(m_timed.TimedReleaseInvalidValue());
        m_view.SetState(State::NotRead);
        return false;
    }
    m_view.ShowHours(Hours(m_timed.TimedRelease()));
    m_view.ShowOption(m_timed.TimedReleaseIsDisabled() ? 1 : 0);
    if (!m_timed.TimedReleaseIsDisabled()) {
        if (ReadValue(true) != Result::Ok) {
            m_view.SetState(State::NotRead);
            return false;
        }
        if (m_timed.TimeLeftIsOK()) {
            m_view.ShowTimeLeft(Hours(m_timed.TimeLeft()));
        } else {
            Show(3);
            m_view.ShowTimeLeft(QString());
        }
    }
    m_view.SetState(State::Ready);
    return true;
}

// Returns true once the write is accepted, even when the read-back disagrees; m_verified tells the
// two cases apart.
bool TimedReleaseSequence::Write(const QString& hoursText, bool disable) {
    Operation record(QStringLiteral("write"));
    record.details()["group"] = QStringLiteral("timedRelease");
    const clsTimedRelease before = m_timed;
    const int16_t fw = m_objects.firmware.FWVersion();
    // The changes from the value last read to the one sent, verified by the read-back.
    QList<fieldrecord::Change> changes;
    bool readBack = false;
    // Captures changes and readBack by reference, so a finish at the validation step records no
    // changes.
    auto finish = [&](Result result) {
        fieldrecord::AddChanges(
            record, changes,
            [&](const fieldrecord::Change& c) {
                return fieldrecord::Shows(TimedReleaseFields(), c, m_timed, fw);
            },
            readBack ? fieldrecord::ReadBack::Done : fieldrecord::ReadBack::None);
        record.finish(result);
    };
    m_verified = false;
    // The typed hours are checked even when disable is set. " 12.5 " trims to 12.5, while "abc"
    // becomes the invalid value and message 5 shows before anything is sent.
    const QString trimmed = hoursText.trimmed();
    m_timed.setTimedRelease(IsNumericText(trimmed) ? float(trimmed.toDouble())
                                                   : m_timed.TimedReleaseInvalidValue());
    if (!m_timed.TimedReleaseIsOK()) {
        Show(5);
        finish(Result::ValidationShown);
        return false;
    }
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetState(State::Busy);
    // The disabled value replaces the hours only after validation, so disabling still needs valid
    // text in the hours box.
    if (disable) {
        m_timed.setTimedRelease(m_timed.TimedReleaseDisabledValue());
        m_view.ShowHours(QString());
    }
    changes = fieldrecord::Changes<clsTimedRelease>(TimedReleaseFields(), before, m_timed, fw, {});
    // The same value written again is still a write.
    if (changes.isEmpty()) {
        // The first row is taken as the hours row, and its before and after then show the same
        // text.
        const FieldInfo<clsTimedRelease>& hours = TimedReleaseFields().rows.first();
        changes << fieldrecord::Change{
            QString::fromLatin1(hours.key), QString::fromLatin1(hours.label),
            QString::fromLatin1(hours.unit), hours.Shown(before, fw), hours.Shown(m_timed, fw)};
    }
    const Result code = m_seq.Trap(
        "WriteTimedRelease",
        [&]() -> Result {
            const Encoded command = m_timed.TimedReleaseWriteEncode();
            const StepReply reply = m_seq.Send(m_timed, command);
            if (!reply.ok())
                return reply.code;
            const Result decoded =
                m_seq.Decoded(m_timed, m_timed.WriteDecode(reply.bytes, command.replyLength));
            if (decoded != Result::Ok)
                Show(4);
            return decoded;
        },
        Result::FaultReported);
    if (code == Result::Ok) {
        // written keeps the value sent before ReadBack overwrites m_timed. Comparing formatted
        // text ignores differences finer than the hours format shows.
        const float written = m_timed.TimedRelease();
        m_seq.PauseAndInitialise();
        m_seq.Pause();
        m_view.ShowTimeLeft(QString());
        // What the unit holds now, read back and shown, rather than a request to read it.
        m_verified = ReadBack() && Hours(m_timed.TimedRelease()) == Hours(written);
        readBack = m_timed.TimedReleaseIsOK();
        m_view.ShowStatus(m_verified ? QStringLiteral("Timed release written, verified.")
                                     : QStringLiteral("Timed release written, but the unit "
                                                      "does not read it back as written."));
        finish(Result::Ok);
        return true;
    }
    // After a failed write, the value is made invalid and message 6 asks the operator to read the
    // parameters again.
    m_timed.setTimedRelease(m_timed.TimedReleaseInvalidValue());
    m_view.SetState(State::NotRead);
    Show(6);
    m_view.SetWritten();
    finish(code);
    return false;
}

// Repeats the value steps of ReadSteps without the firmware checks. A failed or invalid time left
// only leaves that field blank and does not fail the read-back.
bool TimedReleaseSequence::ReadBack() {
    if (ReadValue(false) != Result::Ok || !m_timed.TimedReleaseIsOK()) {
        m_timed.setTimedRelease(m_timed.TimedReleaseInvalidValue());
        m_view.SetState(State::NotRead);
        return false;
    }
    m_view.ShowHours(Hours(m_timed.TimedRelease()));
    m_view.ShowOption(m_timed.TimedReleaseIsDisabled() ? 1 : 0);
    if (!m_timed.TimedReleaseIsDisabled() && ReadValue(true) == Result::Ok &&
        m_timed.TimeLeftIsOK())
        m_view.ShowTimeLeft(Hours(m_timed.TimeLeft()));
    m_view.SetState(State::Ready);
    return true;
}
