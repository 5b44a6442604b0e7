// The "&Set" command of the main window: validation, the writes of the groups that changed,
// and the closing read.

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Notice.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "ui/MainMessages.h"
#include "ui/MainSequence.h"
#include "ui/MainView.h"
#include "ui/NavigationDisplay.h"
#include "ui/ProgramObjects.h"

namespace {
constexpr int16_t kCancelled = 6;
constexpr int16_t kNotIdentified = 18;
constexpr int16_t kNoWritePath = 19;
constexpr int16_t kValidationShown = 20;
constexpr int16_t kNothingDiffered = 28;
constexpr int16_t kNothingSupported = 29;
constexpr int16_t kFaultReported = 31;
constexpr int16_t kNavFault = 4;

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

bool WrittenOrUnchanged(int16_t code) {
    return code == 0 || code == kNothingDiffered;
}
} // namespace

// ---- one write ---------------------------------------------------------------------------

int16_t MainSequence::WriteStep(const char* procedure, int16_t message,
                                const std::function<Encoded()>& encode,
                                const std::function<int16_t(const QByteArray&, int16_t)>& decode) {
    try {
        DelayBetweenCommands();
        Encoded command = encode();
        // An encoder that refused its value has shown why; nothing is sent.
        if (!command.valid())
            return kFaultReported;
        QByteArray reply;
        const int16_t outcome =
            Exchange(command.frame, command.txCount(), command.replyLength, reply);
        if (outcome != 0)
            return outcome;
        const int16_t code = decode(reply, command.replyLength);
        if (code != 0)
            ShowMainMessage(message);
        return code;
    } catch (const AppError& e) {
        ReportError(e.number, e.description, QString(procedure) + " (frmMain)");
        return kFaultReported;
    }
}

int16_t MainSequence::WriteHPRChannel(int16_t param) {
    clsChannel& channel = m_objects.channel;
    return WriteStep(
        "WriteHPRChannel", 15,
        [&] {
            Encoded command = channel.WriteEncode(param, true);
            ShowNotices(channel.TakeNotices());
            m_view.ShowStatus(channel.StatusBarText());
            return command;
        },
        [&](const QByteArray& reply, int16_t rx) {
            const int16_t code = channel.WriteDecode(reply, rx);
            ShowNotices(channel.TakeNotices());
            m_view.ShowStatus(channel.StatusBarText());
            return code;
        });
}

int16_t MainSequence::WriteSpanwaveCodeword() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    return WriteStep(
        "WriteSpanwaveCodeword", 19,
        [&] {
            Encoded command = sw.WriteEncode_SWCodeword();
            m_view.ShowStatus(FrameStatusText(command.frame));
            return command;
        },
        [&](const QByteArray& reply, int16_t rx) { return sw.WriteDecode(reply, rx); });
}

int16_t MainSequence::WriteSpanwaveParams() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    return WriteStep(
        "WriteSpanwaveParams", 20,
        [&] {
            Encoded command = sw.WriteEncode_SWParams();
            m_view.ShowStatus(FrameStatusText(command.frame));
            return command;
        },
        [&](const QByteArray& reply, int16_t rx) { return sw.WriteDecode(reply, rx); });
}

namespace {
// One general parameter of the write object.
std::function<Encoded()> GeneralEncode(clsGeneral& general, int16_t param, MainView& view) {
    return [&general, param, &view] {
        Encoded command =
            general.WriteEncode(param, general.EnableOK(general.FWVersion(), kGenTwoStepGain));
        ShowNotices(general.TakeNotices());
        view.ShowStatus(general.StatusBarText());
        return command;
    };
}
std::function<int16_t(const QByteArray&, int16_t)> GeneralDecode(clsGeneral& general, int16_t param,
                                                                 MainView& view) {
    return [&general, param, &view](const QByteArray& reply, int16_t rx) {
        const int16_t code = general.WriteDecode(reply, param, rx);
        ShowNotices(general.TakeNotices());
        view.ShowStatus(general.StatusBarText());
        return code;
    };
}
} // namespace

int16_t MainSequence::WriteAddressCode() {
    clsGeneral& general = m_objects.generalEdit;
    general.setAddress(m_objects.spanwave.AddressCode());
    return WriteStep("WriteAddressCode", 17, GeneralEncode(general, kGenAddress, m_view),
                     GeneralDecode(general, kGenAddress, m_view));
}

