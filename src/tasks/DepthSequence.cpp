/*
 * Drives the depth window over two copies: m_objects.depth holds what was read, and
 * m_objects.depthEdit holds what the operator entered. Comparing the two colours the rows and
 * decides whether Set is allowed. Each entry is applied to the edit copy and rolled back when the
 * class marks it not writable. Read clears the read copy, sends one read, decodes it and copies
 * the result into the edit copy. Write asks for a password when the zero offset or sensor changed,
 * then sends the main block, the status byte for status-telemetry firmware and the Spanwave depth
 * bytes where enabled. Edits and exchanges end in Show, and each Read and Write leaves a unit
 * record.
 */
#include "tasks/DepthSequence.h"

#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "tasks/DepthView.h"
#include "tasks/FieldRecord.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"

#include <cmath>

namespace {
// The rules loop over parameters 1 to 12 inclusive.
constexpr int16_t kFirstParam = 1;
constexpr int16_t kLastParam = 12;
// Read clears flags 0 to 13, a wider range than the parameters the rules check.
constexpr int16_t kFlagCount = 14;
// The status byte is written in the form of the firmware that holds it.
constexpr int16_t kStatusFormFirmware = 453;
// Firmware that holds only the on/off byte, or the on/off and zero offset bytes: the
// seven-byte block would run over into the memory after them.
bool ShortBlockFirmware(int16_t fw) {
    return fw == 1 || fw == 2;
}
// Offsets are left out of Set's checks and are judged separately by OnlyOffsetsInvalid.
bool IsOffset(int16_t n) {
    return n == clsDepth::Offset300Param || n == clsDepth::Offset400Param;
}

// An OK-only message whose answer is not used.
void Tell(const char* title, const char* text, MsgIcon icon) {
    services().prompter->message(QString::fromLatin1(title), QString::fromLatin1(text),
                                 MsgButtons::Ok, icon);
}
} // namespace

DepthSequence::DepthSequence(DepthView& view, ProgramObjects& objects,
                             const FieldTable<clsDepth>& fields)
    : m_view(view), m_objects(objects), m_fields(fields), m_seq(view, QStringLiteral("frmDepth")) {}

void DepthSequence::ShowFields() {
    // The rows show the edit copy, coloured by Colour for each row's parameter.
    ShowFieldRows(m_view, m_fields, m_objects.depthEdit, Firmware(), m_objects.depth.HasBeenRead(),
                  [this](const FieldInfo<clsDepth>& row) { return Colour(row.param); });
}

void DepthSequence::Show() {
    // The rows first: the window's own values follow from what the rows' controls show.
    ShowFields();
    m_view.ShowValues();
}

// ---- rules -----------------------------------------------------------------------------

int16_t DepthSequence::Firmware() const {
    return m_objects.firmware.FWVersion();
}

bool DepthSequence::StatusTelemetry() const {
    return m_objects.depth.EnableStatusOK(Firmware());
}

bool DepthSequence::Enabled(int16_t n) const {
    return m_objects.depth.EnableOK(Firmware(), n);
}

bool DepthSequence::Differs(int16_t n) const {
    // A parameter that has no row never counts as differing.
    for (const FieldInfo<clsDepth>& row : m_fields.rows)
        if (row.param == n && row.Differs(m_objects.depthEdit, m_objects.depth, Firmware()))
            return true;
    return false;
}

DepthColour DepthSequence::Colour(int16_t n) const {
    // Before any read the rows are white. With firmware 0 the enable check is skipped, so every
    // parameter is coloured by its flags and values.
    if (!m_objects.depth.HasBeenRead() || (Firmware() != 0 && !Enabled(n)))
        return DepthColour::White;
    // An edit value the class marks not writable is red even if it matches the read copy.
    if (!m_objects.depthEdit.OKToWrite(n))
        return DepthColour::Red;
    return Differs(n) ? DepthColour::Orange : DepthColour::White;
}

bool DepthSequence::SetAllowed() const {
    // Set needs a read and an enabled on/off parameter.
    if (!m_objects.depth.HasBeenRead() || !Enabled(clsDepth::OnOffParam))
        return false;
    bool anyDiffers = false;
    for (int16_t n = kFirstParam; n <= kLastParam; ++n) {
        if (!Enabled(n) || IsOffset(n))
            continue;
        // Any enabled non-offset parameter that is not writable disables Set outright.
        if (!m_objects.depthEdit.OKToWrite(n))
            return false;
        // Only differences in parameters numbered up to HiPapParam enable Set. A change only in a
        // later parameter leaves it disabled.
        anyDiffers = anyDiffers || (n <= clsDepth::HiPapParam && Differs(n));
    }
    return anyDiffers;
}

