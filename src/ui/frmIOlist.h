#pragma once

#include "core/TraceSink.h"

#include <QWidget>

class QListWidget;
class QPushButton;

// The engineering command/reply list: one line per exchange with the transponder, fed by the
// link while the window is open (IOListActive). Modeless; the main window toggles it.
class frmIOlist : public QWidget, public TraceSink {
    Q_OBJECT
public:
    // The list never holds more lines than this.
    static constexpr int MaxLines = 499;

    explicit frmIOlist(QWidget* parent = nullptr);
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
    void unload();

    QListWidget* lstIO = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdInit = nullptr;
    bool m_awaitingReply = false;
    bool m_skipInit = true;
    bool m_unloaded = false;
};
