#pragma once

#include "transceiver/CommandsSequence.h"
#include "transceiver/CommandsView.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
struct ProgramObjects;

// What both command windows are made of: the target's address, the command buttons (each
// cmdStart<index>), the reply labels, the result list, the progress bar, Cancel and Exit.
class frmCommandsCommon : public QDialog, public CommandsView {
    Q_OBJECT
public:
    frmCommandsCommon(ProgramObjects& objects, bool extended, QWidget* parent);
    ~frmCommandsCommon() override;

    CommandsSequence& sequence() { return m_seq; }
    QPushButton* StartButton(int16_t index) const { return m_starts.value(index); }

    // CommandsView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetActive(bool active) override;
    void ShowReply(int index, const QString& text) override;
    void ShowRangeResult(const QString& text) override;
    void ShowDelayResult(const QString& text) override;
    void AddLine(const QString& line) override;
    void ShowAddress(const QString& text) override;
    void ShowSuccess() override;
    void StartRepeat(int ms) override;
    void StopRepeat() override;

protected:
    // A cmdStart button for the command or interrogation index.
    QPushButton* AddStart(QWidget* parent, int16_t index, const char* text, const char* tip);
    void Start(int16_t index);
    void closeEvent(QCloseEvent* event) override;
    // Escape: as the close box.
    void reject() override;
    bool ValidateAddress();

    CommandsSequence m_seq;
    QGroupBox* m_addressFrame = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_reply[2] = {nullptr, nullptr};
    QLabel* m_imgActive = nullptr;
    QLabel* m_imgInactive = nullptr;
    QLabel* m_rangeResult = nullptr;
    QLabel* m_delayResult = nullptr;
    QListWidget* m_results = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_exit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_repeat = nullptr;
    QTimer* m_imageTimer = nullptr;
    QMap<int16_t, QPushButton*> m_starts;
    QList<QWidget*> m_controls; // disabled while a command runs
    QWidget* m_lastPressed = nullptr;
};
