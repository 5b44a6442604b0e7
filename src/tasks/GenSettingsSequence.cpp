/*
 * Runs the general settings window without its widgets. The read copy, objects.general, holds what
 * the unit answered, and generalEdit holds what the operator prepares; the spanwave navigation
 * values are compared with copies taken by Remember. Read refreshes the firmware, resets every
 * parameter to unread, then reads each group the firmware holds through ReadGroup. Write sends any
 * changed navigation values through the main sequence, then each changed, held parameter in turn,
 * and reads the groups back to verify them. Open must run first so that spanwave mode and the
 * remembered values are set.
 */
#include "tasks/GenSettingsSequence.h"

#include "core/Prompter.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "params/SpanwavePresets.h"
#include "tasks/FieldRecord.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/GenSettingsView.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <array>

namespace {
// Read group g covers the parameters from kGroupFirst[g] to kGroupLast[g]; the group is read
// when its first parameter is enabled.
constexpr std::array<int16_t, 7> kGroupFirst{1, 2, 3, 7, 8, 9, 10};
// Group 2 spans parameters 3 to 6, so one read fills four parameters; each other group reads a
// single parameter.
constexpr std::array<int16_t, 7> kGroupLast{1, 2, 6, 7, 8, 9, 10};
constexpr int16_t kReadGroups = 7;
// The unit answers its six-byte group (identity, TAT, pulse width, block) only after the
// extra delay.
constexpr int16_t kSlowGroup = 2;
// The NavScheme value that Open takes as spanwave mode, which brings the navigation values into
// SetAllowed and Write.
constexpr int32_t kSpanwaveScheme = 4;

bool IsLinkError(Result code) {
    return code == Result::LinkFaultShown || code == Result::LinkFaultReported ||
           code == Result::LinkNoReply;
}
} // namespace

GenSettingsSequence::GenSettingsSequence(GenSettingsView& view, ProgramObjects& objects,
                                         MainSequence& main, const FieldTable<clsGeneral>& fields)
    : m_view(view), m_objects(objects), m_main(main), m_fields(fields),
      m_seq(view, QStringLiteral("frmGenSettings")) {
    // Nothing at start-up fills the preset table yet; the quick page needs it.
    if (!spanwavePresets().IsFilled())
        spanwavePresets().Fill();
}

// ---- rules -----------------------------------------------------------------------------

int16_t GenSettingsSequence::Firmware() const {
    return m_objects.firmware.FWVersion();
}

// Whether this firmware holds TwoStepGain; it selects the encoding of every group read and
// parameter write.
bool GenSettingsSequence::TwoStep() const {
    return m_objects.general.EnableOK(Firmware(), TwoStepGain);
}

bool GenSettingsSequence::Enabled(int16_t i) const {
    // Before a firmware is known every parameter counts as enabled.
    return Firmware() == 0 || m_objects.general.EnableOK(Firmware(), i);
}

// A parameter may have several rows in the table; it differs when any of them shows a different
// edit value under this firmware, and a parameter with no rows never differs.
bool GenSettingsSequence::Differs(int16_t i) const {
    for (const FieldInfo<clsGeneral>& row : m_fields.rows)
        if (row.param == i && row.Differs(m_objects.generalEdit, m_objects.general, Firmware()))
            return true;
    return false;
}

// Colour applies only after a read: before HasBeenRead every parameter is white. Red (invalid)
// wins over orange (valid but changed).
GenColour GenSettingsSequence::Colour(int16_t i) const {
    const bool read = m_objects.general.HasBeenRead();
    const bool valid = m_objects.generalEdit.OKToWrite(i);
    if (!valid && read && Enabled(i))
        return GenColour::Red;
    if (valid && read && Enabled(i) && Differs(i))
        return GenColour::Orange;
    return GenColour::White;
}

// Compared with the channel Remember took, so a channel written by Write's navigation step turns
// white again.
GenColour GenSettingsSequence::IntChanColour() const {
    const int32_t chan = m_objects.spanwave.VendrakosIntChan();
    if (chan == clsSpanwaveParams::IntChanNone)
        return GenColour::Red;
    return chan != m_storedIntChan ? GenColour::Orange : GenColour::White;
}

GenColour GenSettingsSequence::CmdAddressColour() const {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    if (!sw.CmdAddressIsOK())
        return GenColour::Red;
    return sw.CmdAddressString() != m_storedCmdAddress ? GenColour::Orange : GenColour::White;
}

