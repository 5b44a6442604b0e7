#pragma once

class Operation;

#include "core/Encoded.h"
#include "link/CommandSequence.h"
#include "tasks/EngineeringMode.h"
#include "tasks/MainEnabling.h"
#include "tasks/NavSetSequence.h"
#include "tasks/StatusReport.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class MainView;
struct ProgramObjects;

// The main window's commands without the widgets: identification, the status read, the
// initialise command, the busy and idle states and the engineering mode. It talks to the
// transponder through its command sequence and the parameter classes, reports through a
// MainView, and keeps what it found in a StatusReport. Set is a class of its own
// (NavSetSequence) that this one holds.
class MainSequence : public NavSetHost {
public:
    MainSequence(MainView& view, ProgramObjects& objects);
    ~MainSequence();
    MainSequence(const MainSequence&) = delete;
    MainSequence& operator=(const MainSequence&) = delete;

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
    void Get() override;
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
    NavSetSequence& SetSequence() { return m_set; }

    // ---- what the commands found -----------------------------------------------------
    // The values as last shown, each with its state, the firmware code and the navigation
    // display.
    const StatusReport& Report() const;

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
    void Cancel() { m_seq.Cancel(); }
    bool CancelRequested() const { return m_seq.CancelRequested(); }
    // The program is ending: the running command is cancelled and no later one sends a frame.
    void Stop() { m_seq.Stop(); }
    // True from the first step of a command to its last (a question asked before the
    // exchanges included).
    bool CommandRunning() const { return m_commandDepth > 0 || m_seq.Busy(); }

    // ---- the read procedures (return codes: 0, the link's 3..6, a decode code, or a
    // Result code)
    void IdentifyFirmware();
    Result FirmwareAssign(int16_t intNumOfRxBytes);
    Result ReadNavParams(bool statusMode);
    Result ReadStatus();
    Result ReadTxFirmware();
    Result ReadTypeNumber();
    Result ReadSerialNumber();
    Result ReadDepthOnOff();
    void ReadBattery(int16_t fw);
    Result ReadBatteryType();
    void ReadVoltage();
    Result ReadFSMParams_Vendrakos();
    Result ReadSpanwaveCodeWord();
    Result ReadSpanwaveParams();
    // 1 endcap, 2 dual-mode, 3 serial-link channel.
    Result ReadHPRChannel(int16_t param);

    // ---- state ----------------------------------------------------------------------
    // Resets the parameter groups and flags to their start-up state.
    void ResetParams();
    // Every navigation value back to "not read".
    void ResetNavValues();
    void RememberNavValues();
    const NavValues& Remembered() const override { return m_remembered; }
    NavValues CurrentNavValues() const;
    bool NavigationRead() const { return m_navigationRead; }
    bool DepthEnabled() const { return m_depthEnabled; }
    bool StatusMode() const { return m_statusMode; }
    bool Busy() const { return m_seq.Busy(); }
    void SetNavigationRead(bool read) override { m_navigationRead = read; }
    // Commands this build provides (object names); the rest stay disabled.
    void setAvailableCommands(const QSet<QString>& names) { m_available = names; }
    QSet<QString> AvailableCommands() const { return m_available; }

    // ---- enabling -------------------------------------------------------------------
    EnablingInput Enabling(bool busy) const;
    // Busy: only cancel answers, the progress bar returns to its minimum.
    void EnterBusy() override;
    // Idle: the enabling by firmware, then the caption and the engineering menus.
    void Refresh() override;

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
    void OnPercentDone(float percent, bool& cancel) { m_seq.OnPercentDone(percent, cancel); }
    // Serves the user interface once.
    void ProcessEvents() override;

private:
    // A command of the window from its first frame to its last: the window stays busy for the
    // whole of it, even where a step refreshes the display in between. Commands started by a
    // command (the Get that ends a Set) run inside the outer one.
    class CommandScope {
    public:
        // name keys the number of steps the command took last time on the same firmware.
        CommandScope(MainSequence& main, const char* name) : m_main(main) {
            if (m_main.m_commandDepth++ == 0)
                m_main.BeginCommand(name);
        }
        ~CommandScope() {
            if (--m_main.m_commandDepth == 0)
                m_main.EndCommand();
        }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        MainSequence& m_main;
    };
    // The first step of a command: no fault and no value refreshed yet; its steps are counted.
    void BeginCommand(const char* name);
    // The steps a command takes on a firmware, after the identification, from what the
    // firmware holds (until a run on that firmware has counted them).
    int PlannedSteps(const QString& command, int16_t fw) const;
    // The idle state once the last frame of a command has gone.
    void EndCommand();
    // After a command: the values it could not refresh are marked stale.
    void MarkUnrefreshed();
    // Serial-link channel 1 written, as Reset and the Get Status offer do; recorded as a write
    // of group.
    Result WriteSerialLinkChannelOne(const QString& group);
    // Get Status names the unit every later record carries, and is itself recorded.
    void RecordIdentification(Operation& record, Result code);
    // The navigation controls whose values differ from those last read.
    QStringList EditedControls() const;
    // What a Set of the values shown would write, in words: "address 0401, interrogation MF3".
    QString WriteSummary() const;
    // The values the command refreshed, and its result, for the session log.
    void LogCommandEnd(Result fault);

    Result ReadIdentity(bool serialNumber);
    Result ReadSpanwaveBlock(bool parameterBlock);
    void RecordNavSchemeRead();
    // A value field shows text on a colour; the report keeps it.
    void Show(StatusField field, const QString& text, FieldColour colour);
    // Only the colour changes.
    void Colour(StatusField field, FieldColour colour);
    void ApplyEngineeringChange(EngineeringMode::Change change);

    MainView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    EngineeringMode m_engineering;
    NavSetSequence m_set;
    mutable StatusReport m_report;
    // The values the running command has refreshed (read, or found failing).
    std::array<bool, kStatusFieldCount> m_refreshed{};
    // The steps each command took when it last ran to its end, by command and firmware.
    QHash<QString, int> m_stepsTaken;
    // The status text a command ends on when no exchange failed ("Written: ..." after a Set).
    QString m_endStatus;
    QString m_commandKey;
    // A read counts its steps from the firmware it identifies: how many it takes depends on
    // what that firmware holds.
    bool m_stepsAfterIdentify = false;
    QSet<QString> m_available;
    bool m_modeLoaded = false;
    int m_commandDepth = 0;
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
// The status bar after a command whose exchange ended with this outcome code.
const char* FaultStatus(Result code);
// The name of the step a read or write procedure sends, for the progress of a command.
QString StepName(const QString& procedure);
} // namespace MainText
