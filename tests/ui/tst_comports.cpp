/*
 * Tests the serial-port settings window (`frmComPorts`) and its logic (`ComPortsLogic`) against
 * fake ports. The window loads by scanning COM numbers and lists only those that open. It
 * validates two time boxes, stores edits in settings, and on OK, Cancel or the close box decides
 * whether it may close and which ports to reopen. `Bench` provides fake ports and a settings
 * store, shared through `FakeServices`. `PortMap` is a process-wide singleton, so each test clears
 * its overrides before and after. Messages go to a scripted prompter, whose recorded list the
 * tests inspect or drain.
 */
#include "config/ComPortsLogic.h"
#include "config/PortMap.h"
#include "config/frmComPorts.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace {

// A transponder port control on a machine where only some COM ports exist: opening any
// other number fails as a real port would.
class MachinePort : public FakeSerialPort {
public:
    using FakeSerialPort::FakeSerialPort;
    // The COM numbers that `open()` accepts; a test may change this set while the logic is working
    // to make a port appear or vanish.
    QSet<int> present;

    // The exception is thrown before the base `open()` runs, so a refused number leaves the port
    // closed.
    void open() override {
        if (!present.contains(portNumber()))
            throw AppError(ErrNo::InvalidPortNumber, QStringLiteral("No such port"));
        FakeSerialPort::open();
    }
};

// COM3, COM9 and COM12 exist. The transponder port is open on COM9 and the Tonebox port
// open on COM3; the settings say so, with 9600 baud, a wait of 2 s and a delay of 0.5 s.
struct Bench : FakeServices {
    // This port shares the bench's fake clock with the other services.
    MachinePort machine{&clock};

    // By default the transponder port is on COM9 and the Tonebox port on COM3. Tests override
    // these to simulate a saved port that is gone or unused.
    explicit Bench(QSet<int> ports = {3, 9, 12}, int32_t tpdrNumber = 9,
                   int32_t toneboxNumber = 3) {
        machine.present = ports;
        // The code under test reaches the transponder port through the services, so this swaps in
        // the port with restricted numbers.
        services().tpdrPort = &machine;
        machine.setSettings("9600,N,8,1");
        machine.setPortNumber(tpdrNumber);
        // A saved number that does not exist leaves the port closed, as a real machine would after
        // the device went away.
        if (ports.contains(tpdrNumber))
            machine.open();
        toneboxPort.setSettings("9600,N,8,1");
        toneboxPort.setPortNumber(toneboxNumber);
        // The Tonebox fake has no list of existing numbers and always opens.
        toneboxPort.open();
        settings.setTpdrComPort(tpdrNumber);
        settings.setToneboxComPort(toneboxNumber);
        settings.setsTpdrComPortBaud("9600");
        settings.setsTpdrDownLoadComPortBaud("9600");
        settings.setsTpdrComPortBits("N,8,1");
        settings.setsTpdrDownLoadComPortBits("N,8,1");
        settings.setTpdrTelemWait(2.0f);
        settings.setDelayBetweenCmds(0.5f);
    }
};

// Returns the port numbers in the order the logic lists them.
QList<int32_t> entryPorts(const ComPortsLogic& logic) {
    QList<int32_t> out;
    for (const auto& e : logic.PortEntries())
        out << e.port;
    return out;
}

// Aborts the whole run when a control is missing, since every caller uses the pointer at once.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The combo items carry the port number as data. A failed `QVERIFY2` returns only from this
// helper, so the caller goes on.
void selectPort(QComboBox* combo, int32_t port) {
    const int i = combo->findData(port);
    QVERIFY2(i >= 0, "port not listed");
    combo->setCurrentIndex(i);
}

} // namespace

class TstComPorts : public QObject {
    Q_OBJECT

private slots:
    // Device-name overrides live in a singleton and would otherwise carry over from test to test.
    void init() { PortMap::instance().clearOverrides(); }
    void cleanup() { PortMap::instance().clearOverrides(); }

    // --- opening: the scan ------------------------------------------------------------

