#pragma once

#include "cli/ConsoleProgress.h"
#include "cli/ExitCode.h"
#include "download/DownloadProcedure.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

// The download window's display without a window: the activity log, the state's panel text
// and the records progress on the terminal.
class ConsoleDownloadView : public DownloadView {
public:
    explicit ConsoleDownloadView(ConsoleProgress& progress) : m_progress(progress) {}

    // Called for every activity line as it is added (the console prints it).
    std::function<void(const QString&)> OnLine;

    void ShowDisplay(const DownloadDisplay& display) override;
    void AddLine(const QString& line) override;
    void ClearList() override { m_log.clear(); }
    void ShowTrace(const QString&) override {}
    void SetCommandProgress(double fraction) override;
    void SetRecordsProgress(double fraction) override;
    void ShowPercent(const QString&) override {}
    void SetStatusText(const QString& text) override { m_statusText = text; }
    void SetStatusVisible(bool) override {}
    void SetListAllChecked(bool) override {}

    const QStringList& Log() const { return m_log; }
    // Every line since the start of the run (the log is cleared by Start and Listen).
    const QStringList& AllLines() const { return m_allLines; }
    QString PanelText() const { return m_panelText; }
    QString StatusText() const { return m_statusText; }
    DownloadState State() const { return m_state; }

private:
    ConsoleProgress& m_progress;
    QStringList m_log;
    QStringList m_allLines;
    QString m_panelText;
    QString m_statusText;
    DownloadState m_state = DownloadState::Dormant;
};

// The 500 ms download timer on a QTimer, for a run inside a QCoreApplication event loop. A
// question raised during a tick must not unwind through the event loop: the tick keeps it
// and the run ends once the loop returns.
class ConsoleDownloadTimer : public DownloadTimer {
public:
    ConsoleDownloadTimer();
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool Enabled() const override { return m_timer.isActive(); }

    // Called after every tick (the runner checks whether the procedure is back to dormant).
    std::function<void()> AfterTick;
    bool Stopped() const { return m_stopped; }
    const RunStopped& StopReason() const { return m_stop; }

private:
    QTimer m_timer;
    bool m_stopped = false;
    RunStopped m_stop{ExitCode::Success};
};