int16_t MainSequence::WriteChannelCode() {
    clsGeneral& general = m_objects.generalEdit;
    general.setChannelCode(m_objects.spanwave.ChannelCode());
    return WriteStep("WriteChannelCode", 18, GeneralEncode(general, kGenChannelCode, m_view),
                     GeneralDecode(general, kGenChannelCode, m_view));
}

int16_t MainSequence::WritePulseLength() {
    clsGeneral& general = m_objects.generalEdit;
    return WriteStep("WritePulseLength", 16, GeneralEncode(general, kGenPulseWidth, m_view),
                     GeneralDecode(general, kGenPulseWidth, m_view));
}

int16_t MainSequence::WriteAddressAndChannelCodes() {
    int16_t code = WriteAddressCode();
    if (code == 0)
        code = WriteChannelCode();
    return code;
}

// ---- the Set -------------------------------------------------------------------------------

bool MainSequence::SetNavParams() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    if (sw.NavScheme() == 3 && sw.AddressCode() > 15 &&
        services().prompter->message(kAddressWarningTitle, kAddressWarning, MsgButtons::OkCancel,
                                     MsgIcon::Warning) == MsgResult::Cancel)
        return false;

    m_cancel = false;
    m_navigationRead = false;
    const int16_t code = WriteNavParams();
    ProcessEvents();

    bool written = false;
    switch (code) {
    case 0:
        DelayBetweenCommands();
        Initialise();
        written = true;
        break;
    case kValidationShown:
        m_navigationRead = true;
        break;
    case kNothingDiffered:
        ShowMainMessage(14);
        m_navigationRead = true;
        break;
    case kNothingSupported:
        ShowMainMessage(25);
        break;
    default:
        break;
    }
    ProcessEvents();
    if (code == kCancelled) {
        // The operator stopped the Set: nothing more is sent; Get shows the unit again.
        Refresh();
        return false;
    }
    Get();
    return written;
}

int16_t MainSequence::WriteNavParams() {
    try {
        const int16_t fw = m_objects.firmware.FWVersion();
        if (fw == 0)
            return kNotIdentified;
        return m_objects.spanwave.EnableOK(fw) ? SpanwavePath() : TonePath();
    } catch (const AppError& e) {
        ReportError(e.number, e.description, "WriteNavParams (frmMain)");
        return kNavFault;
    }
}

int16_t MainSequence::ValidateNavParams(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    auto fail = [](int16_t message) {
        ShowMainMessage(message);
        return kValidationShown;
    };
    if (!sw.CmdAddressIsOK())
        return fail(8);
    if (scheme == 2 && HPRChannelEntry(m_objects.channel.RS232Chan()).isEmpty())
        return fail(9);
    if (scheme == 3 && sw.VendrakosReplyChan() == clsSpanwaveParams::ReplyChanNone)
        return fail(13);
    if (scheme == 4 && sw.SpanwaveType() == 0)
        return fail(7);
    if ((scheme == 3 || scheme == 4) && sw.VendrakosIntChan() == clsSpanwaveParams::IntChanNone)
        return fail(12);
    // The two lists name their channels differently: compare the names shown.
    if (scheme == 3 && clsSpanwaveParams::VendrakosIntChanString(sw.VendrakosIntChan()) ==
                           clsSpanwaveParams::VendrakosReplyChanString(sw.VendrakosReplyChan()))
        return fail(26);
    return 0;
}

int16_t MainSequence::SpanwavePath() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    const int32_t scheme = sw.NavScheme();
    if (sw.SpanwaveType() != kIRS && ShowMainMessage(24) == MsgResult::Yes) {
        sw.setSpanwaveType(kIRS);
        Refresh();
    }
    const int16_t invalid = ValidateNavParams(scheme);
    if (invalid != 0)
        return invalid;

    EnterBusy();
    sw.setSpanwaveBand(2);
    switch (scheme) {
    case 2:
        return WriteSchemeHPR(scheme);
    case 3:
        return WriteSchemeTone(scheme);
    case 4:
        return WriteSchemeSpanwave(scheme);
    default:
        return kNoWritePath;
    }
}

int16_t MainSequence::WriteSchemeChange(float pulseWidth) {
    m_objects.channel.setRS232Chan(m_objects.spanwave.HPRChan_MakeVendrakosToneOrSW());
    int16_t code = WriteHPRChannel(clsChannel::SerialLink);
    if (code == 0)
        code = WriteSpanwaveCodeword();
    if (code == 0)
        code = WriteSpanwaveParams();
    if (code == 0)
        code = WriteAddressAndChannelCodes();
    if (code == 0) {
        m_objects.generalEdit.setPulseWidth(pulseWidth);
        code = WritePulseLength();
    }
    return code;
}