    void scanListsOnlyPortsThatOpen_data() {
        // The indexes point into the listed entries {0, 3, 9, 12}. A saved port that is absent or
        // 0 selects index 0, "Not Used"; for example, saved 5 gives 0 and saved 12 gives 3.
        QTest::addColumn<int>("tpdrPort");
        QTest::addColumn<int>("toneboxPort");
        QTest::addColumn<int>("tpdrIndex");
        QTest::addColumn<int>("toneboxIndex");
        QTest::newRow("both present") << 9 << 3 << 2 << 1;
        QTest::newRow("transponder port gone") << 5 << 12 << 0 << 3;
        QTest::newRow("tonebox port gone") << 12 << 4 << 3 << 0;
        QTest::newRow("both not used") << 0 << 0 << 0 << 0;
    }
    void scanListsOnlyPortsThatOpen() {
        QFETCH(int, tpdrPort);
        QFETCH(int, toneboxPort);
        QFETCH(int, tpdrIndex);
        QFETCH(int, toneboxIndex);
        Bench bench({3, 9, 12}, tpdrPort, toneboxPort);
        // This override makes COM3's entry name its device path, as checked below.
        PortMap::instance().setOverride(3, "/dev/ttyUSB0");

        ComPortsLogic logic;
        QVERIFY(logic.Open());
        // The list is "Not Used" (0) followed by the present ports in ascending order.
        QCOMPARE(entryPorts(logic), (QList<int32_t>{0, 3, 9, 12}));
        QCOMPARE(logic.PortEntries().at(0).text, QString("Not Used"));
        QCOMPARE(logic.PortEntries().at(1).text, QString("COM3 (/dev/ttyUSB0)"));
        QVERIFY(logic.PortEntries().at(3).text.startsWith("COM12"));
        QCOMPARE(logic.TpdrSelection(), tpdrIndex);
        QCOMPARE(logic.ToneboxSelection(), toneboxIndex);
        // Every number was tried, the Tonebox port was freed first and the scan leaves the
        // transponder port closed.
        QVERIFY(bench.machine.calls(FakeSerialPort::Op::SetPortNumber) >= 16);
        QVERIFY(!bench.toneboxPort.isOpen());
        // Even a transponder port that opened before the scan is left closed, so a port that is in
        // use still counts as found.
        QVERIFY(!bench.machine.isOpen());
        QVERIFY(bench.prompter.messages().isEmpty());
    }

    void scanSkipsPortsWhoseNumberIsRefused() {
        Bench bench({3, 9, 12});
        // The port accepts the numbers 1..3 (one call went to the bench), then refuses every
        // further number: COM9 and COM12 are not offered, and nothing is reported.
        bench.machine.failOn(FakeSerialPort::Op::SetPortNumber,
                             AppError(ErrNo::InvalidPropertyValue, "bad"), 3);
        ComPortsLogic logic;
        QVERIFY(logic.Open());
        // A refused number is skipped silently instead of ending the scan or raising a message.
        QCOMPARE(entryPorts(logic), (QList<int32_t>{0, 3}));
        QVERIFY(bench.prompter.messages().isEmpty());
    }

    void noPortEndsTheProgram() {
        // No COM number opens, so the saved ports 1 and 2 are both unavailable.
        Bench bench(QSet<int>{}, 1, 2);
        frmComPorts w;
        // The program goes on (an exit would end this test), with the port "Not Used".
        QVERIFY(!w.Load());
        // The transponder port is reset to 0 ("Not Used") in the settings.
        QCOMPARE(bench.settings.TpdrComPort(), 0);
        QVERIFY(!bench.machine.isOpen());
        QCOMPARE(bench.prompter.messages().size(), 1);
        const auto m = bench.prompter.messages().first();
        // The message uses the program's title macro.
        QCOMPARE(m.title, QString(VUZ_TITLE));
        QCOMPARE(m.text, QString("No Available Serial Ports Found."));
        QCOMPARE(m.icon, MsgIcon::Critical);
    }

    // --- opening: what the window shows ---------------------------------------------