// True when every enabled non-offset parameter read correctly and at least one enabled offset did
// not. Read then offers to write. Any other failed parameter gives false.
bool DepthSequence::OnlyOffsetsInvalid() const {
    const clsDepth& r = m_objects.depth;
    if (!r.HasBeenRead() || !Enabled(clsDepth::OnOffParam))
        return false;
    bool offsetInvalid = false;
    for (int16_t n = kFirstParam; n <= kLastParam; ++n) {
        if (!Enabled(n))
            continue;
        if (IsOffset(n))
            offsetInvalid = offsetInvalid || !r.ReadOK(n);
        else if (!r.ReadOK(n))
            return false;
    }
    return offsetInvalid;
}

bool DepthSequence::NeedsPassword() const {
    const clsDepth& r = m_objects.depth;
    const clsDepth& e = m_objects.depthEdit;
    // Only enabled parameters count, so a disabled zero offset or sensor never asks for the
    // password.
    return (Enabled(clsDepth::ZeroOffsetParam) && e.ZeroOffset() != r.ZeroOffset()) ||
           (Enabled(clsDepth::SensorParam) && e.Sensor() != r.Sensor());
}

QString DepthSequence::OnOffText() const {
    const int16_t state = m_objects.depthEdit.OnOff();
    // With status telemetry, state 3 reads "Status ON" and state 1 reads "Depth ON". Without it,
    // state 3 shows the blank single space like any unknown state.
    if (StatusTelemetry()) {
        switch (state) {
        case 1:
            return QStringLiteral("Depth ON");
        case 2:
            return QStringLiteral("OFF");
        case 3:
            return QStringLiteral("Status ON");
        case 4:
            return QStringLiteral("Not Fitted");
        default:
            return QStringLiteral(" ");
        }
    }
    switch (state) {
    case 1:
        return QStringLiteral("ON");
    case 2:
        return QStringLiteral("OFF");
    case 4:
        return QStringLiteral("Not Fitted");
    default:
        return QStringLiteral(" ");
    }
}

QString DepthSequence::OnOffCaption() const {
    return StatusTelemetry() ? QStringLiteral("Depth/Status On/Off")
                             : QStringLiteral("Depth On/Off");
}

// ---- copies ----------------------------------------------------------------------------

void DepthSequence::CopyParams(const clsDepth& from, clsDepth& to, bool toRead) {
    // All twelve values are copied, whatever their flags.
    to.setOnOff(from.OnOff());
    to.setZeroOffset(from.ZeroOffset());
    to.setSensor(from.Sensor());
    to.setScale300(from.Scale300());
    to.setScale400(from.Scale400());
    to.setByte400(from.Byte400());
    to.setHiPap(from.HiPap());
    to.setByte300(from.Byte300());
    to.setOffset300(from.Offset300());
    to.setOffset400(from.Offset400());
    to.setByte400Hi(from.Byte400Hi());
    to.setByte400Lo(from.Byte400Lo());
    for (int16_t n = kFirstParam; n <= kLastParam; ++n) {
        // When toRead is true (edit to read, after a write) the flag comes from OKToWrite;
        // otherwise (read to edit) it comes from ReadOK. The one value sets both flags of the
        // target, so after a read the edit copy is writable exactly where the read succeeded.
        const bool ok = toRead ? from.OKToWrite(n) : from.ReadOK(n);
        to.setReadOK(n, ok);
        to.setOKToWrite(n, ok);
    }
}

void DepthSequence::ResetEdits() {
    // Discards every edit by copying the read copy back over it.
    CopyParams(m_objects.depth, m_objects.depthEdit, false);
    Show();
}

// ---- edits -----------------------------------------------------------------------------

void DepthSequence::ToggleOnOff() {
    clsDepth& e = m_objects.depthEdit;
    const int16_t was = e.OnOff();
    const bool wasRead = e.ReadOK(clsDepth::OnOffParam);
    const bool wasOK = e.OKToWrite(clsDepth::OnOffParam);
    e.ChangedParam(clsDepth::OnOffParam, StatusTelemetry());
    m_seq.Notify(e);
    // If ChangedParam leaves on/off not writable, the previous value and both flags come back, so
    // a refused press changes nothing.
    if (!e.OKToWrite(clsDepth::OnOffParam)) {
        e.setOnOff(was);
        e.setReadOK(clsDepth::OnOffParam, wasRead);
        e.setOKToWrite(clsDepth::OnOffParam, wasOK);
    }
    Show();
}

