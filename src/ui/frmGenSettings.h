#pragma once

#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"

#include <QDialog>
#include <QList>

class MainSequence;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class KeepFocusFilter;
struct ProgramObjects;

// The general settings window: an advanced page with every general parameter and a quick
// page of spanwave presets. It reads the unit as it opens and writes only what changed.
class frmGenSettings : public QDialog, public GenSettingsView {
    Q_OBJECT
public:
    enum class Page { Advanced = 0, Quick = 1 };

    frmGenSettings(ProgramObjects& objects, MainSequence& main, bool engineering,
                   QWidget* parent = nullptr);
    ~frmGenSettings() override;

    // Modal; the page to open on is the spanwave page in the spanwave scheme.
    static void Run(QWidget* parent, ProgramObjects& objects, MainSequence& main, bool engineering);

    GenSettingsSequence& sequence() { return m_seq; }
    void ShowPage(Page page);

    // GenSettingsView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetBusy(bool busy) override;
    void ShowValues() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildAdvancedPage();
    QWidget* BuildQuickPage();
    void FillLists();
    bool ListsFitFirmware() const;
    void Connect();
    void Paint(QWidget* control, GenColour colour);
    void ApplyEnabling();
    void ApplyToolTips();
    // The combo box of parameter i changed to list position index.
    void ComboEntered(int16_t i, QComboBox* box);
    bool TextEntered(QLineEdit* box);
    void WriteClicked(Page page);

    ProgramObjects& m_objects;
    MainSequence& m_main;
    GenSettingsSequence m_seq;
    bool m_busy = false;
    bool m_showing = false;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_gain[2] = {};
    QComboBox* m_power[2] = {};
    QComboBox* m_address = nullptr;
    QComboBox* m_identity = nullptr;
    QComboBox* m_tat = nullptr;
    QComboBox* m_block = nullptr;
    QComboBox* m_variableTAT = nullptr;
    QComboBox* m_intChan = nullptr;
    QLineEdit* m_txtAddress = nullptr;
    QLineEdit* m_pulseWidth = nullptr;
    QLineEdit* m_relayOnTime = nullptr;
    QLabel* m_quickData[3] = {};
    QList<QPushButton*> m_quick;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_readTimer = nullptr;
    KeepFocusFilter* m_filter = nullptr;
};
