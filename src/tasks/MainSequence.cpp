/*
 * Runs the main window's commands: the status read, the navigation read, the voltage read,
 * initialise, reset and the write of the navigation values. Each read step goes through
 * m_seq.Trap, which wraps a Send of an encoded command and a Decoded reply, and then lands in
 * m_report and the view through Show or Colour. BeginCommand and EndCommand bracket a command:
 * they clear and then use the per-field refreshed flags, count the steps taken for each command
 * and firmware in m_stepsTaken, and write the session log. Refresh rebuilds the navigation display
 * and the enabling from the shared ProgramObjects after each step or edit. The engineering mode is
 * held in m_engineering and checked against the access hash in the settings.
 */
#include "tasks/MainSequence.h"

#include "config/FileHandler.h"
#include "config/RegOp.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/LinkOutcome.h"
#include "core/Notice.h"
#include "core/Services.h"
#include "core/SessionLog.h"
#include "link/LinkProcs.h"
#include "link/clsTpdrComms.h"
#include "params/FirmwareCapabilities.h"
#include "params/clsRelease.h"
#include "records/Recording.h"
#include "tasks/AppIdentity.h"
#include "tasks/FieldRecord.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/MainMessages.h"
#include "tasks/MainView.h"
#include "tasks/NavigationDisplay.h"
#include "tasks/NavigationFields.h"
#include "tasks/ProgramObjects.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
// The channel decode's result for a serial-link channel that is not a channel.
constexpr Result kNotAChannel = DecodeResult(16);

// A channel byte that decoded, but to no channel of the firmware's table (or not to a
// decimal number at all).
bool IsUnknownChannel(Result code) {
    // Three decode results count as an unknown channel: the serial-link marker kNotAChannel, a
    // zero read on the serial link, and a reply that is not decimal. Any other failure is a real
    // fault.
    return code == kNotAChannel || code == DecodeResult(clsChannel::ZeroAsSerialLink) ||
           code == DecodeResult(clsChannel::ReplyNotDecimal);
}
} // namespace

// m_engineering gets two callbacks. One checks a typed word against the settings' access hash, and
// the other gives the word's length. With no settings, no word matches and the length is 0. m_set
// is given this sequence, so the writes it makes can use the same step runner and view.
MainSequence::MainSequence(MainView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmMain")),
      m_engineering(
          [](const QString& candidate) {
              // The settings are looked up at each call rather than captured at construction, so a
              // hash loaded later by Load is the one used.
              const clsSettings* settings = services().settings;
              return settings && IsAccessWord(candidate, settings->EngineeringAccessHash());
          },
          [] {
              const clsSettings* settings = services().settings;
              return settings ? int(settings->EngineeringAccessLength()) : 0;
          }),
      m_set(*this, m_seq, view, objects) {}

MainSequence::~MainSequence() = default;

// ---- the values shown ------------------------------------------------------------------

void MainSequence::Show(StatusField field, const QString& text, FieldColour colour) {
    // Show sets the text and colour, and it clears notRead and stale, so a value shown again is
    // fully trusted by RecordIdentification and LogCommandEnd.
    StatusValue& value = m_report[field];
    value.text = text;
    value.state = colour;
    value.shown = true;
    value.notRead = false;
    value.stale = false;
    // Awaiting is the placeholder shown before a read. It does not count as refreshed, so a field
    // the command never reaches is still unrefreshed when MarkUnrefreshed runs.
    if (colour != FieldColour::Awaiting)
        m_refreshed[static_cast<size_t>(field)] = true;
    m_view.ShowField(StatusFieldControl(field), text, colour);
}

void MainSequence::Colour(StatusField field, FieldColour colour) {
    // Unlike Show, Colour keeps the old text and leaves notRead as it was. It only recolours the
    // value already shown.
    StatusValue& value = m_report[field];
    value.state = colour;
    value.shown = true;
    value.stale = false;
    if (colour != FieldColour::Awaiting)
        m_refreshed[static_cast<size_t>(field)] = true;
    m_view.ColourField(StatusFieldControl(field), colour);
}

void MainSequence::MarkUnrefreshed() {
    // A command that failed or was cancelled may have met another unit, or none: what it did
    // not refresh no longer counts as read. A value left awaiting, or shown without being
    // read, is stale whatever the outcome.
    const bool identified = !m_refreshed[static_cast<size_t>(StatusField::Firmware)] ||
                            m_report[StatusField::Firmware].state == FieldColour::Good;
    // Worked case: FirmwareAssign fails and shows Firmware as Failed, so identified is false and
    // fault is true. Every other shown field this command did not refresh then turns stale. A
    // Firmware field that was never refreshed counts as identified.
    const bool fault = m_seq.FirstFault() != Result::Ok || !identified;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        StatusValue& value = m_report.values[static_cast<size_t>(i)];
        if (!value.shown)
            continue;
        const bool stale = (fault && !m_refreshed[static_cast<size_t>(i)]) ||
                           value.state == FieldColour::Awaiting || value.notRead;
        // The view is told only when the stale flag first sets. The flag is cleared again only by
        // Show or Colour.
        if (stale && !value.stale) {
            value.stale = true;
            m_view.MarkStale(StatusFieldControl(static_cast<StatusField>(i)), true);
        }
    }
}

const StatusReport& MainSequence::Report() const {
    // Report is const but fills these two fields at each call, so the report always carries the
    // firmware code and the read state as they are now.
    m_report.firmwareCode = m_objects.firmware.FWVersion();
    m_report.navigationRead = m_navigationRead;
    return m_report;
}

// ---- identification --------------------------------------------------------------------

Result MainSequence::FirmwareAssign(int16_t intNumOfRxBytes) {
    clsFirmware& fw = m_objects.firmware;
    return m_seq.Trap(
        "FirmwareAssign",
        [&] {
            // The caption is reset first, so each failure path below shows "Unrecognised" rather
            // than the previous unit's caption.
            fw.setCaption("Unrecognised");
            const Encoded command = fw.ReadEncode(intNumOfRxBytes);
            const StepReply reply = m_seq.Send(fw, command);
            if (!reply.ok()) {
                Show(StatusField::Firmware, fw.Caption(), FieldColour::Failed);
                return reply.code;
            }
            // The reply length comes from the encoded command, so the 9- and 10-character reads
            // decode against their own lengths.
            const Result code = m_seq.Decoded(fw, fw.ReadDecode(reply.bytes, command.replyLength));
            if (code != Result::Ok) {
                Show(StatusField::Firmware, fw.Caption(), FieldColour::Failed);
                return code;
            }
            // A reply that decodes but leaves version 0 is an unknown firmware. The field fails
            // and message 0 is shown, yet Ok is returned. Callers test FWVersion() == 0
            // themselves, as ReadNavParams and IdentifyFirmware do.
            if (fw.FWVersion() == 0) {
                Show(StatusField::Firmware, fw.Caption(), FieldColour::Failed);
                ShowMainMessage(MainMsg::InvalidFirmware);
            } else {
                Show(StatusField::Firmware, fw.Caption(), FieldColour::Good);
            }
            return Result::Ok;
        },
        Result::FaultReported);
}

