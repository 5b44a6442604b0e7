#pragma once

#include "testbench/CheckSelCalSequence.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// "Check Calibration": reads the ten stored values of both channel selectors, shows them in
// hex and judges each selector PASS (yellow) or FAIL (red).
class frmCheckSelCal : public QDialog, private CheckSelCalView {
    Q_OBJECT
public:
    explicit frmCheckSelCal(QWidget* parent = nullptr);
    ~frmCheckSelCal() override;

    CheckSelCalSequence& sequence() { return *m_seq; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // CheckSelCalView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ShowCheckState(CheckState state, const QString& status) override;
    void ShowTables(const SelectorCalibration::SelectorTable& selector1,
                    const SelectorCalibration::SelectorTable& selector2, bool pass) override;

    QList<QLabel*> m_values[2];
    QLabel* m_results[3] = {};
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::unique_ptr<CheckSelCalSequence> m_seq;
};
