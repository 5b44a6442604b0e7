// The main window's hint for a device that came back ("press Reconnect") goes once the port
// is open again.

#include "config/PortMap.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/MainSequence.h"
#include "ui/frmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

class TstReconnectHintSim : public QObject {
    Q_OBJECT
private slots:
    // Starts with the tone-firmware unit over SimLink and expects the status bar's port state to
    // read open once the window shows.
    void hintGoesOnceConnected() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        frmMain w;
        w.sequence().ResetParams();
        w.show();
        auto* bar = w.findChild<QLabel*>("lblTpdrConnection");
        auto* status = w.findChild<QLabel*>("staMainPanel1");
        auto* reconnect = w.findChild<QPushButton*>("cmdReconnect");
        QCOMPARE(bar->property("portState").toString(), QString("open"));

        // The adapter goes during Get Status, and another comes back under COM1.
        link.simulator().injectFault(sim::Fault::portClosed().only("V"));
        w.findChild<QPushButton*>("cmdStatus")->click();
        // Waits up to 5 s for the injected fault to close the shared transponder port.
        QTRY_VERIFY_WITH_TIMEOUT(!services().tpdrPort->isOpen(), 5000);
        int master = -1, slave = -1;
        char name[128] = {};
        // A fresh pseudo-terminal stands in for the returned adapter; COM1 is then mapped to its
        // slave device name, and both ends are closed at the end.
        QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
        PortMap::instance().setOverride(1, QString::fromLocal8Bit(name));
        const QString hint = "The transponder's device is back: press Reconnect to use it again.";
        // The hint must appear within 3 s of the device coming back under COM1, without any click.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), hint, 3000);
        QVERIFY(reconnect->isVisible());

        // Reconnect must reopen the port and clear the hint, each within 3 s.
        reconnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("portState").toString(), QString("open"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(status->text() != hint, 3000);
        ::close(master);
        ::close(slave);
    }
};

VUZ_TEST_MAIN(TstReconnectHintSim)
#include "tst_reconnecthint_sim.moc"
