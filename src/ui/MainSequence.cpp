/*
 * Carries out the main window's transponder commands, drives the MainView with the results and
 * keeps the program objects and operator mode in step. Each read passes through SendCommand, then
 * Exchange over a fresh clsTpdrComms link, then the object's decoder, and shows the notices and
 * status text after each step. Results are int16_t codes where 0 means success, and kNothingRead
 * and kDepthNotFitted still let a status read carry on. Commands start with EnterBusy and end with
 * Refresh, which recomputes the navigation display, the control enabling and the caption.
 */
#include "ui/MainSequence.h"

#include "config/FileHandler.h"
#include "config/RegOp.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Notice.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "link/clsTpdrComms.h"
#include "params/clsRelease.h"
#include "ui/AppIdentity.h"
#include "ui/MainMessages.h"
#include "ui/MainView.h"
#include "ui/NavigationDisplay.h"
#include "ui/ProgramObjects.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
// Object names of the view's status fields, passed to ShowField and ColourField.
const QString kFirmware = "lblFirmware";
const QString kTxFirmware = "lblTxFirmware";
const QString kTypeNumber = "lblTypeNumber";
const QString kSerialNumber = "lblSerialNumber";
const QString kDepth = "lblDepthOnOff";
const QString kVoltage = "lblVoltage";

// The firmware code that asks for the version to be read again with ten characters.
constexpr int16_t kFirmwarePending = 454;

// Result codes of the read procedures.
constexpr int16_t kNotIdentified = 18;
// ReadStatus starts with this code, so a status read in which nothing applies still counts as one
// that may go on.
constexpr int16_t kNothingRead = 29;
constexpr int16_t kDepthNotFitted = 30;
constexpr int16_t kFaultReported = 31;
constexpr int16_t kNavFault = 4;
constexpr int16_t kCancelled = 6;
constexpr int16_t kNotAChannel = 16;
constexpr int16_t kValidationShown = 20;
constexpr int16_t kNoWritePath = 19;
constexpr int16_t kNothingDiffered = 28;
constexpr int16_t kNothingSupported = 29;

const QString kProgrammedList = "cboProgrammedChan";
const QString kDualModeList = "cboDualModeChan";

// For example, "ReadVoltage" becomes "ReadVoltage (frmMain)" as the source of a reported error.
QString Source(const char* procedure) {
    return QString(procedure) + " (frmMain)";
}

void Report(const AppError& e, const char* procedure) {
    ReportError(e.number, e.description, Source(procedure));
}
} // namespace

// The engineering mode gets two callbacks that look up the settings at each call: an access-word
// test, which gives false without settings, and the access length, which gives 0 without settings.
MainSequence::MainSequence(MainView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects),
      m_engineering(
          [](const QString& candidate) {
              const clsSettings* settings = services().settings;
              return settings && IsAccessWord(candidate, settings->EngineeringAccessHash());
          },
          [] {
              const clsSettings* settings = services().settings;
              return settings ? int(settings->EngineeringAccessLength()) : 0;
          }) {}

// ---- link helpers ----------------------------------------------------------------------

int16_t MainSequence::Exchange(QByteArray& frame, int16_t tx, int16_t rx, QByteArray& reply) {
    // A cancelled command sends nothing more: each later step ends as cancelled at once.
    if (m_cancel)
        return kCancelled;
    // The telemetry wait is read from the settings on every exchange, and a tenth of it is passed
    // to SendAndReceive as its second timing; a 2.0 wait passes 2.0 and 0.2.
    const float wait = services().settings->TpdrTelemWait();
    clsTpdrComms link(services().tpdrPort);
    // The link reports progress through OnPercentDone and reads m_cancel through CancelRequested,
    // so a cancel made during a long exchange reaches it.
    link.PercentDone = [this](float percent, bool& cancel) { OnPercentDone(percent, cancel); };
    link.CancelRequested = [this] { return m_cancel; };
    const int16_t outcome = code(link.SendAndReceive(frame, tx, rx, wait, wait / 10.0f));
    // The reply is copied out whatever the outcome, because the local link is destroyed when this
    // function returns.
    reply = link.TpdrReply();
    return outcome;
}

template <class Params>
int16_t MainSequence::SendCommand(Params& params, Encoded command, QByteArray& reply) {
    // The order matters: the pause between commands comes first, then the notices and status text
    // the encoder left on the object. Only a valid command is sent, and an invalid one returns
    // kFaultReported without touching the port.
    DelayBetweenCommands();
    ShowNotices(params.TakeNotices());
    m_view.ShowStatus(params.StatusBarText());
    if (!command.valid())
        return kFaultReported; // the encoder's notices have said why
    return Exchange(command.frame, command.txCount(), command.replyLength, reply);
}

