#pragma once

#include "core/TraceSink.h"
#include "tasks/TraceLog.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTreeWidget;

// The engineering command/reply list: one line per exchange with the transponder, fed by the
// link while the window is open (IOListActive). Modeless; the main window toggles it. The
// lines live in a TraceLog that the main window keeps, so closing the window loses nothing;
// each line shows the time its command went out, whole (the list scrolls sideways), and the
// list can be copied and saved.
class frmIOlist : public QWidget, public TraceSink {
    Q_OBJECT
public:
    // The list never holds more lines than this.
    static constexpr int MaxLines = TraceLog::MaxLines;

    // log: the lines to show and add to; null for lines of the window's own.
    explicit frmIOlist(QWidget* parent = nullptr, TraceLog* log = nullptr);
    ~frmIOlist() override;

    void IO_Command(const QString& command) override;
    void IO_Reply(const QString& reply) override;

    QStringList lines() const;
    bool skipInitialiseCommands() const { return m_skipInit; }

signals:
    // Raised once when the window unloads, so the owner can clear its menu check mark.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdInit_Click();
    void cmdClear_Click();
    void cmdCopy_Click();
    void cmdSave_Click();
    void unload();
    // Shows the log's lines from first on.
    void ShowFrom(int first);

    std::unique_ptr<TraceLog> m_ownLog;
    TraceLog* m_log;
    QTreeWidget* lstIO = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdInit = nullptr;
    bool m_skipInit = true;
    bool m_unloaded = false;
};
