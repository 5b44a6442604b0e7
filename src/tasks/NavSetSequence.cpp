// The "&Set" command of the main window: validation, the writes of the groups that changed,
// and the closing read.

#include "tasks/NavSetSequence.h"

#include "core/CommonProcs.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/FieldRecord.h"
#include "tasks/NavigationDisplay.h"
#include "tasks/NavigationFields.h"
#include "tasks/ProgramObjects.h"

namespace {
constexpr int32_t kIRS = 1;
// General parameters written by the Set.
constexpr int16_t kGenAddress = 2;
constexpr int16_t kGenPulseWidth = 5;
constexpr int16_t kGenChannelCode = 8;
constexpr int16_t kGenTwoStepGain = 12;

const char* const kAddressWarningTitle = "Transponder Address";
const char* const kAddressWarning =
    "NOTE: Address Codes greater than 15XX are only compatable with\n"
    "      command units that have spanwave capability; in which case\n"
    "      an address of 33xx to 47xx is recomended.";

// Lets a chain of writes go on past a step that had nothing to write. Any other code, a failure
// included, ends the chain. WriteAddressAndChannelCodes and WriteSchemeChange are stricter and go
// on only after Result::Ok.
bool WrittenOrUnchanged(Result code) {
    return code == Result::Ok || code == Result::NothingDiffered;
}

// What the window showed for these values: the record names the navigation values as the
// window does.
NavigationDisplay DisplayOf(const NavValues& v, const ProgramObjects& o) {
    // These are value copies, so applying the remembered values here never touches the spanwave
    // and channel objects that the writes use.
    clsSpanwaveParams sw = o.spanwave;
    clsChannel ch = o.channel;
    sw.setNavScheme(v.navScheme);
    sw.setChanType(v.chanType);
    sw.setReplyType(v.replyType);
    sw.setSpanwaveType(v.spanwaveType);
    sw.setAddressCode(v.addressCode, true);
    sw.setChannelCode(v.channelCode, true);
    sw.setVendrakosIntChan(v.intChan);
    sw.setVendrakosReplyChan(v.replyChan);
    ch.setRS232Chan(v.rs232Chan);
    ch.setDualModeChan(v.dualModeChan);
    ch.setEndcapChan(v.endcapChan);
    // Built with the same function and firmware version as the "after" and read-back displays, so
    // the three can be compared field by field.
    return BuildNavigationDisplay(sw, ch, o.firmware.FWVersion());
}

// A row that is hidden in the display's scheme yields empty text. A field shown in only one of two
// schemes therefore compares as a change to or from empty text.
QString ShownText(const FieldInfo<NavigationDisplay>& row, const NavigationDisplay& d, int16_t fw) {
    return ShownInScheme(row.param, d.scheme) ? row.Shown(d, fw).trimmed() : QString();
}

QList<fieldrecord::Change> NavChanges(const NavigationDisplay& before,
                                      const NavigationDisplay& after, int16_t fw) {
    // Only editable rows are compared, and they are compared by their trimmed shown text. Two raw
    // values that display the same produce no change.
    QList<fieldrecord::Change> changes;
    for (const FieldInfo<NavigationDisplay>& row : NavigationFields().rows) {
        if (row.readOnly)
            continue;
        const QString was = ShownText(row, before, fw);
        const QString now = ShownText(row, after, fw);
        if (was != now)
            changes << fieldrecord::Change{QString::fromLatin1(row.key),
                                           QString::fromLatin1(row.label),
                                           QString::fromLatin1(row.unit), was, now};
    }
    return changes;
}
} // namespace

NavSetSequence::NavSetSequence(NavSetHost& main, CommandSequence& seq, MainView& view,
                               ProgramObjects& objects)
    : m_main(main), m_seq(seq), m_view(view), m_objects(objects) {}

// ---- the writes ----------------------------------------------------------------------------