void MainSequence::IdentifyFirmware() {
    // The first read asks for nine reply bytes. A second, ten-byte read happens only when the
    // decode leaves the pending code.
    FirmwareAssign(9);
    // Nine characters cannot tell "Vers1.11Ss" from "Vers1.11S ": read ten.
    if (m_objects.firmware.FWVersion() == clsFirmware::PendingCode)
        FirmwareAssign(10);
    // This runs after the version is settled, whether or not identification succeeded.
    ForgetUnsupportedReads(m_objects);
    const int16_t fw = m_objects.firmware.FWVersion();
    // Reads defer their step count until the unit is known. Example: BeginCommand made the key
    // "Get/0" after a reset, and identification finds a nonzero version, so the key becomes "Get/"
    // plus that version and steps begin with the count learnt for it, or PlannedSteps. A version
    // of 0 leaves step counting unbegun.
    if (m_stepsAfterIdentify && fw != 0) {
        m_stepsAfterIdentify = false;
        const QString command = m_commandKey.section(QLatin1Char('/'), 0, 0);
        m_commandKey = command + QLatin1Char('/') + QString::number(fw);
        m_seq.BeginSteps(m_stepsTaken.value(m_commandKey, PlannedSteps(command, fw)),
                         MainText::StepName);
    }
}

// ---- status ----------------------------------------------------------------------------

Result MainSequence::ReadTxFirmware() {
    clsFirmware& fw = m_objects.firmware;
    return m_seq.Trap(
        "ReadTxFirmware",
        [&] {
            // A failed send only recolours the field and keeps the text that was there. A failed
            // decode or a zero version replaces the text with the Tx caption.
            const StepReply reply = m_seq.Send(fw, fw.ReadEncodeTxFirmware());
            if (!reply.ok()) {
                Colour(StatusField::TxFirmware, FieldColour::Failed);
                return reply.code;
            }
            const Result code = m_seq.Decoded(fw, fw.TxFWReadDecode(reply.bytes));
            if (code != Result::Ok || fw.TxFWVersion() == 0) {
                Show(StatusField::TxFirmware, fw.TxCaption(), FieldColour::Failed);
                // Message 23 is shown only when the reply decoded but gave version 0. The decode
                // result returned in that case is Ok, so ReadStatus carries on.
                if (code == Result::Ok)
                    ShowMainMessage(MainMsg::InvalidTxFirmware);
                return code;
            }
            Show(StatusField::TxFirmware, fw.TxCaption(), FieldColour::Good);
            return Result::Ok;
        },
        Result::FaultReported);
}

Result MainSequence::ReadIdentity(bool serialNumber) {
    clsGenStatus& gs = m_objects.genStatus;
    // One body serves both identity reads. The trap name picks the step name through
    // MainText::StepName.
    const StatusField field = serialNumber ? StatusField::SerialNumber : StatusField::TypeNumber;
    return m_seq.Trap(
        serialNumber ? "ReadSerialNumber" : "ReadTypeNumber",
        [&] {
            const Encoded command =
                serialNumber ? gs.ReadEncode_SerialNumber() : gs.ReadEncode_TypeNumber();
            const StepReply reply = m_seq.Send(gs, command);
            if (!reply.ok()) {
                Colour(field, FieldColour::Failed);
                return reply.code;
            }
            const Result code = m_seq.Decoded(
                gs, serialNumber ? gs.ReadDecode_SerialNumber(reply.bytes, command.replyLength)
                                 : gs.ReadDecode_TypeNumber(reply.bytes, command.replyLength));
            if (code != Result::Ok) {
                // The message comes before the recolouring, so the dialog appears while the field
                // still shows its previous state.
                ShowMainMessage(serialNumber ? MainMsg::InvalidSerialNumber
                                             : MainMsg::InvalidTypeNumber);
                Colour(field, FieldColour::Failed);
                return code;
            }
            Show(field, serialNumber ? gs.SerialNumber() : gs.TypeNumber(), FieldColour::Good);
            return Result::Ok;
        },
        Result::FaultReported);
}

Result MainSequence::ReadTypeNumber() {
    return ReadIdentity(false);
}
Result MainSequence::ReadSerialNumber() {
    return ReadIdentity(true);
}

Result MainSequence::ReadDepthOnOff() {
    clsDepth& depth = m_objects.depth;
    const Result code = m_seq.Trap(
        "ReadDepthOnOff",
        [&] {
            // A successful send alone tells that the unit answers.
            const StepReply reply = m_seq.Send(depth, depth.ReadEncode_OnOff());
            if (!reply.ok()) {
                m_depthEnabled = false;
                Colour(StatusField::Depth, FieldColour::Failed);
                return reply.code;
            }
            // "Not fitted" is shown first, so both the type-number check below and a decode
            // answering DepthNotFitted leave that text as the result.
            Show(StatusField::Depth, MainText::NotFitted, FieldColour::Good);
            // The type number comes from ReadTypeNumber earlier in ReadStatus. When it says no
            // sensor is fitted, the reply is not decoded at all.
            m_depthEnabled = clsDepth::FittedOK(m_objects.genStatus.TypeNumber());
            if (!m_depthEnabled)
                return Result::DepthNotFitted;
            const Result decoded = m_seq.Decoded(
                depth, depth.ReadDecode_OnOff(reply.bytes, m_objects.firmware.FWVersion()));
            if (decoded == Result::Ok) {
                Show(StatusField::Depth, depth.OnOff() == 1 ? "ON" : "OFF", FieldColour::Good);
            } else if (decoded != Result::DepthNotFitted) {
                ShowMainMessage(MainMsg::InvalidDepthOnOff);
                Colour(StatusField::Depth, FieldColour::Failed);
                m_depthEnabled = false;
            }
            return decoded;
        },
        Result::FaultReported);
    // A trapped fault must also clear the depth flag, because the lambda may have set it before
    // the fault.
    if (code == Result::FaultReported)
        m_depthEnabled = false;
    return code;
}

void MainSequence::ReadBattery(int16_t fw) {
    clsBattery& battery = m_objects.battery;
    // Unsupported battery reads show Invalid. The not-supported notice is skipped when the
    // firmware is 0, since no unit was identified to be unsupported.
    if (!battery.EnableOK(fw)) {
        if (fw != 0)
            ShowNotSupported();
        Show(StatusField::Voltage, MainText::Invalid, FieldColour::Failed);
        return;
    }
    // The type is reset before the optional type read. Firmware without the type read then
    // measures the voltage with type 0 rather than a previous unit's type.
    battery.setBatteryType(0);
    Result code = Result::Ok;
    if (battery.EnableOK_BattType(fw))
        code = ReadBatteryType();
    // The voltage is read after a successful type read, or when the firmware has no type read,
    // where code stays Ok.
    if (code == Result::Ok)
        ReadVoltage();
    else
        Show(StatusField::Voltage, MainText::Invalid, FieldColour::Failed);
}