void MainSequence::OnPercentDone(float percent, bool& cancel) {
    // The fraction is clamped to 0..1. Processing events here lets a Cancel click run during the
    // exchange, and the current m_cancel is then handed back to the link.
    m_view.ShowProgress(std::clamp(percent, 0.0f, 1.0f));
    if (services().clock)
        services().clock->processEvents();
    cancel = m_cancel;
}

void MainSequence::DelayBetweenCommands() {
    Delay(services().settings->DelayBetweenCmds());
}

void MainSequence::Initialise() {
    // Skipped once cancelled, so a cancelled command leaves the last status text in place.
    if (m_cancel)
        return;
    InitialiseTpdr();
    m_view.ShowStatus(MainText::Initialised);
}

// ---- identification --------------------------------------------------------------------

int16_t MainSequence::FirmwareAssign(int16_t intNumOfRxBytes) {
    // Sets the caption to "Unrecognised" before sending, so every failure path shows that caption
    // as failed. Send and decode failures return their code. A decode that gives version 0 shows
    // message 0 but still returns 0, so callers judge the result by FWVersion.
    try {
        clsFirmware& fw = m_objects.firmware;
        fw.setCaption("Unrecognised");
        QByteArray reply;
        const Encoded command = fw.ReadEncode(intNumOfRxBytes);
        const int16_t outcome = SendCommand(fw, command, reply);
        if (outcome != 0) {
            m_view.ShowField(kFirmware, fw.Caption(), FieldColour::Failed);
            return outcome;
        }
        const int16_t code = fw.ReadDecode(reply, command.replyLength);
        ShowNotices(fw.TakeNotices());
        m_view.ShowStatus(fw.StatusBarText());
        if (code != 0) {
            m_view.ShowField(kFirmware, fw.Caption(), FieldColour::Failed);
            return code;
        }
        if (fw.FWVersion() == 0) {
            m_view.ShowField(kFirmware, fw.Caption(), FieldColour::Failed);
            ShowMainMessage(0);
        } else {
            m_view.ShowField(kFirmware, fw.Caption(), FieldColour::Good);
        }
        return 0;
    } catch (const AppError& e) {
        Report(e, "FirmwareAssign");
        return kFaultReported;
    }
}

void MainSequence::IdentifyFirmware() {
    // The result code of the nine-character read is not checked; only the version decides whether
    // a ten-character read follows.
    FirmwareAssign(9);
    // Nine characters cannot tell "Vers1.11Ss" from "Vers1.11S ": read ten.
    if (m_objects.firmware.FWVersion() == kFirmwarePending)
        FirmwareAssign(10);
    // The version, which may be 0, is shared with both general parameter objects.
    const int16_t fw = m_objects.firmware.FWVersion();
    m_objects.general.setFWVersion(fw);
    m_objects.generalEdit.setFWVersion(fw);
    // Values read from a unit whose firmware does not hold a group are not kept as read.
    if (fw != 0) {
        if (!m_objects.depth.EnableOK(fw, clsDepth::OnOffParam))
            m_objects.depth.setHasBeenRead(false);
        if (!m_objects.multiTAT.EnableOK(fw))
            m_objects.multiTAT.setHasBeenRead(false);
        if (!m_objects.general.EnableOK(fw, 2) || !m_objects.general.EnableOK(fw, 3))
            m_objects.general.setHasBeenRead(false);
    }
}

// ---- status ----------------------------------------------------------------------------

int16_t MainSequence::ReadTxFirmware() {
    // A send failure only colours the field. A decode with code 0 but version 0 shows message 23
    // and returns 0, so ReadStatus carries on.
    try {
        clsFirmware& fw = m_objects.firmware;
        QByteArray reply;
        const int16_t outcome = SendCommand(fw, fw.ReadEncodeTxFirmware(), reply);
        if (outcome != 0) {
            m_view.ColourField(kTxFirmware, FieldColour::Failed);
            return outcome;
        }
        const int16_t code = fw.TxFWReadDecode(reply);
        m_view.ShowStatus(fw.StatusBarText());
        if (code != 0 || fw.TxFWVersion() == 0) {
            m_view.ShowField(kTxFirmware, fw.TxCaption(), FieldColour::Failed);
            if (code == 0)
                ShowMainMessage(23);
            return code;
        }
        m_view.ShowField(kTxFirmware, fw.TxCaption(), FieldColour::Good);
        return 0;
    } catch (const AppError& e) {
        Report(e, "ReadTxFirmware");
        return kFaultReported;
    }
}