int16_t MainSequence::WriteSchemeHPR(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_remembered;
    int16_t code = 0;
    if (sw.SpanwaveType() == was.spanwaveType && scheme == was.navScheme) {
        code = m_objects.channel.RS232Chan() != was.rs232Chan
                   ? WriteHPRChannel(clsChannel::SerialLink)
                   : kNothingDiffered;
        if (!WrittenOrUnchanged(code))
            return code;
        if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode)
            code = WriteSpanwaveCodeword();
    } else {
        code = WriteHPRChannel(clsChannel::SerialLink);
        if (code != 0)
            return code;
        code = WriteSpanwaveCodeword();
    }
    if (code == 0)
        code = WriteAddressAndChannelCodes();
    return code;
}

int16_t MainSequence::WriteSchemeTone(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_remembered;
    if (scheme != was.navScheme)
        return WriteSchemeChange(4.0f);
    int16_t code = kNothingDiffered;
    if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode) {
        code = WriteSpanwaveCodeword();
        if (code == 0)
            code = WriteAddressAndChannelCodes();
    }
    if (!WrittenOrUnchanged(code))
        return code;
    if (sw.VendrakosIntChan() != was.intChan || sw.VendrakosReplyChan() != was.replyChan)
        code = WriteSpanwaveParams();
    return code;
}

int16_t MainSequence::WriteSchemeSpanwave(int32_t scheme) {
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const NavValues& was = m_remembered;
    if (scheme != was.navScheme)
        return WriteSchemeChange(8.0f);
    int16_t code = kNothingDiffered;
    if (sw.AddressCode() != was.addressCode || sw.ChannelCode() != was.channelCode ||
        sw.SpanwaveType() != was.spanwaveType) {
        code = WriteSpanwaveCodeword();
        if (code == 0)
            code = WriteSpanwaveParams();
        if (code == 0)
            code = WriteAddressAndChannelCodes();
    }
    if (WrittenOrUnchanged(code) && sw.VendrakosIntChan() != was.intChan &&
        sw.VendrakosIntChan() != clsSpanwaveParams::IntChanNone)
        code = WriteSpanwaveParams();
    return code;
}

int16_t MainSequence::TonePath() {
    clsChannel& channel = m_objects.channel;
    const int16_t fw = m_objects.firmware.FWVersion();
    const bool serialLink = channel.EnableOK(fw, clsChannel::SerialLink);
    const bool dualMode = channel.EnableOK(fw, clsChannel::DualMode);
    if (!serialLink && !dualMode)
        return kNothingSupported;
    if (serialLink)
        channel.setRS232Chan(ChannelOfEntry(m_view.SelectedText("cboProgrammedChan")));
    if (dualMode)
        channel.setDualModeChan(ChannelOfEntry(m_view.SelectedText("cboDualModeChan")));

    EnterBusy();
    const NavValues& was = m_remembered;
    int16_t code = channel.RS232Chan() != was.rs232Chan ? WriteHPRChannel(clsChannel::SerialLink)
                                                        : kNothingDiffered;
    if (!WrittenOrUnchanged(code))
        return code;
    if (channel.DualModeChan() != was.dualModeChan)
        code = WriteHPRChannel(clsChannel::DualMode);
    return code;
}

// ---- editing ---------------------------------------------------------------------------------

void MainSequence::ChooseChanScheme(int32_t index) {
    m_objects.spanwave.setChanType(index);
    m_engineering.clearTypedKeys();
    Refresh();
}

void MainSequence::ChooseReplyType(int32_t index) {
    m_objects.spanwave.setReplyType(index);
    m_engineering.clearTypedKeys();
    Refresh();
}

void MainSequence::AddressEdited(const QString& text) {
    m_objects.spanwave.setCmdAddressString(text);
    Refresh();
}

void MainSequence::IntChanChosen(int index) {
    m_objects.spanwave.setVendrakosIntChan(index < 0 ? clsSpanwaveParams::IntChanNone : index);
    Refresh();
}

void MainSequence::ReplyChanChosen(int index) {
    m_objects.spanwave.setVendrakosReplyChan(index < 0 ? clsSpanwaveParams::ReplyChanNone : index);
    Refresh();
}

void MainSequence::HPRChanChosen(const QString& entry) {
    const int16_t channel = ChannelOfEntry(entry);
    m_objects.channel.setRS232Chan(channel < 0 ? int16_t(0) : channel);
    Refresh();
}