    void baudList_data() {
        // The baud combo always holds 1200 and 19200. A saved rate that is not among them is
        // trimmed, appended at the end and selected.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1200") << "1200" << QStringList{"1200", "19200"} << "1200";
        QTest::newRow("19200") << "19200" << QStringList{"1200", "19200"} << "19200";
        QTest::newRow("9600 added") << "9600" << QStringList{"1200", "19200", "9600"} << "9600";
        QTest::newRow("spaces") << " 4800 " << QStringList{"1200", "19200", "4800"} << "4800";
    }
    void baudList() {
        QFETCH(QString, saved);
        QFETCH(QStringList, entries);
        QFETCH(QString, shown);
        // The bench saves "9600" first; the setter below replaces it before the window loads.
        Bench bench;
        bench.settings.setsTpdrComPortBaud(saved);
        frmComPorts w;
        QVERIFY(w.Load());
        auto* baud = child<QComboBox>(w, "cboTpdrBaud");
        QStringList items;
        for (int i = 0; i < baud->count(); ++i)
            items << baud->itemText(i);
        QCOMPARE(items, entries);
        QCOMPARE(baud->currentText(), shown);
    }

    void windowShowsSettingsAndTexts() {
        Bench bench;
        bench.toneboxPort.setSettings("9600,N,8,1");
        // The port tooltips come from the ports' live settings, not from the stored baud and bits,
        // so the two ports are given different strings here.
        bench.machine.setSettings("1200,E,7,1");
        frmComPorts w;
        QVERIFY(w.Load());
        QCOMPARE(w.windowTitle(), QString("Serial Port Settings"));
        auto* tpdrPort = child<QComboBox>(w, "cboTpdrPort");
        auto* tonebox = child<QComboBox>(w, "cboToneboxPort");
        QCOMPARE(tpdrPort->currentData().toInt(), 9);
        QCOMPARE(tonebox->currentData().toInt(), 3);
        // Both port combos list the same entries.
        QCOMPARE(tonebox->count(), tpdrPort->count());
        QCOMPARE(tpdrPort->toolTip(), QString("1200,E,7,1"));
        QCOMPARE(tonebox->toolTip(), QString("9600,N,8,1"));

        auto* wait = child<QLineEdit>(w, "txtTpdrTelemWait");
        auto* delay = child<QLineEdit>(w, "txtDelayBetweenCmds");
        // Times are shown without needless decimals: 2.0 gives "2" and 0.5 gives "0.5".
        QCOMPARE(wait->text(), QString("2"));
        QCOMPARE(delay->text(), QString("0.5"));
        QCOMPARE(wait->toolTip(),
                 QString("Transponder Serial Communications Wait (0.1 - 10 Seconds)"));
        QCOMPARE(delay->toolTip(), QString("Delay between commands (0 - 5 Seconds)"));

        const QStringList labels{"Serial Communications Wait", "Delay between commands", "seconds",
                                 "seconds", "Serial Baud Rate"};
        // The five transponder labels are numbered `lblTpdr0` to `lblTpdr4` in this order.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(w.findChild<QLabel*>(QString("lblTpdr%1").arg(i))->text(), labels.at(i));
        QCOMPARE(child<QPushButton>(w, "cmdOK")->text(), QString("&OK"));
        QCOMPARE(child<QPushButton>(w, "cmdOK")->toolTip(), QString("Accept settings and exit"));
        QCOMPARE(child<QPushButton>(w, "cmdCancel")->toolTip(),
                 QString("Keep original settings and exit"));
        QCOMPARE(child<QPushButton>(w, "cmdDefaults")->text(), QString("Use &Defaults"));
        QCOMPARE(child<QPushButton>(w, "cmdDefaults")->toolTip(), QString("Use default values"));
    }

    void notUsedDisablesTransponderControls() {
        // Saved transponder port 5 is not present.
        Bench bench({3, 9, 12}, 5, 3); // saved port gone: "Not Used" is selected
        frmComPorts w;
        QVERIFY(w.Load());
        auto* port = child<QComboBox>(w, "cboTpdrPort");
        const QList<QWidget*> controlled = {child<QComboBox>(w, "cboTpdrBaud"),
                                            child<QLineEdit>(w, "txtTpdrTelemWait"),
                                            child<QLineEdit>(w, "txtDelayBetweenCmds"),
                                            child<QLabel>(w, "lblTpdr0"),
                                            child<QLabel>(w, "lblTpdr1"),
                                            child<QLabel>(w, "lblTpdr2"),
                                            child<QLabel>(w, "lblTpdr3"),
                                            child<QLabel>(w, "lblTpdr4")};
        QCOMPARE(port->currentData().toInt(), 0);
        for (QWidget* c : controlled)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        // Each selection change updates the controls: a real port enables them and "Not Used"
        // disables them again.
        selectPort(port, 12);
        for (QWidget* c : controlled)
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        selectPort(port, 0);
        for (QWidget* c : controlled)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    }