// Serves both identity reads. The flag picks the field, the encoder, the decoder, the failure
// message (22 for the serial number, 21 for the type number) and the procedure name given with an
// error.
int16_t MainSequence::ReadIdentity(bool serialNumber) {
    try {
        clsGenStatus& gs = m_objects.genStatus;
        const QString field = serialNumber ? kSerialNumber : kTypeNumber;
        QByteArray reply;
        const Encoded command =
            serialNumber ? gs.ReadEncode_SerialNumber() : gs.ReadEncode_TypeNumber();
        const int16_t outcome = SendCommand(gs, command, reply);
        if (outcome != 0) {
            m_view.ColourField(field, FieldColour::Failed);
            return outcome;
        }
        const int16_t code = serialNumber ? gs.ReadDecode_SerialNumber(reply, command.replyLength)
                                          : gs.ReadDecode_TypeNumber(reply, command.replyLength);
        ShowNotices(gs.TakeNotices());
        m_view.ShowStatus(gs.StatusBarText());
        if (code != 0) {
            ShowMainMessage(serialNumber ? 22 : 21);
            m_view.ColourField(field, FieldColour::Failed);
            return code;
        }
        m_view.ShowField(field, serialNumber ? gs.SerialNumber() : gs.TypeNumber(),
                         FieldColour::Good);
        return 0;
    } catch (const AppError& e) {
        Report(e, serialNumber ? "ReadSerialNumber" : "ReadTypeNumber");
        return kFaultReported;
    }
}

int16_t MainSequence::ReadTypeNumber() {
    return ReadIdentity(false);
}
int16_t MainSequence::ReadSerialNumber() {
    return ReadIdentity(true);
}

// Whether depth is fitted is judged from the type number read earlier, so ReadTypeNumber must come
// before this. When depth is not fitted, kDepthNotFitted is returned without decoding. A decode
// that itself gives kDepthNotFitted is returned with no message.
int16_t MainSequence::ReadDepthOnOff() {
    try {
        clsDepth& depth = m_objects.depth;
        const int16_t fw = m_objects.firmware.FWVersion();
        QByteArray reply;
        const int16_t outcome = SendCommand(depth, depth.ReadEncode_OnOff(), reply);
        if (outcome != 0) {
            m_depthEnabled = false;
            m_view.ColourField(kDepth, FieldColour::Failed);
            return outcome;
        }
        m_view.ShowField(kDepth, MainText::NotFitted, FieldColour::Good);
        m_depthEnabled = clsDepth::FittedOK(m_objects.genStatus.TypeNumber());
        if (!m_depthEnabled)
            return kDepthNotFitted;
        const int16_t code = depth.ReadDecode_OnOff(reply, fw);
        ShowNotices(depth.TakeNotices());
        m_view.ShowStatus(depth.StatusBarText());
        if (code == 0) {
            m_view.ShowField(kDepth, depth.OnOff() == 1 ? "ON" : "OFF", FieldColour::Good);
        } else if (code != kDepthNotFitted) {
            ShowMainMessage(3);
            m_view.ColourField(kDepth, FieldColour::Failed);
            m_depthEnabled = false;
        }
        return code;
    } catch (const AppError& e) {
        Report(e, "ReadDepthOnOff");
        m_depthEnabled = false;
        return kFaultReported;
    }
}

// Unsupported firmware shows Invalid, with a not-supported notice only when the version is known.
// The battery type is reset to 0 and read only where the firmware offers it. The voltage is read
// when that read succeeds or is skipped.
void MainSequence::ReadBattery(int16_t fw) {
    clsBattery& battery = m_objects.battery;
    if (!battery.EnableOK(fw)) {
        if (fw != 0)
            ShowNotSupported();
        m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
        return;
    }
    battery.setBatteryType(0);
    int16_t code = 0;
    if (battery.EnableOK_BattType(fw))
        code = ReadBatteryType();
    if (code == 0)
        ReadVoltage();
    else
        m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
}

int16_t MainSequence::ReadBatteryType() {
    try {
        clsBattery& battery = m_objects.battery;
        QByteArray reply;
        const int16_t outcome = SendCommand(battery, battery.ReadEncode_BatteryType(), reply);
        if (outcome != 0) {
            battery.setBatteryType(0);
            m_view.ShowStatus("Invalid Battery Type");
            m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
            return outcome;
        }
        // Returns the decode code. The pause and Initialise still follow a sent command whether or
        // not the decode succeeded.
        const int16_t code = battery.ReadDecode_BatteryType(reply);
        ShowNotices(battery.TakeNotices());
        m_view.ShowStatus(battery.StatusBarText());
        DelayBetweenCommands();
        Initialise();
        return code;
    } catch (const AppError& e) {
        Report(e, "ReadBatteryType");
        return kFaultReported;
    }
}