Result MainSequence::ReadBatteryType() {
    clsBattery& battery = m_objects.battery;
    return m_seq.Trap(
        "ReadBatteryType",
        [&] {
            const StepReply reply = m_seq.Send(battery, battery.ReadEncode_BatteryType());
            if (!reply.ok()) {
                battery.setBatteryType(0);
                m_view.ShowStatus("Invalid Battery Type");
                Show(StatusField::Voltage, MainText::Invalid, FieldColour::Failed);
                return reply.code;
            }
            const Result code = m_seq.Decoded(battery, battery.ReadDecode_BatteryType(reply.bytes));
            // The initialise is sent whatever the decode gave. The decode result is still what is
            // returned.
            m_seq.PauseAndInitialise();
            return code;
        },
        Result::FaultReported);
}

void MainSequence::ReadVoltage() {
    clsBattery& battery = m_objects.battery;
    // The lambda always answers true. Only Trap's fallback of false, given on a caught fault,
    // marks the read as trapped.
    const bool trapped = !m_seq.Trap(
        "ReadVoltage",
        [&] {
            QString voltage;
            const StepReply reply = m_seq.Send(battery, battery.ReadEncode_VoltageByte());
            if (reply.ok()) {
                // The decode result is not checked. ReadOK decides whether a voltage is shown.
                m_seq.Decoded(battery, battery.ReadDecode_VoltageByte(reply.bytes));
                m_seq.PauseAndInitialise();
                if (battery.ReadOK())
                    voltage = battery.BatteryVoltage(battery.BatteryCount(),
                                                     m_objects.firmware.FWVersion(),
                                                     battery.BatteryType());
            }
            // An empty voltage covers both a failed send and a reading not flagged as OK.
            if (voltage.isEmpty())
                Show(StatusField::Voltage, MainText::Invalid, FieldColour::Failed);
            else
                Show(StatusField::Voltage, voltage, FieldColour::Good);
            return true;
        },
        false);
    if (trapped)
        Show(StatusField::Voltage, MainText::Invalid, FieldColour::Failed);
}

Result MainSequence::ReadStatus() {
    // code starts as NothingSupported and each stage overwrites it. With the general status
    // enabled, a failed Tx firmware read is replaced by ReadTypeNumber's result. Without it, the
    // Tx result stays and can stop the depth and battery reads.
    Result code = Result::NothingSupported;
    const int16_t fwVersion = m_objects.firmware.FWVersion();
    if (m_objects.firmware.TxFWEnableOK()) {
        code = ReadTxFirmware();
        m_seq.PauseAndInitialise();
    }
    if (m_objects.genStatus.EnableOK(fwVersion)) {
        code = ReadTypeNumber();
        if (code == Result::Ok) {
            // The serial-number read follows the type read only when the type read succeeded.
            m_seq.Initialise();
            code = ReadSerialNumber();
        }
    } else {
        Show(StatusField::TypeNumber, MainText::NotApplicable, FieldColour::Good);
        Show(StatusField::SerialNumber, MainText::NotApplicable, FieldColour::Good);
    }
    // Depth is read only after a clean identity stage. DepthNotFitted from it still lets the
    // battery be read below.
    if ((code == Result::Ok || code == Result::NothingSupported) &&
        m_objects.depth.EnableOK(fwVersion, clsDepth::OnOffParam)) {
        code = ReadDepthOnOff();
        m_seq.PauseAndInitialise();
    }
    if (code == Result::Ok || code == Result::NothingSupported || code == Result::DepthNotFitted)
        ReadBattery(fwVersion);
    else {
        Show(StatusField::Voltage, MainText::NotApplicable, FieldColour::Good);
        // notRead is set after Show, which would otherwise clear it. The N/A voltage is then kept
        // out of the log and the operation record.
        m_report[StatusField::Voltage].notRead = true;
    }
    return code;
}

// ---- navigation reads ------------------------------------------------------------------

void MainSequence::RecordNavSchemeRead() {
    // Worked out on a copy: deriving the scheme clears the reply and spanwave types while
    // the channel scheme is not yet known.
    clsSpanwaveParams scheme = m_objects.spanwave;
    // DefineNavSchemes runs on the copy, so the live reply and spanwave types survive.
    scheme.DefineNavSchemes(m_objects.firmware.FWVersion());
    // navSchemeRead keeps the scheme of the unit as read, apart from later edits.
    m_objects.navSchemeRead = int16_t(scheme.NavScheme());
}

Result MainSequence::ReadSpanwaveCodeWord() {
    return ReadSpanwaveBlock(false);
}

Result MainSequence::ReadSpanwaveParams() {
    return ReadSpanwaveBlock(true);
}

Result MainSequence::ReadSpanwaveBlock(bool parameterBlock) {
    clsSpanwaveParams& sw = m_objects.spanwave;
    return m_seq.Trap(
        parameterBlock ? "ReadSpanwaveParams" : "ReadSpanwaveCodeWord",
        [&] {
            // Unsupported firmware gets the notice and NotIdentified, which stops
            // ReadFSMParams_Vendrakos before the second block.
            if (!sw.EnableOK(m_objects.firmware.FWVersion())) {
                ShowNotSupported();
                return Result::NotIdentified;
            }
            const Encoded command =
                parameterBlock ? sw.ReadEncode_SpanwaveParams() : sw.ReadEncode_SpanwaveCodeWord();
            const StepReply reply = m_seq.Send(sw, command);
            // A failed send returns its own code with no catalogue message. Only a decode failure
            // shows message 4 or 6.
            if (!reply.ok())
                return reply.code;
            const Result code = m_seq.Decoded(
                sw, parameterBlock
                        ? sw.ReadDecode_SpanwaveParams(reply.bytes, command.replyLength)
                        : sw.ReadDecode_SpanwaveCodeWord(reply.bytes, command.replyLength));
            if (code != Result::Ok)
                ShowMainMessage(parameterBlock ? MainMsg::InvalidSpanwaveParamsRead
                                               : MainMsg::InvalidSpanwaveCodewordRead);
            return code;
        },
        Result::FaultReported);
}

Result MainSequence::ReadFSMParams_Vendrakos() {
    // The code word is read before the parameter block, and the block is read only if the code
    // word read succeeded.
    Result code = ReadSpanwaveCodeWord();
    if (code == Result::Ok)
        code = ReadSpanwaveParams();
    if (code == Result::Ok) {
        // The serial-link channel is cleared after both blocks. ReadNavParams then reads it fresh,
        // and a failure there leaves -1 rather than an old unit's channel.
        m_objects.channel.setRS232Chan(-1);
        RecordNavSchemeRead();
    }
    return code;
}

