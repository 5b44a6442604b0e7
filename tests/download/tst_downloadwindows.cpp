// The download windows on the offscreen platform: the password window, the settings window's
// limits and buttons, the download window's controls through a listen and an abort, and the
// entry from the main window.

#include "config/Secrets.h"
#include "download/clsDownload.h"
#include "download/frmDownload.h"
#include "download/frmDownloadPassword.h"
#include "download/frmDownloadSettings.h"
#include "params/clsFirmware.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

struct Fixture : FakeServices {
    Fixture() {
        // Defaults() runs first so that the setters below override it; each test builds its own
        // Fixture, so every test starts from these values.
        settings.Defaults();
        settings.DefaultAccessHashes();
        // The normal port settings, 1200 N,8,1. entryReopensThePortAfterTheWindow leaves the port
        // at the 19200 download settings and expects RunFirmwareDownload to put back exactly
        // "1200,N,8,1".
        settings.setTpdrComPort(1);
        settings.setsTpdrComPortBaud(QStringLiteral("1200"));
        settings.setsTpdrComPortBits(QStringLiteral("N,8,1"));
        settings.setsTpdrDownLoadComPortBaud(QStringLiteral("19200"));
        settings.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
        // These are the "before" values the tests compare against: settingsLimits expects wait 4
        // or attempts 2 after a refusal, settingsButtons expects Cancel to restore wait 4, delay 2
        // and attempts 2, and txtWait to show "4".
        settings.setDownloadWait(4);
        settings.setRecordDelay(2);
        settings.setRecordAttempts(2);
    }
};

// Looks a control up by object name. A missing name logs which control was not found and returns
// null, and callers use the result directly, so the logged name is what identifies the control.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Runs fn on the first modal window of type T once it is open (the caller is about to block
// in that window's exec()).
template <typename T> void whenModal(std::function<void(T&)> fn) {
    // The timer has no parent and ticks every 10 ms from whatever event loop is running, here the
    // exec() the caller is about to enter. It stops only once a modal widget of type T is active,
    // so it keeps polling until one opens.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The timer itself is the connection's context object, so the connection goes away when
    // deleteLater takes effect.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before fn runs so that a later tick, while the same window is still the
            // active modal one, cannot run fn a second time. This matters when fn clicks a button
            // that closes the window or sets up a further whenModal.
            poll->stop();
            poll->deleteLater();
            // fn runs inside the window's modal loop, so a click here ends that exec() once
            // control returns to it.
            fn(*w);
        }
    });
    poll->start();
}

} // namespace

class tst_DownloadWindows : public QObject {
    Q_OBJECT

private slots:
    void password_data();
    void password();
    void settingsLimits_data();
    void settingsLimits();
    void settingsFocusStaysOnABadValue();
    void settingsCancelIsNeverTrappedByABadValue();
    void settingsButtons();
    void downloadWindowControls();
    void entryRefusesAWrongPassword();
    void entryReopensThePortAfterTheWindow();
};

// typed is what goes in txtPassword, ok picks OK or Cancel, and accepted is what Password() must
// read afterwards. Only the exact text with OK is accepted: a change of case, a trailing space,
// empty text or Cancel each give false.
void tst_DownloadWindows::password_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << "brine" << true << true;
    QTest::newRow("letter case matters") << "Brine" << true << false;
    QTest::newRow("trailing space") << "brine " << true << false;
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("right password, cancelled") << "brine" << false << false;
}

void tst_DownloadWindows::password() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, accepted);
    Fixture fx;
    clsDownload download;
    // Starting from the opposite of the expected result means a window that left the flag
    // untouched fails the compare.
    download.setPassword(!accepted); // the window must set it either way
    frmDownloadPassword window(download);
    // Shown so that the later isVisible check proves the button hid it.
    window.show();
    child<QLineEdit>(window, "txtPassword")->setText(typed);
    child<QPushButton>(window, ok ? "cmdOK" : "cmdCancel")->click();
    QCOMPARE(download.Password(), accepted);
    QVERIFY(!window.isVisible());
}