// The voltage text stays empty unless the send succeeds and the battery reports ReadOK, and an
// empty text shows Invalid. The battery count, firmware version and battery type read earlier feed
// BatteryVoltage.
void MainSequence::ReadVoltage() {
    try {
        clsBattery& battery = m_objects.battery;
        const int16_t fw = m_objects.firmware.FWVersion();
        QByteArray reply;
        QString voltage;
        if (SendCommand(battery, battery.ReadEncode_VoltageByte(), reply) == 0) {
            battery.ReadDecode_VoltageByte(reply);
            ShowNotices(battery.TakeNotices());
            m_view.ShowStatus(battery.StatusBarText());
            DelayBetweenCommands();
            Initialise();
            if (battery.ReadOK())
                voltage = battery.BatteryVoltage(battery.BatteryCount(), fw, battery.BatteryType());
        }
        if (voltage.isEmpty())
            m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
        else
            m_view.ShowField(kVoltage, voltage, FieldColour::Good);
    } catch (const AppError& e) {
        Report(e, "ReadVoltage");
        m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
    }
}

// Each read overwrites code, so a Tx firmware failure counts only when the type number is not
// read. Depth is read only after 0 or kNothingRead, and the battery only after 0, kNothingRead or
// kDepthNotFitted. For example, a unit without depth gives 30, which still reads the battery and
// is returned.
int16_t MainSequence::ReadStatus() {
    int16_t code = kNothingRead;
    const int16_t fwVersion = m_objects.firmware.FWVersion();
    if (m_objects.firmware.TxFWEnableOK()) {
        code = ReadTxFirmware();
        DelayBetweenCommands();
        Initialise();
    }
    if (m_objects.genStatus.EnableOK(fwVersion)) {
        code = ReadTypeNumber();
        // The serial number is read only after the type number read succeeded.
        if (code == 0) {
            Initialise();
            code = ReadSerialNumber();
        }
    } else {
        m_view.ShowField(kTypeNumber, MainText::NotApplicable, FieldColour::Good);
        m_view.ShowField(kSerialNumber, MainText::NotApplicable, FieldColour::Good);
    }
    if ((code == 0 || code == kNothingRead) &&
        m_objects.depth.EnableOK(fwVersion, clsDepth::OnOffParam)) {
        code = ReadDepthOnOff();
        DelayBetweenCommands();
        Initialise();
    }
    if (code == 0 || code == kNothingRead || code == kDepthNotFitted)
        ReadBattery(fwVersion);
    else
        m_view.ShowField(kVoltage, MainText::NotApplicable, FieldColour::Good);
    return code;
}

// ---- navigation reads ------------------------------------------------------------------

void MainSequence::RecordNavSchemeRead() {
    // Worked out on a copy: deriving the scheme clears the reply and spanwave types while
    // the channel scheme is not yet known.
    clsSpanwaveParams scheme = m_objects.spanwave;
    // The scheme is derived from the firmware version on the copy, and only its number is kept.
    scheme.DefineNavSchemes(m_objects.firmware.FWVersion());
    m_objects.navSchemeRead = int16_t(scheme.NavScheme());
}

int16_t MainSequence::ReadSpanwaveCodeWord() {
    return ReadSpanwaveBlock(false);
}

int16_t MainSequence::ReadSpanwaveParams() {
    return ReadSpanwaveBlock(true);
}

int16_t MainSequence::ReadSpanwaveBlock(bool parameterBlock) {
    try {
        clsSpanwaveParams& sw = m_objects.spanwave;
        // A block the firmware cannot hold shows a not-supported notice and returns
        // kNotIdentified. A failed decode shows message 4 for the parameter block and message 6
        // for the code word.
        if (!sw.EnableOK(m_objects.firmware.FWVersion())) {
            ShowNotSupported();
            return kNotIdentified;
        }
        QByteArray reply;
        const Encoded command =
            parameterBlock ? sw.ReadEncode_SpanwaveParams() : sw.ReadEncode_SpanwaveCodeWord();
        const int16_t outcome = SendCommand(sw, command, reply);
        if (outcome != 0)
            return outcome;
        const int16_t code = parameterBlock
                                 ? sw.ReadDecode_SpanwaveParams(reply, command.replyLength)
                                 : sw.ReadDecode_SpanwaveCodeWord(reply, command.replyLength);
        ShowNotices(sw.TakeNotices());
        m_view.ShowStatus(sw.StatusBarText());
        if (code != 0)
            ShowMainMessage(parameterBlock ? 4 : 6);
        return code;
    } catch (const AppError& e) {
        Report(e, parameterBlock ? "ReadSpanwaveParams" : "ReadSpanwaveCodeWord");
        return kFaultReported;
    }
}

