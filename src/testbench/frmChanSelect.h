#pragma once

#include "testbench/ChanSelect.h"

#include <QDialog>

struct ProgramObjects;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Select Channel(s) to test": builds, opens and saves the channel list and chooses the kind
// of channels and how the transponder is moved to each.
class frmChanSelect : public QDialog {
    Q_OBJECT
public:
    frmChanSelect(ProgramObjects& objects, QWidget* parent = nullptr);
    static void Run(ProgramObjects& objects, QWidget* parent);
    ChanSelect& logic() { return m_logic; }

public slots:
    void reject() override; // Cancel, Escape and the close box put things back

private:
    void Refresh();

    ChanSelect m_logic;
    QListWidget* m_lstChansToSelect = nullptr;
    QListWidget* m_lstTestChannels = nullptr;
    QRadioButton* m_opt[3] = {};
    QCheckBox* m_chkChangeViaRS232 = nullptr;
    QCheckBox* m_chkLoop = nullptr;
    QCheckBox* m_chkCCFEnable = nullptr;
    QLineEdit* m_txtTestName = nullptr;
    QLabel* m_lblChanFile = nullptr;
};
