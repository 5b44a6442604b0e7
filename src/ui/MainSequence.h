#pragma once

#include "core/Encoded.h"
#include "ui/EngineeringMode.h"
#include "ui/MainEnabling.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

class MainView;
struct ProgramObjects;

// The navigation values as last read; Set writes only what differs from them.
struct NavValues {
    int32_t navScheme = 0;
    int32_t chanType = 0;
    int32_t replyType = 0;
    int32_t spanwaveType = 0;
    int16_t addressCode = -1;
    int16_t channelCode = -1;
    int32_t intChan = 19;
    int32_t replyChan = 18;
    int16_t rs232Chan = -1;
    int16_t dualModeChan = -1;
    int16_t endcapChan = -1;
    bool operator==(const NavValues&) const = default;
};

// The main window's commands without the widgets: identification, the status read, the
// initialise command, the busy and idle states and the engineering mode. It talks to the
// transponder through the link and the parameter classes and reports through a MainView.
class MainSequence {
public:
    MainSequence(MainView& view, ProgramObjects& objects);

    // ---- start-up and shut-down ------------------------------------------------------
    // The settings file in settingsDir, the operator mode kept for this user, the
    // transponder port, the parameter groups. False when the program must end.
    bool Load(const QString& settingsDir);
    // Keeps the operator mode for the next run (the "Engineering" value).
    void SaveOperatorMode();

    // ---- commands -----------------------------------------------------------------
    // "Get &Status".
    void GetStatus();
    // "&Get": the navigation parameters alone.
    void Get();
    // "Get &Voltage".
    void GetVoltage();
    // Diagnostics "&Initialise Transponder".
    void InitialiseCommand();
    // Diagnostics "R&eset Transponder...": writes serial-link channel 1 after a question.
    void ResetTransponderCommand();
    // After the depth window: the depth label from the depth on/off state.
    void ShowDepthState();
    // After the serial port window: the commands that need a port follow the port number;
    // a new port number runs Get Status.
    void CommsChanged(bool portChanged);

    // ---- setting the navigation parameters ------------------------------------------
    // "&Set": true only when a write took place without error. Ends with a Get.
    bool SetNavParams();
    // Result codes: 0 written, 28 nothing differed, 29 nothing supported, 20 a validation
    // message was shown, 19 no write path for the scheme, 18 no firmware, 31 a fault
    // reported, 4 a fault here; any other the link outcome or the write's decode result.
    int16_t WriteNavParams();
    int16_t WriteHPRChannel(int16_t param);
    int16_t WriteSpanwaveCodeword();
    int16_t WriteSpanwaveParams();
    int16_t WriteAddressCode();
    int16_t WriteChannelCode();
    int16_t WritePulseLength();

    // ---- editing the navigation values (each refreshes the window) -------------------
    void ChooseChanScheme(int32_t index);
    void ChooseReplyType(int32_t index);
    void AddressEdited(const QString& text);
    // List positions; -1 when nothing is selected.
    void IntChanChosen(int index);
    void ReplyChanChosen(int index);
    // The entry selected in cboHPRChan, empty when none is.
    void HPRChanChosen(const QString& entry);
    // cmdCancel: the running exchange ends as cancelled.
    void Cancel() { m_cancel = true; }
    bool CancelRequested() const { return m_cancel; }

    // ---- the read procedures (return codes: 0, the link's 3..6, a decode code, 18, 29, 31)
    void IdentifyFirmware();
    int16_t FirmwareAssign(int16_t intNumOfRxBytes);
    int16_t ReadNavParams(bool statusMode);
    int16_t ReadStatus();
    int16_t ReadTxFirmware();
    int16_t ReadTypeNumber();
    int16_t ReadSerialNumber();
    int16_t ReadDepthOnOff();
    void ReadBattery(int16_t fw);
    int16_t ReadBatteryType();
    void ReadVoltage();
    int16_t ReadFSMParams_Vendrakos();
    int16_t ReadSpanwaveCodeWord();
    int16_t ReadSpanwaveParams();
    // 1 endcap, 2 dual-mode, 3 serial-link channel.
    int16_t ReadHPRChannel(int16_t param);

