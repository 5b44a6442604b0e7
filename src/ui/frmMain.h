#pragma once

#include "production/NavigationEntry.h"
#include "tasks/ClosingPrompter.h"
#include "tasks/MainView.h"
#include "ui/frmIOlist.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class MainSequence;
class frmSessionLog;
class QLabel;
class QProgressBar;
class QPushButton;
class QAction;
class QGridLayout;
class QLineEdit;
class QComboBox;
class QTimer;
class Prompter;
struct ProgramObjects;

// The main window: the transponder's general status and navigation parameters, the read
// commands, and the menus that open every other window. The sequences behind the commands
// live in MainSequence; this class shows what they report and forwards the operator's input.
class frmMain : public QMainWindow, public MainView, public NavigationEntry {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    MainSequence& sequence() { return *m_sequence; }
    ProgramObjects& objects() { return *m_objects; }

    // Start-up: the settings file, the operator mode and the transponder port. False when
    // the program must end (the operator has been told why).
    bool Load(const QString& settingsDir);
    // Shows the unit records' state in the status bar ("records: queued 3, database
    // unreachable: ..."), from the records the program session installed.
    void StartRecordsStatus();

    frmIOlist* traceWindow() const { return m_ioList; }
    // True once the window was asked to close while a command ran: the command is being
    // cancelled and the window closes when its exchange has ended.
    bool Closing() const { return m_closing; }
    // Reads the ports' states into the connection bar now (a timer does it every second).
    void RefreshConnectionBar() { UpdateConnectionBar(); }
    // The prompts answered without being shown since closing began.
    int SuppressedPrompts() const { return m_quietPrompter.suppressed(); }

    // MainView
    void ShowField(const QString& field, const QString& text, FieldColour colour) override;
    void ColourField(const QString& field, FieldColour colour) override;
    void MarkStale(const QString& field, bool stale) override;
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ShowStep(const StepProgress& progress) override;
    void ApplyEnabling(const QMap<QString, ControlState>& states) override;
    void ShowCaption(const QString& caption) override;
    void SetHourglass(bool on) override;
    void FocusControl(const QString& name) override;
    void CloseTraceWindow() override;
    void ShowNavigation(const NavigationDisplay& display) override;
    QString SelectedText(NavListId list) const override;

    // NavigationEntry: what the navigation frames show, and a list entry chosen as the
    // operator would choose it.
    NavigationDisplay ShownNavigation() const override { return m_lastNavigation; }
    void SelectEntry(NavListId list, const QString& entry) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void BuildWindow();
    QWidget* BuildStatusFrame();
    QWidget* BuildVoltageFrame();
    QWidget* BuildNavigationFrames();
    QWidget* BuildButtons();
    QPushButton* AddButton(const QString& name, const QString& caption, const QString& tip = {});
    QAction* AddAction(QMenu* menu, const QString& name, const QString& caption);
    void ConnectCommands();

    void mnuDiagnosticsIO_Click();
    void mnuSessionLog_Click();
    void mnuSetupUsermode_Click();
    void mnuAbout_Click();
    void cmdExit_Click();
    void cmdDownload_Click();
    void cmdSettings_Click();
    void mnuComms_Click();
    void ConnectNavigationEditing();
    // Closes the ports and the trace window and keeps the operator mode for the next run.
    void Unload();
    // The connection bar: each port's number, device, adapter and state, read afresh.
    QWidget* BuildConnectionBar();
    void UpdateConnectionBar();
    void cmdReconnect_Click();
    // "Copy unit re&port": the unit report on the clipboard as text and as JSON.
    void cmdCopyReport_Click();
    // A command of this window or the download window is running.
    bool CommandRunning() const;
    // Closing under a running command: cancel it, answer every later prompt quietly, and
    // close once nothing runs any more.
    void BeginClosing();
    void ContinueClosing();

    std::unique_ptr<ProgramObjects> m_objects;
    std::unique_ptr<MainSequence> m_sequence;
    QPointer<frmIOlist> m_ioList;
    QPointer<frmSessionLog> m_sessionLog;
    // The trace window's lines, kept while the window is closed.
    TraceLog m_traceLog;
    QLabel* m_statusPanel = nullptr;
    QProgressBar* prgMain = nullptr;
    QLabel* m_stepPanel = nullptr;
    // The shared address box and interrogation list move to the frame of the scheme shown.
    QLineEdit* txtAddress = nullptr;
    QComboBox* cboVendrakosIntChan = nullptr;
    QGridLayout* m_navGrid[5] = {};
    // True while the navigation frames are rebuilt, so the rebuild is not taken as an edit.
    bool m_showingNavigation = false;
    // The navigation display last shown, to tell an edit of the lists Set reads from the window.
    NavigationDisplay m_lastNavigation;
    int m_hourglass = 0;
    bool m_unloaded = false;
    bool m_closing = false;
    QLabel* m_tpdrConnection = nullptr;
    QLabel* m_toneboxConnection = nullptr;
    QPushButton* m_cmdReconnect = nullptr;
    QTimer* m_connectionTimer = nullptr;
    int m_lastTpdrState = -1;
    QTimer* m_closeTimer = nullptr;
    int m_closeDialogTicks = 0;
    ClosingPrompter m_quietPrompter;
    Prompter* m_replacedPrompter = nullptr;
};