int16_t MainSequence::ReadFSMParams_Vendrakos() {
    // The parameter block is read only after the code word succeeded. On success the serial-link
    // channel is set to -1 and the scheme is recorded.
    int16_t code = ReadSpanwaveCodeWord();
    if (code == 0)
        code = ReadSpanwaveParams();
    if (code == 0) {
        m_objects.channel.setRS232Chan(-1);
        RecordNavSchemeRead();
    }
    return code;
}

int16_t MainSequence::ReadHPRChannel(int16_t param) {
    try {
        clsChannel& channel = m_objects.channel;
        const int16_t fw = m_objects.firmware.FWVersion();
        // An unsupported channel parameter shows a notice and returns 0, so the read sequence
        // carries on. Only the endcap field is coloured when a send fails.
        if (!channel.EnableOK(fw, param)) {
            ShowNotSupported();
            return 0;
        }
        QByteArray reply;
        const int16_t outcome = SendCommand(channel, channel.ReadEncode(param), reply);
        if (outcome != 0) {
            if (param == clsChannel::Endcap)
                m_view.ColourField("lblEndcap", FieldColour::Failed);
            return outcome;
        }
        const int16_t code = channel.ReadDecode(reply, param, fw);
        ShowNotices(channel.TakeNotices());
        m_view.ShowStatus(channel.StatusBarText());
        if (code != 0)
            ShowMainMessage(2);
        return code;
    } catch (const AppError& e) {
        Report(e, "ReadHPRChannel");
        return kFaultReported;
    }
}

int16_t MainSequence::ReadNavParams(bool statusMode) {
    try {
        // The firmware is identified first, and version 0 ends the read with kNotIdentified. In
        // status mode the status reads come next, and only 0, kNothingRead or kDepthNotFitted let
        // the navigation read follow. Otherwise a pause and Initialise stand in for them.
        IdentifyFirmware();
        if (m_objects.firmware.FWVersion() == 0)
            return kNotIdentified;
        if (statusMode) {
            const int16_t code = ReadStatus();
            if (code != 0 && code != kNothingRead && code != kDepthNotFitted)
                return code;
        } else {
            DelayBetweenCommands();
            Initialise();
        }
        int16_t code = 0;
        clsSpanwaveParams& sw = m_objects.spanwave;
        clsChannel& channel = m_objects.channel;
        // Units with spanwave support read the spanwave blocks and then the serial-link channel.
        // Other units read the serial-link, dual-mode and endcap channels in turn, each only after
        // the previous read returned 0.
        if (sw.EnableOK(m_objects.firmware.FWVersion())) {
            code = ReadFSMParams_Vendrakos();
            if (code == 0)
                code = ReadHPRChannel(clsChannel::SerialLink);
            if (code == 0) {
                // The serial-link channel tells whether the unit runs a Vendrakos scheme.
                if (channel.ChanType() == 10) {
                    sw.setChanType(1);
                } else {
                    sw.setChanType(2);
                    sw.setVendrakosIntChan(clsSpanwaveParams::IntChanNone);
                    sw.setVendrakosReplyChan(clsSpanwaveParams::ReplyChanNone);
                }
                RecordNavSchemeRead();
            }
        } else {
            code = ReadHPRChannel(clsChannel::SerialLink);
            if (code == 0) {
                code = ReadHPRChannel(clsChannel::DualMode);
                // The scheme is recorded after the dual-mode read, whatever that read returned.
                RecordNavSchemeRead();
                if (code == 0)
                    code = ReadHPRChannel(clsChannel::Endcap);
            }
        }
        return code;
    } catch (const AppError& e) {
        Report(e, "ReadNavParams");
        return kNavFault;
    }
}

// ---- start-up and shut-down -----------------------------------------------------------

namespace {
const char* const kIniFileName = "VUZedurivez.INI";
const char* const kEngineeringValue = "Engineering";
} // namespace

// Returns false when the settings file is missing from the folder (after showing message 1), when
// ReadINIParams fails, or when an AppError is thrown and reported. On success it opens the port,
// resets the parameters and refreshes the window.
bool MainSequence::Load(const QString& settingsDir) {
    try {
        clsSettings* settings = services().settings;
        const QString folder = QDir::cleanPath(settingsDir);
        if (!QFileInfo(QDir(folder).filePath(kIniFileName)).isFile()) {
            ShowMainMessage(1);
            return false;
        }
        settings->setAppPath(folder);
        if (ReadINIParams() != 0)
            return false;
        // A run without a settings file still knows the built-in access word.
        settings->DefaultAccessHashes();

        // The operator mode is checked against the access word held in the settings, so it
        // is restored once they are read.
        RegOp registry;
        registry.setKey(AppIdentity::RegistryKey());
        const QString mode = registry.Value(kEngineeringValue).toText();
        m_engineering.setEngineering(
            RegistryValueGrantsEngineering(mode, settings->EngineeringAccessHash()));
        // From here on, SaveOperatorMode writes the mode back.
        m_modeLoaded = true;

        OpenTpdrCommPort(0);
        ResetParams();
        Refresh();
        return true;
    } catch (const AppError& e) {
        Report(e, "FormLoadErrorHandler");
        return false;
    }
}