bool GenSettingsSequence::SpanwaveChanged() const {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    return m_spanwaveMode &&
           (sw.VendrakosIntChan() != m_storedIntChan || sw.NavScheme() != m_storedNavScheme ||
            sw.CmdAddressString() != m_storedCmdAddress);
}

// One enabled parameter that may not be written blocks Set even when it is not the one changed;
// something, general or navigation, must also differ.
bool GenSettingsSequence::SetAllowed() const {
    const clsGeneral& e = m_objects.generalEdit;
    if (!m_objects.general.HasBeenRead())
        return false;
    bool anyEnabled = false;
    bool anyDiffers = false;
    for (int16_t i = FirstParam; i <= LastParam; ++i) {
        if (!m_objects.general.EnableOK(Firmware(), i))
            continue;
        anyEnabled = true;
        if (!e.OKToWrite(i))
            return false;
        anyDiffers = anyDiffers || Differs(i);
    }
    if (!anyEnabled)
        return false;
    // For example, a pulse width of 0 or of 10.3 disables Set, while 10.2 passes.
    if (!(e.PulseWidth() > 0.0f && e.PulseWidth() <= 10.2f))
        return false;
    if (m_spanwaveMode) {
        if (!m_objects.spanwave.CmdAddressIsOK() ||
            m_objects.spanwave.VendrakosIntChan() == clsSpanwaveParams::IntChanNone)
            return false;
        anyDiffers = anyDiffers || SpanwaveChanged();
    }
    return anyDiffers;
}

// ---- copies ----------------------------------------------------------------------------

void GenSettingsSequence::CopyReadToEdit(int16_t i) {
    // Only writable rows are copied, and the edit's OKToWrite flag then follows the read's ReadOK;
    // a parameter with only read-only rows keeps its flag.
    bool copied = false;
    for (const FieldInfo<clsGeneral>& row : m_fields.rows)
        if (row.param == i && !row.readOnly) {
            row.Copy(m_objects.general, m_objects.generalEdit);
            copied = true;
        }
    if (copied)
        m_objects.generalEdit.setOKToWrite(i, m_objects.general.ReadOK(i));
}

// After an acknowledged write the read copy takes the edit values, so Differs turns false and the
// parameter drops out of later loops and colours.
void GenSettingsSequence::CopyEditToRead(int16_t i) {
    bool copied = false;
    for (const FieldInfo<clsGeneral>& row : m_fields.rows)
        if (row.param == i && !row.readOnly) {
            row.Copy(m_objects.generalEdit, m_objects.general);
            copied = true;
        }
    if (copied)
        m_objects.general.setReadOK(i, m_objects.generalEdit.OKToWrite(i));
}

void GenSettingsSequence::ShowFields() {
    ShowFieldRows(m_view, m_fields, m_objects.generalEdit, Firmware(),
                  m_objects.general.HasBeenRead(),
                  [this](const FieldInfo<clsGeneral>& row) { return Colour(row.param); });
}

void GenSettingsSequence::Show() {
    // The rows first: the window's own values (the Set button among them) follow from what
    // the rows' controls show.
    ShowFields();
    m_view.ShowValues();
}

void GenSettingsSequence::Remember() {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    m_storedIntChan = sw.VendrakosIntChan();
    m_storedCmdAddress = sw.CmdAddressString();
    m_storedNavScheme = sw.NavScheme();
}

// ---- commands --------------------------------------------------------------------------

void GenSettingsSequence::Open() {
    // Spanwave mode is fixed here from the current navigation scheme and stays until the next
    // Open.
    m_spanwaveMode = m_objects.spanwave.NavScheme() == kSpanwaveScheme;
    Remember();
    m_preset = spanwavePresets().MatchCurrent(m_objects.spanwave, m_objects.generalEdit);
    Show();
}

// Every parameter ends unread with ReadOK false, and copying each one into the edits clears its
// OKToWrite too, so a group whose read fails leaves its parameters not OK to write.
void GenSettingsSequence::ResetUnread() {
    clsGeneral& r = m_objects.general;
    // Out-of-range values, so nothing unread can pass for a value the unit holds.
    r.setGain(-1);
    r.setAddress(0);
    r.setIdentity(-1);
    r.setTAT(61.5f);
    r.setPulseWidth(3.0f);
    r.setBlock(-0.5f);
    r.setRelayOnTime(0.0f);
    r.setChannelCode(-1);
    r.setPowerLevel(-1);
    r.setVariableTAT(-1.0f);
    r.setHasBeenRead(false);
    for (int16_t i = FirstParam; i <= LastParam; ++i) {
        r.setReadOK(i, false);
        CopyReadToEdit(i);
    }
}