Result NavSetSequence::WriteHPRChannel(int16_t param) {
    // The encode and decode lambdas capture by reference. They run inside Write's Trap before
    // Write returns, so the captured references stay valid.
    clsChannel& channel = m_objects.channel;
    return Write(
        "WriteHPRChannel", MainMsg::InvalidHPRChannelWrite, channel,
        [&] { return channel.WriteEncode(param, true); },
        [&](const QByteArray& reply, int16_t rx) {
            return m_seq.Decoded(channel, channel.WriteDecode(reply, rx));
        });
}

Result NavSetSequence::WriteSpanwaveBlock(bool parameterBlock) {
    // Both spanwave blocks share this one write. parameterBlock chooses the procedure name, the
    // refusal message and the encoder.
    clsSpanwaveParams& sw = m_objects.spanwave;
    return Write(
        parameterBlock ? "WriteSpanwaveParams" : "WriteSpanwaveCodeword",
        parameterBlock ? MainMsg::InvalidSpanwaveParamWrite : MainMsg::InvalidCodewordWrite, sw,
        [&] {
            Encoded command =
                parameterBlock ? sw.WriteEncode_SWParams() : sw.WriteEncode_SWCodeword();
            command.statusText = FrameStatusText(command.frame);
            return command;
        },
        [&](const QByteArray& reply, int16_t rx) {
            // The block's write leaves the status text on the frame.
            const Result code = DecodeResult(sw.WriteDecode(reply, rx));
            m_seq.Notify(sw);
            return code;
        });
}

Result NavSetSequence::WriteSpanwaveCodeword() {
    return WriteSpanwaveBlock(false);
}

Result NavSetSequence::WriteSpanwaveParams() {
    return WriteSpanwaveBlock(true);
}

Result NavSetSequence::WriteGeneral(const char* procedure, MainMsg refused, int16_t param) {
    // General writes go out from the edit copy. The address and channel codes are copied into it
    // from the spanwave object just before they are written.
    clsGeneral& general = m_objects.generalEdit;
    return Write(
        procedure, refused, general,
        [&] {
            // The second argument is whether two-step gain is enabled for this firmware, so each
            // general write carries that flag.
            return general.WriteEncode(param,
                                       general.EnableOK(general.FWVersion(), kGenTwoStepGain));
        },
        [&](const QByteArray& reply, int16_t rx) {
            return m_seq.Decoded(general, general.WriteDecode(reply, param, rx));
        });
}

Result NavSetSequence::WriteAddressCode() {
    m_objects.generalEdit.setAddress(m_objects.spanwave.AddressCode());
    return WriteGeneral("WriteAddressCode", MainMsg::InvalidAddressCodeWrite, kGenAddress);
}

Result NavSetSequence::WriteChannelCode() {
    m_objects.generalEdit.setChannelCode(m_objects.spanwave.ChannelCode());
    return WriteGeneral("WriteChannelCode", MainMsg::InvalidChannelCodeWrite, kGenChannelCode);
}

Result NavSetSequence::WritePulseLength() {
    return WriteGeneral("WritePulseLength", MainMsg::InvalidPulseLengthWrite, kGenPulseWidth);
}

Result NavSetSequence::WriteAddressAndChannelCodes() {
    // The channel code is written only after the address write returned Result::Ok. Otherwise the
    // address result is returned unchanged.
    Result code = WriteAddressCode();
    if (code == Result::Ok)
        code = WriteChannelCode();
    return code;
}

// ---- the Set -------------------------------------------------------------------------------