Result MainSequence::ReadHPRChannel(int16_t param) {
    clsChannel& channel = m_objects.channel;
    return m_seq.Trap(
        "ReadHPRChannel",
        [&] {
            const int16_t fw = m_objects.firmware.FWVersion();
            // A channel the firmware cannot read gives the notice but returns Ok, so the
            // navigation read goes on to the next channel.
            if (!channel.EnableOK(fw, param)) {
                ShowNotSupported();
                return Result::Ok;
            }
            const StepReply reply = m_seq.Send(channel, channel.ReadEncode(param));
            if (!reply.ok()) {
                // Only the endcap read marks its label on a failed send. The other channel reads
                // leave their display to Refresh.
                if (param == clsChannel::Endcap)
                    m_view.ColourField("lblEndcap", FieldColour::Failed);
                return reply.code;
            }
            const Result code = m_seq.Decoded(channel, channel.ReadDecode(reply.bytes, param, fw));
            // Message 2 is shown for every failed decode, including the unknown-channel results
            // that ReadNavParams later treats as Ok.
            if (code != Result::Ok)
                ShowMainMessage(MainMsg::InvalidChannelRead);
            return code;
        },
        Result::FaultReported);
}

Result MainSequence::ReadNavParams(bool statusMode) {
    return m_seq.Trap(
        "ReadNavParams",
        [&] {
            // Every navigation read re-identifies first, so the firmware-dependent EnableOK checks
            // below use the unit that answers now.
            IdentifyFirmware();
            if (m_objects.firmware.FWVersion() == 0)
                return Result::NotIdentified;
            if (statusMode) {
                // In status mode the read stops on a real failure. NothingSupported and
                // DepthNotFitted still let the navigation values be read.
                const Result code = ReadStatus();
                if (code != Result::Ok && code != Result::NothingSupported &&
                    code != Result::DepthNotFitted)
                    return code;
            } else {
                m_seq.PauseAndInitialise();
            }
            Result code = Result::Ok;
            clsSpanwaveParams& sw = m_objects.spanwave;
            clsChannel& channel = m_objects.channel;
            if (sw.EnableOK(m_objects.firmware.FWVersion())) {
                // On spanwave firmware the two spanwave blocks come first, then the serial-link
                // channel. Each step runs only if the one before succeeded.
                code = ReadFSMParams_Vendrakos();
                if (code == Result::Ok)
                    code = ReadHPRChannel(clsChannel::SerialLink);
                if (code == Result::Ok) {
                    // The serial-link channel tells whether the unit runs a Vendrakos scheme.
                    if (channel.ChanType() == 10) {
                        // Channel type 10 marks the Vendrakos scheme, chosen as 1. Any other value
                        // selects 2, and the Vendrakos channel choices are cleared because they do
                        // not apply.
                        sw.setChanType(1);
                    } else {
                        sw.setChanType(2);
                        sw.setVendrakosIntChan(clsSpanwaveParams::IntChanNone);
                        sw.setVendrakosReplyChan(clsSpanwaveParams::ReplyChanNone);
                    }
                    // The scheme is recorded again now that the channel type is known, overriding
                    // the one recorded in ReadFSMParams_Vendrakos.
                    RecordNavSchemeRead();
                }
            } else {
                // A channel this firmware does not know has been said (message 2); the read
                // goes on, so the lists stay open and the operator can set a channel back.
                const auto known = [](Result read) {
                    // Only unknown-channel results become Ok. A send or link failure still ends
                    // the read.
                    return IsUnknownChannel(read) ? Result::Ok : read;
                };
                // Because the unknown-channel results are mapped to Ok here, kNotAChannel reaches
                // GetStatus only through the spanwave branch above.
                code = known(ReadHPRChannel(clsChannel::SerialLink));
                if (code == Result::Ok) {
                    code = known(ReadHPRChannel(clsChannel::DualMode));
                    // The scheme is recorded after the dual-mode read even when that read failed.
                    // The endcap is then read only on success.
                    RecordNavSchemeRead();
                    if (code == Result::Ok)
                        code = known(ReadHPRChannel(clsChannel::Endcap));
                }
            }
            return code;
        },
        Result::LinkFaultReported);
}

// ---- start-up and shut-down -----------------------------------------------------------

namespace {
// The settings file that Load requires in the chosen folder.
const char* const kIniFileName = "VUZedurivez.INI";
// The registry value that holds the saved operator mode.
const char* const kEngineeringValue = "Engineering";
} // namespace

bool MainSequence::Load(const QString& settingsDir) {
    try {
        clsSettings* settings = services().settings;
        const QString folder = QDir::cleanPath(settingsDir);
        // A missing settings file shows message 1 and fails the load before anything is changed.
        if (!QFileInfo(QDir(folder).filePath(kIniFileName)).isFile()) {
            ShowMainMessage(MainMsg::IniPathNotFound);
            return false;
        }
        settings->setAppPath(folder);
        // A nonzero result from the settings read ends the load. The mode, the port and the
        // parameters are then left as they were.
        if (ReadINIParams() != 0)
            return false;
        // A run without a settings file still knows the built-in access word.
        settings->DefaultAccessHashes();

        // The operator mode is checked against the access word held in the settings, so it
        // is restored once they are read.
        RegOp registry;
        registry.setKey(AppIdentity::RegistryKey());
        // The stored text is granted engineering only against the hash just loaded. A value saved
        // under a different access word does not match.
        const QString mode = registry.Value(kEngineeringValue).toText();
        m_engineering.setEngineering(
            RegistryValueGrantsEngineering(mode, settings->EngineeringAccessHash()));
        // From here on, SaveOperatorMode writes the mode back. A load that failed earlier leaves
        // the stored value alone.
        m_modeLoaded = true;

        // The port opens before ResetParams and Refresh, so the first enabling already sees the
        // port.
        OpenTpdrCommPort(0);
        ResetParams();
        Refresh();
        return true;
    } catch (const AppError& e) {
        // An AppError anywhere in the load is reported under the handler name and turned into a
        // false result.
        m_seq.Report(e, "FormLoadErrorHandler");
        return false;
    }
}

void MainSequence::SaveOperatorMode() {
    // A run that ended before the mode was read leaves the stored mode as it was.
    if (!m_modeLoaded)
        return;
    const clsSettings* settings = services().settings;
    // Engineering mode stores a marker made from the current hash. User mode, or a run with no
    // settings, stores an empty string in its place.
    const QString value = m_engineering.engineering() && settings
                              ? RegistryMarker(settings->EngineeringAccessHash())
                              : QString();
    RegOp registry;
    registry.setKey(AppIdentity::RegistryKey());
    registry.setValue(kEngineeringValue, RegValue(value));
}

const char* MainText::FaultStatus(Result code) {
    // Only cancel and no-reply have texts of their own. Every other fault code gets the general
    // text.
    switch (code) {
    case Result::Cancelled:
        return "Cancelled";
    case Result::LinkNoReply:
        return "No reply from Transponder.";
    default:
        return "Command not completed: a communication fault was reported.";
    }
}

// ---- commands --------------------------------------------------------------------------

void MainSequence::ProcessEvents() {
    // Events are pumped only when a clock service is present. Without one, the call does nothing.
    if (services().clock)
        services().clock->processEvents();
}