void tst_DownloadWindows::settingsLimits_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused, the setting unchanged
    QTest::newRow("wait 10.4 over the limit") << "txtWait"
                                              << "10.4" << -1;
    QTest::newRow("wait 2.5 to even") << "txtWait"
                                      << "2.5" << 2;
    QTest::newRow("wait 3.5 to even") << "txtWait"
                                      << "3.5" << 4;
    QTest::newRow("wait lower limit") << "txtWait"
                                      << "1" << 1;
    QTest::newRow("wait upper limit") << "txtWait"
                                      << "10" << 10;
    QTest::newRow("wait 0.9 under before rounding") << "txtWait"
                                                    << "0.9" << -1;
    QTest::newRow("wait not a number") << "txtWait"
                                       << "abc" << -1;
    QTest::newRow("wait empty") << "txtWait"
                                << "" << -1;
    QTest::newRow("attempts upper limit") << "txtAttempts"
                                          << "5" << 5;
    QTest::newRow("attempts 5.4 over before rounding") << "txtAttempts"
                                                       << "5.4" << -1;
    QTest::newRow("attempts 0") << "txtAttempts"
                                << "0" << -1;
    QTest::newRow("attempts 1.5 to even") << "txtAttempts"
                                          << " 1.5 " << 2;
    QTest::newRow("attempts 4.5 to even") << "txtAttempts"
                                          << "4.5" << 4;
}

// Calls the validators directly on a window that is never shown. The return value must say whether
// the text was accepted, and a refusal must leave the Fixture's value in place.
void tst_DownloadWindows::settingsLimits() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, stored);
    Fixture fx;
    frmDownloadSettings window;
    // One flag picks both the validator and the setting read back, so a row's box name must be
    // exactly "txtWait" or "txtAttempts".
    const bool wait = box == "txtWait";
    child<QLineEdit>(window, qPrintable(box))->setText(text);
    const bool ok = wait ? window.txtWait_Validate() : window.txtAttempts_Validate();
    QCOMPARE(ok, stored >= 0);
    // These must match the values the Fixture sets for DownloadWait and RecordAttempts.
    const int before = wait ? 4 : 2;
    QCOMPARE(int(wait ? fx.settings.DownloadWait() : fx.settings.RecordAttempts()),
             stored >= 0 ? stored : before);
}

// Moving the focus away from a bad value sends it back to the box with the text selected and the
// setting unchanged. A good value lets the focus leave and is stored (2.5 becomes 2 by
// half-to-even rounding).
void tst_DownloadWindows::settingsFocusStaysOnABadValue() {
    Fixture fx;
    frmDownloadSettings window;
    window.show();
    // hasFocus is only true for widgets in the active window, so the test waits for activation
    // before any focus check.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* txtWait = child<QLineEdit>(window, "txtWait");
    auto* txtAttempts = child<QLineEdit>(window, "txtAttempts");
    txtWait->setFocus();
    QTRY_VERIFY(txtWait->hasFocus());
    QTRY_COMPARE(txtWait->selectedText(), QStringLiteral("4")); // focus selects the text
    txtWait->setText(QStringLiteral("10.4"));
    txtAttempts->setFocus();
    // QTRY because the refusal pulls the focus back after the move to txtAttempts has already
    // happened.
    QTRY_VERIFY(txtWait->hasFocus());
    QCOMPARE(txtWait->selectedText(), QStringLiteral("10.4"));
    QCOMPARE(fx.settings.DownloadWait(), int16_t(4));

    txtWait->setText(QStringLiteral("2.5"));
    txtAttempts->setFocus();
    QTRY_VERIFY(txtAttempts->hasFocus());
    // Gives any queued focus change time to run, so the following check shows the focus really
    // stayed on txtAttempts.
    QTest::qWait(20);
    QVERIFY(txtAttempts->hasFocus());
    QCOMPARE(fx.settings.DownloadWait(), int16_t(2));
}

