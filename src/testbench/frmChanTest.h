#pragma once

#include "testbench/ChanTest.h"

#include <QDialog>
#include <QHash>
#include <memory>

struct ProgramObjects;
class QCheckBox;
class QChart;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QValueAxis;

// "Channel Testing - Range" / "Channel Testing - Depth": interrogates the transponder on each
// channel of the list and shows the last fifteen results, with the results log of the whole
// run (saved as CSV on request), a summary per channel and a plot of each channel's readings.
class frmChanTest : public QDialog, private ChanTestView {
    Q_OBJECT
public:
    frmChanTest(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmChanTest() override;

    // Opens the window modally.
    static void Run(ProgramObjects& objects, QWidget* parent);
    ChanTest& test() { return *m_test; }
    // Points drawn per channel; older ones leave the plot (the log keeps them all).
    static constexpr int PlotPoints = 2000;

public slots:
    // Escape and the close box: refused while a test runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class WindowTimer;
    class LogModel;

    // ChanTestView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ShowState(ChanTestState state, const QString& text,
                   const ChanTestControls& controls) override;
    void ShowRow(int row, const ChanTestRow& texts) override;
    void StyleRow(int row, ChanTestRowStyle style) override;
    void ShowChannels() override;
    void NewRun() override;

    void Logged(const ChanTestRecord& record);
    void SaveResults();

    ProgramObjects& m_objects;
    QLabel* m_rows[ChanTest::Rows][5] = {};
    QPushButton *m_cmdStart = nullptr, *m_cmdStop = nullptr, *m_cmdBack = nullptr,
                *m_cmdCancel = nullptr, *m_cmdPrevious = nullptr, *m_cmdNext = nullptr,
                *m_cmdChanSelect = nullptr, *m_cmdSendCCF = nullptr;
    QCheckBox* m_chkShowChannels = nullptr;
    QLineEdit* m_txtRate = nullptr;
    QLabel* m_lblRate[2] = {};
    QProgressBar* m_prgChanTest = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    QTableView* m_log = nullptr;
    QTableWidget* m_summary = nullptr;
    QChart* m_chart = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QHash<int16_t, QLineSeries*> m_series;
    qint64 m_firstMs = -1;
    bool m_closeAllowed = true;
    std::unique_ptr<LogModel> m_model;
    std::unique_ptr<WindowTimer> m_timer;
    std::unique_ptr<ChanTest> m_test;
};
