/*
 * Builds the release dialog and hands every button press to the ReleaseSequence member, which
 * reports back through the ReleaseView methods defined here: status and progress texts, the busy
 * and armed button states, the countdown text and the one-second timer. A single-shot timer starts
 * a check of the unit shortly after construction. Close and Arm cancel that pending check so it
 * cannot follow a press. The timer fires m_seq.Tick once a second for as long as the sequence
 * keeps it running. Closing the window or destroying it disarms the sequence.
 */
#include "ui/frmRelease.h"

#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Label;

frmRelease::frmRelease(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmRelease"));
    setWindowTitle(QString::fromLatin1(ReleaseText::Caption));
    m_close = Button(this, "cmdClose", "Close", "Close (load) the Release Mechanism");
    m_arm = Button(this, "cmdArm", "Arm", "Arm the Release: Release must follow within 10 s");
    m_release = Button(this, "cmdRelease", "Release", "Release the Transponder");
    m_back = Button(this, "cmdBack", "&Exit...", "Back to Main menu");
    m_progressCancel = Button(this, "cmdProgressCancel", "Cancel", "Cancel operation");
    m_progressCancel->hide();
    m_count = Label(this, QStringLiteral("lblCount"), "");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgRelease"));
    m_progress->setRange(0, 100);
    m_status = Label(this, QStringLiteral("staReleasePanel1"), "");
    m_firmware = Label(this, QStringLiteral("staReleasePanel2"), "");
    // Texts that come and go never widen the window: the countdown has its room from the
    // start, the status panel shows what fits.
    m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The countdown label gets the width of the text shown at the full ArmSeconds count plus 8
    // pixels of margin, so later, shorter counts never change the layout.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(
                                 ReleaseSequence::CountText(ReleaseSequence::ArmSeconds)) +
                             8);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_close, m_arm, m_release})
        buttons->addWidget(b);
    buttons->addWidget(m_count);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_back);
    foot->addWidget(m_progressCancel);
    auto* status = new QHBoxLayout;
    status->addWidget(m_status, 1);
    status->addWidget(m_firmware);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(foot);
    layout->addWidget(m_progress);
    layout->addLayout(status);

    // The unit is checked as the window opens, before anything is pressed.
    m_check = new QTimer(this);
    m_check->setSingleShot(true);
    m_check->setInterval(100);
    // Started as the last step of the constructor, so the check begins about 100 ms later, once
    // exec is running and the window is on screen.
    connect(m_check, &QTimer::timeout, this, [this] { m_seq.Check(); });
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrRelease"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { m_seq.Tick(); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        // A check still pending would otherwise start after the Close exchange has begun.
        m_check->stop();
        m_seq.Close();
        m_close->setFocus();
    });
    connect(m_arm, &QPushButton::clicked, this, [this] {
        // Arming also stops the pending check, so the arm window is not spent on a check.
        m_check->stop();
        m_seq.Arm();
    });
    connect(m_release, &QPushButton::clicked, this, [this] { m_seq.Release(); });
    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    SetBusy(false);
    m_firmware->setText(objects.firmware.Caption());
    m_check->start();
}

// Reached on every way out of Run, including Exit through accept, which does not pass through
// closeEvent.
frmRelease::~frmRelease() {
    m_seq.Disarm();
}

void frmRelease::Run(QWidget* parent, ProgramObjects& objects) {
    // The window lives on the stack: exec blocks until it is dismissed, and the destructor then
    // disarms.
    frmRelease window(objects, parent);
    window.exec();
}

void frmRelease::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmRelease::ShowProgress(float fraction) {
    // The fraction becomes a percentage that is cut off, not rounded, and anything at 1.0 or above
    // gives 100. For example 0.456 shows 45.
    m_progress->setValue(fraction >= 1.0f ? 100 : int(fraction * 100.0f));
}

void frmRelease::SetBusy(bool busy) {
    m_close->setEnabled(!busy);
    m_arm->setEnabled(!busy);
    // No busy state enables Release: only SetArmed does, so Release is only possible after a
    // successful Arm.
    m_release->setEnabled(false); // Arm first

    // Exit and Cancel share a place in the footer, and only one of them is visible at a time.
    m_back->setVisible(!busy);
    m_progressCancel->setVisible(busy);
    m_progressCancel->setEnabled(busy);
    // Each change of busy state starts the bar again from empty.
    m_progress->setValue(0);
}

void frmRelease::SetArmed() {
    // While armed, only Release and Cancel work. Cancel is the same button that ends a busy
    // exchange.
    m_close->setEnabled(false);
    m_arm->setEnabled(false);
    m_release->setEnabled(true);
    m_back->setVisible(false);
    m_progressCancel->setVisible(true);
    m_progressCancel->setEnabled(true);
}

void frmRelease::ShowCount(const QString& text) {
    m_count->setText(text);
}

void frmRelease::StartTimer() {
    m_timer->start();
}

void frmRelease::StopTimer() {
    m_timer->stop();
}

void frmRelease::closeEvent(QCloseEvent* event) {
    // Closing while an exchange runs asks it to stop first; an arming simply ends.
    if (m_seq.Sequence().Busy()) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    // The pending check must not start after the window has closed. An arming still in progress is
    // ended here.
    m_check->stop();
    m_seq.Disarm();
    QDialog::closeEvent(event);
}