void MainSequence::GetStatus() {
    const CommandScope command(*this, "GetStatus");
    Operation record(QStringLiteral("status"));
    m_view.SetHourglass(true);
    m_engineering.clearTypedKeys();
    m_seq.ClearCancel();
    // The status mode holds only for this read, and it is cleared after the reply-dependent steps.
    m_statusMode = true;
    // Nothing can be set until this read has reached the navigation values again.
    m_navigationRead = false;
    ResetNavValues();
    ProcessEvents();
    EnterBusy();
    m_depthEnabled = false;
    // All six status fields start as Unknown and Awaiting. A field the read never reaches stays
    // awaiting, which LogCommandEnd skips and MarkUnrefreshed marks stale.
    for (const StatusField field :
         {StatusField::Firmware, StatusField::TxFirmware, StatusField::Depth,
          StatusField::SerialNumber, StatusField::TypeNumber, StatusField::Voltage})
        Show(field, MainText::Unknown, FieldColour::Awaiting);

    const Result code = ReadNavParams(true);
    ProcessEvents();
    if (code == Result::Ok)
        m_navigationRead = true;

    // Refresh runs while the old remembered values stand, so it still computes edits.
    // RememberNavValues after it then clears them and redraws, but only on success.
    Refresh();
    if (code == Result::Ok) {
        RememberNavValues();
        m_seq.PauseAndInitialise();
    }
    m_statusMode = false;

    // A unit whose serial-link channel is not a channel is offered channel 1.
    if (m_objects.spanwave.NavScheme() == 0 && code == kNotAChannel &&
        ShowMainMessage(MainMsg::WriteHPRChannel) == MsgResult::Yes) {
        const Result written = WriteSerialLinkChannelOne(QStringLiteral("navigation"));
        Refresh();
        if (written == Result::Ok) {
            ShowMainMessage(MainMsg::ReadTheChannel);
            m_view.FocusControl("cmdRead");
        }
    }
    // The identification is recorded after any channel write, so its outcome is the navigation
    // read's code, not the write's.
    RecordIdentification(record, code);
    m_view.SetHourglass(false);
}

void MainSequence::RecordIdentification(Operation& record, Result code) {
    const clsFirmware& fw = m_objects.firmware;
    const clsGenStatus& gs = m_objects.genStatus;
    recording::Identity unit;
    // Each identity field is filled only when known good. A unit that did not answer gives an
    // empty identity, which still replaces the previous one.
    if (fw.FWVersion() != 0)
        unit.firmware = fw.Caption();
    if (m_report[StatusField::SerialNumber].state == FieldColour::Good)
        unit.serialNumber = gs.SerialNumber();
    if (m_report[StatusField::TypeNumber].state == FieldColour::Good)
        unit.typeNumber = gs.TypeNumber();
    // A unit that did not answer is no longer the one identified before.
    recording::SetUnit(unit);
    QJsonObject values;
    QStringList summary;
    for (const StatusFieldInfo& row : kStatusFields) {
        const StatusValue& value = m_report[row.field];
        // Values that are unshown, stale or marked not read are left out of both the details and
        // the summary.
        if (!value.shown || value.stale || value.notRead)
            continue;
        values[QLatin1String(row.key)] = value.text;
        summary << QStringLiteral("%1 %2").arg(QLatin1String(row.label), value.text);
    }
    record.details()["status"] = values;
    record.setSummary(summary.join(QStringLiteral(", ")));
    record.finish(code);
}

Result MainSequence::WriteSerialLinkChannelOne(const QString& group) {
    Operation record(QStringLiteral("write"));
    record.details()["group"] = group;
    // The channel held before the write is kept for the record. A channel with no list entry is
    // recorded as its number, such as -1 after ResetNavValues.
    const int16_t held = m_objects.channel.RS232Chan();
    const QString before =
        HPRChannelEntry(held).isEmpty() ? QString::number(held) : HPRChannelEntry(held);
    EnterBusy();
    // The channel to write is set on the shared object, because WriteHPRChannel writes what that
    // object holds.
    m_objects.channel.setRS232Chan(1);
    const Result written = m_set.WriteHPRChannel(clsChannel::SerialLink);
    // Nothing reads the channel back here: the operator is asked to read it.
    record.addValue(QStringLiteral("hpr-channel"), before, HPRChannelEntry(1), false);
    record.setSummary(
        QStringLiteral("HPR Channel %1 -> %2, not read back").arg(before, HPRChannelEntry(1)));
    record.finish(written);
    return written;
}

void MainSequence::Get() {
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("navigation");
    const CommandScope command(*this, "Get");
    m_view.SetHourglass(true);
    m_engineering.clearTypedKeys();
    // The recorded scheme is cleared first, so a failed read does not leave the previous unit's
    // scheme.
    m_objects.navSchemeRead = 0;
    m_seq.ClearCancel();
    m_navigationRead = false;
    ResetNavValues();
    ProcessEvents();
    EnterBusy();

    // Unlike GetStatus, this read sends an initialise in place of the status reads.
    const Result code = ReadNavParams(false);
    if (code == Result::Ok) {
        m_navigationRead = true;
        m_seq.PauseAndInitialise();
    }
    Refresh();
    if (code == Result::Ok)
        RememberNavValues();
    m_view.SetHourglass(false);

    QJsonObject values;
    // Values are gathered only after a successful read. Each one comes from the navigation field
    // rows shown in the scheme that was read, with its text trimmed.
    if (code == Result::Ok) {
        const int16_t fw = m_objects.firmware.FWVersion();
        const NavigationDisplay shown =
            BuildNavigationDisplay(m_objects.spanwave, m_objects.channel, fw);
        for (const FieldInfo<NavigationDisplay>& row : NavigationFields().rows)
            if (ShownInScheme(row.param, shown.scheme))
                values[QString::fromLatin1(row.key)] = row.Shown(shown, fw).trimmed();
    }
    record.details()["values"] = values;
    record.setSummary(fieldrecord::ReadSummary(NavigationFields(), values));
    record.finish(code);
}

void MainSequence::GetVoltage() {
    const CommandScope command(*this, "GetVoltage");
    m_engineering.clearTypedKeys();
    // Only the voltage field is set to awaiting. The other status values keep what the last status
    // read showed.
    Show(StatusField::Voltage, MainText::Unknown, FieldColour::Awaiting);
    m_seq.ClearCancel();
    EnterBusy();
    Operation record(QStringLiteral("read"));
    record.details()["group"] = QStringLiteral("voltage");
    // The firmware is read again first, because the battery reads depend on the version.
    IdentifyFirmware();
    ReadBattery(m_objects.firmware.FWVersion());
    Refresh();
    m_view.FocusControl("cmdStatus");
    const StatusValue& voltage = m_report[StatusField::Voltage];
    // The voltage counts as read only when it is shown Good and was not a placeholder.
    const bool read = voltage.state == FieldColour::Good && !voltage.notRead;
    if (read) {
        record.details()["voltage"] = voltage.text;
        record.setSummary(QStringLiteral("%1 %2").arg(
            QLatin1String(StatusRow(StatusField::Voltage).label), voltage.text));
    }
    // A cancel outranks the reading. Otherwise the outcome follows the voltage alone, not the
    // identification.
    if (m_seq.CancelRequested())
        record.finish(Result::Cancelled);
    else
        record.finish(read ? Result::Ok : Result::FaultReported);
}

