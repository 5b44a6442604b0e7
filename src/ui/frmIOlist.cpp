#include "ui/frmIOlist.h"

#include "core/Services.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kSkipCaption = "Skip Initialize Cmds";
const char* const kDisplayCaption = "Display Init Cmds";
const char* const kReplyJoin = "  >>  ";
// Smallest size of the window: 5835 x 1545 twips at 15 twips per pixel.
constexpr int kMinWidth = 389;
constexpr int kMinHeight = 103;
} // namespace

frmIOlist::frmIOlist(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmIOlist");
    setWindowTitle("Engineering Mode Beacon Command/Reply List");
    setMinimumSize(kMinWidth, kMinHeight);
    resize(560, 320);

    lstIO = new QListWidget(this);
    lstIO->setObjectName("lstIO");
    lstIO->setSelectionMode(QAbstractItemView::NoSelection);
    lstIO->setFocusPolicy(Qt::NoFocus);
    lstIO->setUniformItemSizes(true);

    cmdClear = new QPushButton("Clear", this);
    cmdClear->setObjectName("cmdClear");
    cmdInit = new QPushButton(kSkipCaption, this);
    cmdInit->setObjectName("cmdInit");
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear);
    buttons->addStretch(1);
    buttons->addWidget(cmdInit);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstIO, 1);
    layout->addLayout(buttons);

    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdInit, &QPushButton::clicked, this, [this] { cmdInit_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Load: an empty list, nothing awaited, initialise commands skipped.
    cmdClear->setEnabled(false);
    IOListActive = true;
    services().trace = this;
}

frmIOlist::~frmIOlist() {
    unload();
}

void frmIOlist::IO_Command(const QString& command) {
    if (m_skipInit && command.startsWith("!I"))
        return;
    while (lstIO->count() >= MaxLines)
        delete lstIO->takeItem(0);
    lstIO->addItem(command);
    m_awaitingReply = true;
    cmdClear->setEnabled(true);
}

void frmIOlist::IO_Reply(const QString& reply) {
    QString line = kReplyJoin + reply;
    if (m_awaitingReply && lstIO->count() > 0) {
        QListWidgetItem* last = lstIO->takeItem(lstIO->count() - 1);
        line = last->text() + line;
        delete last;
    }
    lstIO->addItem(line);
    lstIO->scrollToBottom();
    m_awaitingReply = false;
    cmdClear->setEnabled(true);
}

QStringList frmIOlist::lines() const {
    QStringList out;
    out.reserve(lstIO->count());
    for (int i = 0; i < lstIO->count(); ++i)
        out << lstIO->item(i)->text();
    return out;
}

void frmIOlist::cmdInit_Click() {
    m_skipInit = !m_skipInit;
    cmdInit->setText(m_skipInit ? kSkipCaption : kDisplayCaption);
}

void frmIOlist::cmdClear_Click() {
    lstIO->clear();
    cmdClear->setEnabled(false);
}

void frmIOlist::closeEvent(QCloseEvent* event) {
    unload();
    QWidget::closeEvent(event);
}

void frmIOlist::unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    IOListActive = false;
    if (services().trace == this)
        services().trace = nullptr;
    emit unloaded();
}
