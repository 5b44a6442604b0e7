/*
 * Builds the modal download window and hands all of its work to a DownloadProcedure: the
 * constructor lays out the widgets, creates the window timer and the procedure (with this window
 * as its DownloadView), wires each menu item and button to a procedure call, and finally calls
 * Load. From then on the procedure drives the screen through the DownloadView overrides, which
 * only set widget state. While the procedure reports Busy, Escape and every close path are
 * refused. RunFirmwareDownload chains the password window and this window over one clsDownload,
 * then reopens the transponder port.
 */
#include "download/frmDownload.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "download/clsDownload.h"
#include "download/frmDownloadPassword.h"
#include "download/frmDownloadSettings.h"
#include "link/LinkProcs.h"
#include "widgets/WidgetKit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// tmrDownload: a 500 ms window timer, off until the procedure starts it.
class frmDownload::WindowTimer : public QtWindowTimer<DownloadTimer> {
public:
    explicit WindowTimer(QObject* parent) : QtWindowTimer(parent, "tmrDownload", 500) {}
};

namespace {

// Maps a 0..1 fraction onto the bar's own range, clamping first and rounding to the nearest step.
// With the range 0..100, 0.456 gives lround(45.6) = 46, 1.7 is clamped to 100 and -0.2 to 0.
void setFraction(QProgressBar* bar, double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    bar->setValue(bar->minimum() +
                  static_cast<int>(std::lround(f * (bar->maximum() - bar->minimum()))));
}

} // namespace

