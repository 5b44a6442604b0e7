#pragma once

#include "testbench/TankTestSequence.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct ProgramObjects;

// "KTX Tank Test": one Go per source-level and receive-sensitivity step of the plan, Go All
// per group, "&Configure for HPR 01", and the record of what each Go wrote.
class frmKTXTankTest : public QDialog, private TankTestView {
    Q_OBJECT
public:
    frmKTXTankTest(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmKTXTankTest() override;

    // Opens the window modally. True when its last firmware read failed (the main window
    // then shows the firmware as "Unrecognised" on red).
    static bool Run(QWidget* parent, ProgramObjects& objects);

    TankTestSequence& sequence() { return *m_seq; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QLabel* text = nullptr;
        QLabel* level = nullptr;
        QPushButton* go = nullptr;
    };

    // TankTestView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetActive(bool active) override;
    void ResetHighlights() override;
    void HighlightLevel(TankGroup group, int16_t row) override;
    void MarkDone(TankGroup group, int16_t row) override;
    void FocusExit() override;
    void LogChanged() override;

    QWidget* BuildGroup(TankGroup group);
    void Go(TankGroup group, int16_t row);
    void GoAll(TankGroup group);
    void SaveLog();
    QList<Row>& Rows(TankGroup group);

    QList<Row> m_slRows;
    QList<Row> m_rxRows;
    QPushButton* m_slGoAll = nullptr;
    QPushButton* m_rxGoAll = nullptr;
    QPushButton* m_cmdReset = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdSaveLog = nullptr;
    QLineEdit* m_txtNumOfInts = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::unique_ptr<TankTestSequence> m_seq;
};
