/*
 * Runs the release window's commands over a CommandSequence and a clsRelease. Fitted reads the
 * firmware and release type and asks the operator whether to go ahead when either looks wrong; a
 * Yes is kept for that firmware and type in m_accepted. Arm sets ArmOK and a countdown of
 * ArmSeconds that Tick lowers once a second. Release sends only while armed. The arming's
 * Operation record lives in m_arming from Arm until Release takes it or EndArming finishes it as
 * expired or cancelled; Close writes a record of its own.
 */
#include "tasks/ReleaseSequence.h"

#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"
#include "tasks/ReleaseView.h"

#include <array>
#include <optional>

namespace {
struct ReleaseMessage {
    const char* title;
    const char* text;
    MsgButtons buttons;
    MsgIcon icon;
};

// The window's messages by number.
const std::array<ReleaseMessage, 8> kMessages{{
    {"Release Mechanism",
     "The Transponder firmware either does not support this function\n"
     "or has returned an invalid firmware version.\n\n"
     "Do you wish to override and try anyway?",
     MsgButtons::YesNoDefaultNo, MsgIcon::Question},
    {"Release Mechanism not fitted",
     "The Transponder is either not fitted with a Release Mechanism\n"
     "or has received an invalid communications reply.\n\n"
     "Do you wish to ignore this message and try anyway?",
     MsgButtons::YesNoDefaultNo, MsgIcon::Question},
    {"Release Mechanism Closed", "The command to close (load) the Release Mechanism has been sent.",
     MsgButtons::Ok, MsgIcon::Information},
    {"Released Transponder", "The command to Release the Transponder has been sent.",
     MsgButtons::Ok, MsgIcon::Information},
    {"Release Mechanism Closed?",
     "The command to close (load) the Release Mechanism has been sent\n"
     "but the communication reply indicates a potential error.",
     MsgButtons::Ok, MsgIcon::Warning},
    {"Released?",
     "The command to Release the Transponder has been sent\n"
     "but the communication reply indicates a potential error.",
     MsgButtons::Ok, MsgIcon::Warning},
    {"Cannot Release", "You must select \"Arm\" before Releasing the Transponder.", MsgButtons::Ok,
     MsgIcon::Information},
    // Nothing was sent when the arming lapses: the message says so (it used to read "Timeout:
    // Failed to send Release command.").
    {"Arming expired",
     "The arming expired before Release was pressed: nothing was sent.\n"
     "Select \"Arm\" again to release the Transponder.",
     MsgButtons::Ok, MsgIcon::Information},
}};

// Each value indexes kMessages, so the order here must match the array's eight entries.
enum Msg {
    NotSupported = 0,
    NotFitted = 1,
    Closed = 2,
    Released = 3,
    ClosedWithError = 4,
    ReleasedWithError = 5,
    NotArmed = 6,
    ArmingExpired = 7,
};

// Returns the button the operator pressed. number must be 0 to 7, as std::array's operator[] does
// not check it.
MsgResult Show(Msg number) {
    const ReleaseMessage& m = kMessages[size_t(number)];
    return services().prompter->message(QString::fromLatin1(m.title), QString::fromLatin1(m.text),
                                        m.buttons, m.icon);
}
} // namespace