    // --- the time boxes ----------------------------------------------------------------

    void timeBoxValidation_data() {
        // The wait must lie between 0.1 and 10 and the delay between 0 and 5, both limits
        // included. The whole text must be a number, so "3s" and "" fail while ".25" passes. A
        // rejected value leaves the bench's stored value, 2.0 or 0.5.
        QTest::addColumn<bool>("waitBox");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<float>("stored");
        QTest::newRow("wait 0.05") << true << "0.05" << false << 2.0f;
        QTest::newRow("wait 0.1") << true << "0.1" << true << 0.1f;
        QTest::newRow("wait 10") << true << "10" << true << 10.0f;
        QTest::newRow("wait 10.01") << true << "10.01" << false << 2.0f;
        QTest::newRow("wait text") << true << "abc" << false << 2.0f;
        QTest::newRow("wait empty") << true << "" << false << 2.0f;
        QTest::newRow("wait trailing text") << true << "3s" << false << 2.0f;
        QTest::newRow("delay 0") << false << "0" << true << 0.0f;
        QTest::newRow("delay 5") << false << "5" << true << 5.0f;
        QTest::newRow("delay 5.5") << false << "5.5" << false << 0.5f;
        QTest::newRow("delay -0.1") << false << "-0.1" << false << 0.5f;
        QTest::newRow("delay .25") << false << ".25" << true << 0.25f;
    }
    void timeBoxValidation() {
        QFETCH(bool, waitBox);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(float, stored);
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        auto* box = child<QLineEdit>(w, waitBox ? "txtTpdrTelemWait" : "txtDelayBetweenCmds");
        box->setText(text);
        // The validators are called directly and return whether the text was taken.
        const bool ok = waitBox ? w.txtTpdrTelemWait_Validate() : w.txtDelayBetweenCmds_Validate();
        QCOMPARE(ok, accepted);
        QCOMPARE(waitBox ? bench.settings.TpdrTelemWait() : bench.settings.DelayBetweenCmds(),
                 stored);
        if (accepted) // both boxes are shown again from the settings
            QCOMPARE(box->text(), ComPortsLogic::TimeText(stored));
        else
            QCOMPARE(box->text(), text);
    }

    // Focus only moves in an active, shown window, so the test waits for activation first.
    void leavingAnInvalidBoxKeepsFocus() {
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* wait = child<QLineEdit>(w, "txtTpdrTelemWait");
        auto* delay = child<QLineEdit>(w, "txtDelayBetweenCmds");

        wait->setFocus();
        QTRY_VERIFY(wait->hasFocus());
        // 0.05 is below the 0.1 minimum: leaving the box must fail.
        wait->setText("0.05");
        delay->setFocus();
        // Focus returns to the invalid box with its whole text selected, and the setting is
        // unchanged.
        QTRY_VERIFY(wait->hasFocus());
        QCOMPARE(wait->selectedText(), QString("0.05"));
        QCOMPARE(bench.settings.TpdrTelemWait(), 2.0f);

        // A valid value is stored as soon as the box is left.
        wait->setText("10");
        delay->setFocus();
        QTRY_VERIFY(delay->hasFocus());
        QTest::qWait(20); // a wrongly queued refocus would have happened by now
        QVERIFY(delay->hasFocus());
        QCOMPARE(bench.settings.TpdrTelemWait(), 10.0f);
        w.hide();
    }

    // Use Defaults stores wait 1.0 and delay 1.5 at once, without OK, and shows them formatted.
    void useDefaults() {
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        child<QPushButton>(w, "cmdDefaults")->click();
        QCOMPARE(bench.settings.TpdrTelemWait(), 1.0f);
        QCOMPARE(bench.settings.DelayBetweenCmds(), 1.5f);
        QCOMPARE(child<QLineEdit>(w, "txtTpdrTelemWait")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>(w, "txtDelayBetweenCmds")->text(), QString("1.5"));
    }