Result GenSettingsSequence::ReadGroup(int16_t group) {
    clsGeneral& r = m_objects.general;
    const Result code = m_seq.Trap(
        "ReadParamsErrorHandler",
        [&] {
            const Encoded command = r.ReadEncode(group);
            const StepReply reply =
                m_seq.Send(r, command, ExchangeOptions{.addExtraDelay = group == kSlowGroup});
            // The read flag is set before the reply is checked, so a failed group still counts as
            // read and its parameters can show red.
            r.setHasBeenRead(true);
            if (!reply.ok())
                return reply.code;
            r.ReadDecode(reply.bytes, group, TwoStep());
            return m_seq.Decoded(r, int16_t(0));
        },
        Result::FaultReported);
    // The first handler follows the trap: outside a read-back it copies just this group's
    // parameter range, kGroupFirst to kGroupLast, into the edits and shows the window.
    m_seq.TrapThen(
        "HandleReadParamsErrorHandler",
        [&] {
            // A read-back after a write leaves the edits alone: it compares them first.
            if (!m_readingBack)
                for (int16_t i = kGroupFirst[size_t(group)]; i <= kGroupLast[size_t(group)]; ++i)
                    CopyReadToEdit(i);
            Show();
        },
        [] {});
    return code;
}

// The firmware comes first so the group loop can skip groups whose first parameter this firmware
// lacks; the record lists only the values held and read OK.
Result GenSettingsSequence::Read() {
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("general");
    m_presetPending = false;
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetBusy(true);
    Result result = RefreshFirmware(m_seq, m_objects);
    // A read that answered with version 0 ends as NotIdentified: no group is read, but ResetUnread
    // still clears the copies.
    if (result == Result::Ok && Firmware() == 0)
        result = Result::NotIdentified;
    ResetUnread();
    if (result == Result::Ok) {
        for (int16_t group = 0; group < kReadGroups && !m_seq.CancelRequested(); ++group) {
            if (!m_objects.general.EnableOK(Firmware(), kGroupFirst[size_t(group)]))
                continue;
            const Result code = ReadGroup(group);
            // The first failing code is the result. For example, if group 1 faults and group 3
            // gets no reply, Read returns group 1's code and stops at group 3.
            if (result == Result::Ok && code != Result::Ok)
                result = code;
            // A silent unit has said so once; asking it six more times helps no one.
            if (code == Result::LinkNoReply || code == Result::Cancelled)
                break;
        }
        m_seq.PauseAndInitialise();
    }
    if (result == Result::Ok && m_spanwaveMode)
        m_preset = spanwavePresets().MatchCurrent(m_objects.spanwave, m_objects.generalEdit);
    m_view.SetBusy(false);
    Show();
    const clsGeneral& read = m_objects.general;
    // A parameter that is not held or not read OK has no key, so ReadSummary leaves it out.
    const QJsonObject values =
        fieldrecord::Values<clsGeneral>(m_fields, read, Firmware(), [&](const auto& row) {
            return read.EnableOK(Firmware(), row.param) && read.ReadOK(row.param);
        });
    record.details()["values"] = values;
    record.setSummary(fieldrecord::ReadSummary(m_fields, values));
    record.finish(result);
    return result;
}

// Write judges the outcome by the edit's WriteOK flag, which it clears for every parameter before
// the first send; the returned code only drives the link-error question.
Result GenSettingsSequence::WriteParam(int16_t i) {
    clsGeneral& e = m_objects.generalEdit;
    const Encoded command = e.WriteEncode(i, TwoStep());
    const StepReply reply = m_seq.Send(e, command);
    if (reply.ok())
        return m_seq.Decoded(e, e.WriteDecode(reply.bytes, i, command.replyLength));
    return reply.code;
}

void GenSettingsSequence::InitialiseAfterWrite() {
    if (m_seq.CancelRequested())
        return;
    m_view.ShowStatus(QString::fromLatin1(GenText::Initialising));
    Delay(0.5f);
    m_seq.PauseAndInitialise();
    Delay(0.5f);
    m_seq.Pause();
    m_view.ShowStatus(QString());
}

