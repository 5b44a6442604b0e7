/*
 * Checks, for three menu actions, that the modal test window each one opens hides the main window
 * while it is open, and that the main window is visible again after it closes. The main window is
 * shown with an identified unit in engineering mode, so all three actions are enabled and its
 * visibility can be checked.
 */
#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest>

// The test windows take the main window's place: it is hidden while they are open and shown
// again when they close.
class TstMainHiding : public QObject {
    Q_OBJECT
private slots:
    void hiddenWhileATestWindowIsOpen_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("channel selectors") << "mnuCalChanSelectors"
                                           << "frmCalSelectors";
        QTest::newRow("tank test") << "mnuDiagnosticsTankTest"
                                   << "frmKTXTankTest";
        QTest::newRow("channel test") << "mnuFreqTest"
                                      << "frmChanTest";
    }

    void hiddenWhileATestWindowIsOpen() {
        QFETCH(QString, action);
        QFETCH(QString, window);
        FakeServices fakes;
        fakes.settings.Defaults();
        fakes.settings.setTpdrComPort(1);
        frmMain w;
        w.objects().firmware.setFWVersion(415);
        w.sequence().Engineering().setEngineering(true);
        w.sequence().Refresh();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QString opened;
        bool mainVisible = true;
        // The timer fires inside the modal loop that trigger() starts. It records which window is
        // open and whether the main window is visible at that moment, then closes the modal so
        // that trigger() returns.
        QTimer::singleShot(50, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                mainVisible = w.isVisible();
                modal->close();
            }
        });
        QAction* a = w.findChild<QAction*>(action);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QTest::qWait(100);
        QCOMPARE(opened, window);
        QVERIFY(!mainVisible);
        QVERIFY(w.isVisible());
    }
};

VUZ_TEST_MAIN(TstMainHiding)
#include "tst_mainhiding.moc"
