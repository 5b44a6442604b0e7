/*
 * Declares the release dialog, which is also the ReleaseView for its own ReleaseSequence. The
 * sequence is declared first and is built with *this before any widget exists. The view methods
 * can therefore only work once the constructor body has created the widgets. The sequence()
 * accessor gives outside code direct access to the sequence that drives the window.
 */
#pragma once

#include "tasks/ReleaseSequence.h"
#include "tasks/ReleaseView.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
struct ProgramObjects;

// The release window: Close, and Arm then Release within ten seconds.
class frmRelease : public QDialog, public ReleaseView {
    Q_OBJECT
public:
    explicit frmRelease(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmRelease() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    ReleaseSequence& sequence() { return m_seq; }

    // ReleaseView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetBusy(bool busy) override;
    void SetArmed() override;
    void ShowCount(const QString& text) override;
    void StartTimer() override;
    void StopTimer() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ReleaseSequence m_seq;
    QPushButton* m_close = nullptr;
    QPushButton* m_arm = nullptr;
    QPushButton* m_release = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QLabel* m_count = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_firmware = nullptr;
    // Runs m_seq.Tick each second; it is started and stopped only through StartTimer and
    // StopTimer.
    QTimer* m_timer = nullptr;
    // Fires once, 100 ms after construction, to check the unit.
    QTimer* m_check = nullptr;
};
