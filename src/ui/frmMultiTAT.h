#pragma once

#include "tasks/MultiTATSequence.h"
#include "tasks/MultiTATView.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
struct ProgramObjects;

// The multi-TAT window: ten turn-around-time positions, read and written in two groups.
class frmMultiTAT : public QDialog, public MultiTATView {
    Q_OBJECT
public:
    explicit frmMultiTAT(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmMultiTAT() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    MultiTATSequence& sequence() { return m_seq; }

    // MultiTATView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetBusy(bool busy) override;
    void ShowValues() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The operator left a position's box (or chose an entry): false, with a message that
    // names the position and the range, when the text is refused.
    bool Enter(int16_t position, const QString& text);

    ProgramObjects& m_objects;
    MultiTATSequence m_seq;
    bool m_busy = false;
    QComboBox* m_tat[MultiTATSequence::Positions] = {};
    QProgressBar* m_progress = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QLabel* m_status = nullptr;
};