bool NavSetSequence::SetNavParams() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    // Preset so that cancelling the address warning returns with LastCode showing a validation
    // stop, not a previous Set's result.
    m_lastCode = Result::ValidationShown;
    // The warning appears only for scheme 3 with an address code above 15. Cancel ends the Set
    // with no write, no record and no Get.
    if (sw.NavScheme() == 3 && sw.AddressCode() > 15 &&
        services().prompter->message(kAddressWarningTitle, kAddressWarning, MsgButtons::OkCancel,
                                     MsgIcon::Warning) == MsgResult::Cancel)
        return false;

    Operation record(QStringLiteral("write"));
    record.details()["group"] = QStringLiteral("navigation");
    const int16_t fw = m_objects.firmware.FWVersion();
    // "before" is built from the remembered values, which is what the window showed at the last
    // read.
    const NavigationDisplay before = DisplayOf(m_main.Remembered(), m_objects);

    m_seq.ClearCancel();
    // Navigation counts as not read while the writes run. It is set back to read only for
    // ValidationShown and NothingDiffered, where the unit was left untouched.
    m_main.SetNavigationRead(false);
    const Result code = WriteNavParams();
    m_lastCode = code;
    // The values the writes meant, as the tone path takes them from the lists.
    const NavigationDisplay after =
        BuildNavigationDisplay(m_objects.spanwave, m_objects.channel, fw);
    m_main.ProcessEvents();

    bool written = false;
    // Only Result::Ok starts the pause-and-initialise and makes the Set return true.
    // NothingSupported shows its message but leaves navigation marked as not read. Every other
    // code shows nothing further here.
    switch (code) {
    case Result::Ok:
        m_seq.PauseAndInitialise();
        written = true;
        break;
    case Result::ValidationShown:
        m_main.SetNavigationRead(true);
        break;
    case Result::NothingDiffered:
        ShowMainMessage(MainMsg::NothingWritten);
        m_main.SetNavigationRead(true);
        break;
    case Result::NothingSupported:
        ShowMainMessage(MainMsg::NotSupportedBySet);
        break;
    default:
        break;
    }
    m_main.ProcessEvents();
    // The cancel state is taken before the Get, so the record still reflects a cancel made during
    // the writes.
    const bool cancelled = m_seq.CancelRequested();
    // Whatever the outcome, a cancel included, the window must show what the unit now holds,
    // not the edits: a cancel stops the remaining writes and the initialise, never this read.
    m_main.Get();

    // No changes are recorded when validation stopped the Set or nothing differed. Otherwise,
    // failures included, every shown difference between before and after is recorded.
    const QList<fieldrecord::Change> changes =
        code == Result::ValidationShown || code == Result::NothingDiffered
            ? QList<fieldrecord::Change>()
            : NavChanges(before, after, fw);
    const NavigationDisplay readBack =
        BuildNavigationDisplay(m_objects.spanwave, m_objects.channel, fw);
    fieldrecord::AddChanges(
        record, changes,
        [&](const fieldrecord::Change& c) {
            // A change is confirmed only if its row is still found and the text shown after the
            // Get equals the intended text. For example, a channel meant as 05 that reads back as
            // 03 stays unconfirmed.
            const FieldInfo<NavigationDisplay>* row = NavigationFields().Find(c.key);
            return row && ShownText(*row, readBack, fw) == c.after;
        },
        fieldrecord::ReadBack::Done);
    // A cancel overrides the code in the record only. The return value and LastCode keep the write
    // code.
    record.finish(cancelled ? Result::Cancelled : code);
    return written;
}

Result NavSetSequence::WriteNavParams() {
    // Any fault trapped here, outside the individual writes, becomes Result::LinkFaultReported.
    return m_seq.Trap(
        "WriteNavParams",
        [&] {
            const int16_t fw = m_objects.firmware.FWVersion();
            // With no firmware version known, nothing is validated or written.
            if (fw == 0)
                return Result::NotIdentified;
            // The spanwave object's EnableOK for this firmware decides between the spanwave path
            // and the tone path.
            return m_objects.spanwave.EnableOK(fw) ? SpanwavePath() : TonePath();
        },
        Result::LinkFaultReported);
}

