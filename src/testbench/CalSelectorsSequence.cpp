/*
 * Drives the channel-selector calibration through the states Idle, Adjust, Ready, Writing and
 * Complete, showing each through CalSelectorsView, and keeps each run as an Operation record.
 * Start resets to position 0, asks for the password and, when it is accepted, opens a fresh
 * record; OK moves Adjust to Ready; Calibrate sends one exchange for m_position and on
 * acknowledgement appends it to m_stored and advances. EndRecord finishes and drops the record
 * when a run completes, fails, is aborted, is started again or the object is destroyed, so each
 * record is finished once.
 */
#include "testbench/CalSelectorsSequence.h"

#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Recording.h"

namespace {
// Idle and Complete have no text of their own and fall through to "Stopped".
const char* DefaultStatus(CalState state) {
    switch (state) {
    case CalState::Writing:
        return CalText::Writing;
    case CalState::Adjust:
        return CalText::Adjust;
    case CalState::Ready:
        return CalText::Ready;
    case CalState::Idle:
    case CalState::Complete:
        break;
    }
    return CalText::Stopped;
}
} // namespace

QString CalText::PartialNote(int16_t stored) {
    // Zero or fewer positions give an empty note, which hides it; with 3 stored the note reads
    // "Positions 0 to 2 were stored; positions 3 to 9 keep their earlier values".
    if (stored <= 0)
        return QString();
    const QString kept = stored == 1
                             ? QStringLiteral("Position 0 was stored")
                             : QStringLiteral("Positions 0 to %1 were stored").arg(stored - 1);
    return QStringLiteral("Partial calibration: %1; positions %2 to 9 keep their earlier values. "
                          "Start again to calibrate every position.")
        .arg(kept)
        .arg(stored);
}

CalSelectorsSequence::CalSelectorsSequence(CalSelectorsView& view)
    : m_view(view), m_seq(view, QStringLiteral("frmCalSelectors")) {}

CalSelectorsSequence::~CalSelectorsSequence() {
    // The window closed part-way: what the unit stored is kept, as incomplete.
    EndRecord(QStringLiteral("incomplete"), CalText::PartialNote(m_position));
}

void CalSelectorsSequence::EndRecord(const QString& outcome, const QString& note) {
    // A second call after the record was finished does nothing, since the record is reset at the
    // end.
    if (!m_record)
        return;
    // The summary counts acknowledged positions in m_stored, not m_position; with 4 stored out of
    // the full count it reads "Partial calibration: 4 of N positions stored".
    const int stored = int(m_stored.size());
    QJsonObject& details = m_record->details();
    details["positions"] = SelectorCalibration::Positions;
    details["stored"] = m_stored;
    if (!note.isEmpty())
        details["note"] = note;
    m_record->setSummary(
        stored == SelectorCalibration::Positions
            ? QStringLiteral("Positions 0 to %1 stored").arg(SelectorCalibration::Positions - 1)
        : stored == 0 ? QStringLiteral("No position stored")
                      : QStringLiteral("Partial calibration: %1 of %2 positions stored")
                            .arg(stored)
                            .arg(SelectorCalibration::Positions));
    m_record->finish(outcome);
    m_record.reset();
}

bool CalSelectorsSequence::OfferPassword(const QString& typed) {
    clsSettings* settings = services().settings;
    if (!settings)
        return false;
    const bool accepted = IsCalibrationPassword(typed, settings->CalibrationPasswordHash());
    // A refused password clears the flag too, so a wrong entry cancels an earlier acceptance.
    settings->setChanCalPassword(accepted);
    return accepted;
}

void CalSelectorsSequence::Show(CalState state, const QString& status) {
    m_state = state;
    // A blank or all-space status falls back to the state's default text.
    const QString text = TrimSpaces(status);
    m_view.ShowState(state, text.isEmpty() ? QString::fromLatin1(DefaultStatus(state)) : text);
}

void CalSelectorsSequence::ShowPositionAt(int16_t position) {
    m_view.ShowPosition(position, SelectorCalibration::CalibrateCaption(position));
}

void CalSelectorsSequence::Load() {
    ShowPositionAt(0);
    m_view.ShowPartial(QString());
    Show(CalState::Idle);
}

