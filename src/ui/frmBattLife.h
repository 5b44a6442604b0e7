#pragma once

#include "tasks/BattLifeSequence.h"
#include "tasks/BattLifeView.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
struct ProgramObjects;

// The battery life settings: the charge threshold and whether the advice is shown.
class frmBattLifeSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmBattLifeSettings(QWidget* parent = nullptr);

private:
    bool StoreThreshold();

    QLineEdit* m_threshold = nullptr;
    QCheckBox* m_warning = nullptr;
    int16_t m_savedThreshold = 0;
    bool m_savedAdvice = false;
};

// The battery life window: pings the transponder, reads its voltage and estimates the hours
// left at the chosen temperature.
class frmBattLife : public QDialog, public BattLifeView {
    Q_OBJECT
public:
    explicit frmBattLife(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmBattLife() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    BattLifeSequence& sequence() { return m_seq; }

    // BattLifeView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetState(State state, const QString& text) override;
    void ShowPing(bool on) override;
    void ShowResult(const QString& lifeLeft, Advice advice) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BattLifeSequence m_seq;
    State m_state = State::Idle;
    QRadioButton* m_temperature[4] = {};
    QLabel* m_lifeLeft = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_ping = nullptr;
    QPushButton* m_get = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
};
