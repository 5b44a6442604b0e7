/*
 * Keeps an engineering list of the commands sent to the transponder and the replies, shown from a
 * TraceLog in a two-column tree of time and text. The window reads and adds to the log it is
 * given, or to one of its own when it is given none. It follows changes through the log's Changed
 * callback, which sets how many rows leave the front and from which line the rows are made again.
 * As it opens, it registers as the program's trace sink and sets IOListActive. unload() undoes
 * both, detaches the callback and raises unloaded(), all at most once.
 */
#include "ui/frmIOlist.h"

#include "core/Prompter.h"
#include "core/SafeFile.h"
#include "core/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const char* const kSkipCaption = "Skip Initialize Cmds";
const char* const kDisplayCaption = "Display Init Cmds";
// Smallest size of the window: 5835 x 1545 twips at 15 twips per pixel.
constexpr int kMinWidth = 389;
constexpr int kMinHeight = 103;
} // namespace

// With no log given, the window makes one and keeps it in m_ownLog, so the log lives as long as
// the window. m_log points at whichever log is in use.
frmIOlist::frmIOlist(QWidget* parent, TraceLog* log) : QWidget(parent, Qt::Window) {
    if (!log) {
        m_ownLog = std::make_unique<TraceLog>();
        log = m_ownLog.get();
    }
    m_log = log;
    setObjectName("frmIOlist");
    setWindowTitle("Engineering Mode Beacon Command/Reply List");
    setMinimumSize(kMinWidth, kMinHeight);
    resize(640, 320);

    lstIO = new QTreeWidget(this);
    lstIO->setObjectName("lstIO");
    lstIO->setColumnCount(2);
    lstIO->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Command  >>  Reply")});
    lstIO->setRootIsDecorated(false);
    lstIO->setSelectionMode(QAbstractItemView::NoSelection);
    lstIO->setFocusPolicy(Qt::NoFocus);
    lstIO->setUniformRowHeights(true);
    // Whole lines: the list scrolls sideways rather than cut a reply short.
    lstIO->setTextElideMode(Qt::ElideNone);
    lstIO->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither column stretches and both size to their contents, so a long reply widens its column
    // and the horizontal scroll bar appears.
    lstIO->header()->setStretchLastSection(false);
    lstIO->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstIO->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    QFont fixed = lstIO->font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    lstIO->setFont(fixed);

    cmdClear = new QPushButton("Clear", this);
    cmdClear->setObjectName("cmdClear");
    cmdCopy = new QPushButton("Cop&y", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdCopy->setToolTip("Copy every line, with its time, to the clipboard");
    cmdSave = new QPushButton("Sa&ve...", this);
    cmdSave->setObjectName("cmdSave");
    cmdSave->setToolTip("Save the lines, with their times, as a CSV file");
    // The caption starts as the skip text because m_skipInit starts true; cmdInit_Click keeps the
    // two in step.
    cmdInit = new QPushButton(kSkipCaption, this);
    cmdInit->setObjectName("cmdInit");
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdSave);
    buttons->addStretch(1);
    buttons->addWidget(cmdInit);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstIO, 1);
    layout->addLayout(buttons);

    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdInit, &QPushButton::clicked, this, [this] { cmdInit_Click(); });
    // Close goes through close(), so closeEvent runs unload as it does when the window's own close
    // box is used.
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Load: the lines kept from before, nothing awaited, initialise commands skipped.
    m_log->Changed = [this](int removedFront, int first) {
        // Lines that left the front leave the list; only the changed ones are made again.
        for (int i = 0; i < removedFront && lstIO->topLevelItemCount() > 0; ++i)
            delete lstIO->takeTopLevelItem(0);
        // Example: five rows shown, and the log drops its oldest line and adds a new one as
        // Changed(1, 4). Row 0 is deleted, leaving four, and ShowFrom(4) adds the fifth line.
        ShowFrom(first);
    };
    // The lines the log already holds are shown as the window opens.
    ShowFrom(0);
    IOListActive = true;
    services().trace = this;
}