void CalSelectorsSequence::Start() {
    Show(CalState::Idle);
    m_position = 0;
    ShowPositionAt(0);
    m_view.ShowPartial(QString());
    clsSettings* settings = services().settings;
    if (settings)
        settings->setChanCalPassword(false);
    m_view.AskCalPassword();
    if (settings && settings->ChanCalPassword()) {
        // A run started again over one left part-way ends that one first.
        EndRecord(recording::OutcomeOf(Result::Cancelled), QString());
        m_record = std::make_unique<Operation>(QStringLiteral("calibration"));
        // Each run starts with no stored positions, so the summary counts only this run.
        m_stored = QJsonArray();
        Show(CalState::Adjust);
    } else
        Show(CalState::Idle, QString::fromLatin1(CalText::InvalidPassword));
}

void CalSelectorsSequence::OK() {
    // In any other state the confirmation is ignored.
    if (m_state == CalState::Adjust)
        Show(CalState::Ready);
}

void CalSelectorsSequence::ShowStoppedShort() {
    m_view.ShowPartial(CalText::PartialNote(m_position));
}

Result CalSelectorsSequence::CalibrateWrite() {
    return m_seq.Trap(
        "CalibrateWriteErrorHandler",
        [&]() -> Result {
            const Encoded command = SelectorCalibration::CalibrateEncode(m_position);
            m_view.ShowStatus(command.statusText);
            const StepReply reply = m_seq.Exchange(command);
            // A failed exchange returns its own code without a prompt; only a reply that is not an
            // acknowledgement brings up the warning.
            if (!reply.ok())
                return reply.code;
            if (SelectorCalibration::CalibrateAcknowledged(reply.bytes))
                return Result::Ok;
            if (Prompter* prompter = services().prompter)
                prompter->message(QString::fromLatin1(CalText::InvalidReplyTitle),
                                  QString::fromLatin1(CalText::InvalidReplyText), MsgButtons::Ok,
                                  MsgIcon::Warning);
            return Result::FaultReported;
        },
        Result::FaultReported);
}

Result CalSelectorsSequence::Calibrate() {
    // Only in Ready with no exchange running; anything else is refused as FaultReported without
    // touching the unit.
    if (m_state != CalState::Ready || m_seq.Busy())
        return Result::FaultReported;
    Result result = Result::Ok;
    {
        // The busy scope covers only the write, so the sequence is no longer busy when the states
        // after it are shown.
        CommandSequence::BusyScope busy(m_seq);
        Show(CalState::Writing);
        result = CalibrateWrite();
    }
    if (result != Result::Ok) {
        Show(CalState::Idle, QString::fromLatin1(CalText::Failed));
        ShowStoppedShort();
        // The failed position goes into the details before EndRecord, which finishes and drops the
        // record; m_position stays there, so the note counts the positions before it.
        if (m_record)
            m_record->details()["failedPosition"] = m_position;
        EndRecord(recording::OutcomeOf(result), CalText::PartialNote(m_position));
        return result;
    }
    m_stored.append(m_position);
    ++m_position;
    // Storing the last position (Positions - 1) moves m_position past it and completes the run,
    // leaving m_position at Positions.
    if (m_position > SelectorCalibration::Positions - 1) {
        Show(CalState::Complete, QString::fromLatin1(CalText::Complete));
        EndRecord(recording::OutcomeOf(Result::Ok), QString());
        return result;
    }
    ShowPositionAt(m_position);
    Show(CalState::Adjust);
    return result;
}

void CalSelectorsSequence::Abort() {
    if (m_state != CalState::Adjust && m_state != CalState::Ready)
        return;
    Prompter* prompter = services().prompter;
    // Without a prompter the question counts as not answered Yes, so nothing stops.
    if (!prompter || prompter->message(QString::fromLatin1(CalText::AbortTitle),
                                       QString::fromLatin1(CalText::AbortQuestion),
                                       MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    AbortNow();
}

void CalSelectorsSequence::AbortNow() {
    // Outside Adjust and Ready, and so during a write, this does nothing.
    if (m_state != CalState::Adjust && m_state != CalState::Ready)
        return;
    Show(CalState::Idle, QString::fromLatin1(CalText::Aborted));
    ShowStoppedShort();
    EndRecord(recording::OutcomeOf(Result::Cancelled), CalText::PartialNote(m_position));
    // The position is reset only after the note and the record have used it.
    m_position = 0;
}