bool DepthSequence::ZeroOffsetEntered(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that is not a number is refused with nothing changed.
    if (!IsNumericText(trimmed))
        return false;
    const double value = RoundHalfEven(trimmed.toDouble());
    clsDepth& e = m_objects.depthEdit;
    const int16_t was = e.ZeroOffset();
    // A number no 16-bit field can hold is out of range as well.
    if (std::fabs(value) > 32767.0)
        return false;
    e.setZeroOffset(int16_t(value));
    e.ChangedParam(clsDepth::ZeroOffsetParam, StatusTelemetry());
    m_seq.Notify(e);
    if (!e.OKToWrite(clsDepth::ZeroOffsetParam)) {
        e.setZeroOffset(was);
        // The old value is passed through ChangedParam again, so its flags describe the restored
        // value rather than the refused one.
        e.ChangedParam(clsDepth::ZeroOffsetParam, StatusTelemetry());
        m_seq.Notify(e);
        Show();
        return false;
    }
    Show();
    return true;
}

bool DepthSequence::SensorChosen(int16_t sensor) {
    // A negative index means no choice and is refused. Any other sensor is stored and reported as
    // accepted, even if the class then marks it not writable.
    if (sensor < 0)
        return false;
    clsDepth& e = m_objects.depthEdit;
    e.setSensor(sensor);
    e.ChangedParam(clsDepth::SensorParam, StatusTelemetry());
    m_seq.Notify(e);
    Show();
    return true;
}

bool DepthSequence::DecimalEntered(int16_t n, const QString& text) {
    clsDepth& e = m_objects.depthEdit;
    // Without a valid sensor the scale has no meaning yet; nothing is stored.
    if (!e.OKToWrite(clsDepth::SensorParam))
        return true;
    const QString trimmed = text.trimmed();
    if (!IsNumericText(trimmed))
        return false;
    const FieldInfo<clsDepth>* row = DepthFields().FindParam(n);
    // Through a float, as the box's value is kept.
    const double value = double(float(trimmed.toDouble()));
    const QVariant was = row->get(e);
    row->set(e, value);
    e.ChangedParam(n, StatusTelemetry());
    m_seq.Notify(e);
    if (!e.OKToWrite(n)) {
        // The previous QVariant is restored and re-checked, as for the zero offset.
        row->set(e, was);
        e.ChangedParam(n, StatusTelemetry());
        m_seq.Notify(e);
        Show();
        return false;
    }
    Show();
    return true;
}

bool DepthSequence::Scale400Entered(const QString& text) {
    return DecimalEntered(clsDepth::Scale400Param, text);
}

bool DepthSequence::Byte400Entered(const QString& text) {
    // One box serves both parameters, and HiPapShow picks which one the entry goes to.
    return DecimalEntered(
        m_objects.depthEdit.HiPapShow() ? clsDepth::HiPapParam : clsDepth::Byte400Param, text);
}

void DepthSequence::ToggleHiPap() {
    // Only switches which parameter the box shows; no value changes.
    m_objects.depthEdit.setHiPapShow(!m_objects.depthEdit.HiPapShow());
    Show();
}

// ---- Get -------------------------------------------------------------------------------

