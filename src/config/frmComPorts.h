#pragma once

#include "config/ComPortsLogic.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

// "Serial Port Settings": which port talks to the transponder and which to the Tonebox, the
// transponder baud rate, the reply wait and the delay between commands. The settings are
// edited directly; Cancel puts back what the window opened with.
class frmComPorts : public QDialog {
    Q_OBJECT
public:
    // Opens the window modally. Returns true when the transponder port number changed.
    // When no serial port exists the window is not shown: the message has been given and
    // the transponder port is "Not Used" (true when it was set before).
    static bool Run(QWidget* parent);

    explicit frmComPorts(QWidget* parent = nullptr);

    // Scans the ports and fills the window; false when no port exists.
    bool Load();

    // Leaving a time box: stores a valid value; false keeps the focus in the box.
    bool txtTpdrTelemWait_Validate();
    bool txtDelayBetweenCmds_Validate();
    void cmdOK();
    void cmdCancel();
    void cmdDefaults();
    void cboTpdrPort_Click();

    const ComPortsLogic& logic() const { return m_logic; }

public slots:
    // The close box (and Escape): the closing rules decide.
    void reject() override;

protected:
private:
    void ShowTimes();
    bool ValidateBox(QLineEdit* box);
    void CloseIfAllowed(ComPortsLogic::CloseKind kind);
    static int32_t SelectedPort(const QComboBox* combo);

    ComPortsLogic m_logic;
    QComboBox* m_cboTpdrPort = nullptr;
    QComboBox* m_cboTpdrBaud = nullptr;
    QComboBox* m_cboToneboxPort = nullptr;
    QLineEdit* m_txtTpdrTelemWait = nullptr;
    QLineEdit* m_txtDelayBetweenCmds = nullptr;
    QList<QLabel*> m_lblTpdr;
};