// m_readingBack stops ReadGroup from copying reads into the edits, so the written values can be
// compared; the first group that fails ends the read and the verification.
bool GenSettingsSequence::ReadBack(const QList<int16_t>& changed) {
    m_readingBack = true;
    bool read = true;
    for (int16_t group = 0; group < kReadGroups && !m_seq.CancelRequested(); ++group) {
        if (!m_objects.general.EnableOK(Firmware(), kGroupFirst[size_t(group)]))
            continue;
        if (ReadGroup(group) != Result::Ok) {
            read = false;
            break;
        }
    }
    m_readingBack = false;
    // The values meant for the unit stay in the edits, so whatever it did not take shows
    // orange; the others follow the unit.
    bool verified = read && !m_seq.CancelRequested();
    // For example, if TAT is written as 375 but reads back as 250, Differs stays true, verified
    // goes false and the edit keeps 375, so TAT shows orange.
    for (int16_t i = FirstParam; i <= LastParam; ++i) {
        if (!m_objects.general.EnableOK(Firmware(), i))
            continue;
        if (!changed.contains(i))
            CopyReadToEdit(i);
        else if (!m_objects.general.ReadOK(i) || Differs(i))
            verified = false;
    }
    if (!m_seq.CancelRequested())
        m_seq.PauseAndInitialise();
    return verified;
}