frmIOlist::~frmIOlist() {
    unload();
}

void frmIOlist::ShowFrom(int first) {
    const QVector<TraceLog::Line>& lines = m_log->Lines();
    first = std::clamp(first, 0, static_cast<int>(lstIO->topLevelItemCount()));
    // Rows from first on are deleted and made again from the log, because those lines may have
    // changed since they were shown.
    while (lstIO->topLevelItemCount() > first)
        delete lstIO->takeTopLevelItem(lstIO->topLevelItemCount() - 1);
    for (int i = first; i < lines.size(); ++i) {
        auto* item = new QTreeWidgetItem(
            {lines.at(i).time.toString(QStringLiteral("hh:mm:ss.zzz")), lines.at(i).text});
        lstIO->addTopLevelItem(item);
    }
    // The list scrolls to the newest line only when rows were added.
    if (lines.size() > first)
        lstIO->scrollToBottom();
    // Clear, Copy and Save are offered only while the log holds a line.
    const bool any = !lines.isEmpty();
    cmdClear->setEnabled(any);
    cmdCopy->setEnabled(any);
    cmdSave->setEnabled(any);
}

void frmIOlist::IO_Command(const QString& command) {
    // Each command goes to the log with the current skip setting.
    m_log->Command(command, m_skipInit);
}

void frmIOlist::IO_Reply(const QString& reply) {
    m_log->Reply(reply);
}

// Returns the text column of the rows now shown, without their times.
QStringList frmIOlist::lines() const {
    QStringList out;
    out.reserve(lstIO->topLevelItemCount());
    for (int i = 0; i < lstIO->topLevelItemCount(); ++i)
        out << lstIO->topLevelItem(i)->text(1);
    return out;
}

void frmIOlist::cmdInit_Click() {
    m_skipInit = !m_skipInit;
    cmdInit->setText(m_skipInit ? kSkipCaption : kDisplayCaption);
}

void frmIOlist::cmdClear_Click() {
    // Only the log is cleared here; the rows themselves are not touched.
    m_log->Clear();
}

void frmIOlist::cmdCopy_Click() {
    QApplication::clipboard()->setText(m_log->ClipboardText());
}

void frmIOlist::cmdSave_Click() {
    Prompter* prompter = services().prompter;
    // With no prompter there is no way to ask for a file, so nothing is saved.
    if (!prompter)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Command/Reply List");
    request.filter = QStringLiteral("CSV Files (*.CSV)|*.CSV");
    request.initialName = QStringLiteral("TRACE.CSV");
    const QString path = prompter->saveFileName(request);
    // An empty path ends the save with nothing written.
    if (path.isEmpty())
        return;
    // The log's CSV text is written as UTF-8; a failure is shown with the path and the description
    // that SafeFile gives.
    const FileOutcome saved = SafeFile::Write(path, m_log->CsvText().toUtf8());
    if (!saved.ok())
        prompter->message(
            QStringLiteral("Save Command/Reply List"),
            QStringLiteral("The list could not be saved to %1: %2").arg(path, saved.description),
            MsgButtons::Ok, MsgIcon::Warning);
}

void frmIOlist::closeEvent(QCloseEvent* event) {
    // Unloading comes before the base close so the log and the trace sink are let go even if the
    // widget is not deleted.
    unload();
    QWidget::closeEvent(event);
}

void frmIOlist::unload() {
    // The destructor calls unload after closeEvent may already have done so; the flag keeps the
    // work and the unloaded signal to once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The log can outlive the window, so its callback must no longer point at this window.
    m_log->Changed = nullptr;
    IOListActive = false;
    // The trace sink is cleared only while it is still this window, so a newer sink is left in
    // place.
    if (services().trace == this)
        services().trace = nullptr;
    emit unloaded();
}