void MainSequence::InitialiseCommand() {
    const CommandScope command(*this, "Initialise");
    Operation record(QStringLiteral("initialise"));
    m_seq.ClearCancel();
    EnterBusy();
    m_view.ShowStatus(MainText::Initialising);
    m_seq.PauseAndInitialise();
    // The outcome is the first fault met during the initialise, unless a cancel was asked for.
    record.finish(m_seq.CancelRequested() ? Result::Cancelled : m_seq.FirstFault());
    Refresh();
    m_view.FocusControl("cmdStatus");
}

void MainSequence::ResetTransponderCommand() {
    const CommandScope command(*this, "Reset");
    // The reset asks first with message 27. A No writes nothing and answers with message 30.
    if (ShowMainMessage(MainMsg::WriteHPRChannel) == MsgResult::Yes) {
        m_seq.ClearCancel();
        // A failed write shows message 15 and skips the initialise.
        if (WriteSerialLinkChannelOne(QStringLiteral("reset")) != Result::Ok) {
            ShowMainMessage(MainMsg::InvalidHPRChannelWrite);
        } else {
            m_view.ShowProgress(0.0f);
            m_view.ShowStatus(MainText::Initialising);
            m_seq.PauseAndInitialise();
            ShowMainMessage(MainMsg::HPRChannelWritten);
        }
        // What the window showed no longer holds: a new read is needed before a Set.
        m_navigationRead = false;
        ResetNavValues();
        ProcessEvents();
        Refresh();
    } else {
        ShowMainMessage(MainMsg::HPRChannelNotWritten);
    }
    m_view.FocusControl("cmdStatus");
}

void MainSequence::ShowDepthState() {
    // 0 and 1 show OFF and ON and leave the depth flag as it is. 3 and 4 also switch the flag on
    // and off. Any other value shows Invalid and changes nothing else.
    switch (m_objects.depth.OnOff()) {
    case 1:
        Show(StatusField::Depth, "ON", FieldColour::Good);
        break;
    case 0:
        Show(StatusField::Depth, "OFF", FieldColour::Good);
        break;
    case 3:
        Show(StatusField::Depth, "Status ON", FieldColour::Good);
        m_depthEnabled = true;
        break;
    case 4:
        Show(StatusField::Depth, MainText::NotFitted, FieldColour::Good);
        m_depthEnabled = false;
        break;
    default:
        Show(StatusField::Depth, MainText::Invalid, FieldColour::Failed);
        break;
    }
    // Refresh follows so the enabling picks up a changed depth flag.
    Refresh();
}

void MainSequence::CommsChanged(bool portChanged) {
    // The enabling follows the port number: without a port only the status and download
    // commands are withheld as well as the reads and writes.
    Refresh();
    // A status read starts only when the port changed to a nonzero one. Clearing the port only
    // updates the enabling.
    if (portChanged && services().settings && services().settings->TpdrComPort() != 0)
        GetStatus();
}

// ---- state and enabling ----------------------------------------------------------------

void MainSequence::ResetParams() {
    // These resets apply to both the read objects and their edit copies, so nothing from a
    // previous unit survives a load.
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
        // The password is carried across the reassignment to a default object, since the
        // assignment would otherwise reset it.
        depth->setPassword(password);
        depth->setOnOff(0);
        depth->setZeroOffset(-1);
    }
    // Group 6: the turn-around-time tables.
    for (clsMultiTAT* table : {&o.multiTAT, &o.multiTATEdit}) {
        // Each of the ten entries goes back to the same starting value, with its read and write
        // flags cleared.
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
        // Only flags 2 to 7 are cleared. Other indices are not touched here.
        for (int16_t i = 2; i <= 7; ++i) {
            general->setReadOK(i, false);
            general->setOKToWrite(i, false);
            general->setWriteOK(i, false);
        }
    }
    o.generalEdit.setRelayOnTime(0.0f);

    // Nothing can be set, and the depth commands stay withheld, until a fresh read.
    m_navigationRead = false;
    m_depthEnabled = false;
}