Result DepthSequence::Read() {
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("depth");
    Result result = Result::Ok;
    {
        // The busy scope ends before the record and the offset question, which may call Write with
        // its own busy scope.
        CommandSequence::BusyScope busy(m_seq);
        m_view.SetBusy(true);
        result = m_seq.Trap(
            "cmdDepthReadErrorHandler",
            [&]() -> Result {
                const Result firmware = RefreshFirmware(m_seq, m_objects);
                if (firmware != Result::Ok)
                    return firmware;
                const int16_t fw = Firmware();
                if (!Enabled(clsDepth::OnOffParam)) {
                    if (fw != 0)
                        ShowNotSupported();
                    // With firmware 0 the not-supported message is suppressed, but the result is
                    // still NotIdentified.
                    return Result::NotIdentified;
                }
                clsDepth& r = m_objects.depth;
                // The read copy is made invalid before the send, so a failed exchange leaves every
                // flag false.
                r.setOnOff(0);
                r.setZeroOffset(-1);
                r.setHasBeenRead(false);
                for (int16_t n = 0; n < kFlagCount; ++n) {
                    r.setReadOK(n, false);
                    r.setOKToWrite(n, false);
                }
                const bool status = StatusTelemetry();
                const StepReply reply = m_seq.Send(r, r.ReadEncode(fw, status));
                // Marked as read even when the reply fails, so the rows show the failed flags
                // instead of staying blank.
                r.setHasBeenRead(true);
                Result code = reply.code;
                if (reply.ok()) {
                    code = m_seq.Decoded(r, r.ReadDecode(reply.bytes, fw, status));
                    m_seq.PauseAndInitialise();
                }
                // The edit copy follows the read copy after a failure as well, which makes every
                // parameter not writable.
                CopyParams(r, m_objects.depthEdit, false);
                return code;
            },
            Result::FaultReported);
        m_view.SetBusy(false);
        Show();
    }
    {
        const clsDepth& read = m_objects.depth;
        const QJsonObject values =
            fieldrecord::Values<clsDepth>(m_fields, read, Firmware(), [&](const auto& row) {
                return read.HasBeenRead() && Enabled(row.param) && read.ReadOK(row.param);
            });
        record.details()["values"] = values;
        record.setSummary(fieldrecord::ReadSummary(m_fields, values));
        record.finish(result);
    }
    // The offer comes after this read's record is finished; a Yes writes with its own record.
    if (OnlyOffsetsInvalid() &&
        services().prompter->message(QString::fromLatin1(DepthText::OffsetTitle),
                                     QString::fromLatin1(DepthText::OffsetQuestion),
                                     MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes)
        Write();
    return result;
}

// ---- Set -------------------------------------------------------------------------------

bool DepthSequence::CheckPassword() {
    clsDepth& e = m_objects.depthEdit;
    // With no protected change nothing is asked and the write goes ahead.
    if (!NeedsPassword())
        return true;
    // The flag is cleared first, so a cancelled box, a wrong entry or missing settings all refuse.
    e.setPassword(false);
    const std::optional<QString> typed = m_view.AskDepthPassword();
    const clsSettings* settings = services().settings;
    if (typed && settings && IsDepthPassword(*typed, settings->DepthPasswordHash()))
        e.setPassword(true);
    if (!e.Password())
        Tell(DepthText::PasswordTitle, DepthText::PasswordText, MsgIcon::Information);
    return e.Password();
}

Result DepthSequence::WriteStep(const Encoded& command) {
    clsDepth& e = m_objects.depthEdit;
    const StepReply reply = m_seq.Send(e, command);
    // A failed reply's code is returned without decoding.
    if (!reply.ok())
        return reply.code;
    return m_seq.Decoded(e, e.WriteDecode(reply.bytes));
}

void DepthSequence::InitialiseAfterWrite() {
    // A cancel skips initialising entirely.
    if (m_seq.CancelRequested())
        return;
    m_view.ShowStatus(QString::fromLatin1(DepthText::Initialising));
    Delay(0.5f);
    m_seq.PauseAndInitialise();
    Delay(0.5f);
    m_seq.Pause();
    m_view.ShowStatus(QString());
}

bool DepthSequence::Write() {
    Operation record(QStringLiteral("write"));
    record.details()["group"] = QStringLiteral("depth");
    // Changes are taken from enabled parameters before the write, so the record shows what was
    // asked even if the write fails.
    const QList<fieldrecord::Change> changes =
        fieldrecord::Changes<clsDepth>(m_fields, m_objects.depth, m_objects.depthEdit, Firmware(),
                                       [&](const auto& row) { return Enabled(row.param); });
    // The depth block is not read back after its write: its values go unverified.
    fieldrecord::AddChanges(record, changes, {}, fieldrecord::ReadBack::None);
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetBusy(true);
    bool allWritten = false;
    // The refusal is kept for the caller. Nothing is sent and the record says "password refused".
    m_passwordRefused = !CheckPassword();
    if (m_passwordRefused) {
        m_view.SetBusy(false);
        Show();
        record.finish(QStringLiteral("password refused"));
        return false;
    }
    clsDepth& e = m_objects.depthEdit;
    const int16_t fw = Firmware();
    m_seq.TrapThen(
        "DepthWriteErrorHandler",
        [&] {
            // Short-block firmware gets its own form: the seven-byte block would overwrite
            // the memory after its one or two depth bytes.
            const int16_t form = ShortBlockFirmware(fw) ? fw : 0;
            Result code = WriteStep(e.WriteEncode(form));
            bool linked =
                code == Result::Ok || code == DecodeResult(clsDepth::WriteNotAcknowledged);
            bool acknowledged = code == Result::Ok && e.WriteOK();
            // Only an acknowledged write updates the read copy, with the edit's writable flags as
            // both flags.
            if (acknowledged)
                CopyParams(e, m_objects.depth, true);
            else if (linked)
                Tell(DepthText::DecodeTitle, DepthText::NotWritten, MsgIcon::Warning);
            // The status byte is sent only after the main block reached the unit, only for
            // status-telemetry firmware, and never after a cancel.
            if (linked && StatusTelemetry() && !m_seq.CancelRequested()) {
                code = WriteStep(e.WriteEncodeStatus(kStatusFormFirmware));
                linked = code == Result::Ok || code == DecodeResult(clsDepth::WriteNotAcknowledged);
                if (code == Result::Ok && e.WriteOK()) {
                    CopyParams(e, m_objects.depth, true);
                } else {
                    // A failed status byte makes the whole write unacknowledged even when the main
                    // block succeeded.
                    acknowledged = false;
                    if (linked)
                        Tell(DepthText::DecodeTitle, DepthText::NotWritten, MsgIcon::Warning);
                }
            }
            allWritten = acknowledged;
            // Without a link, or after a cancel, neither the switch message nor initialising
            // follows.
            if (!linked || m_seq.CancelRequested())
                return;
            if (ShortBlockFirmware(fw))
                Tell(DepthText::SwitchTitle, DepthText::SwitchText, MsgIcon::Information);
            else
                InitialiseAfterWrite();
        },
        [&] { allWritten = false; });
    // The Spanwave bytes are tried whenever the firmware enables them and no cancel is pending,
    // whatever the main block's outcome.
    if (e.EnableSpanwaveDepthBytes(fw) && !m_seq.CancelRequested()) {
        m_seq.TrapThen(
            "SpanwaveDepthBytesWriteErrorHandler",
            [&] {
                const Result code = WriteStep(e.WriteEncodeSpanwave(fw));
                // Any result other than success or a refusal counts as failure, and initialising
                // is skipped.
                if (code != Result::Ok && code != DecodeResult(clsDepth::WriteNotAcknowledged)) {
                    allWritten = false;
                    Tell(DepthText::DecodeTitle, DepthText::NotWritten, MsgIcon::Warning);
                    return;
                }
                // A refusal still initialises but keeps the overall result false.
                allWritten = allWritten && code == Result::Ok;
                InitialiseAfterWrite();
            },
            [&] { allWritten = false; });
    }
    m_view.SetBusy(false);
    Show();
    // A cancel is recorded as Cancelled even if some blocks were written.
    if (m_seq.CancelRequested())
        record.finish(Result::Cancelled);
    else
        record.finish(allWritten ? Result::Ok : Result::FaultReported);
    return allWritten;
}

bool DepthSequence::EnterField(const FieldInfo<clsDepth>& row, const QVariant& value) {
    clsDepth& e = m_objects.depthEdit;
    // The number as given: the boxes round it their own way.
    const QString text = QString::number(value.toDouble(), 'g', 17);
    switch (row.param) {
    case clsDepth::OnOffParam:
        // The button cycles the states; press it until the wanted one shows.
        for (int i = 0; i < 3 && e.OnOff() != value.toInt(); ++i)
            ToggleOnOff();
        return e.OnOff() == value.toInt();
    case clsDepth::ZeroOffsetParam:
        return ZeroOffsetEntered(text);
    case clsDepth::SensorParam:
        return SensorChosen(int16_t(value.toInt()));
    case clsDepth::Scale400Param:
        return Scale400Entered(text);
    case clsDepth::Byte400Param:
    case clsDepth::HiPapParam:
        // One box for both: the button shows the one the value is for.
        e.setHiPapShow(row.param == clsDepth::HiPapParam);
        return Byte400Entered(text);
    default:
        // A field the window has no box for is set as it is and checked by the class.
        row.set(e, value);
        // The result is the class's verdict, and no rollback is made for a refused value.
        e.ChangedParam(row.param, StatusTelemetry());
        return e.OKToWrite(row.param);
    }
}