    // --- OK ----------------------------------------------------------------------------

    void okStoresEverythingAndReopensThePort() {
        // On OK every edit is stored and the transponder port is reopened on the new number with
        // the chosen baud rate.
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 12);
        selectPort(child<QComboBox>(w, "cboToneboxPort"), 9); // above COM8 / COM4 allowed
        child<QComboBox>(w, "cboTpdrBaud")->setCurrentText("19200");
        child<QLineEdit>(w, "txtTpdrTelemWait")->setText("3.5");
        child<QLineEdit>(w, "txtDelayBetweenCmds")->setText("0");
        child<QPushButton>(w, "cmdOK")->click();

        // OK hides the dialog with the Accepted result.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(bench.settings.TpdrComPort(), 12);
        QCOMPARE(bench.settings.ToneboxComPort(), 9);
        QCOMPARE(bench.settings.sTpdrComPortBaud(), QString("19200"));
        // The download baud rate follows the same choice as the normal rate.
        QCOMPARE(bench.settings.sTpdrDownLoadComPortBaud(), QString("19200"));
        QCOMPARE(bench.settings.TpdrTelemWait(), 3.5f);
        QCOMPARE(bench.settings.DelayBetweenCmds(), 0.0f);
        // The scan in `Load` had closed this port, so being open proves that OK reopened it.
        QVERIFY(bench.machine.isOpen());
        QCOMPARE(bench.machine.portNumber(), 12);
        QCOMPARE(bench.machine.settings(), QString("19200,N,8,1")); // normal, not download bits
        QVERIFY(bench.prompter.messages().isEmpty());
    }

    void okRefusesAnInvalidTime_data() {
        QTest::addColumn<QString>("waitText");
        QTest::addColumn<QString>("delayText");
        QTest::addColumn<QString>("focused");
        // Both times are checked before either is stored. In the "wait" row the wait is checked
        // first, so its box gets focus. In the "delay" row the valid wait of 4 is still not
        // stored.
        QTest::newRow("wait") << "20"
                              << "9"
                              << "txtTpdrTelemWait";
        QTest::newRow("delay") << "4"
                               << "5.5"
                               << "txtDelayBetweenCmds";
    }
    void okRefusesAnInvalidTime() {
        QFETCH(QString, waitText);
        QFETCH(QString, delayText);
        QFETCH(QString, focused);
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 12);
        child<QComboBox>(w, "cboTpdrBaud")->setCurrentText("19200");
        child<QLineEdit>(w, "txtTpdrTelemWait")->setText(waitText);
        child<QLineEdit>(w, "txtDelayBetweenCmds")->setText(delayText);
        // The slot is called directly, as the button click would call it.
        w.cmdOK();

        QVERIFY(w.isVisible());
        auto* box = w.findChild<QLineEdit*>(focused);
        QTRY_VERIFY(box->hasFocus());
        // The whole text of the invalid box is selected, ready to be retyped.
        QCOMPARE(box->selectedText(), box->text());
        // The baud rate is taken first; neither time nor either port is.
        QCOMPARE(bench.settings.sTpdrComPortBaud(), QString("19200"));
        QCOMPARE(bench.settings.TpdrTelemWait(), 2.0f);
        QCOMPARE(bench.settings.DelayBetweenCmds(), 0.5f);
        QCOMPARE(bench.settings.TpdrComPort(), 9);
        // The port closed by the scan stays closed because OK stopped before reopening.
        QVERIFY(!bench.machine.isOpen());
        w.hide();
    }

    // With both ports "Not Used", the identical-ports rule and the port open are both skipped.
    void okWithTransponderNotUsed() {
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 0);
        selectPort(child<QComboBox>(w, "cboToneboxPort"), 0);
        w.cmdOK();
        // No identical-ports warning and no complaint about port 0: the window just closes.
        QVERIFY(!w.isVisible());
        QCOMPARE(bench.settings.TpdrComPort(), 0);
        QCOMPARE(bench.settings.ToneboxComPort(), 0);
        QVERIFY(!bench.machine.isOpen());
        QVERIFY(bench.prompter.messages().isEmpty());
    }

    // --- closing rules -------------------------------------------------------------------

    void identicalPortsKeepTheWindowOpen() {
        // Choosing COM12 for both ports must be refused on closing.
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 12);
        selectPort(child<QComboBox>(w, "cboToneboxPort"), 12);
        w.cmdOK();
        QVERIFY(w.isVisible());
        // `takeMessages` also empties the list, so the next count starts from zero.
        const auto messages = bench.prompter.takeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, QString("Identical Com Ports"));
        QCOMPARE(messages.first().text,
                 QString("The Transponder and Tonebox Com Ports cannot be the same."));
        QCOMPARE(messages.first().icon, MsgIcon::Warning);
        // Nothing is reverted; the close box meets the same rule.
        QCOMPARE(bench.settings.ToneboxComPort(), 12);
        // `reject()` is the path of the close box and Escape. It meets the same check, stays open
        // and warns again.
        w.reject();
        QVERIFY(w.isVisible());
        QCOMPARE(bench.prompter.takeMessages().size(), 1);
        // Cancel puts the saved, different ports back and closes.
        w.cmdCancel();
        QVERIFY(!w.isVisible());
        QCOMPARE(bench.settings.TpdrComPort(), 9);
        QCOMPARE(bench.settings.ToneboxComPort(), 3);
    }

    // The logic is driven without a window, with the arguments baud, wait, delay, transponder port
    // and Tonebox port.
    void newPortThatWillNotOpenKeepsTheWindowOpen() {
        Bench bench;
        ComPortsLogic logic;
        QVERIFY(logic.Open());
        // COM12 is listed, then vanishes before OK.
        bench.machine.present = {3, 9};
        // Opening COM12 throws, so `Accept` fails, and `MayClose` fails too while the port cannot
        // open.
        QVERIFY(!logic.Accept("9600", "2", "0.5", 12, 3));
        QVERIFY(!logic.MayClose(ComPortsLogic::CloseKind::OK));
        const auto messages = bench.prompter.takeMessages();
        QVERIFY(!messages.isEmpty());
        for (const auto& m : messages)
            QCOMPARE(m.title, QString("8002: Invalid Port Number"));
        // Back again: the next attempt to close reopens it and succeeds.
        bench.machine.present = {3, 9, 12};
        // The close box counts as another attempt to close. It reopens the chosen port and, once
        // that works, allows closing.
        QVERIFY(logic.MayClose(ComPortsLogic::CloseKind::CloseBox));
        QVERIFY(bench.machine.isOpen());
        QCOMPARE(bench.machine.portNumber(), 12);
    }

    void unchangedPortClosesWithoutReopening() {
        Bench bench;
        ComPortsLogic logic;
        QVERIFY(logic.Open());
        // Compares the number of open calls before and after, to prove that closing with the saved
        // port does not reopen the port a second time.
        const int opens = bench.machine.calls(FakeSerialPort::Op::Open);
        QVERIFY(logic.MayClose(ComPortsLogic::CloseKind::Cancel));
        QCOMPARE(bench.machine.calls(FakeSerialPort::Op::Open), opens);
    }

    // --- Cancel and the close box --------------------------------------------------------

    void cancelPutsEverythingBack() {
        // A saved baud rate with a trailing space comes back trimmed after Cancel, as checked
        // below.
        Bench bench;
        bench.settings.setsTpdrComPortBaud("9600 ");
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        child<QPushButton>(w, "cmdDefaults")->click();
        child<QLineEdit>(w, "txtDelayBetweenCmds")->setText("4");
        QVERIFY(w.txtDelayBetweenCmds_Validate());
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 12);
        selectPort(child<QComboBox>(w, "cboToneboxPort"), 12);
        // Here the identical-ports check stops OK, and the window stays open.
        w.cmdOK(); // identical ports: stored, window stays
        QVERIFY(w.isVisible());
        // Cleared so that the final check sees only what Cancel reports.
        bench.prompter.clear();

        child<QPushButton>(w, "cmdCancel")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(bench.settings.TpdrComPort(), 9);
        QCOMPARE(bench.settings.ToneboxComPort(), 3);
        QCOMPARE(bench.settings.TpdrTelemWait(), 2.0f);
        QCOMPARE(bench.settings.DelayBetweenCmds(), 0.5f);
        QCOMPARE(bench.settings.sTpdrComPortBaud(), QString("9600"));
        QCOMPARE(bench.settings.sTpdrDownLoadComPortBaud(), QString("9600"));
        // Both ports as they were when the window opened.
        QVERIFY(bench.machine.isOpen());
        QCOMPARE(bench.machine.portNumber(), 9);
        QVERIFY(bench.toneboxPort.isOpen());
        QVERIFY(bench.prompter.messages().isEmpty());
    }

    void cancelLeavesClosedPortsClosed() {
        // Both saved ports are 0, so neither is opened by the bench; the Tonebox port is closed by
        // hand to match.
        Bench bench({3, 9, 12}, 0, 0);
        bench.toneboxPort.close();
        ComPortsLogic logic;
        QVERIFY(logic.Open());
        logic.Cancel();
        QVERIFY(logic.MayClose(ComPortsLogic::CloseKind::Cancel));
        QVERIFY(!bench.machine.isOpen());
        QVERIFY(!bench.toneboxPort.isOpen());
    }

    // The close box keeps time edits that were already validated and stored. It drops a port
    // choice that was never confirmed with OK.
    void closeBoxKeepsEditsAndRestoresThePorts() {
        Bench bench;
        frmComPorts w;
        QVERIFY(w.Load());
        w.show();
        child<QLineEdit>(w, "txtTpdrTelemWait")->setText("4");
        QVERIFY(w.txtTpdrTelemWait_Validate());
        selectPort(child<QComboBox>(w, "cboTpdrPort"), 12); // not stored without OK
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(bench.settings.TpdrTelemWait(), 4.0f);
        QCOMPARE(bench.settings.TpdrComPort(), 9);
        // The scan closed both ports; they are open again as before.
        QVERIFY(bench.machine.isOpen());
        QCOMPARE(bench.machine.portNumber(), 9);
        QVERIFY(bench.toneboxPort.isOpen());
    }

    void cancelReportsAPortThatWillNotReopen() {
        Bench bench;
        ComPortsLogic logic;
        QVERIFY(logic.Open());
        // COM9 disappears before Cancel, so reopening the saved transponder port fails.
        bench.machine.present = {3, 12};
        logic.Cancel();
        const auto messages = bench.prompter.takeMessages();
        // The failure is reported once and the port is left closed.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, QString("8002: Invalid Port Number"));
        QVERIFY(!bench.machine.isOpen());
    }

    // --- the entry point -----------------------------------------------------------------

    void runTellsWhetherThePortChanged_data() {
        // `Run` returns true only when OK was accepted and the transponder port differs from the
        // saved COM9.
        QTest::addColumn<int>("choose");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("changed");
        QTest::newRow("ok, new port") << 12 << true << true;
        QTest::newRow("ok, same port") << 9 << true << false;
        QTest::newRow("cancel") << 12 << false << false;
    }
    void runTellsWhetherThePortChanged() {
        QFETCH(int, choose);
        QFETCH(bool, ok);
        QFETCH(bool, changed);
        Bench bench;
        bool driven = false;
        // A zero timer fires once `Run`'s modal loop is running, so the dialog can be found as the
        // active modal widget and driven from inside it.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmComPorts*>(QApplication::activeModalWidget());
            if (!w)
                return;
            driven = true;
            selectPort(w->findChild<QComboBox*>("cboTpdrPort"), choose);
            if (ok)
                w->cmdOK();
            else
                w->cmdCancel();
            // Closes a dialog that refused to close, so `Run` returns instead of blocking the
            // test.
            if (w->isVisible())
                w->done(QDialog::Rejected);
        });
        QCOMPARE(frmComPorts::Run(nullptr), changed);
        // Proves the timer found the dialog, so the result of `Run` is not just the value it has
        // when the dialog is never driven.
        QVERIFY(driven);
        QCOMPARE(bench.settings.TpdrComPort(), ok ? choose : 9);
    }
};

// The window tests need a full application object.
VUZ_TEST_MAIN(TstComPorts)
#include "tst_comports.moc"
