#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: full version, company, logo and the list of supported products.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // versionText is the main window's version text ("VUZedurivez V1.00").
    explicit frmAbout(const QString& versionText, int revision, const QString& company,
                      QWidget* parent = nullptr);

private:
    void cmdProducts_Click();

    QLabel* lblProduct = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* imgLogo = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdProducts = nullptr;
};
