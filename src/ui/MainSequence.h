#pragma once

#include "ui/EngineeringMode.h"
#include "ui/MainEnabling.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>

class MainView;
struct ProgramObjects;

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
    // Diagnostics "&Initialise Transponder".
    void InitialiseCommand();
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

    // ---- state ----------------------------------------------------------------------
    // Resets the parameter groups and flags to their start-up state.
    void ResetParams();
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
    int16_t ReadIdentity(bool serialNumber);
    bool DepthSupported(int16_t fwVersion) const;
    int16_t ReadNavigation();
    void DelayBetweenCommands();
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
};

// Texts the main window shows.
namespace MainText {
inline const char* const Initialised = "Transponder initialised.";
inline const char* const Initialising = "Transponder initialising...";
inline const char* const Unknown = "Unknown";
inline const char* const NotApplicable = "N/A";
inline const char* const Invalid = "Invalid";
inline const char* const EngineeringSuffix = " : Engineering Mode";
} // namespace MainText
