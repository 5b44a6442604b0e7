/*
 * Asks for the download password and leaves its verdict in the shared clsDownload through
 * setPassword; RunFirmwareDownload reads Password once exec returns.
 */
#include "download/frmDownloadPassword.h"

#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/Services.h"
#include "download/clsDownload.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmDownloadPassword::frmDownloadPassword(clsDownload& download, QWidget* parent)
    : QDialog(parent), m_download(download) {
    setObjectName(QStringLiteral("frmDownloadPassword"));
    setWindowTitle(QStringLiteral("Download Password"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Password:"), this));
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_txtPassword);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { cmdOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
}

void frmDownloadPassword::cmdOK() {
    const clsSettings* settings = services().settings;
    // True only when the program settings exist and IsDownloadPassword accepts the typed text
    // against the stored DownloadPasswordHash. Without settings, any text is refused. The window
    // closes with accept either way.
    m_download.setPassword(
        settings && IsDownloadPassword(m_txtPassword->text(), settings->DownloadPasswordHash()));
    accept();
}

// Calls the base reject directly, because this class's reject override calls cmdCancel and would
// recurse.
void frmDownloadPassword::cmdCancel() {
    m_download.setPassword(false);
    QDialog::reject();
}
