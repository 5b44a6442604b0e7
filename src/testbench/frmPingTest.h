#pragma once

#include "testbench/PingTest.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// "Responder Trigger (Ping) Test": pings the transponder every PingRate seconds so that its
// reply can be watched on acoustic equipment.
class frmPingTest : public QDialog, private PingView {
    Q_OBJECT
public:
    explicit frmPingTest(QWidget* parent = nullptr);
    ~frmPingTest() override;

    // Opens the window modally.
    static void Run(QWidget* parent);

    PingTest& test() { return *m_test; }

public slots:
    // The Escape key and the close box leave as Exit does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class WindowTimer;

    // PingView
    void ShowStatus(const QString& text) override;
    void ShowActive(bool active) override;
    void ShowPingsSent(int count) override;

    QLineEdit* m_txtPingRate = nullptr;
    QLabel* m_imgInactive = nullptr;
    QLabel* m_imgActive = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::unique_ptr<WindowTimer> m_timer;
    std::unique_ptr<PingTest> m_test;
};