bool GenSettingsSequence::Write() {
    Operation record(QStringLiteral("write"));
    record.details()["group"] = QStringLiteral("general");
    // What the unit held before: the read copy, which the writes overwrite as they go.
    const clsGeneral before = m_objects.general;
    // Taken before any send, from held rows only; it feeds the record, while the loop below works
    // from Differs against the live read copy.
    const QList<fieldrecord::Change> changes = fieldrecord::Changes<clsGeneral>(
        m_fields, before, m_objects.generalEdit, Firmware(),
        [&](const auto& row) { return m_objects.general.EnableOK(Firmware(), row.param); });
    bool readBack = false;
    m_verified = false;
    CommandSequence::BusyScope busy(m_seq);
    m_view.SetBusy(true);
    bool allWritten = true;
    const bool done = m_seq.Guarded("cmdGenWriteErrorHandler", [&] {
        // The navigation values go first through the main window's Set; a failure other than
        // NothingDiffered returns before any general parameter is sent.
        if (SpanwaveChanged()) {
            m_main.SetNavParams();
            const Result navCode = m_main.SetSequence().LastCode();
            // "Nothing differed" is no failure: the general values still have to go out.
            if (navCode != Result::Ok && navCode != Result::NothingDiffered) {
                allWritten = false;
                return;
            }
            // Remember takes the written values as the new baseline, so SpanwaveChanged is false
            // from here.
            Remember();
            m_seq.Pause();
        }
        clsGeneral& e = m_objects.generalEdit;
        QList<int16_t> changed;
        // changed is gathered before any write, since CopyEditToRead clears Differs as each write
        // succeeds and ReadBack needs the original set.
        for (int16_t i = FirstParam; i <= LastParam; ++i) {
            e.setWriteOK(i, false);
            if (Differs(i) && m_objects.general.EnableOK(Firmware(), i))
                changed << i;
        }
        bool wroteAny = false;
        Result last = Result::Ok;
        for (int16_t i = FirstParam; i <= LastParam; ++i) {
            if (m_seq.CancelRequested())
                break;
            // After a write that ended in a link error, the operator decides whether to go on; any
            // answer but Yes stops the loop.
            if (IsLinkError(last) && services().prompter->message(
                                         QString::fromLatin1(GenText::ContinueTitle),
                                         QString::fromLatin1(GenText::ContinueQuestion),
                                         MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
                break;
            if (!Differs(i) || !m_objects.general.EnableOK(Firmware(), i))
                continue;
            wroteAny = true;
            last = WriteParam(i);
            if (m_seq.CancelRequested()) {
                allWritten = false;
                break;
            }
            // An acknowledged parameter moves into the read copy; each refused one warns once and
            // keeps its edit, so it stays orange.
            if (e.WriteOK(i)) {
                CopyEditToRead(i);
            } else {
                allWritten = false;
                services().prompter->message(QString::fromLatin1(GenText::WriteTitle),
                                             QString::fromLatin1(GenText::NotWritten),
                                             MsgButtons::Ok, MsgIcon::Warning);
            }
        }
        if (wroteAny) {
            InitialiseAfterWrite();
            // What the unit holds now, read back and shown, instead of a window that has to
            // be read again.
            if (!m_seq.CancelRequested()) {
                m_verified = ReadBack(changed);
                readBack = true;
                m_view.ShowStatus(
                    QString::fromLatin1(m_verified ? GenText::Verified : GenText::NotVerified));
            }
        }
    });
    if (done && allWritten)
        m_presetPending = false;
    m_view.SetBusy(false);
    Show();
    if (changes.isEmpty()) {
        // Only the navigation values changed: their Set keeps its own record.
        record.dismiss();
    } else {
        fieldrecord::AddChanges(
            record, changes,
            [&](const fieldrecord::Change& c) {
                // A change counts as verified only when its row exists, its parameter is ReadOK in
                // the read copy, and the read copy now shows the written text.
                const FieldInfo<clsGeneral>* row = m_fields.Find(c.key);
                return row && m_objects.general.ReadOK(row->param) &&
                       fieldrecord::Shows(m_fields, c, m_objects.general, Firmware());
            },
            readBack ? fieldrecord::ReadBack::Done : fieldrecord::ReadBack::None);
        if (m_seq.CancelRequested())
            record.finish(Result::Cancelled);
        else
            record.finish(done && allWritten ? Result::Ok : Result::FaultReported);
    }
    return done && allWritten;
}

// Only enabled parameters go back to the read values; the channel and command address go back to
// the values Remember took, and the presets are matched again.
void GenSettingsSequence::CancelEdits() {
    m_presetPending = false;
    for (int16_t i = FirstParam; i <= LastParam; ++i)
        if (Enabled(i))
            CopyReadToEdit(i);
    m_objects.spanwave.setVendrakosIntChan(m_storedIntChan);
    m_objects.spanwave.setCmdAddressString(m_storedCmdAddress);
    MatchPresets();
}

void GenSettingsSequence::MatchPresets() {
    m_preset = spanwavePresets().MatchCurrent(m_objects.spanwave, m_objects.generalEdit);
    Show();
}

// The answer is the edit copy's OKToWrite after ChangedParam has run for the parameter.
bool GenSettingsSequence::Entered(int16_t i) {
    m_objects.generalEdit.ChangedParam(i);
    m_seq.Notify(m_objects.generalEdit);
    Show();
    return m_objects.generalEdit.OKToWrite(i);
}

void GenSettingsSequence::CmdAddressEntered(const QString& text) {
    m_objects.spanwave.setCmdAddressString(text);
    Show();
}

void GenSettingsSequence::IntChanChosen(int32_t channel) {
    m_objects.spanwave.setVendrakosIntChan(channel);
    Show();
}

void GenSettingsSequence::ApplyPreset(int16_t index) {
    // The preset change is notified even for an empty name, which then changes nothing else.
    const SpanwavePreset p = spanwavePresets().Preset(index);
    m_seq.Notify(spanwavePresets());
    if (p.Name.isEmpty())
        return;
    m_preset = index;
    m_presetPending = true;
    clsSpanwaveParams& sw = m_objects.spanwave;
    // Scans channels 0 to 15 for one whose text matches the preset's; if none matches the channel
    // stays as it was, and if several match the last one is kept.
    for (int32_t c = 0; c <= 15; ++c)
        if (clsSpanwaveParams::VendrakosIntChanString(c) == spanwavePresets().IntChanText(index))
            sw.setVendrakosIntChan(c);
    clsGeneral& e = m_objects.generalEdit;
    e.setTAT(p.TAT);
    e.setPulseWidth(p.PulseWidth);
    e.setBlock(p.Block);
    e.setPowerLevel(p.PowerLevel);
    e.setGain(p.Gain);
    // For example, a FullAddress of 37 becomes "0037".
    sw.setCmdAddressString(QStringLiteral("%1").arg(p.FullAddress, 4, 10, QLatin1Char('0')));
    // These five parameters go through ChangedParam, as Entered does for a single typed value.
    for (const int16_t i : {4, 5, 6, 9, 1})
        e.ChangedParam(i);
    m_seq.Notify(e);
    Show();
}
