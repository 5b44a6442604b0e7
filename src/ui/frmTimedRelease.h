/*
 * Declares the timed-release dialog, which is also the TimedReleaseView for its own
 * TimedReleaseSequence. That sequence is declared first and built with *this, before the widgets
 * exist. The state starts at NotRead, matching the empty fields, until the sequence calls
 * SetState. The two option buttons are indexed 0 and 1, as in the button group and in ShowOption.
 */
#pragma once

#include "tasks/TimedReleaseSequence.h"
#include "tasks/TimedReleaseView.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
struct ProgramObjects;

// The timed-release window: the hours until the mechanism releases by itself, and the time
// left.
class frmTimedRelease : public QDialog, public TimedReleaseView {
    Q_OBJECT
public:
    explicit frmTimedRelease(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmTimedRelease() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    TimedReleaseSequence& sequence() { return m_seq; }

    // TimedReleaseView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetState(State state) override;
    void ShowHours(const QString& text) override;
    void ShowTimeLeft(const QString& text) override;
    void ShowOption(int index) override;
    void SetWritten() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TimedReleaseSequence m_seq;
    // Only closeEvent reads this value, to decide whether closing must cancel a running exchange
    // first.
    State m_state = State::NotRead;
    QLineEdit* m_hours = nullptr;
    QLabel* m_timeLeft = nullptr;
    // Index 1 being checked is what Write passes to the sequence.
    QRadioButton* m_option[2] = {};
    QPushButton* m_read = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    // Single-shot: performs the first Read after the window opens.
    QTimer* m_readTimer = nullptr;
};
