#pragma once

#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"

#include <QDialog>
#include <QHash>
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
    void ShowField(const FieldShown& shown) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Leaving with a quick-set preset applied but not written asks first: true to leave.
    bool MayLeave();

    // The firmware holds row's parameter (any row before a firmware is known).
    bool Enabled(const FieldInfo<clsGeneral>& row) const;
    // A control of the advanced page and its caption, shown or not.
    void SetRowVisible(QWidget* control, bool visible);
    QString NotHeldText() const;

    QWidget* BuildAdvancedPage();
    QWidget* BuildQuickPage();
    void FillLists();
    bool ListsFitFirmware() const;
    void Connect();
    // The control of a row, and the quick page's copy of it (nullptr for none).
    QWidget* Control(const FieldInfo<clsGeneral>& row) const;
    QWidget* QuickCopy(const FieldInfo<clsGeneral>& row) const;
    void Paint(QWidget* control, GenColour colour);
    void ApplyEnabling();
    void ApplyToolTips();
    // The operator chose an entry of a row's list.
    void ComboEntered(const FieldInfo<clsGeneral>& row, QComboBox* box);
    bool TextEntered(QLineEdit* box);
    void WriteClicked(Page page);

    ProgramObjects& m_objects;
    MainSequence& m_main;
    GenSettingsSequence m_seq;
    bool m_busy = false;
    bool m_showing = false;
    QStackedWidget* m_pages = nullptr;
    // The rows' controls by object name, made from the general table as the page is built,
    // and what each row last showed, by key.
    QHash<QString, QWidget*> m_controls;
    // The caption label of each control on the advanced page, by the control's name.
    QHash<QString, QLabel*> m_captions;
    // Says why the advanced page is empty on a unit that holds no general parameter.
    QLabel* m_notHeld = nullptr;
    QHash<QString, FieldShown> m_shown;
    QComboBox* m_gainQuick = nullptr;
    QComboBox* m_powerQuick = nullptr;
    QComboBox* m_intChan = nullptr;
    QLineEdit* m_txtAddress = nullptr;
    QLabel* m_quickData[3] = {};
    QList<QPushButton*> m_quick;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_readTimer = nullptr;
    KeepFocusFilter* m_filter = nullptr;
};