void MainSequence::SaveOperatorMode() {
    // A run that ended before the mode was read leaves the stored mode as it was.
    if (!m_modeLoaded)
        return;
    // Engineering mode stores the marker derived from the access hash. User mode, or running
    // without settings, stores an empty value, and Load hands the stored value to
    // RegistryValueGrantsEngineering next time.
    const clsSettings* settings = services().settings;
    const QString value = m_engineering.engineering() && settings
                              ? RegistryMarker(settings->EngineeringAccessHash())
                              : QString();
    RegOp registry;
    registry.setKey(AppIdentity::RegistryKey());
    registry.setValue(kEngineeringValue, RegValue(value));
}

// ---- commands --------------------------------------------------------------------------

void MainSequence::ProcessEvents() {
    if (services().clock)
        services().clock->processEvents();
}

// Clears the cancel flag, the typed keys and the navigation values, marks the identity fields as
// awaiting, and then runs the full status and navigation read. The window is refreshed before the
// values are remembered, and the pause and Initialise follow only a clean read.
void MainSequence::GetStatus() {
    m_view.SetHourglass(true);
    m_engineering.clearTypedKeys();
    m_cancel = false;
    m_statusMode = true;
    // Nothing can be set until this read has reached the navigation values again.
    m_navigationRead = false;
    ResetNavValues();
    ProcessEvents();
    EnterBusy();
    m_depthEnabled = false;
    for (const QString& field :
         {kFirmware, kTxFirmware, kDepth, kSerialNumber, kTypeNumber, kVoltage})
        m_view.ShowField(field, MainText::Unknown, FieldColour::Awaiting);

    const int16_t code = ReadNavParams(true);
    ProcessEvents();
    if (code == 0)
        m_navigationRead = true;

    Refresh();
    if (code == 0) {
        RememberNavValues();
        DelayBetweenCommands();
        Initialise();
    }
    m_statusMode = false;

    // A unit whose serial-link channel is not a channel is offered channel 1.
    if (m_objects.spanwave.NavScheme() == 0 && code == kNotAChannel &&
        ShowMainMessage(27) == MsgResult::Yes) {
        // Channel 1 is written only after a Yes to message 27. Message 28 and the focus on Read
        // follow only a successful write.
        m_objects.channel.setRS232Chan(1);
        EnterBusy();
        const int16_t written = WriteHPRChannel(clsChannel::SerialLink);
        Refresh();
        if (written == 0) {
            ShowMainMessage(28);
            m_view.FocusControl("cmdRead");
        }
    }
    m_view.SetHourglass(false);
}

// Works like GetStatus without the status reads. navSchemeRead is cleared first, and on success
// the pause and Initialise come before the refresh.
void MainSequence::Get() {
    m_view.SetHourglass(true);
    m_engineering.clearTypedKeys();
    m_objects.navSchemeRead = 0;
    m_cancel = false;
    m_navigationRead = false;
    ResetNavValues();
    ProcessEvents();
    EnterBusy();

    const int16_t code = ReadNavParams(false);
    if (code == 0) {
        m_navigationRead = true;
        DelayBetweenCommands();
        Initialise();
    }
    Refresh();
    if (code == 0)
        RememberNavValues();
    m_view.SetHourglass(false);
}

void MainSequence::GetVoltage() {
    m_engineering.clearTypedKeys();
    m_view.ShowField(kVoltage, MainText::Unknown, FieldColour::Awaiting);
    m_cancel = false;
    EnterBusy();
    // The firmware is read again first because the battery reads depend on its version.
    IdentifyFirmware();
    ReadBattery(m_objects.firmware.FWVersion());
    Refresh();
    m_view.FocusControl("cmdStatus");
}

void MainSequence::InitialiseCommand() {
    m_cancel = false;
    EnterBusy();
    m_view.ShowStatus(MainText::Initialising);
    DelayBetweenCommands();
    Initialise();
    Refresh();
    m_view.FocusControl("cmdStatus");
}

