#pragma once

#include <QDialog>

class QLineEdit;

// "Channel Selector Calibration Password": OK accepts the calibration (ChanCalPassword)
// only when the text is the calibration password; Cancel leaves it refused.
class frmCalPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmCalPassword(QWidget* parent = nullptr);

    void cmdPassword();
    void cmdCancel();

private:
    QLineEdit* m_txtPassword = nullptr;
};
