/*
 * Checks the main window as the operator meets it, with FakeServices in place and no unit.
 * Controls are found by object name and their captions compared. Access keys are gathered from the
 * menu bar titles and every button to find collisions. Typed key sequences, with and without Shift
 * and with focus on a button or on the window, must switch engineering mode on, and a lone Q
 * switches it off. Unit-supplied text must show as plain text, and the User Mode menu must confirm
 * through the prompter before leaving engineering mode.
 */
#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "ui/frmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

// The main window as the operator meets it: controls by object name with their captions,
// keys typed on the window, the user-mode menu.
class TstMainWindow : public QObject {
    Q_OBJECT

    static QString Caption(frmMain& w, const QString& name) {
        // Each captioned kind is tried in turn and the first match gives the text. A name that
        // matches none gives "<missing name>", so the failed comparison names the control.
        if (auto* menu = w.menuBar()->findChild<QMenu*>(name))
            return menu->title();
        if (auto* action = w.findChild<QAction*>(name))
            return action->text();
        if (auto* button = w.findChild<QAbstractButton*>(name))
            return button->text();
        if (auto* box = w.findChild<QGroupBox*>(name))
            return box->title();
        return "<missing " + name + ">";
    }

private slots:
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const QList<QPair<QString, QString>> rows = {
            {"mnuSetup", "S&etup"},
            {"mnuComms", "&Serial Port Settings..."},
            {"mnuSetupUsermode", "&User Mode..."},
            {"mnuDiagnostics", "&Diagnostics"},
            {"mnuPing", "Responder &Trigger (Ping) Test..."},
            {"mnuFreqTest", "Channel &Range Test..."},
            {"mnuDepthTest", "Channel &Depth Test..."},
            {"mnuTransceiver", "Tr&ansponder-to-Transponder Test..."},
            {"mnuCommands", "&Commands..."},
            {"mnuDiagnosticsTankTest", "&KTX Tank Test..."},
            {"mnuDiagnosticsReset", "R&eset Transponder..."},
            {"mnuDiagnosticsInitialise", "&Initialise Transponder"},
            {"mnuDiagnosticsIO", "Display Beacon &Serial IO..."},
            {"mnuCalibration", "&Calibration"},
            {"mnuCalChanSelectors", "&Channel Selectors..."},
            {"mnuAbout", "&About"},
            {"fraStatus", "General Status"},
            {"fraVoltage", "Battery Voltage"},
            {"fraChanScheme", "Nav Scheme"},
            {"fraReplyType", "Reply Type"},
            {"optChanScheme1", "Vendra&kos"},
            {"optChanScheme2", "HPR"},
            {"optReplyType1", " T&one"},
            {"optReplyType2", QString(" S&panwave") + QChar(0x2122)},
            {"cmdStatus", "Get &Status"},
            {"cmdDepth", "&More..."},
            {"cmdVoltage", "Get &Voltage"},
            {"cmdRead", "&Get"},
            {"cmdSet", "Se&t"},
            {"cmdSettings", "Setti&ngs..."},
            {"cmdQuickset", QString("Quickset Spanwave") + QChar(0x2122)},
            {"cmdRelease", "Re&lease..."},
            {"cmdDownload", "Do&wnload..."},
            {"cmdExit", "E&xit"},
            {"cmdCancel", "&Cancel"},
        };
        // Each row is named after its object name, so a failure shows which control is wrong.
        for (const auto& [name, caption] : rows)
            QTest::newRow(qPrintable(name)) << name << caption;
    }
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        FakeServices fakes;
        frmMain w;
        QCOMPARE(Caption(w, name), caption);
    }

    // Each access key of the window (menu titles, buttons, options) reaches one control;
    // only Cancel, shown alone while the window is busy, may share one.
    void accessKeysAreUnique() {
        FakeServices fakes;
        frmMain w;
        QMap<QChar, QStringList> owners;
        auto note = [&owners](const QString& text, const QString& name) {
            // Only the first '&' counts, and a trailing '&' is ignored by the bounds check. Keys
            // are folded to lower case, so "&S" and "&s" collide, while "S&etup" gives 'e' and
            // "Se&t" gives 't'.
            const qsizetype at = text.indexOf('&');
            if (at >= 0 && at + 1 < text.size())
                owners[text.at(at + 1).toLower()] << name;
        };
        // Only the menu bar titles are taken, each under its menu's object name, such as mnuSetup;
        // items inside the menus are not checked.
        for (QAction* menu : w.menuBar()->actions())
            note(menu->text(), menu->menu() ? menu->menu()->objectName() : menu->objectName());
        // QAbstractButton also covers the option buttons, so their access keys count too.
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->objectName() != "cmdCancel")
                note(b->text(), b->objectName());
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1,
                     qPrintable(QString("Alt+%1: %2").arg(it.key()).arg(it.value().join(", "))));
    }

    void everyDecidedControlExists() {
        FakeServices fakes;
        frmMain w;
        // findChild<QObject*> accepts a control of any type, so this only checks that each name
        // exists.
        for (const QString& name : MainControlNames())
            QVERIFY2(w.findChild<QObject*>(name), qPrintable(name));
        for (const char* label : {"lblFirmware", "lblTxFirmware", "lblTypeNumber",
                                  "lblSerialNumber", "lblDepthOnOff", "lblVoltage"})
            QVERIFY2(w.findChild<QLabel*>(label), label);
    }

    void keysOnTheWindowSwitchTheMode() {
        FakeServices fakes;
        // The default access hashes are loaded so that a typed sequence can switch the mode.
        fakes.settings.DefaultAccessHashes();
        frmMain w;
        QAction* io = w.findChild<QAction*>("mnuDiagnosticsIO");
        QVERIFY(!io->isVisible());
        // Keys typed on a button reach the window once each.
        QTest::keyClicks(w.findChild<QPushButton*>("cmdStatus"), "xBovZlqd");
        QVERIFY(w.sequence().EngineeringOn());
        QCOMPARE(w.windowTitle(), QString("VUZedurivez V1.00 : Engineering Mode"));
        QVERIFY(io->isVisible());
        QVERIFY(io->isEnabled());
        // A single Q typed on the window leaves engineering mode.
        QTest::keyClick(&w, Qt::Key_Q);
        QVERIFY(!w.sequence().EngineeringOn());
        QCOMPARE(w.windowTitle(), QString("VUZedurivez V1.00"));
        QVERIFY(!io->isVisible());

        // Capitals typed with Shift held: the Shift presses bring no text and every letter
        // counts once, on a focused button as on the window.
        w.show();
        // The window must be active, so that focus and key events go where a user's would.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QPushButton* get = nullptr; // an enabled button
        // The first enabled, visible push button is taken, whichever one it is.
        for (QPushButton* button : w.findChildren<QPushButton*>())
            if (!get && button->isEnabled() && button->isVisible())
                get = button;
        QVERIFY(get);
        get->setFocus();
        QCOMPARE(QApplication::focusWidget(), get);
        // The same check runs twice: first with focus on the button, then with focus cleared and
        // the keys sent to the window.
        for (QWidget* target : {static_cast<QWidget*>(get), static_cast<QWidget*>(&w)}) {
            if (target == &w)
                get->clearFocus();
            // Shift is pressed on its own before the letters and released after them, as on a real
            // keyboard.
            QTest::keyPress(target, Qt::Key_Shift);
            for (const QChar c : QString("XBOVZLQD"))
                QTest::keyClick(target, c.toLatin1(), Qt::ShiftModifier);
            QTest::keyRelease(target, Qt::Key_Shift);
            QVERIFY(w.sequence().EngineeringOn());
            QTest::keyClick(target, Qt::Key_Q);
            QVERIFY(!w.sequence().EngineeringOn());
        }
    }

    void unitTextIsPlainText() {
        FakeServices fakes;
        frmMain w;
        // A type number, a status text: whatever a unit sends is shown as the text it is.
        w.ShowField("lblTypeNumber", "<h1>BIG</h1>", FieldColour::Good);
        w.ShowStatus("<b>Rx</b>");
        for (const char* name : {"lblTypeNumber", "staMainPanel1"})
            QCOMPARE(w.findChild<QLabel*>(name)->textFormat(), Qt::PlainText);
        // The tags remain in the text unrendered.
        QCOMPARE(w.findChild<QLabel*>("lblTypeNumber")->text(), QStringLiteral("<h1>BIG</h1>"));
    }

    void userModeMenu() {
        FakeServices fakes;
        frmMain w;
        w.sequence().Engineering().setEngineering(true);
        w.sequence().Refresh();
        QAction* menu = w.findChild<QAction*>("mnuSetupUsermode");

        // The fake prompter answers the next message with the queued result. Cancel keeps
        // engineering mode, and Ok then leaves it.
        fakes.prompter.queueAnswer(MsgResult::Cancel);
        menu->trigger();
        QVERIFY(w.sequence().EngineeringOn());
        fakes.prompter.queueAnswer(MsgResult::Ok);
        menu->trigger();
        QVERIFY(!w.sequence().EngineeringOn());

        // Both triggers asked the same question, so checking the first message is enough.
        const auto m = fakes.prompter.messages();
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].title, QString("VUZedurivez V1.00"));
        QCOMPARE(m[0].text, QString("Revert to User Mode ?"));
        QCOMPARE(m[0].buttons, MsgButtons::OkCancel);
    }
};

VUZ_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
