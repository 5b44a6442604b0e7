#include "ui/MainSequence.h"

#include "config/FileHandler.h"
#include "config/RegOp.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "link/AppError.h"
#include "link/Clock.h"
#include "link/CommonProcs.h"
#include "link/ErrorHandler.h"
#include "link/Services.h"
#include "link/clsTpdrComms.h"
#include "ui/AppIdentity.h"
#include "ui/MainMessages.h"
#include "ui/MainView.h"
#include "ui/ProgramObjects.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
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
constexpr int16_t kNothingRead = 29;
constexpr int16_t kDepthNotFitted = 30;
constexpr int16_t kFaultReported = 31;
constexpr int16_t kNavFault = 4;

QString Source(const char* procedure) {
    return QString(procedure) + " (frmMain)";
}

void Report(const AppError& e, const char* procedure) {
    ReportError(e.number, e.description, Source(procedure));
}
} // namespace

MainSequence::MainSequence(MainView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects),
      m_engineering(
          [](const QString& candidate) {
              const clsSettings* settings = services().settings;
              return settings && IsAccessWord(candidate, *settings);
          },
          [] {
              const clsSettings* settings = services().settings;
              return settings ? int(settings->EngineeringAccessLength()) : 0;
          }) {}

// ---- link helpers ----------------------------------------------------------------------

int16_t MainSequence::Exchange(QByteArray& frame, int16_t tx, int16_t rx, QByteArray& reply) {
    const float wait = services().settings->TpdrTelemWait();
    clsTpdrComms link;
    link.PercentDone = [this](float percent, bool& cancel) { OnPercentDone(percent, cancel); };
    link.CancelRequested = [this] { return m_cancel; };
    const int16_t outcome =
        link.SendAndReceive(frame, tx, rx, wait, wait / 10.0f, true, false, false);
    reply = link.TpdrReply();
    return outcome;
}

void MainSequence::OnPercentDone(float percent, bool& cancel) {
    m_view.ShowProgress(std::clamp(percent, 0.0f, 1.0f));
    if (services().clock)
        services().clock->processEvents();
    cancel = m_cancel;
}

void MainSequence::DelayBetweenCommands() {
    Delay(services().settings->DelayBetweenCmds());
}

void MainSequence::Initialise() {
    InitialiseTpdr();
    m_view.ShowStatus(MainText::Initialised);
}

// ---- identification --------------------------------------------------------------------

