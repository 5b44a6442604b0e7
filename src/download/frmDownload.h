#pragma once

#include "download/DownloadProcedure.h"

#include <QDialog>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class clsDownload;
class clsFirmware;

// The firmware download window, caption "Firmware Download". A thin front to
// DownloadProcedure: it shows what the procedure reports and forwards the buttons.
class frmDownload : public QDialog, private DownloadView {
    Q_OBJECT
public:
    frmDownload(clsDownload& download, clsFirmware& firmware, QWidget* parent = nullptr);
    ~frmDownload() override;

    DownloadProcedure& Procedure() { return *m_procedure; }
    bool DownloadStarted() const { return m_procedure->DownloadStarted(); }

public slots:
    // While a step runs the window stays open: Escape and the close box do nothing, only
    // "&Abort" stops it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowDisplay(const DownloadDisplay& display) override;
    void AddLine(const QString& line) override;
    void ClearList() override;
    void ShowTrace(const QString& text) override;
    void SetCommandProgress(double fraction) override;
    void SetRecordsProgress(double fraction) override;
    void ShowPercent(const QString& text) override;
    void SetStatusText(const QString& text) override;
    void SetStatusVisible(bool visible) override;
    void SetListAllChecked(bool checked) override;

    void ShowSettings();

    class WindowTimer;
    std::unique_ptr<WindowTimer> m_timer;
    std::unique_ptr<DownloadProcedure> m_procedure;

    QListWidget* m_lstDownload = nullptr;
    QLabel* m_panel2 = nullptr;
    QLabel* m_panel3 = nullptr;
    QProgressBar* m_prgDownload = nullptr;
    QProgressBar* m_prgCommand = nullptr;
    QLabel* m_lblDownload = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblPercent = nullptr;
    QCheckBox* m_chkList = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdListen = nullptr;
    QPushButton* m_cmdAbort = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QMenu* m_mnuFile = nullptr;
    QAction* m_mnuSettings = nullptr;
};

// "Do&wnload...": the password window, then the download window; afterwards the transponder
// port is reopened with the normal line settings. Returns true when a download was started
// and the port reopened, so the caller reads the transponder status again. Faults are
// reported here (the port is reopened); nothing is thrown.
bool RunFirmwareDownload(QWidget* parent, clsFirmware& firmware);
