/*
 * Shows the session log in a modeless window. It first copies the lines the log already holds into
 * a read-only, unwrapped monospace view. It then registers itself as the log's listener so that
 * each new line is appended as it arrives. The destructor removes the listener. Copy takes its
 * text from the log itself, not from the view.
 */
#include "ui/frmSessionLog.h"

#include "core/SessionLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSessionLog::frmSessionLog(SessionLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), m_log(log) {
    setObjectName("frmSessionLog");
    setWindowTitle("Session Log");
    resize(640, 360);

    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName("txtLog");
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps at most SessionLog::MaxLines lines and drops the oldest ones as new lines
    // arrive.
    txtLog->setMaximumBlockCount(SessionLog::MaxLines);
    QFont fixed = txtLog->font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    txtLog->setFont(fixed);

    auto* lblFile = new QLabel(this);
    lblFile->setObjectName("lblFile");
    lblFile->setTextFormat(Qt::PlainText);
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The file name is taken from the date at opening. A window left open past midnight keeps
    // showing the earlier day's file.
    lblFile->setText(m_log.Folder().isEmpty()
                         ? QStringLiteral("Not kept in a file.")
                         : QStringLiteral("Kept in ") + m_log.FileFor(QDate::currentDate()));

    cmdCopy = new QPushButton("Cop&y", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdCopy->setToolTip("Copy the whole log to the clipboard");
    auto* cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblFile, 1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtLog, 1);
    layout->addLayout(buttons);

    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    for (const QString& line : m_log.Lines())
        txtLog->appendPlainText(line);
    // Set after the initial fill, so the lines already held appear before any new ones.
    m_log.setListener([this](const QString& line) { Add(line); });
}

frmSessionLog::~frmSessionLog() {
    // Without this the log would keep calling Add on a destroyed widget.
    m_log.setListener(nullptr);
}

void frmSessionLog::Add(const QString& line) {
    txtLog->appendPlainText(line);
}

QStringList frmSessionLog::lines() const {
    // Read back from the view, so the result has the view's line cap and no empty lines.
    return txtLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void frmSessionLog::cmdCopy_Click() {
    // Each line ends with a newline, the last one included. For example, the lines "a" and "b" are
    // copied as "a\nb\n".
    QApplication::clipboard()->setText(m_log.Lines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
