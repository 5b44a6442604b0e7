// The connection bar looks at its devices every second; the system's port list (a walk over
// many files of the system for every port) is read only when a device is new or back.

#include "link/DeviceDescription.h"
#include "tasks/ConnectionBar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_DeviceDescription : public QObject {
    Q_OBJECT

    int m_lookups = 0;

    static void makeFile(const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init() {
        m_lookups = 0;
        SetDeviceLookup([this](const QString&) {
            ++m_lookups;
            return QStringLiteral("FTDI FT232R USB UART %1").arg(m_lookups);
        });
    }
    void cleanup() { SetDeviceLookup(nullptr); }

    void theListIsReadOncePerDevice() {
        QTemporaryDir dir;
        const QString device = dir.filePath("ttyUSB0");
        makeFile(device);
        // A minute of the idle main window.
        for (int second = 0; second < 60; ++second)
            QCOMPARE(FactsOf(device).description, QStringLiteral("FTDI FT232R USB UART 1"));
        QCOMPARE(m_lookups, 1);

        // Unplugged: nothing to describe, nothing read.
        QVERIFY(QFile::remove(device));
        QCOMPARE(FactsOf(device).description, QString());
        QCOMPARE(m_lookups, 1);

        // Plugged in again: described anew, once.
        makeFile(device);
        QCOMPARE(FactsOf(device).description, QStringLiteral("FTDI FT232R USB UART 2"));
        QCOMPARE(FactsOf(device).description, QStringLiteral("FTDI FT232R USB UART 2"));
        QCOMPARE(m_lookups, 2);
    }

    void aNewDeviceUnderTheSameNameIsDescribedAgain() {
        QTemporaryDir dir;
        const QString device = dir.filePath("ttyUSB0");
        makeFile(device);
        QCOMPARE(DeviceDescription(device), QStringLiteral("FTDI FT232R USB UART 1"));
        // Another adapter took the name between two looks.
        makeFile(dir.filePath("other"));
        QVERIFY(::rename(QFile::encodeName(dir.filePath("other")).constData(),
                         QFile::encodeName(device).constData()) == 0);
        QCOMPARE(DeviceDescription(device), QStringLiteral("FTDI FT232R USB UART 2"));
        QCOMPARE(m_lookups, 2);
    }
};

VUZ_TEST_GUILESS_MAIN(tst_DeviceDescription)
#include "tst_devicedescription.moc"
