/*
 * Reads, edits and writes a unit's table of turn-around times, one entry per position. Two
 * clsMultiTAT tables are kept: multiTAT holds what the unit last returned, with a ReadOK flag for
 * each position, and multiTATEdit holds the operator's values, with an OKToWrite flag for each
 * position. Read identifies the firmware, reads groups 1 and 2 into the read table and copies that
 * table into the edit table. Entered parses typed text into the edit table. Write sends both
 * groups, initialises the unit and reads it back to verify. Read and Write each log an Operation
 * record with their values or changes and their outcome.
 */
#include "tasks/MultiTATSequence.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "params/MultiTATFields.h"
#include "tasks/FieldRecord.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/MultiTATView.h"
#include "tasks/ProgramObjects.h"

namespace {
// Just below the valid range, so a position never read cannot pass for a time.
constexpr float kUnread = 61.5f;

// Positions index MultiTATFields().rows directly, so p must lie in 0..Positions-1.
const FieldInfo<clsMultiTAT>& Row(int16_t position) {
    return MultiTATFields().rows.at(position);
}

// A message box with an Ok button only; the title is taken as Latin-1 and the text as UTF-8.
void Tell(const char* title, const char* text, MsgIcon icon) {
    services().prompter->message(QString::fromLatin1(title), QString::fromUtf8(text),
                                 MsgButtons::Ok, icon);
}
} // namespace

