#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class SessionLog;

// The session log panel: every command of this session with its time, messages, values and
// result, as it happens; the daily files behind it are named at the bottom. Modeless.
class frmSessionLog : public QWidget {
    Q_OBJECT
public:
    explicit frmSessionLog(SessionLog& log, QWidget* parent = nullptr);
    ~frmSessionLog() override;

    QStringList lines() const;

private:
    void Add(const QString& line);
    void cmdCopy_Click();

    SessionLog& m_log;
    QPlainTextEdit* txtLog = nullptr;
    QPushButton* cmdCopy = nullptr;
};
