#pragma once

#include "testbench/ToneboxParams.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Tonebox Parameters": the Tonebox timing, pulse, attenuation and depth-test settings. A
// valid entry is stored at once; leaving without OK (Cancel, or the close box answered Yes)
// puts back what the window found when it opened, and OK first checks every value.
class frmToneboxParams : public QDialog {
    Q_OBJECT
public:
    explicit frmToneboxParams(QWidget* parent = nullptr);

    // Opens the window modally.
    static void Run(QWidget* parent);

    // Leaving a text box: stores its value when it is valid; false keeps the focus in the box.
    bool Validate(QLineEdit* box);
    void cmdOK();
    void cmdCancel();
    void cmdDefaults();

public slots:
    // The Escape key is the Cancel button.
    void reject() override { cmdCancel(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowValues();
    void SetToolTips();
    // The quiet check: every value out of range leaves its box empty, and one message says so.
    void QuietCheck();
    // The strict check: the first value out of range gets its text selected; false then.
    bool StrictCheck();
    QWidget* Control(const QString& name) const;

    QList<QLineEdit*> m_boxes;
    QList<QComboBox*> m_lists;
    QHash<QString, QWidget*> m_controls; // by object name
    QCheckBox* m_chkDisplayDepth = nullptr;
    ToneboxParams::Values m_saved;
    bool m_restore = false;
    bool m_okPressed = false;
};