void MainSequence::ResetTransponderCommand() {
    // Needs a Yes to message 27. A failed write shows message 15, and a good one pauses,
    // initialises and shows message 29. Either way the navigation values are cleared. A No shows
    // message 30.
    if (ShowMainMessage(27) == MsgResult::Yes) {
        m_cancel = false;
        EnterBusy();
        m_objects.channel.setRS232Chan(1);
        if (WriteHPRChannel(clsChannel::SerialLink) != 0) {
            ShowMainMessage(15);
        } else {
            m_view.ShowProgress(0.0f);
            m_view.ShowStatus(MainText::Initialising);
            DelayBetweenCommands();
            Initialise();
            ShowMainMessage(29);
        }
        // What the window showed no longer holds: a new read is needed before a Set.
        m_navigationRead = false;
        ResetNavValues();
        ProcessEvents();
        Refresh();
    } else {
        ShowMainMessage(30);
    }
    m_view.FocusControl("cmdStatus");
}

void MainSequence::ShowDepthState() {
    // The on-off values 3 and 4 also set whether depth is enabled. Values 0 and 1 leave
    // m_depthEnabled as it was, and any other value shows Invalid.
    switch (m_objects.depth.OnOff()) {
    case 1:
        m_view.ShowField(kDepth, "ON", FieldColour::Good);
        break;
    case 0:
        m_view.ShowField(kDepth, "OFF", FieldColour::Good);
        break;
    case 3:
        m_view.ShowField(kDepth, "Status ON", FieldColour::Good);
        m_depthEnabled = true;
        break;
    case 4:
        m_view.ShowField(kDepth, MainText::NotFitted, FieldColour::Good);
        m_depthEnabled = false;
        break;
    default:
        m_view.ShowField(kDepth, MainText::Invalid, FieldColour::Failed);
        break;
    }
    Refresh();
}

void MainSequence::CommsChanged(bool portChanged) {
    // The enabling follows the port number: without a port only the status and download
    // commands are withheld as well as the reads and writes.
    Refresh();
    // A changed, non-zero port starts a status read at once. Port 0 or an unchanged port only
    // refreshes the window.
    if (portChanged && services().settings && services().settings->TpdrComPort() != 0)
        GetStatus();
}

// ---- state and enabling ----------------------------------------------------------------

void MainSequence::ResetParams() {
    // Returns every group of read values, in both the read and edit copies, to its starting state
    // and clears the read flags, so nothing counts as read until the unit is read again.
    ProgramObjects& o = m_objects;
    o.depth.setHasBeenRead(false);
    o.multiTAT.setHasBeenRead(false);
    o.general.setHasBeenRead(false);

    // Group 0: the firmware is not identified.
    o.firmware.setFWVersion(0);
    o.general.setFWVersion(0);
    o.generalEdit.setFWVersion(0);
    // Group 1: the battery.
    o.battery.setBatteryCount(-1);
    // Group 5: the depth sensor.
    for (clsDepth* depth : {&o.depth, &o.depthEdit}) {
        // Back to the starting values; the depth password stays as entered.
        const bool password = depth->Password();
        *depth = clsDepth();
        depth->setPassword(password);
        depth->setOnOff(0);
        depth->setZeroOffset(-1);
    }
    // Group 6: the turn-around-time tables.
    for (clsMultiTAT* table : {&o.multiTAT, &o.multiTATEdit}) {
        // Each of the ten table entries gets the same starting value and loses its read and write
        // flags.
        for (int16_t i = 0; i < 10; ++i) {
            table->setValue(i, 61.5f);
            table->setReadOK(i, false);
            table->setOKToWrite(i, false);
        }
    }
    // Group 7: the general parameters.
    for (clsGeneral* general : {&o.general, &o.generalEdit}) {
        general->setAddress(0);
        general->setGain(-1);
        general->setTAT(61.5f);
        general->setBlock(-0.5f);
        general->setPulseWidth(3.0f);
        general->setIdentity(-1);
        // Flags 2 to 7 of both general objects lose their read, write-permission and written
        // states.
        for (int16_t i = 2; i <= 7; ++i) {
            general->setReadOK(i, false);
            general->setOKToWrite(i, false);
            general->setWriteOK(i, false);
        }
    }
    o.generalEdit.setRelayOnTime(0.0f);

    m_navigationRead = false;
    m_depthEnabled = false;
}

void MainSequence::ResetNavValues() {
    // Clears the spanwave and channel values that the navigation display is built from; the
    // channels use -1 for none.
    clsSpanwaveParams& sw = m_objects.spanwave;
    sw.setNavScheme(0);
    sw.setChanType(0);
    sw.setReplyType(0);
    sw.setSpanwaveType(0);
    sw.setAddressCode(0, true);
    sw.setChannelCode(0, true);
    sw.setVendrakosIntChan(clsSpanwaveParams::IntChanNone);
    sw.setVendrakosReplyChan(clsSpanwaveParams::ReplyChanNone);
    m_objects.channel.setRS232Chan(-1);
    m_objects.channel.setDualModeChan(-1);
    m_objects.channel.setEndcapChan(-1);
}