    // ---- state ----------------------------------------------------------------------
    // Resets the parameter groups and flags to their start-up state.
    void ResetParams();
    // Every navigation value back to "not read".
    void ResetNavValues();
    void RememberNavValues();
    const NavValues& Remembered() const { return m_remembered; }
    NavValues CurrentNavValues() const;
    bool NavigationRead() const { return m_navigationRead; }
    bool DepthEnabled() const { return m_depthEnabled; }
    bool StatusMode() const { return m_statusMode; }
    bool Busy() const { return m_busy; }
    // Commands this build provides (object names); the rest stay disabled.
    void setAvailableCommands(const QSet<QString>& names) { m_available = names; }
    QSet<QString> AvailableCommands() const { return m_available; }

    // ---- enabling -------------------------------------------------------------------
    EnablingInput Enabling(bool busy) const;
    // Busy: only cancel answers, the progress bar returns to its minimum.
    void EnterBusy();
    // Idle: the enabling by firmware, then the caption and the engineering menus.
    void Refresh();

    // ---- engineering mode -----------------------------------------------------------
    EngineeringMode& Engineering() { return m_engineering; }
    bool EngineeringOn() const { return m_engineering.engineering(); }
    // A key typed on the window or one of its controls.
    void KeyTyped(QChar key);
    // mnuSetupUsermode after the operator confirmed: leaves engineering mode.
    void RevertToUserMode();
    void ClearTypedKeys() { m_engineering.clearTypedKeys(); }
    QString Caption() const;

    // The progress handler of every exchange (moves prgMain, serves the window, passes
    // back the cancel request).
    void OnPercentDone(float percent, bool& cancel);

private:
    // One exchange on the transponder link with the usual wait and flags.
    int16_t Exchange(QByteArray& frame, int16_t tx, int16_t rx, QByteArray& reply);
    // The first half of every command: the pause between commands, the notices of the
    // encoder that built the command, the class's status text, then the exchange. Returns the
    // link's outcome; a frame the encoder refused (its notices say why) is not sent and
    // gives 31.
    template <class Params> int16_t SendCommand(Params& params, Encoded command, QByteArray& reply);
    int16_t ReadIdentity(bool serialNumber);
    int16_t ReadSpanwaveBlock(bool parameterBlock);
    void RecordNavSchemeRead();
    void DelayBetweenCommands();
    // One write: encode, exchange, decode (with the reply length of the encoded command); the
    // catalogue message on a refused write.
    int16_t WriteStep(const char* procedure, int16_t message,
                      const std::function<Encoded()>& encode,
                      const std::function<int16_t(const QByteArray&, int16_t)>& decode);
    int16_t ValidateNavParams(int32_t scheme);
    int16_t SpanwavePath();
    int16_t TonePath();
    int16_t WriteSchemeHPR(int32_t scheme);
    int16_t WriteSchemeTone(int32_t scheme);
    int16_t WriteSchemeSpanwave(int32_t scheme);
    // WriteAddressCode, then WriteChannelCode after a 0.
    int16_t WriteAddressAndChannelCodes();
    // Writes the channel, code word, parameter block, codes and pulse width that move the
    // transponder into a Vendrakos scheme.
    int16_t WriteSchemeChange(float pulseWidth);
    void ProcessEvents();
    // InitialiseTpdr and the status text that follows it.
    void Initialise();
    void ApplyEngineeringChange(EngineeringMode::Change change);

    MainView& m_view;
    ProgramObjects& m_objects;
    EngineeringMode m_engineering;
    QSet<QString> m_available;
    bool m_modeLoaded = false;
    bool m_busy = false;
    bool m_cancel = false;
    bool m_statusMode = false;
    bool m_navigationRead = false;
    bool m_depthEnabled = false;
    NavValues m_remembered;
};

// Texts the main window shows.
namespace MainText {
inline const char* const Initialised = "Transponder initialised.";
inline const char* const Initialising = "Transponder initialising...";
inline const char* const Unknown = "Unknown";
inline const char* const NotApplicable = "N/A";
inline const char* const Invalid = "Invalid";
inline const char* const NotFitted = "Not fitted";
inline const char* const EngineeringSuffix = " : Engineering Mode";
} // namespace MainText