// The widgets are all built before the procedure exists, because the view overrides dereference
// the widget pointers without checks and Load runs last, once everything is in place.
frmDownload::frmDownload(clsDownload& download, clsFirmware& firmware, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QString::fromLatin1(DownloadText::Caption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);

    auto* menuBar = new QMenuBar(this);
    m_mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuOpen = m_mnuFile->addAction(QStringLiteral("&Open..."));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    QAction* mnuExit = m_mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    m_mnuSettings = menuBar->addAction(QStringLiteral("&Settings"));
    m_mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    layout->setMenuBar(menuBar);

    m_lblDownload = new QLabel(this);
    m_lblDownload->setObjectName(QStringLiteral("lblDownload"));
    layout->addWidget(m_lblDownload);

    m_lstDownload = new QListWidget(this);
    m_lstDownload->setObjectName(QStringLiteral("lstDownload"));
    m_lstDownload->setMinimumSize(560, 220);
    layout->addWidget(m_lstDownload);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont big = m_lblStatus->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_lblStatus->setFont(big);
    m_lblStatus->setAlignment(Qt::AlignCenter);
    // The label blinks: keep its room so the window does not jump.
    QSizePolicy keep = m_lblStatus->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_lblStatus->setSizePolicy(keep);
    layout->addWidget(m_lblStatus);

    m_prgDownload = new QProgressBar(this);
    m_prgDownload->setObjectName(QStringLiteral("prgDownload"));
    m_prgDownload->setRange(0, 100);
    m_prgDownload->setTextVisible(false);
    m_lblPercent = new QLabel(QStringLiteral("0% Complete"), this);
    m_lblPercent->setObjectName(QStringLiteral("lblPercent"));
    auto* records = new QHBoxLayout;
    records->addWidget(m_prgDownload, 1);
    records->addWidget(m_lblPercent);
    layout->addLayout(records);

    m_prgCommand = new QProgressBar(this);
    m_prgCommand->setObjectName(QStringLiteral("prgCommand"));
    m_prgCommand->setRange(0, 100);
    m_prgCommand->setTextVisible(false);
    layout->addWidget(m_prgCommand);

    m_chkList = new QCheckBox(QStringLiteral("Display &all activity"), this);
    m_chkList->setObjectName(QStringLiteral("chkList"));
    m_chkList->setToolTip(QStringLiteral(
        "When checked, all download details will be displayed. Uncheck for faster downloads."));
    layout->addWidget(m_chkList);

    m_cmdStart = WidgetKit::Button(this, "cmdStart", "Start &Download",
                                   "Download new firmware to the Transponder");
    m_cmdListen = WidgetKit::Button(this, "cmdListen", "&Listen...",
                                    "Listen for Transponder request for download");
    m_cmdAbort = WidgetKit::Button(this, "cmdAbort", "&Abort", nullptr);
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "&Exit", "Back to Main menu");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdStart);
    buttons->addWidget(m_cmdListen);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdAbort);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("staDownload"));
    status->setSizeGripEnabled(false);
    m_panel2 = new QLabel(status);
    m_panel2->setObjectName(QStringLiteral("staDownloadPanel2"));
    m_panel3 = new QLabel(status);
    m_panel3->setObjectName(QStringLiteral("staDownloadPanel3"));
    status->addWidget(m_panel2, 1);
    status->addWidget(m_panel3, 1);
    layout->addWidget(status);

    // The timer is created before the procedure, because the procedure is handed a reference to
    // it.
    m_timer = std::make_unique<WindowTimer>(this);
    // DownloadView is a private base, so only code inside the class can make this conversion; the
    // procedure receives the window only as its view.
    DownloadView& view = *this;
    m_procedure = std::make_unique<DownloadProcedure>(view, *m_timer, download, firmware);

    connect(mnuOpen, &QAction::triggered, this, [this] { m_procedure->OpenFile(); });
    connect(mnuExit, &QAction::triggered, this, [this] { close(); });
    connect(m_mnuSettings, &QAction::triggered, this, [this] { ShowSettings(); });
    connect(m_cmdStart, &QPushButton::clicked, this, [this] { m_procedure->Start(); });
    connect(m_cmdListen, &QPushButton::clicked, this, [this] { m_procedure->Listen(); });
    connect(m_cmdAbort, &QPushButton::clicked, this, [this] { m_procedure->Abort(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_chkList, &QCheckBox::toggled, this,
            [this](bool checked) { m_procedure->SetListAll(checked); });

    m_procedure->Load();
}

// The reset runs in the destructor body, before the members are destroyed and before QDialog
// deletes its child widgets. The procedure therefore goes while both the timer and the widgets
// still exist.
frmDownload::~frmDownload() {
    // The procedure lets go of the timer before the timer goes.
    m_procedure.reset();
}

// Escape arrives here. While a step runs it is swallowed, so the window stays open.
void frmDownload::reject() {
    if (m_procedure->Busy())
        return;
    QDialog::reject();
}

// The close box and close(), which the Exit menu item and the Exit button both call, arrive here.
// Ignoring the event while Busy keeps the window open.
void frmDownload::closeEvent(QCloseEvent* event) {
    if (m_procedure->Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Runs nested and modal. The settings window writes its values straight into the program settings,
// so nothing is read back here.
void frmDownload::ShowSettings() {
    frmDownloadSettings settings(this);
    settings.exec();
}

// Each call resets both progress bars to empty and hides the status label. statusText only
// replaces the label's text when it is present, and the label stays hidden until SetStatusVisible
// shows it. Exit and Abort are shown and enabled together. The File menu is disabled both as a
// menu and as its menu bar action, so it cannot even be opened.
void frmDownload::ShowDisplay(const DownloadDisplay& d) {
    m_prgDownload->setValue(m_prgDownload->minimum());
    m_prgCommand->setValue(m_prgCommand->minimum());
    m_chkList->setEnabled(d.listEnabled);
    m_prgDownload->setVisible(d.recordsBarShown);
    m_mnuFile->setEnabled(d.commandsEnabled);
    m_mnuFile->menuAction()->setEnabled(d.commandsEnabled);
    m_mnuSettings->setEnabled(d.commandsEnabled);
    m_cmdStart->setEnabled(d.startEnabled);
    m_cmdListen->setEnabled(d.commandsEnabled);
    m_cmdCancel->setVisible(d.exitShown);
    m_cmdCancel->setEnabled(d.exitShown);
    m_cmdAbort->setVisible(d.abortShown);
    m_cmdAbort->setEnabled(d.abortShown);
    m_lblPercent->setVisible(d.percentShown);
    m_lblDownload->setText(d.fileText);
    m_panel2->setText(d.panelText);
    m_lblStatus->hide();
    if (d.statusText)
        m_lblStatus->setText(*d.statusText);
}

// Selecting the last row keeps the newest line in view.
void frmDownload::AddLine(const QString& line) {
    m_lstDownload->addItem(line);
    m_lstDownload->setCurrentRow(m_lstDownload->count() - 1);
}

void frmDownload::ClearList() {
    m_lstDownload->clear();
}

void frmDownload::ShowTrace(const QString& text) {
    m_panel3->setText(text);
}

void frmDownload::SetCommandProgress(double fraction) {
    setFraction(m_prgCommand, fraction);
}

void frmDownload::SetRecordsProgress(double fraction) {
    setFraction(m_prgDownload, fraction);
}

void frmDownload::ShowPercent(const QString& text) {
    m_lblPercent->setText(text);
}

void frmDownload::SetStatusText(const QString& text) {
    m_lblStatus->setText(text);
}

void frmDownload::SetStatusVisible(bool visible) {
    m_lblStatus->setVisible(visible);
}

void frmDownload::SetListAllChecked(bool checked) {
    // The blocker stops toggled from firing, so the procedure setting the box does not call back
    // into SetListAll.
    const QSignalBlocker quiet(m_chkList);
    m_chkList->setChecked(checked);
}

// The clsDownload lives only for this call and is shared by the password window and the download
// window.
bool RunFirmwareDownload(QWidget* parent, clsFirmware& firmware) {
    bool passwordAccepted = false;
    try {
        clsDownload download;
        // Cleared first, so a password window closed without OK leaves the download refused.
        download.setPassword(false);
        {
            // The scope closes the password window before the download window opens.
            frmDownloadPassword password(download, parent);
            password.exec();
        }
        passwordAccepted = download.Password();
        // A refused password returns before the download window is opened and before the port is
        // touched. The warning is shown only when a prompter is registered.
        if (!passwordAccepted) {
            if (Prompter* p = services().prompter)
                p->message(QString::fromLatin1(DownloadText::Caption),
                           QString::fromLatin1(DownloadText::InvalidPassword), MsgButtons::Ok,
                           MsgIcon::Warning);
            return false;
        }
        bool started = false;
        {
            frmDownload window(download, firmware, parent);
            // Cleared before exec, so DownloadStarted afterwards reflects only this session.
            window.Procedure().ClearDownloadStarted();
            window.exec();
            started = window.DownloadStarted();
        }
        // The port is reopened whether or not a download started. The result is true only when
        // OpenTpdrCommPort returns 0 and a download was started.
        return OpenTpdrCommPort(0) == 0 && started;
    } catch (const AppError& e) {
        ReportError(e.number, e.description, QStringLiteral("cmdDownloadErrorHandler (frmMain)"));
        if (passwordAccepted)
            OpenTpdrCommPort(0);
        return false;
    }
}
