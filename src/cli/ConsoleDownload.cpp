/*
 * Lets the download procedure run without a window. ConsoleDownloadView keeps the state, panel and
 * status text and the activity lines, and mirrors them onto ConsoleProgress. ConsoleDownloadTimer
 * drives Tick every 500 ms on a QTimer, catches RunStopped so it stays out of the event loop, and
 * calls AfterTick.
 */
#include "cli/ConsoleDownload.h"

void ConsoleDownloadView::ShowDisplay(const DownloadDisplay& display) {
    m_state = display.state;
    m_panelText = display.panelText;
    if (display.statusText)
        m_statusText = *display.statusText;
    m_progress.SetLabel(display.panelText);
    m_progress.Clear();
}

void ConsoleDownloadView::AddLine(const QString& line) {
    // m_log is emptied by ClearList, while m_allLines keeps every line of the run.
    m_log << line;
    m_allLines << line;
    m_progress.Clear();
    if (OnLine)
        OnLine(line);
}

void ConsoleDownloadView::SetCommandProgress(double fraction) {
    // While records go out the records bar is the one worth showing.
    if (m_state != DownloadState::Downloading)
        m_progress.Show(fraction);
}

void ConsoleDownloadView::SetRecordsProgress(double fraction) {
    m_progress.Show(fraction);
}

ConsoleDownloadTimer::ConsoleDownloadTimer() {
    m_timer.setInterval(500);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        try {
            if (Tick)
                Tick();
        } catch (const RunStopped& stop) {
            m_timer.stop();
            m_stopped = true;
            m_stop = stop;
        }
        if (AfterTick)
            AfterTick();
    });
}