void MainSequence::ResetNavValues() {
    clsSpanwaveParams& sw = m_objects.spanwave;
    // Every navigation choice returns to 0 or None, and the three channels to -1. This is the
    // state CurrentNavValues reports before a read.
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

// A snapshot of the live values. EditedControls compares it with m_remembered, the snapshot taken
// after the last good read.
NavValues MainSequence::CurrentNavValues() const {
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
    // After this, EditedControls returns nothing until a value changes again.
    m_remembered = CurrentNavValues();
    // What was just read is no longer an edit.
    if (!m_report.navigation.edited.isEmpty()) {
        m_report.navigation.edited.clear();
        m_view.ShowNavigation(m_report.navigation);
    }
}

// Gathers every input DecideEnabling needs in one place. Callers pass busy themselves: true from
// EnterBusy, false from EndCommand, and the command depth from Refresh.
EnablingInput MainSequence::Enabling(bool busy) const {
    const int16_t fw = m_objects.firmware.FWVersion();
    EnablingInput in;
    in.busy = busy;
    in.fwVersion = fw;
    in.engineering = m_engineering.engineering();
    in.depthEnabled = m_depthEnabled;
    in.navigationRead = m_navigationRead;
    // With no settings the port counts as 0, which withholds the commands that need a port.
    in.tpdrComPort = services().settings ? services().settings->TpdrComPort() : 0;
    in.releaseFitted = clsRelease::ReleaseFittedOK(m_objects.genStatus.TypeNumber());
    // clsTransceiver.EnableOK: the unit can range to a target.
    in.transceiverEnabled = Supports(Capability::TransceiverRange, fw);
    in.navScheme = int16_t(m_objects.spanwave.NavScheme());
    in.programmedChanEnabled = m_objects.channel.EnableOK(fw, clsChannel::SerialLink);
    in.dualModeChanEnabled = m_objects.channel.EnableOK(fw, clsChannel::DualMode);
    in.spanwaveEnabled = m_objects.spanwave.EnableOK(fw);
    // The remote commands are offered when any one of the three capabilities is present.
    in.commandsEnabled = Supports(Capability::TransceiverRange, fw) ||
                         Supports(Capability::RemoteCommandsBandA, fw) ||
                         Supports(Capability::RemoteCommandsBandB, fw);
    // The battery life is offered either directly by the firmware, or through a readable battery
    // type that allows the life to be measured.
    in.battLifeEnabled =
        m_objects.battery.EnableOK_BattLife(fw) ||
        (m_objects.battery.EnableOK_BattType(fw) && m_objects.battery.CanMeasureLife());
    in.available = m_available;
    return in;
}

void MainSequence::EnterBusy() {
    // The busy flag is set before the enabling is worked out, so the controls are withheld before
    // the first step is sent.
    m_seq.SetBusy(true);
    m_view.ApplyEnabling(DecideEnabling(Enabling(true)));
    m_view.ShowProgress(0.0f);
}

bool MainSequence::SetNavParams() {
    const CommandScope command(*this, "Set");
    // The summary is built before the write, while the edits are still measured against the values
    // read. It becomes the end status that EndCommand shows and logs, and then clears.
    const QString summary = WriteSummary();
    const bool written = m_set.SetNavParams();
    if (written && !summary.isEmpty())
        m_endStatus = QStringLiteral("Written: ") + summary;
    return written;
}

QStringList MainSequence::EditedControls() const {
    // Before a navigation read there is nothing to compare with, so no control counts as edited.
    if (!m_navigationRead)
        return {};
    const NavValues now = CurrentNavValues();
    const NavValues& read = m_remembered;
    QStringList edited;
    // The option control's name carries the new index. Example: changing the channel scheme to 1
    // reports "optChanScheme1".
    if (now.chanType != read.chanType)
        edited << QString("optChanScheme%1").arg(now.chanType);
    if (now.replyType != read.replyType)
        edited << QString("optReplyType%1").arg(now.replyType);
    if (now.addressCode != read.addressCode || now.channelCode != read.channelCode)
        edited << QStringLiteral("txtAddress");
    if (now.intChan != read.intChan)
        edited << QStringLiteral("cboVendrakosIntChan");
    if (now.replyChan != read.replyChan)
        edited << QStringLiteral("cboVendrakosReplyChan");
    // The HPR channel counts as an edit only in scheme 2, where its list is shown.
    if (now.rs232Chan != read.rs232Chan && now.navScheme == 2)
        edited << QStringLiteral("cboHPRChan");
    return edited;
}

QString MainSequence::WriteSummary() const {
    const QStringList edited = EditedControls();
    const NavigationDisplay& d = m_report.navigation;
    QStringList parts;
    for (const QString& control : edited) {
        // Each edited control becomes a phrase. The texts come from the navigation display, not
        // from the raw values.
        if (control.startsWith(QLatin1String("optChanScheme")))
            parts << (d.chanType == 1 ? QStringLiteral("scheme Vendrakos")
                                      : QStringLiteral("scheme HPR"));
        else if (control.startsWith(QLatin1String("optReplyType")))
            parts << (d.replyType == 1 ? QStringLiteral("reply type Tone")
                                       : QStringLiteral("reply type Spanwave"));
        else if (control == QLatin1String("txtAddress"))
            parts << QStringLiteral("address ") + d.addressText;
        else if (control == QLatin1String("cboVendrakosIntChan"))
            parts << QStringLiteral("interrogation ") + d.intChans.selectedText();
        else if (control == QLatin1String("cboVendrakosReplyChan"))
            parts << QStringLiteral("reply ") + d.replyChans.selectedText();
        else if (control == QLatin1String("cboHPRChan"))
            parts << QStringLiteral("channel ") + d.hprChans.selectedText();
    }
    // The channel lists of the first scheme are read from the window only when Set runs.
    const QString programmed = m_view.SelectedText(NavListId::Programmed);
    // An empty window selection is skipped. Otherwise the window's choice is compared with the one
    // the display holds.
    if (!programmed.isEmpty() && programmed != d.programmed.selectedText())
        parts << QStringLiteral("programmed channel ") + programmed;
    const QString dualMode = m_view.SelectedText(NavListId::DualMode);
    if (!dualMode.isEmpty() && dualMode != d.dualMode.selectedText())
        parts << QStringLiteral("dual personality channel ") + dualMode;
    return parts.join(QStringLiteral(", "));
}

namespace {
// A command as the session log names it.
QString CommandTitle(const QString& command) {
    static const QHash<QString, QString> titles = {
        {"GetStatus", "Get Status"}, {"GetVoltage", "Get Voltage"}, {"Reset", "Reset Transponder"}};
    // Commands without an entry are logged under their own name, such as "Get".
    return titles.value(command, command);
}

// The steps a command is expected to take before it has run to its end on a firmware.
int FirstGuess(const QString& command) {
    static const QHash<QString, int> guesses = {{"GetStatus", 16}, {"Get", 6},   {"GetVoltage", 4},
                                                {"Initialise", 1}, {"Reset", 2}, {"Set", 12}};
    // A command that is not listed is expected to take one step.
    return guesses.value(command, 1);
}
} // namespace

QString MainText::StepName(const QString& procedure) {
    static const QHash<QString, QString> names = {
        {"FirmwareAssign", "Firmware"},
        {"ReadTxFirmware", "Tx firmware"},
        {"ReadTypeNumber", "Type number"},
        {"ReadSerialNumber", "Serial number"},
        {"ReadDepthOnOff", "Depth status"},
        {"ReadBatteryType", "Battery type"},
        {"ReadVoltage", "Battery voltage"},
        {"ReadSpanwaveCodeWord", "Code word"},
        {"ReadSpanwaveParams", "Parameter block"},
        {"ReadHPRChannel", "Channel"},
        {"WriteHPRChannel", "Writing the channel"},
        {"WriteSpanwaveCodeword", "Writing the code word"},
        {"WriteSpanwaveParams", "Writing the parameter block"},
        {"WriteAddressCode", "Writing the address"},
        {"WriteChannelCode", "Writing the channel code"},
        {"WritePulseLength", "Writing the pulse length"},
    };
    // Procedures that are not listed get an empty name.
    return names.value(procedure);
}

int MainSequence::PlannedSteps(const QString& command, int16_t fw) const {
    // Each read is followed by the initialise where the read sequence sends one.
    const int battery = (m_objects.battery.EnableOK_BattType(fw) ? 2 : 0) +
                        (m_objects.battery.EnableOK(fw) ? 2 : 0);
    const int navigation = 4; // three reads and the initialise
    // Example: with the Tx firmware read, the general status and both battery reads enabled,
    // GetStatus plans 2 + 3 + 2 + 4 + 4, which is 15 steps.
    if (command == QLatin1String("GetStatus"))
        return (m_objects.firmware.TxFWEnableOK() ? 2 : 0) +
               (m_objects.genStatus.EnableOK(fw) ? 3 : 0) + 2 + battery + navigation;
    if (command == QLatin1String("Get"))
        return 1 + navigation;
    if (command == QLatin1String("GetVoltage"))
        return battery;
    return FirstGuess(command);
}

void MainSequence::BeginCommand(const char* name) {
    m_seq.ForgetFault();
    // Refreshed flags are per command. MarkUnrefreshed and LogCommandEnd read only what this
    // command set.
    m_refreshed.fill(false);
    const QString command = QString::fromLatin1(name);
    // The key pairs the command name with the firmware held at the start, for example "Set/" plus
    // that version.
    m_commandKey = command + QLatin1Char('/') + QString::number(m_objects.firmware.FWVersion());
    // The reads start with the identification; their steps are counted once it is known
    // what the unit holds, so a first read is not measured against another unit's steps.
    m_stepsAfterIdentify = command == QLatin1String("GetStatus") ||
                           command == QLatin1String("Get") ||
                           command == QLatin1String("GetVoltage");
    // Every other command begins counting now, with the count learnt for its key or the first
    // guess.
    if (!m_stepsAfterIdentify)
        m_seq.BeginSteps(m_stepsTaken.value(m_commandKey, FirstGuess(command)), MainText::StepName);
    if (SessionLog* log = services().sessionLog)
        log->CommandStarted(CommandTitle(command));
}

void MainSequence::LogCommandEnd(Result fault) {
    SessionLog* log = services().sessionLog;
    if (!log)
        return;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        const StatusValue& v = m_report.values[static_cast<size_t>(i)];
        // Only values refreshed by this command are logged, and not placeholders or values marked
        // not read. The control name is shortened by its first three characters.
        if (m_refreshed[static_cast<size_t>(i)] && v.state != FieldColour::Awaiting && !v.notRead)
            log->Value(StatusFieldControl(static_cast<StatusField>(i)).mid(3),
                       v.state == FieldColour::Failed ? v.text + QStringLiteral(" (failed)")
                                                      : v.text);
    }
    // The navigation line is logged only after a successful read, and only with the entries that
    // have text.
    if (m_navigationRead) {
        const NavigationDisplay& nav = m_report.navigation;
        QStringList parts;
        for (const auto& [name, text] : {std::pair{"programmed", nav.programmed.selectedText()},
                                         std::pair{"dual mode", nav.dualMode.selectedText()},
                                         std::pair{"endcap", nav.endcapText},
                                         std::pair{"HPR channel", nav.hprChans.selectedText()},
                                         std::pair{"interrogate", nav.intChans.selectedText()},
                                         std::pair{"reply", nav.replyChans.selectedText()},
                                         std::pair{"address", nav.addressText}})
            if (!text.isEmpty())
                parts << QString::fromLatin1(name) + QLatin1Char(' ') + text;
        log->Value(QStringLiteral("Navigation"), parts.join(QStringLiteral(", ")));
    }
    // A fault's text outranks the end status, and "completed" is used when there is neither.
    log->CommandEnded(fault != Result::Ok     ? QString::fromLatin1(MainText::FaultStatus(fault))
                      : m_endStatus.isEmpty() ? QStringLiteral("completed")
                                              : m_endStatus);
}