// 99 is over the wait's limit of 10. Pressing Cancel takes the focus from that box, yet the window
// must show no message, must close, and must keep the stored wait of 4.
void tst_DownloadWindows::settingsCancelIsNeverTrappedByABadValue() {
    Fixture fx;
    frmDownloadSettings window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* txtWait = child<QLineEdit>(window, "txtWait");
    txtWait->setFocus();
    QTRY_VERIFY(txtWait->hasFocus());
    txtWait->setText(QStringLiteral("99"));
    // The mouse press moves the focus to Cancel before the click lands.
    QTest::mouseClick(child<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
    QTest::qWait(20);
    // Any refusal message would be recorded by the prompter, so an empty list shows the bad value
    // raised nothing.
    QVERIFY(fx.prompter.messages().isEmpty());
    QVERIFY(!window.isVisible());
    QCOMPARE(fx.settings.DownloadWait(), int16_t(4));
}

// The two windows live in separate scopes, so the first is destroyed before the second reads the
// settings at construction.
void tst_DownloadWindows::settingsButtons() {
    Fixture fx;
    {
        frmDownloadSettings window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Download Settings"));
        // The boxes and delay option are filled from the Fixture's settings: wait 4, attempts 2,
        // delay 2.
        QCOMPARE(child<QLineEdit>(window, "txtWait")->text(), QStringLiteral("4"));
        QCOMPARE(child<QLineEdit>(window, "txtAttempts")->text(), QStringLiteral("2"));
        QVERIFY(child<QRadioButton>(window, "optDelay2")->isChecked());
        QVERIFY(child<QRadioButton>(window, "optPadding1")->isChecked());
        QCOMPARE(child<QLineEdit>(window, "txtWait")->toolTip(),
                 QStringLiteral(
                     "Serial Communications wait time for Data Record replies (1 - 10 Seconds)"));
        QCOMPARE(child<QLineEdit>(window, "txtAttempts")->toolTip(),
                 QStringLiteral("Maximum number of attempts to transmit a Data Record (1 - 5)"));

        // A delay option is stored at once; Cancel puts every value back.
        child<QRadioButton>(window, "optDelay4")->click();
        QCOMPARE(fx.settings.RecordDelay(), 4);
        child<QLineEdit>(window, "txtWait")->setText(QStringLiteral("7"));
        // Validation stores 7 before Cancel, so the following compare shows that Cancel restores a
        // stored value and does more than discard the typed text.
        QVERIFY(window.txtWait_Validate());
        child<QPushButton>(window, "cmdCancel")->click();
        QCOMPARE(fx.settings.DownloadWait(), int16_t(4));
        QCOMPARE(fx.settings.RecordDelay(), 2);
        QCOMPARE(fx.settings.RecordAttempts(), int16_t(2));
    }
    {
        frmDownloadSettings window;
        window.show();
        // Defaults writes wait 1, delay 0 and attempts 3 to the settings at once and updates the
        // controls to match.
        child<QPushButton>(window, "cmdDefaults")->click();
        QCOMPARE(fx.settings.DownloadWait(), int16_t(1));
        QCOMPARE(fx.settings.RecordDelay(), 0);
        QCOMPARE(fx.settings.RecordAttempts(), int16_t(3));
        QVERIFY(child<QRadioButton>(window, "optDelay0")->isChecked());
        QCOMPARE(child<QLineEdit>(window, "txtAttempts")->text(), QStringLiteral("3"));

        // OK refuses a bad value and stays open; a good one is stored and closes.
        child<QLineEdit>(window, "txtAttempts")->setText(QStringLiteral("9"));
        // 9 is over the attempts limit of 5, so OK must leave the window open with the bad text
        // selected for retyping.
        child<QPushButton>(window, "cmdOK")->click();
        QVERIFY(window.isVisible());
        QCOMPARE(child<QLineEdit>(window, "txtAttempts")->selectedText(), QStringLiteral("9"));
        child<QLineEdit>(window, "txtAttempts")->setText(QStringLiteral("5"));
        child<QPushButton>(window, "cmdOK")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(fx.settings.RecordAttempts(), int16_t(5));
    }
}

void tst_DownloadWindows::downloadWindowControls() {
    Fixture fx;
    // The list box is filled from this setting, and clicking it writes the unticked state straight
    // back.
    fx.settings.setDownloadListAll(true);
    clsDownload download;
    clsFirmware firmware;
    frmDownload window(download, firmware);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Firmware Download"));
    auto* cmdStart = child<QPushButton>(window, "cmdStart");
    auto* cmdAbort = child<QPushButton>(window, "cmdAbort");
    auto* cmdCancel = child<QPushButton>(window, "cmdCancel");
    auto* panel2 = child<QLabel>(window, "staDownloadPanel2");
    auto* chkList = child<QCheckBox>(window, "chkList");
    QVERIFY(chkList->isChecked());
    // Start waits for a file to download.
    QVERIFY(!cmdStart->isEnabled() && cmdCancel->isVisible() && !cmdAbort->isVisible());
    QCOMPARE(child<QLabel>(window, "lblDownload")->text(), QStringLiteral("No filename selected"));
    QCOMPARE(panel2->text(), QStringLiteral("Dormant"));
    QVERIFY(!child<QWidget>(window, "prgDownload")->isVisible());
    chkList->click();
    QVERIFY(!fx.settings.DownloadListAll());

    // The queued Yes answers the question the prompter is asked when cmdListen is clicked; without
    // it the listen would not start.
    fx.prompter.queueAnswer(MsgResult::Yes);
    child<QPushButton>(window, "cmdListen")->click();
    QCOMPARE(panel2->text(), QStringLiteral("Listening for Transponder. Please wait..."));
    QVERIFY(!cmdStart->isEnabled() && !cmdCancel->isVisible() && cmdAbort->isVisible());
    QVERIFY(!chkList->isEnabled());
    // Looked up by object name; it must be running at 500 ms while listening.
    auto* timer = window.findChild<QTimer*>(QStringLiteral("tmrDownload"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 500);
    auto* lblStatus = child<QLabel>(window, "lblStatus");
    QCOMPARE(lblStatus->text(), QStringLiteral("LISTENING FOR TRANSPONDER   Please Wait..."));
    // QTRY because the label blinks on the timer's ticks and may be hidden at the moment of the
    // first check.
    QTRY_VERIFY(lblStatus->isVisible()); // the timer makes it blink

    // The window cannot be closed while it listens, nor does closing abort; Abort ends the
    // listening at the next tick.
    window.close();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QVERIFY(!window.Procedure().AbortRequested());
    cmdAbort->click();
    // QTRY because the abort is acted on at the next 500 ms tick, not inside the click.
    QTRY_COMPARE(panel2->text(), QStringLiteral("Dormant"));
    auto* log = child<QListWidget>(window, "lstDownload");
    QCOMPARE(log->item(log->count() - 1)->text(), QStringLiteral("Operator aborted"));
    // The log's current row must follow the newest entry, "Operator aborted".
    QCOMPARE(log->currentRow(), log->count() - 1);
    QVERIFY(!timer->isActive());
    QVERIFY(cmdCancel->isVisible() && !cmdAbort->isVisible() && !lblStatus->isVisible());
    cmdCancel->click();
    QVERIFY(!window.isVisible());
}

// RunFirmwareDownload blocks in the password window's exec(), so whenModal types a wrong-case
// password and clicks OK from inside that loop. The call must return false after showing exactly
// one message, and the Open count, taken beforehand, must not change.
void tst_DownloadWindows::entryRefusesAWrongPassword() {
    Fixture fx;
    clsFirmware firmware;
    const int opens = fx.tpdrPort.calls(FakeSerialPort::Op::Open);
    whenModal<frmDownloadPassword>([](frmDownloadPassword& w) {
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("BRINE"));
        w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QVERIFY(!RunFirmwareDownload(nullptr, firmware));
    const auto messages = fx.prompter.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Firmware Download"));
    QCOMPARE(messages[0].text, QStringLiteral("Invalid password"));
    QCOMPARE(fx.tpdrPort.calls(FakeSerialPort::Op::Open), opens);
}

void tst_DownloadWindows::entryReopensThePortAfterTheWindow() {
    Fixture fx;
    // Leaves the port as if a download had switched it, so the final compare proves
    // RunFirmwareDownload restored the normal settings.
    fx.tpdrPort.setSettings(QStringLiteral("19200,N,8,1")); // left in download mode
    clsFirmware firmware;
    whenModal<frmDownloadPassword>([](frmDownloadPassword& w) {
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("brine"));
        w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // Set up from inside the first callback, so polling for the download window starts only
        // once the password has been accepted. That window opens after the password window's
        // exec() returns.
        whenModal<frmDownload>([](frmDownload& d) {
            d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
    });
    // No download was started, so there is nothing to read again.
    QVERIFY(!RunFirmwareDownload(nullptr, firmware));
    QVERIFY(fx.prompter.messages().isEmpty());
    // The Fixture's normal settings are back and the port is open again after the download window
    // was cancelled.
    QCOMPARE(fx.tpdrPort.settings(), QStringLiteral("1200,N,8,1"));
    QVERIFY(fx.tpdrPort.isOpen());
}

VUZ_TEST_MAIN(tst_DownloadWindows)
#include "tst_downloadwindows.moc"