Result NavSetSequence::ValidateNavParams(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    // Every failure shows its message and returns ValidationShown. Only the first failing check in
    // the order below is reported.
    auto fail = [](MainMsg message) {
        ShowMainMessage(message);
        return Result::ValidationShown;
    };
    if (!sw.CmdAddressIsOK())
        return fail(MainMsg::InvalidAddress);
    if (scheme == 2 && HPRChannelEntry(m_objects.channel.RS232Chan()).isEmpty())
        return fail(MainMsg::InvalidHPRChannel);
    if (scheme == 3 && sw.VendrakosReplyChan() == clsSpanwaveParams::ReplyChanNone)
        return fail(MainMsg::InvalidReplyChannel);
    if (scheme == 4 && sw.SpanwaveType() == 0)
        return fail(MainMsg::InvalidCode);
    if ((scheme == 3 || scheme == 4) && sw.VendrakosIntChan() == clsSpanwaveParams::IntChanNone)
        return fail(MainMsg::InvalidVendrakosIntChan);
    // The two lists name their channels differently: compare the names shown.
    if (scheme == 3 && clsSpanwaveParams::VendrakosIntChanString(sw.VendrakosIntChan()) ==
                           clsSpanwaveParams::VendrakosReplyChanString(sw.VendrakosReplyChan()))
        return fail(MainMsg::SameIntAndReplyChannel);
    return Result::Ok;
}

Result NavSetSequence::SpanwavePath() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    const int32_t scheme = sw.NavScheme();
    // If the operator declines, the Set goes on with the current spanwave type. If the operator
    // accepts, the type is set to kIRS before validation and the window is refreshed to show it.
    if (sw.SpanwaveType() != kIRS &&
        ShowMainMessage(MainMsg::SpanwaveTypeNotIRS) == MsgResult::Yes) {
        sw.setSpanwaveType(kIRS);
        m_main.Refresh();
    }
    const Result invalid = ValidateNavParams(scheme);
    if (invalid != Result::Ok)
        return invalid;

    // Busy is entered only after validation passes, so a refused validation never leaves the
    // window busy.
    m_main.EnterBusy();
    sw.setSpanwaveBand(2);
    switch (scheme) {
    case 2:
        return WriteSchemeHPR(scheme);
    case 3:
        return WriteSchemeTone(scheme);
    case 4:
        return WriteSchemeSpanwave(scheme);
    default:
        // A scheme other than 2, 3 or 4 returns NoWritePath, after busy has already been entered.
        return Result::NoWritePath;
    }
}

Result NavSetSequence::WriteSchemeChange(float pulseWidth) {
    // The serial-link channel is taken from the spanwave object and then written as the first step
    // of the change.
    m_objects.channel.setRS232Chan(m_objects.spanwave.HPRChan_MakeVendrakosToneOrSW());
    // Each later step runs only after Result::Ok. The first other result is returned, and the
    // steps after it are skipped.
    Result code = WriteHPRChannel(clsChannel::SerialLink);
    if (code == Result::Ok)
        code = WriteSpanwaveCodeword();
    if (code == Result::Ok)
        code = WriteSpanwaveParams();
    if (code == Result::Ok)
        code = WriteAddressAndChannelCodes();
    if (code == Result::Ok) {
        m_objects.generalEdit.setPulseWidth(pulseWidth);
        code = WritePulseLength();
    }
    return code;
}

Result NavSetSequence::WriteSchemeHPR(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_main.Remembered();
    Result code = Result::Ok;
    // With the same type and scheme, only what changed is written. Otherwise the channel, the code
    // word and the codes are all written.
    if (sw.SpanwaveType() == was.spanwaveType && scheme == was.navScheme) {
        code = m_objects.channel.RS232Chan() != was.rs232Chan
                   ? WriteHPRChannel(clsChannel::SerialLink)
                   : Result::NothingDiffered;
        // An unchanged channel falls through as NothingDiffered, and the codes are compared next.
        // If the channel was written and the codes are unchanged, code is still Ok, so the codes
        // are written anyway.
        if (!WrittenOrUnchanged(code))
            return code;
        if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode)
            code = WriteSpanwaveCodeword();
    } else {
        code = WriteHPRChannel(clsChannel::SerialLink);
        if (code != Result::Ok)
            return code;
        code = WriteSpanwaveCodeword();
    }
    // After NothingDiffered, or after a failed code-word write, the address and channel codes are
    // skipped.
    if (code == Result::Ok)
        code = WriteAddressAndChannelCodes();
    return code;
}

