#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "testbench/frmCalSelectors.h"
#include "testbench/frmKTXTankTest.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest>

// The main window's engineering menus: the channel-selector and tank test windows open from
// them in engineering mode only.
class TstEngineeringMenus : public QObject {
    Q_OBJECT

    // The class name of the modal window the action opened, or empty when none opened.
    static QString Opened(QAction* action) {
        QString name;
        QTimer::singleShot(50, [&name] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                name = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        action->trigger();
        QTest::qWait(100);
        return name;
    }

private slots:
    void onlyInEngineeringMode() {
        FakeServices fakes;
        fakes.settings.Defaults();
        fakes.settings.setTpdrComPort(1);
        frmMain w;
        // A spanwave unit has been identified.
        w.objects().firmware.setFWVersion(415);
        w.sequence().Engineering().setEngineering(false);
        w.sequence().Refresh();
        QAction* cal = w.findChild<QAction*>("mnuCalChanSelectors");
        QAction* tank = w.findChild<QAction*>("mnuDiagnosticsTankTest");
        QVERIFY(!cal->isEnabled());
        QVERIFY(!tank->isVisible());
        // Even a trigger that gets through opens nothing outside engineering mode.
        QCOMPARE(Opened(cal), QString());
        QCOMPARE(Opened(tank), QString());

        w.sequence().Engineering().setEngineering(true);
        w.sequence().Refresh();
        QVERIFY(cal->isEnabled());
        QVERIFY(tank->isVisible() && tank->isEnabled());
        QCOMPARE(Opened(cal), QString("frmCalSelectors"));
        QCOMPARE(Opened(tank), QString("frmKTXTankTest"));
        QVERIFY(fakes.tpdrPort.written().isEmpty());
    }

    // The bench tests of the Diagnostics menu are offered once a unit is known.
    void benchTestsAreOffered() {
        FakeServices fakes;
        fakes.settings.Defaults();
        fakes.settings.setTpdrComPort(1);
        frmMain w;
        w.objects().firmware.setFWVersion(415);
        w.sequence().Refresh();
        for (const char* name : {"mnuPing", "mnuFreqTest", "mnuToneboxParams"})
            QVERIFY2(w.findChild<QAction*>(name)->isEnabled(), name);
    }
};

VUZ_TEST_MAIN(TstEngineeringMenus)
#include "tst_engineeringmenus.moc"