MultiTATSequence::MultiTATSequence(MultiTATView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmMultiTAT")) {}

// Depends on the firmware version from the last identification, so it can change after each
// RefreshFirmware.
bool MultiTATSequence::Supported() const {
    return m_objects.multiTAT.EnableOK(m_objects.firmware.FWVersion());
}

bool MultiTATSequence::Differs(int16_t p) const {
    return Row(p).Differs(m_objects.multiTATEdit, m_objects.multiTAT,
                          m_objects.firmware.FWVersion());
}

// A table never read, or a known firmware without support, shows white; otherwise an edit that
// cannot be written shows red, and a valid edit that differs from the value read shows orange.
// With firmware 0 the support check is skipped.
TATColour MultiTATSequence::Colour(int16_t p) const {
    const clsMultiTAT& r = m_objects.multiTAT;
    const clsMultiTAT& e = m_objects.multiTATEdit;
    const int16_t fw = m_objects.firmware.FWVersion();
    if (!r.HasBeenRead() || (fw != 0 && !Supported()))
        return TATColour::White;
    if (!e.OKToWrite(p))
        return TATColour::Red;
    return Differs(p) ? TATColour::Orange : TATColour::White;
}

// A single position that cannot be written blocks the Set, and so does a table equal to what was
// read.
bool MultiTATSequence::SetAllowed() const {
    if (!Supported() || !m_objects.multiTAT.HasBeenRead())
        return false;
    bool anyDiffers = false;
    for (int16_t p = 0; p < Positions; ++p) {
        if (!m_objects.multiTATEdit.OKToWrite(p))
            return false;
        anyDiffers = anyDiffers || Differs(p);
    }
    return anyDiffers;
}

// An invalid edit shows a single space instead of its text.
QString MultiTATSequence::Shown(int16_t p) const {
    const clsMultiTAT& e = m_objects.multiTATEdit;
    return e.OKToWrite(p) ? Row(p).Shown(e, m_objects.firmware.FWVersion()) : QStringLiteral(" ");
}

// The edit's validity follows the read validity. On an identified but unsupported firmware, both
// tables are cleared instead. With firmware 0, nothing changes.
void MultiTATSequence::CopyReadToEdit(int16_t p) {
    if (Supported()) {
        Row(p).Copy(m_objects.multiTAT, m_objects.multiTATEdit);
        m_objects.multiTATEdit.setOKToWrite(p, m_objects.multiTAT.ReadOK(p));
    } else if (m_objects.firmware.FWVersion() != 0) {
        ResetTable();
    }
}

// Used after a group is accepted by the unit: the read table takes the edit and its validity.
void MultiTATSequence::CopyEditToRead(int16_t p) {
    Row(p).Copy(m_objects.multiTATEdit, m_objects.multiTAT);
    m_objects.multiTAT.setReadOK(p, m_objects.multiTATEdit.OKToWrite(p));
}

// Both tables lose every flag, and every value becomes kUnread.
void MultiTATSequence::ResetTable() {
    for (clsMultiTAT* t : {&m_objects.multiTAT, &m_objects.multiTATEdit})
        for (int16_t p = 0; p < Positions; ++p) {
            t->setReadOK(p, false);
            t->setOKToWrite(p, false);
            Row(p).set(*t, double(kUnread));
        }
}

void MultiTATSequence::Open() {
    for (int16_t p = 0; p < Positions; ++p)
        CopyReadToEdit(p);
    m_view.ShowValues();
}

// HasBeenRead is set even when the exchange fails, so Colour and SetAllowed then treat the table
// as read.
Result MultiTATSequence::ReadGroup(int16_t group) {
    clsMultiTAT& r = m_objects.multiTAT;
    const StepReply reply = m_seq.Send(r, r.ReadEncode(group));
    r.setHasBeenRead(true);
    if (!reply.ok())
        return reply.code;
    return m_seq.Decoded(r, r.ReadDecode(reply.bytes, group));
}

// Returns NotIdentified when the unit gave no firmware or the firmware has no table. Returns
// FaultReported when the error handler trapped a fault. Otherwise it returns the first failing
// group's code, or Ok.
Result MultiTATSequence::Read() {
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("multitat");
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetBusy(true);
    Result result = Result::Ok;
    bool failed = false;
    // The second lambda runs only when the named handler traps an error.
    m_seq.TrapThen(
        "cmdTATReadErrorHandler",
        [&] {
            result = RefreshFirmware(m_seq, m_objects);
            const int16_t fw = m_objects.firmware.FWVersion();
            // A unit that did not say what it is: nothing is sent, nothing changes.
            if (result != Result::Ok || fw == 0) {
                if (result == Result::Ok)
                    result = Result::NotIdentified;
                return;
            }
            if (!Supported()) {
                ShowNotSupported();
                result = Result::NotIdentified;
            } else {
                // Cleared first so that positions of a group that fails stay unread at kUnread
                // rather than keeping older values.
                ResetTable();
                for (int16_t group = 1; group <= 2; ++group) {
                    result = ReadGroup(group);
                    if (result != Result::Ok)
                        break;
                }
                failed = result != Result::Ok;
            }
            // Runs even after a failure or an unsupported firmware, so the edit table always
            // mirrors the read table.
            for (int16_t p = 0; p < Positions; ++p)
                CopyReadToEdit(p);
        },
        [&] { result = Result::FaultReported; });
    m_view.SetBusy(false);
    m_view.ShowValues();
    // A cancelled read ends without the warning.
    if (failed && result != Result::Cancelled)
        Tell(TATText::ReadTitle, TATText::NotRead, MsgIcon::Warning);
    const clsMultiTAT& read = m_objects.multiTAT;
    // Only rows read successfully on a supported firmware contribute values to the record.
    const QJsonObject values = fieldrecord::Values<clsMultiTAT>(
        MultiTATFields(), read, m_objects.firmware.FWVersion(),
        [&](const auto& row) { return Supported() && read.ReadOK(row.param); });
    record.details()["values"] = values;
    record.setSummary(fieldrecord::ReadSummary(MultiTATFields(), values));
    record.finish(result);
    return result;
}

// A syntax refusal leaves the edit table and display untouched. Any other refusal marks the
// position unwritable, so it turns red and blocks SetAllowed.
bool MultiTATSequence::Entered(int16_t p, const QString& text) {
    const FieldParse parsed =
        Row(p).Parse(m_objects.multiTATEdit, m_objects.firmware.FWVersion(), text);
    if (parsed.refusal == FieldParse::Refusal::Syntax)
        return false;
    clsMultiTAT& e = m_objects.multiTATEdit;
    if (!parsed.ok()) {
        e.setOKToWrite(p, false);
        m_view.ShowValues();
        return false;
    }
    Row(p).set(e, parsed.value);
    e.setOKToWrite(p, true);
    m_view.ShowValues();
    return true;
}

// A row without a bound shows 0 for it.
QString MultiTATSequence::Refusal(int16_t p, const QString& text) const {
    const FieldInfo<clsMultiTAT>& row = Row(p);
    return QStringLiteral("%1: \"%2\" is not a turn-around time.\nEnter %3 to %4 %5.")
        .arg(QLatin1String(row.label), text.trimmed(),
             SingleToText(float(row.syntax.minimum.value_or(0))),
             SingleToText(float(row.syntax.maximum.value_or(0))), QLatin1String(row.unit));
}

// The warning names no position; it appears when any read position is invalid.
void MultiTATSequence::ResetEdits() {
    bool anyInvalid = false;
    for (int16_t p = 0; p < Positions; ++p) {
        CopyReadToEdit(p);
        anyInvalid = anyInvalid || !m_objects.multiTAT.ReadOK(p);
    }
    m_view.ShowValues();
    if (anyInvalid)
        Tell(TATText::ResetTitle, TATText::Invalid, MsgIcon::Warning);
}

// pause chooses between Send and SendNow. Only when the decode succeeds and the unit reports
// WriteOK are the group's rows copied into the read table. For example, group 1 copies the rows
// framed at address 0x00, and group 2 those at 0x10.
Result MultiTATSequence::WriteGroup(int16_t group, bool pause) {
    clsMultiTAT& e = m_objects.multiTATEdit;
    const Encoded command = e.WriteEncode(group);
    const StepReply reply = pause ? m_seq.Send(e, command) : m_seq.SendNow(e, command);
    if (!reply.ok())
        return reply.code;
    const Result code = m_seq.Decoded(e, e.WriteDecode(reply.bytes));
    if (code == Result::Ok && e.WriteOK()) {
        // The rows of the group are those in the group's frame.
        const int address = group == 2 ? 0x10 : 0x00;
        for (const FieldInfo<clsMultiTAT>& row : MultiTATFields().rows)
            if (row.frame.address == address)
                CopyEditToRead(row.param);
        m_view.ShowValues();
    }
    return code;
}

// Stops at the first group that fails. Fails too if any position is unread or still differs from
// the edit.
bool MultiTATSequence::ReadBack() {
    for (int16_t group = 1; group <= 2; ++group)
        if (ReadGroup(group) != Result::Ok)
            return false;
    for (int16_t p = 0; p < Positions; ++p)
        if (!m_objects.multiTAT.ReadOK(p) || Differs(p))
            return false;
    return true;
}

// Returns true once both groups were written, even if the read-back did not verify.
bool MultiTATSequence::Write() {
    Operation record(QStringLiteral("write"));
    record.details()["group"] = QStringLiteral("multitat");
    const int16_t fw = m_objects.firmware.FWVersion();
    // Changes are taken against the read table before writing, since a successful WriteGroup
    // overwrites it with the edit.
    const QList<fieldrecord::Change> changes = fieldrecord::Changes<clsMultiTAT>(
        MultiTATFields(), m_objects.multiTAT, m_objects.multiTATEdit, fw, {});
    bool readBack = false;
    m_verified = false;
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetBusy(true);
    bool written = false;
    m_seq.TrapThen(
        "cmdTATWriteErrorHandler",
        [&] {
            // The unit takes the second group at once: no pause between them.
            if (WriteGroup(1, false) != Result::Ok)
                return;
            if (WriteGroup(2, false) != Result::Ok)
                return;
            written = true;
            m_view.ShowStatus(QString::fromLatin1(TATText::Initialising));
            // The unit is initialised between half-second delays before the read-back.
            Delay(0.5f);
            m_seq.PauseAndInitialise();
            Delay(0.5f);
            m_seq.Pause();
            m_view.ShowStatus(QString());
            // What the unit holds now, read back: the operator sees the values it took
            // rather than a table that has to be read again.
            m_verified = ReadBack();
            readBack = true;
            m_view.ShowStatus(
                QString::fromLatin1(m_verified ? TATText::Verified : TATText::NotVerified));
        },
        [] {});
    m_view.SetBusy(false);
    m_view.ShowValues();
    if (!written)
        Tell(TATText::WriteTitle, TATText::NotWritten, MsgIcon::Warning);
    fieldrecord::AddChanges(
        record, changes,
        [&](const fieldrecord::Change& c) {
            // A change is logged only when its key names a row that the read table now holds as
            // read and that Shows accepts.
            const FieldInfo<clsMultiTAT>* row = MultiTATFields().Find(c.key);
            return row && m_objects.multiTAT.ReadOK(row->param) &&
                   fieldrecord::Shows(MultiTATFields(), c, m_objects.multiTAT, fw);
        },
        readBack ? fieldrecord::ReadBack::Done : fieldrecord::ReadBack::None);
    // Cancellation outranks a failed write. A successful write with no changes is recorded as
    // NothingDiffered.
    if (m_seq.CancelRequested())
        record.finish(Result::Cancelled);
    else if (!written)
        record.finish(Result::FaultReported);
    else
        record.finish(changes.isEmpty() ? Result::NothingDiffered : Result::Ok);
    return written;
}