void MainSequence::EndCommand() {
    m_stepsAfterIdentify = false;
    // A command that ran to its end tells how many steps it takes on this firmware.
    const int taken = m_seq.EndSteps();
    if (m_seq.FirstFault() == Result::Ok && taken > 0)
        m_stepsTaken.insert(m_commandKey.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') +
                                QString::number(m_objects.firmware.FWVersion()),
                            taken);
    // Stale marks are set before the log and the status bar, which then report the values as they
    // end up.
    MarkUnrefreshed();
    // The status bar last showed the trace of a frame; after a failure it says what happened,
    // after a Set what was written.
    if (const Result fault = m_seq.FirstFault(); fault != Result::Ok)
        m_view.ShowStatus(QString::fromLatin1(MainText::FaultStatus(fault)));
    else if (!m_endStatus.isEmpty())
        m_view.ShowStatus(m_endStatus);
    LogCommandEnd(m_seq.FirstFault());
    // The end status is cleared only after the log has used it, so it does not carry into the next
    // command.
    m_endStatus.clear();
    // Busy is cleared before the final enabling, so the controls come back with the command's
    // results.
    m_seq.SetBusy(false);
    m_view.ApplyEnabling(DecideEnabling(Enabling(false)));
}

void MainSequence::Refresh() {
    // Within a command the display follows what was read, but the window stays busy.
    const bool busy = m_commandDepth > 0;
    m_seq.SetBusy(busy);
    // The navigation display: the scheme follows the firmware and the operator's choices.
    clsSpanwaveParams& sw = m_objects.spanwave;
    // The scheme is worked out on the live object, unlike RecordNavSchemeRead. A scheme of 0 then
    // wipes the navigation values, so nothing from a previous scheme is displayed.
    sw.DefineNavSchemes(m_objects.firmware.FWVersion());
    if (sw.NavScheme() == 0)
        ResetNavValues();
    m_report.navigation =
        BuildNavigationDisplay(sw, m_objects.channel, m_objects.firmware.FWVersion());
    // Edits are recomputed at every refresh, so a value changed back to what was read stops
    // counting as edited.
    m_report.navigation.edited = EditedControls();
    m_view.ShowNavigation(m_report.navigation);
    m_view.ApplyEnabling(DecideEnabling(Enabling(busy)));
    m_view.ShowCaption(Caption());
}

QString MainSequence::Caption() const {
    QString caption = AppIdentity::VersionText();
    // The suffix marks engineering mode in the caption.
    if (m_engineering.engineering())
        caption += MainText::EngineeringSuffix;
    return caption;
}

// ---- engineering mode ------------------------------------------------------------------

void MainSequence::ApplyEngineeringChange(EngineeringMode::Change change) {
    // Leaving engineering mode closes the trace window before the check for no change.
    if (change == EngineeringMode::Change::Left)
        m_view.CloseTraceWindow();
    if (change == EngineeringMode::Change::None)
        return;
    // A running command keeps its busy state; only the caption and menus follow the mode.
    m_view.ApplyEnabling(DecideEnabling(Enabling(m_seq.Busy())));
    m_view.ShowCaption(Caption());
}

void MainSequence::KeyTyped(QChar key) {
    ApplyEngineeringChange(m_engineering.keyTyped(key));
}

void MainSequence::RevertToUserMode() {
    // The word "Cancel" is passed to the mode as typed text, and the mode returns the change that
    // follows.
    ApplyEngineeringChange(m_engineering.textTyped("Cancel"));
}
// ---- editing ---------------------------------------------------------------------------------

void MainSequence::ChooseChanScheme(int32_t index) {
    m_objects.spanwave.setChanType(index);
    // Choosing an option drops any keys typed so far toward the access word.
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
    // A negative index, meaning no selection, is stored as None.
    m_objects.spanwave.setVendrakosIntChan(index < 0 ? clsSpanwaveParams::IntChanNone : index);
    Refresh();
}

void MainSequence::ReplyChanChosen(int index) {
    m_objects.spanwave.setVendrakosReplyChan(index < 0 ? clsSpanwaveParams::ReplyChanNone : index);
    Refresh();
}

void MainSequence::HPRChanChosen(const QString& entry) {
    // An entry that gives no channel is stored as channel 0, not as the negative result.
    const int16_t channel = ChannelOfEntry(entry);
    m_objects.channel.setRS232Chan(channel < 0 ? int16_t(0) : channel);
    Refresh();
}