int16_t MainSequence::FirmwareAssign(int16_t intNumOfRxBytes) {
    try {
        clsFirmware& fw = m_objects.firmware;
        DelayBetweenCommands();
        QByteArray frame;
        int16_t tx = 0;
        fw.ReadEncode(frame, tx, intNumOfRxBytes);
        m_view.ShowStatus(fw.StatusBarText());
        fw.setCaption("Unrecognised");
        QByteArray reply;
        const int16_t outcome = Exchange(frame, tx, intNumOfRxBytes, reply);
        if (outcome != 0) {
            m_view.ShowField(kFirmware, fw.Caption(), FieldColour::Failed);
            return outcome;
        }
        const int16_t code = fw.ReadDecode(reply, intNumOfRxBytes);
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
    FirmwareAssign(9);
    // Nine characters cannot tell "Vers1.11Ss" from "Vers1.11S ": read ten.
    if (m_objects.firmware.FWVersion() == kFirmwarePending)
        FirmwareAssign(10);
    // The read marks of the groups the firmware does not support are cleared here once the
    // depth, turn-around-time and general parameter groups are part of the program.
}

// ---- status ----------------------------------------------------------------------------

int16_t MainSequence::ReadTxFirmware() {
    try {
        clsFirmware& fw = m_objects.firmware;
        DelayBetweenCommands();
        QByteArray frame;
        int16_t tx = 0;
        int16_t rx = 0;
        fw.ReadEncodeTxFirmware(frame, tx, rx);
        m_view.ShowStatus(fw.StatusBarText());
        QByteArray reply;
        const int16_t outcome = Exchange(frame, tx, rx, reply);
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

int16_t MainSequence::ReadIdentity(bool serialNumber) {
    try {
        clsGenStatus& gs = m_objects.genStatus;
        const QString field = serialNumber ? kSerialNumber : kTypeNumber;
        DelayBetweenCommands();
        QByteArray frame;
        int16_t tx = 0;
        int16_t rx = 0;
        if (serialNumber)
            gs.ReadEncode_SerialNumber(frame, tx, rx);
        else
            gs.ReadEncode_TypeNumber(frame, tx, rx);
        m_view.ShowStatus(gs.StatusBarText());
        QByteArray reply;
        const int16_t outcome = Exchange(frame, tx, rx, reply);
        if (outcome != 0) {
            m_view.ColourField(field, FieldColour::Failed);
            return outcome;
        }
        const int16_t code = serialNumber ? gs.ReadDecode_SerialNumber(reply, rx)
                                          : gs.ReadDecode_TypeNumber(reply, rx);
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

int16_t MainSequence::ReadDepthOnOff() {
    // The depth sensor group is not part of the program yet: its read is treated as not
    // supported by the firmware and the label keeps what it showed.
    return kNothingRead;
}

void MainSequence::ReadBattery(int16_t /*fw*/) {
    // The battery group is not part of the program yet: the voltage is shown as it is for a
    // firmware without battery support, without claiming that the firmware lacks it.
    m_view.ShowField(kVoltage, MainText::Invalid, FieldColour::Failed);
}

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
        if (code == 0) {
            Initialise();
            code = ReadSerialNumber();
        }
    } else {
        m_view.ShowField(kTypeNumber, MainText::NotApplicable, FieldColour::Good);
        m_view.ShowField(kSerialNumber, MainText::NotApplicable, FieldColour::Good);
    }
    if ((code == 0 || code == kNothingRead) && DepthSupported(fwVersion)) {
        ReadDepthOnOff();
        DelayBetweenCommands();
        Initialise();
    }
    if (code == 0 || code == kNothingRead || code == kDepthNotFitted)
        ReadBattery(fwVersion);
    else
        m_view.ShowField(kVoltage, MainText::NotApplicable, FieldColour::Good);
    return code;
}

bool MainSequence::DepthSupported(int16_t /*fwVersion*/) const {
    // Answered by the depth group's EnableOK once that group is part of the program.
    return false;
}

int16_t MainSequence::ReadNavigation() {
    // The navigation reads (spanwave code word and parameters, the channels) come with the
    // navigation groups; until then nothing is read here.
    return kNothingRead;
}

int16_t MainSequence::ReadNavParams(bool statusMode) {
    try {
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
        return ReadNavigation();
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
        m_engineering.setEngineering(RegistryValueGrantsEngineering(mode, *settings));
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
    const clsSettings* settings = services().settings;
    const QString value =
        m_engineering.engineering() && settings ? RegistryMarker(*settings) : QString();
    RegOp registry;
    registry.setKey(AppIdentity::RegistryKey());
    registry.setValue(kEngineeringValue, RegValue(value));
}

// ---- commands --------------------------------------------------------------------------

void MainSequence::GetStatus() {
    m_view.SetHourglass(true);
    m_engineering.clearTypedKeys();
    m_cancel = false;
    m_statusMode = true;
    if (services().clock)
        services().clock->processEvents();
    EnterBusy();
    m_depthEnabled = false;
    for (const QString& field :
         {kFirmware, kTxFirmware, kDepth, kSerialNumber, kTypeNumber, kVoltage})
        m_view.ShowField(field, MainText::Unknown, FieldColour::Awaiting);

    const int16_t code = ReadNavParams(true);
    if (services().clock)
        services().clock->processEvents();
    if (code == 0)
        m_navigationRead = true;

    Refresh();
    if (code == 0) {
        DelayBetweenCommands();
        Initialise();
    }
    m_statusMode = false;
    m_view.SetHourglass(false);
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

// ---- state and enabling ----------------------------------------------------------------

void MainSequence::ResetParams() {
    // Group 0: the firmware is not identified. The other groups join as they are added.
    m_objects.firmware.setFWVersion(0);
    m_navigationRead = false;
    m_depthEnabled = false;
}

EnablingInput MainSequence::Enabling(bool busy) const {
    EnablingInput in;
    in.busy = busy;
    in.fwVersion = m_objects.firmware.FWVersion();
    in.engineering = m_engineering.engineering();
    in.depthEnabled = m_depthEnabled;
    in.navigationRead = m_navigationRead;
    in.tpdrComPort = services().settings ? services().settings->TpdrComPort() : 0;
    in.navScheme = 0;
    in.available = m_available;
    return in;
}

void MainSequence::EnterBusy() {
    m_busy = true;
    m_view.ApplyEnabling(DecideEnabling(Enabling(true)));
    m_view.ShowProgress(0.0f);
}

void MainSequence::Refresh() {
    m_busy = false;
    m_view.ApplyEnabling(DecideEnabling(Enabling(false)));
    m_view.ShowCaption(Caption());
}

QString MainSequence::Caption() const {
    QString caption = AppIdentity::VersionText();
    if (m_engineering.engineering())
        caption += MainText::EngineeringSuffix;
    return caption;
}

// ---- engineering mode ------------------------------------------------------------------

void MainSequence::ApplyEngineeringChange(EngineeringMode::Change change) {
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
    ApplyEngineeringChange(m_engineering.textTyped("Cancel"));
}
