#include "support/TaskFixture.h"
#include "tasks/MainSequence.h"
#include "ui/frmGenSettings.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

namespace {
// What a click opened: the modal window's name (and, for the general settings, its page),
// and whether the window the click came from was still shown meanwhile. The window opened is
// closed at once.
struct Opened {
    QString window;
    bool ownerShown = false;
};
Opened Click(QWidget& owner, const QString& button) {
    Opened opened;
    QTimer::singleShot(0, &owner, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        opened.window = modal->objectName();
        if (auto* pages = modal->findChild<QStackedWidget*>())
            opened.window += "/" + pages->currentWidget()->objectName();
        opened.ownerShown = owner.isVisible();
        qobject_cast<QDialog*>(modal)->reject();
    });
    auto* b = owner.findChild<QPushButton*>(button);
    if (!b)
        return {"<no " + button + ">", false};
    // Which entries are open follows the unit (tested with the main window's enabling); here
    // only the window each one opens counts.
    for (QWidget* c = b; c && c != &owner; c = c->parentWidget())
        c->setEnabled(true);
    b->click();
    return opened;
}
} // namespace

// The ways into the task windows: each entry of the main window and of the general settings
// window opens its window, modally, with the window it came from still shown.
class TstTaskEntries : public QObject {
    Q_OBJECT

private slots:
    void mainWindowEntries_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("cmdSettings") << "cmdSettings"
                                     << "frmGenSettings/picGeneral0";
        QTest::newRow("cmdQuickset") << "cmdQuickset"
                                     << "frmGenSettings/picGeneral1";
        QTest::newRow("cmdDepth") << "cmdDepth"
                                  << "frmDepth";
        QTest::newRow("cmdRelease") << "cmdRelease"
                                    << "frmRelease";
        QTest::newRow("cmdBattLife") << "cmdBattLife"
                                     << "frmBattLife";
    }
    void mainWindowEntries() {
        QFETCH(QString, button);
        QFETCH(QString, window);
        FakeServices fakes;
        fakes.settings.setTpdrTelemWait(0.3f);
        frmMain w;
        w.show();
        const Opened opened = Click(w, button);
        QCOMPARE(opened.window, window);
        QVERIFY(opened.ownerShown);
        QVERIFY(w.isVisible());
    }

    // From the general settings: the multi-TAT window, and the timed release on the one
    // firmware that has it.
    void genSettingsEntries_data() {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("window");
        QTest::newRow("cmdMultiTATs") << 330 << "cmdMultiTATs" << true << "frmMultiTAT";
        QTest::newRow("cmdTimedRelease, 318")
            << 318 << "cmdTimedRelease" << true << "frmTimedRelease";
        QTest::newRow("cmdTimedRelease, 453") << 453 << "cmdTimedRelease" << false << "";
        QTest::newRow("cmdMultiTATs, 318") << 318 << "cmdMultiTATs" << false << "";
    }
    void genSettingsEntries() {
        QFETCH(int, firmware);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(QString, window);
        TaskFixture f;
        NullMainView mainView;
        MainSequence main(mainView, f.objects);
        f.objects.firmware.setFWVersion(int16_t(firmware));
        frmGenSettings w(f.objects, main, false);
        w.show();
        QCOMPARE(w.findChild<QPushButton*>(button)->isEnabled(), enabled);
        if (!enabled)
            return;
        const Opened opened = Click(w, button);
        QCOMPARE(opened.window, window);
        QVERIFY(opened.ownerShown);
    }
};

VUZ_TEST_MAIN(TstTaskEntries)
#include "tst_taskentries.moc"