ReleaseSequence::ReleaseSequence(ReleaseView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmRelease")) {}

// An arming still open when the window goes is recorded as cancelled; with none open, EndArming
// does nothing.
ReleaseSequence::~ReleaseSequence() {
    EndArming(recording::OutcomeOf(Result::Cancelled), QStringLiteral("armed, window closed"));
}

// Only an open arming record is finished. Resetting it afterwards makes later calls do nothing, so
// the Disarm that follows a Cancel or an expiry adds no second outcome.
void ReleaseSequence::EndArming(const QString& outcome, const QString& confirmation) {
    if (!m_arming)
        return;
    m_arming->details()["confirmation"] = confirmation;
    m_arming->setSummary(QStringLiteral("Release of %1: %2").arg(UnitName(), confirmation));
    m_arming->finish(outcome);
    m_arming.reset();
}

void ReleaseSequence::Idle() {
    m_seq.SetBusy(false);
    m_view.SetBusy(false);
}

QString ReleaseSequence::CountText(int seconds) {
    return QStringLiteral("Armed: Release within ") + QString::number(seconds) +
           QStringLiteral(" s");
}

// The bar shows the fraction of time left: 1.0 just after Arm, 0.3 with 3 of 10 seconds left.
void ReleaseSequence::ShowCountdown() {
    m_view.ShowCount(CountText(m_countdown));
    // The bar empties with the time left to press Release.
    m_view.ShowProgress(float(m_countdown) / float(ArmSeconds));
}

QString ReleaseSequence::UnitName() const {
    const QString serial = m_objects.genStatus.SerialNumber().trimmed();
    return serial.isEmpty() ? QStringLiteral("the Transponder on the bench")
                            : QStringLiteral("Transponder ") + serial;
}

void ReleaseSequence::Cancel() {
    // An arming ends at once: no Release may go out in the second before the next tick.
    if (m_release.ArmOK() && !m_seq.Busy()) {
        // Ended here, before Disarm, so the record reads "arming cancelled" rather than Disarm's
        // "arming ended".
        EndArming(recording::OutcomeOf(Result::Cancelled),
                  QStringLiteral("armed, arming cancelled"));
        Disarm();
        Idle();
        m_view.ShowStatus(QStringLiteral("Arming cancelled: nothing was sent."));
        return;
    }
    // Otherwise the request goes to the sequence, where Fitted, Check and Tick see it through
    // CancelRequested.
    m_seq.Cancel();
}

// PreCheck runs this at the start of every Close and Arm, so a new command always ends any arming
// first.
void ReleaseSequence::Disarm() {
    EndArming(recording::OutcomeOf(Result::Cancelled), QStringLiteral("armed, arming ended"));
    m_view.StopTimer();
    m_release.setArmOK(false);
    m_view.ShowCount(QString());
}

// Leaves both the sequence and the view busy; every caller must run Idle afterwards.
bool ReleaseSequence::PreCheck() {
    Disarm();
    m_view.ShowStatus(QString());
    m_seq.SetBusy(true);
    m_seq.ClearCancel();
    m_view.SetBusy(true);
    return Fitted();
}

// Keyed on firmware and release type, with type -1 when the firmware fails EnableOK. After a Yes,
// Fitted goes ahead without asking while the unit answers the same pair. A No clears the stored
// pair, so the next mismatch asks again.
bool ReleaseSequence::GoAheadAnyway(int number, int16_t fw, int16_t type) {
    const std::pair<int16_t, int16_t> unit{fw, type};
    if (m_accepted == unit)
        return true;
    const bool yes = Show(Msg(number)) == MsgResult::Yes;
    if (yes)
        m_accepted = unit;
    else
        m_accepted.reset();
    return yes;
}

// Does nothing while an exchange runs or an arming is live, so it cannot disturb a countdown. A
// cancel during the reads blanks the status instead of reporting ready or not.
void ReleaseSequence::Check() {
    if (m_seq.Busy() || m_release.ArmOK())
        return;
    m_view.ShowStatus(QString());
    m_seq.SetBusy(true);
    m_seq.ClearCancel();
    m_view.SetBusy(true);
    const bool goAhead = Fitted();
    const bool cancelled = m_seq.CancelRequested();
    Idle();
    if (cancelled)
        m_view.ShowStatus(QString());
    else if (goAhead)
        m_view.ShowStatus(QStringLiteral("Ready: Arm, then Release within ") +
                          QString::number(ArmSeconds) + QStringLiteral(" s."));
    else
        m_view.ShowStatus(
            QStringLiteral("No Release Mechanism confirmed: Close and Arm ask again."));
}

bool ReleaseSequence::Fitted() {
    const Result read = m_seq.Trap(
        "FirmwareAssignErrorHandler", [&] { return RefreshFirmware(m_seq, m_objects); },
        Result::FaultReported);
    if (m_seq.CancelRequested())
        return false;
    // fw stays 0 when the firmware read failed. The invalid-version warning shows only when the
    // read succeeded yet returned 0.
    const int16_t fw = read == Result::Ok ? m_objects.firmware.FWVersion() : int16_t(0);
    if (read == Result::Ok && fw == 0)
        services().prompter->message(QStringLiteral("Firmware Version"),
                                     QStringLiteral("Invalid Firmware Version returned."),
                                     MsgButtons::Ok, MsgIcon::Warning);
    if (!m_release.EnableOK(fw))
        return GoAheadAnyway(NotSupported, fw, -1);
    // Reset before the read, so a failed read leaves type 0 and leads to the NotFitted question.
    m_release.setReleaseType(0);
    if (!m_release.EnableOK_ReleaseType(fw))
        return true;
    m_seq.TrapThen(
        "ReadReleaseType",
        [&] {
            const StepReply reply = m_seq.Send(m_release, m_release.ReadEncode_ReleaseType());
            if (!reply.ok()) {
                m_release.setReleaseType(0);
                m_view.ShowStatus(QStringLiteral("Invalid Release Type"));
                return;
            }
            m_seq.Decoded(m_release, m_release.ReadDecode_ReleaseType(reply.bytes));
        },
        [] {});
    if (m_seq.CancelRequested())
        return false;
    // Type 1 goes ahead; any other type, including the 0 left by a failed read, asks message 1 for
    // that firmware and type.
    return m_release.ReleaseType() == 1 ||
           GoAheadAnyway(NotFitted, fw, int16_t(m_release.ReleaseType()));
}

// Sends the close command only when PreCheck agrees. With nothing sent, the record ends as
// Cancelled or ValidationShown; otherwise it ends with the link's result. Returns true only when
// code holds Ok, since an empty optional compares unequal.
bool ReleaseSequence::Close() {
    Operation record(QStringLiteral("release"));
    record.details()["action"] = QStringLiteral("close");
    const bool goAhead = PreCheck();
    std::optional<Result> code; // none: nothing was sent
    if (goAhead)
        code = m_seq.Trap(
            "CloseMechanism",
            [&] {
                return m_seq.Send(m_release, m_release.WriteEncode(clsRelease::CloseCommand)).code;
            },
            Result::FaultReported);
    Idle();
    if (code) {
        Show(*code == Result::Ok ? Closed : ClosedWithError);
        m_view.ShowStatus(QString());
    }
    record.details()["confirmation"] = m_accepted ? QStringLiteral("tried anyway") : QString();
    record.details()["sent"] = code ? QStringLiteral("close") : QString();
    record.setSummary(code ? QStringLiteral("Close sent to %1").arg(UnitName())
                           : QStringLiteral("Close not sent"));
    if (code)
        record.finish(*code);
    else
        record.finish(m_seq.CancelRequested() ? Result::Cancelled : Result::ValidationShown);
    return code == Result::Ok;
}

// PreCheck's Disarm has already finished any earlier arming record before a new one is made. The
// sequence goes idle, but the view is switched by SetArmed rather than SetBusy(false), so only
// Release and the progress Cancel answer during the countdown.
bool ReleaseSequence::Arm() {
    if (!PreCheck()) {
        Idle();
        return false;
    }
    m_seq.SetBusy(false);
    m_release.setArmOK(true);
    m_countdown = ArmSeconds;
    m_view.SetArmed();
    ShowCountdown();
    m_view.ShowStatus(QStringLiteral("Armed to release ") + UnitName() + QLatin1Char('.'));
    m_arming = std::make_unique<Operation>(QStringLiteral("release"));
    m_arming->details()["action"] = QStringLiteral("release");
    m_arming->details()["override"] = m_accepted.has_value();
    m_view.StartTimer();
    return true;
}

// With ArmSeconds 10, nine ticks show 9 down to 1, and the tenth reaches 0 and expires the arming.
// A cancel request on the sequence ends the arming at the next tick.
void ReleaseSequence::Tick() {
    if (!m_release.ArmOK())
        return;
    --m_countdown;
    if (m_seq.CancelRequested())
        m_countdown = 0;
    if (m_countdown < 1) {
        EndArming(QStringLiteral("expired"), QStringLiteral("armed, expired: nothing sent"));
        Disarm();
        Idle();
        m_view.ShowStatus(QString());
        Show(ArmingExpired);
        return;
    }
    ShowCountdown();
}

bool ReleaseSequence::Release() {
    // The timer stops and ArmOK clears before anything is sent, so a tick arriving during the send
    // finds nothing armed and cannot expire it.
    m_view.StopTimer();
    const bool armed = m_release.ArmOK();
    m_release.setArmOK(false);
    m_view.ShowCount(QString());
    if (!armed) {
        Show(NotArmed);
        return false;
    }
    // Takes over the arming's record; a new one is made only when none is open.
    std::unique_ptr<Operation> record = std::move(m_arming);
    if (!record)
        record = std::make_unique<Operation>(QStringLiteral("release"));
    m_seq.SetBusy(true);
    m_seq.ClearCancel();
    m_view.SetBusy(true);
    const Result code = m_seq.Trap(
        "cmdReleaseErrorHandler",
        [&] {
            // The arming window is short: no pause before the release.
            return m_seq.SendNow(m_release, m_release.WriteEncode(clsRelease::ReleaseCommand)).code;
        },
        Result::FaultReported);
    Show(code == Result::Ok ? Released : ReleasedWithError);
    Idle();
    m_view.ShowStatus(QString());
    // m_countdown is unchanged since the last tick, so it gives the seconds that were left when
    // Release was pressed.
    const QString confirmation =
        QStringLiteral("armed, Release pressed with %1 s left").arg(m_countdown);
    record->details()["action"] = QStringLiteral("release");
    record->details()["confirmation"] = confirmation;
    record->details()["sent"] = QStringLiteral("release");
    record->setSummary(QStringLiteral("Release sent to %1 (%2)").arg(UnitName(), confirmation));
    record->finish(code);
    return code == Result::Ok;
}