NavValues MainSequence::CurrentNavValues() const {
    // A snapshot of all navigation values in one struct, kept by RememberNavValues after a
    // successful read.
    const clsSpanwaveParams& sw = m_objects.spanwave;
    const clsChannel& ch = m_objects.channel;
    NavValues v;
    v.navScheme = sw.NavScheme();
    v.chanType = sw.ChanType();
    v.replyType = sw.ReplyType();
    v.spanwaveType = sw.SpanwaveType();
    v.addressCode = sw.AddressCode();
    v.channelCode = sw.ChannelCode();
    v.intChan = sw.VendrakosIntChan();
    v.replyChan = sw.VendrakosReplyChan();
    v.rs232Chan = ch.RS232Chan();
    v.dualModeChan = ch.DualModeChan();
    v.endcapChan = ch.EndcapChan();
    return v;
}

void MainSequence::RememberNavValues() {
    m_remembered = CurrentNavValues();
}

EnablingInput MainSequence::Enabling(bool busy) const {
    // Gathers every input DecideEnabling needs, read fresh from the objects and settings at each
    // call. The port is taken as 0 when there are no settings.
    const int16_t fw = m_objects.firmware.FWVersion();
    EnablingInput in;
    in.busy = busy;
    in.fwVersion = fw;
    in.engineering = m_engineering.engineering();
    in.depthEnabled = m_depthEnabled;
    in.navigationRead = m_navigationRead;
    in.tpdrComPort = services().settings ? services().settings->TpdrComPort() : 0;
    in.releaseFitted = clsRelease::ReleaseFittedOK(m_objects.genStatus.TypeNumber());
    // The transceiver's firmware check joins with the transceiver window.
    in.transceiverEnabled = false;
    in.navScheme = int16_t(m_objects.spanwave.NavScheme());
    in.programmedChanEnabled = m_objects.channel.EnableOK(fw, clsChannel::SerialLink);
    in.dualModeChanEnabled = m_objects.channel.EnableOK(fw, clsChannel::DualMode);
    in.available = m_available;
    return in;
}

void MainSequence::EnterBusy() {
    // Marks the command as running and applies the busy enabling before any exchange, then resets
    // the progress bar.
    m_busy = true;
    m_view.ApplyEnabling(DecideEnabling(Enabling(true)));
    m_view.ShowProgress(0.0f);
}

void MainSequence::Refresh() {
    // The busy flag is cleared first, so every Refresh ends a command's busy state.
    m_busy = false;
    // The navigation display: the scheme follows the firmware and the operator's choices.
    clsSpanwaveParams& sw = m_objects.spanwave;
    sw.DefineNavSchemes(m_objects.firmware.FWVersion());
    // If the derived scheme is 0, the navigation values are cleared, so the display never shows
    // values without a scheme.
    if (sw.NavScheme() == 0)
        ResetNavValues();
    m_view.ShowNavigation(BuildNavigationDisplay(sw, m_objects.channel));
    m_view.ApplyEnabling(DecideEnabling(Enabling(false)));
    m_view.ShowCaption(Caption());
}

QString MainSequence::Caption() const {
    // For example, in engineering mode the caption is the version text followed by
    // EngineeringSuffix.
    QString caption = AppIdentity::VersionText();
    if (m_engineering.engineering())
        caption += MainText::EngineeringSuffix;
    return caption;
}

// ---- engineering mode ------------------------------------------------------------------

void MainSequence::ApplyEngineeringChange(EngineeringMode::Change change) {
    // Leaving engineering mode closes the trace window before the enabling changes. Entered and
    // Left both reapply the enabling and caption with the current busy state, while None changes
    // nothing.
    if (change == EngineeringMode::Change::Left)
        m_view.CloseTraceWindow();
    if (change == EngineeringMode::Change::None)
        return;
    // A running command keeps its busy state; only the caption and menus follow the mode.
    m_view.ApplyEnabling(DecideEnabling(Enabling(m_busy)));
    m_view.ShowCaption(Caption());
}

void MainSequence::KeyTyped(QChar key) {
    ApplyEngineeringChange(m_engineering.keyTyped(key));
}

void MainSequence::RevertToUserMode() {
    // Feeds "Cancel" as typed text. When the typed keys do not then end in the access word,
    // EngineeringMode::check leaves engineering mode and answers Left, or answers None if the mode
    // was already off.
    ApplyEngineeringChange(m_engineering.textTyped("Cancel"));
}
