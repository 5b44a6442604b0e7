#pragma once

#include "testbench/CalSelectorsSequence.h"

#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// "Calibrate Channel Selectors": leads the operator through the ten positions of both
// channel selectors, with the dials drawn at the position to set, and opens the password
// and check windows.
class frmCalSelectors : public QDialog, private CalSelectorsView {
    Q_OBJECT
public:
    explicit frmCalSelectors(QWidget* parent = nullptr);
    ~frmCalSelectors() override;

    static void Run(QWidget* parent);

    CalSelectorsSequence& sequence() { return *m_seq; }
    // The four lines of the dial drawing (linSelector 0 to 3: the bars of the first and the
    // second dial, then their pointers), in twips.
    std::array<SelectorCalibration::DialLine, 4> DialLines() const;

    // Opens the password window; the check window. Tests replace them.
    std::function<void()> ShowPasswordWindow;
    std::function<void()> ShowCheckWindow;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Dials;

    // CalSelectorsView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ShowState(CalState state, const QString& status) override;
    void ShowPosition(int16_t position, const QString& calibrateCaption) override;
    void ShowPartial(const QString& note) override;
    void AskCalPassword() override;

    void cmdCheckCal();

    QList<QLabel*> m_prompts;
    std::array<QLabel*, 2> m_selectors{};
    QLabel* m_lblComplete = nullptr;
    QLabel* m_lblPartial = nullptr;
    Dials* m_dials = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCalibrate = nullptr;
    QPushButton* m_cmdAbort = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdCheckCal = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::unique_ptr<CalSelectorsSequence> m_seq;
};
