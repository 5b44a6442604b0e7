#include "tasks/ConnectionBar.h"

#include <QtTest>

Q_DECLARE_METATYPE(DeviceFacts)

// The connection bar's rules: each port's state, error and hint from its number, whether it is
// open or was lost, and what the system knows of the device.
class TstConnectionBar : public QObject {
    Q_OBJECT

    static DeviceFacts Facts(bool exists, bool accessible, const QString& group = "dialout",
                             const QString& description = {}) {
        DeviceFacts f;
        f.exists = exists;
        f.accessible = accessible;
        f.group = group;
        f.description = description;
        return f;
    }

private slots:
    void statusOfAPort_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<DeviceFacts>("facts");
        QTest::addColumn<QString>("line");

        QTest::newRow("port 0") << 0 << false << false << Facts(false, false)
                                << "Transponder: Not Used";
        QTest::newRow("open, with the adapter's description")
            << 1 << true << false << Facts(true, true, "dialout", "FTDI FT232R USB UART A12BC3")
            << "Transponder: COM1 /dev/ttyUSB0 (FTDI FT232R USB UART A12BC3): open";
        QTest::newRow("closed") << 1 << false << false << Facts(true, true)
                                << "Transponder: COM1 /dev/ttyUSB0: closed";
        // Unplugged: the device file is gone, whether the port still counts as open or not.
        QTest::newRow("unplugged while open")
            << 1 << true << false << Facts(false, false)
            << "Transponder: COM1 /dev/ttyUSB0: device missing, the device is not there "
               "(unplugged?)";
        QTest::newRow("lost, then back") << 1 << false << true << Facts(true, true)
                                         << "Transponder: COM1 /dev/ttyUSB0: device back, not "
                                            "connected";
        QTest::newRow("no permission, with the group to join")
            << 1 << false << false << Facts(true, false, "uucp")
            << "Transponder: COM1 /dev/ttyUSB0: failed, no permission to open the device (add "
               "your user to the group uucp, then log in again)";
        QTest::newRow("no permission, group unknown")
            << 1 << false << false << Facts(true, false, "")
            << "Transponder: COM1 /dev/ttyUSB0: failed, no permission to open the device";
    }
    void statusOfAPort() {
        QFETCH(int, number);
        QFETCH(bool, open);
        QFETCH(bool, lost);
        QFETCH(DeviceFacts, facts);
        QFETCH(QString, line);
        const PortStatus s =
            DecidePortStatus("Transponder", number, "/dev/ttyUSB0", open, lost, facts);
        QCOMPARE(s.text(), line);
    }

    // The facts of a real file: there, accessible to its owner, owned by a group; and of a
    // path that is not there.
    void factsOfADeviceFile() {
        QTemporaryFile file;
        QVERIFY(file.open());
        const DeviceFacts there = FactsOf(file.fileName());
        QVERIFY(there.exists);
        QVERIFY(there.accessible);
        QVERIFY(!there.group.isEmpty());
        const DeviceFacts gone = FactsOf(file.fileName() + ".gone");
        QVERIFY(!gone.exists);
        QVERIFY(!gone.accessible);
    }
};

VUZ_TEST_GUILESS_MAIN(TstConnectionBar)
#include "tst_connectionbar.moc"