Result NavSetSequence::WriteSchemeTone(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_main.Remembered();
    // A change of scheme rewrites everything through WriteSchemeChange with a pulse width of 4.
    if (scheme != was.navScheme)
        return WriteSchemeChange(4.0f);
    Result code = Result::NothingDiffered;
    // A change in either code writes the code word and then the codes. Result::NothingDiffered
    // stands when neither code changed.
    if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode) {
        code = WriteSpanwaveCodeword();
        if (code == Result::Ok)
            code = WriteAddressAndChannelCodes();
    }
    if (!WrittenOrUnchanged(code))
        return code;
    // The parameter block is reached only after the code writes succeeded or were not needed. It
    // is written when either Vendrakos channel changed.
    if (sw.VendrakosIntChan() != was.intChan || sw.VendrakosReplyChan() != was.replyChan)
        code = WriteSpanwaveParams();
    return code;
}

Result NavSetSequence::WriteSchemeSpanwave(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_main.Remembered();
    // A change of scheme rewrites everything with a pulse width of 8.
    if (scheme != was.navScheme)
        return WriteSchemeChange(8.0f);
    Result code = Result::NothingDiffered;
    // Here a change of spanwave type also forces the code word, parameter block and codes.
    if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode ||
        sw.SpanwaveType() != was.spanwaveType) {
        code = WriteSpanwaveCodeword();
        if (code == Result::Ok)
            code = WriteSpanwaveParams();
        if (code == Result::Ok)
            code = WriteAddressAndChannelCodes();
    }
    if (WrittenOrUnchanged(code) && sw.VendrakosIntChan() != was.intChan &&
        sw.VendrakosIntChan() != clsSpanwaveParams::IntChanNone)
        code = WriteSpanwaveParams();
    return code;
}

Result NavSetSequence::TonePath() {
    clsChannel& channel = m_objects.channel;
    const int16_t fw = m_objects.firmware.FWVersion();
    // Only the lists that this firmware enables are taken from the window and compared.
    const bool serialLink = channel.EnableOK(fw, clsChannel::SerialLink);
    const bool dualMode = channel.EnableOK(fw, clsChannel::DualMode);
    if (!serialLink && !dualMode)
        return Result::NothingSupported;
    // A list with nothing chosen (the unit holds a channel the list does not offer) leaves
    // that channel as the unit holds it: nothing is written for it.
    const NavValues& was = m_main.Remembered();
    // An entry with no digits gives -1, which keeps the held channel. "Not Set" gives 255, which
    // is then compared and written like any other channel.
    const auto chosen = [this](NavListId list, int16_t held) {
        const int16_t channel = ChannelOfEntry(m_view.SelectedText(list));
        return channel < 0 ? held : channel;
    };
    if (serialLink)
        channel.setRS232Chan(chosen(NavListId::Programmed, was.rs232Chan));
    if (dualMode)
        channel.setDualModeChan(chosen(NavListId::DualMode, was.dualModeChan));

    m_main.EnterBusy();
    // The dual-mode channel is written only after the serial-link write succeeded or was not
    // needed. When both channels are unchanged, the result is NothingDiffered.
    Result code = channel.RS232Chan() != was.rs232Chan ? WriteHPRChannel(clsChannel::SerialLink)
                                                       : Result::NothingDiffered;
    if (!WrittenOrUnchanged(code))
        return code;
    if (channel.DualModeChan() != was.dualModeChan)
        code = WriteHPRChannel(clsChannel::DualMode);
    return code;
}
