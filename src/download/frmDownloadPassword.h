#pragma once

#include <QDialog>

class QLineEdit;
class clsDownload;

// Asks for the download password before the download window opens. OK marks the download
// object's Password when the text is the download password (letter case matters) and clears
// it otherwise; Cancel clears it. Both close the window.
class frmDownloadPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmDownloadPassword(clsDownload& download, QWidget* parent = nullptr);

    void cmdOK();
    void cmdCancel();

public slots:
    void reject() override { cmdCancel(); }

private:
    clsDownload& m_download;
    QLineEdit* m_txtPassword = nullptr;
};
