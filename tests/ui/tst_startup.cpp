/*
 * Drives the main window's start-up and shut-down against a temporary settings directory and a
 * file-backed registry store, with FakeServices recording prompts, settings and the transponder
 * port. initTestCase points the store at a temporary directory, and init clears the stored
 * "Engineering" value before every test and data row. Each test then writes the settings file or
 * leaves it out, seeds the stored value, loads a frmMain and checks the outcome. Destroying the
 * window or clicking Exit is what stores the mode, closes the port and writes the file.
 */
#include "config/RegFileStore.h"
#include "config/RegOp.h"
#include "config/Secrets.h"
#include "support/FakeServices.h"
#include "tasks/AppIdentity.h"
#include "tasks/MainSequence.h"
#include "ui/frmMain.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Start-up and shut-down of the main window: the settings file check, the operator mode kept
// per user, and Exit.
class TstStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_store;

    // Writes the smallest settings file Load accepts here: port, line settings and a Timeout of 1,
    // with CR-LF line ends that the Exit test searches for.
    static void WriteIni(const QString& dir) {
        QFile f(dir + "/VUZedurivez.INI");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[COMMS]\r\nTransponder=COM1\r\n[TRANSPONDER]\r\nSetting=9600,N,8,1\r\n"
                "Timeout=1\r\n");
    }
    // Reads the stored "Engineering" value back as text, under the application's registry key.
    static QString StoredMode() {
        RegOp reg;
        reg.setKey(AppIdentity::RegistryKey());
        return reg.Value("Engineering").toText();
    }
    static void StoreMode(const QString& value) {
        RegOp reg;
        reg.setKey(AppIdentity::RegistryKey());
        reg.setValue("Engineering", RegValue(value));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_store.isValid());
        // Must run before any RegOp is made, so every stored value in this run lands in the
        // temporary directory.
        RegFileStore::setDefaultDirectory(m_store.path());
    }
    void init() { StoreMode(QString()); }

    void missingSettingsFileEndsTheProgram() {
        FakeServices fakes;
        QTemporaryDir empty;
        // Seeded so the test can show that a failed load leaves it untouched.
        StoreMode("ENG-keepme");
        {
            frmMain w;
            // The empty directory holds no settings file, so Load fails after one critical prompt.
            QVERIFY(!w.Load(empty.path()));
            QCOMPARE(fakes.prompter.messages().size(), 1);
            const auto m = fakes.prompter.messages()[0];
            QCOMPARE(m.title, QString("Path not found"));
            QCOMPARE(m.icon, MsgIcon::Critical);
        }
        // A run that ended before reading the mode leaves the stored mode alone.
        QCOMPARE(StoredMode(), QString("ENG-keepme"));
    }

    void operatorModeFromTheStore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("engineering");
        // Only the access word itself switches engineering mode on; an empty value or other text
        // leaves it off.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("access word in lower case") << "bovzlqd" << true;
        QTest::newRow("something else") << "yes" << false;
    }
    void operatorModeFromTheStore() {
        QFETCH(QString, stored);
        QFETCH(bool, engineering);
        FakeServices fakes;
        QTemporaryDir dir;
        WriteIni(dir.path());
        StoreMode(stored);
        frmMain w;
        QVERIFY(w.Load(dir.path()));
        QVERIFY(fakes.prompter.messages().isEmpty());
        QCOMPARE(w.sequence().EngineeringOn(), engineering);
        QCOMPARE(w.windowTitle(), engineering ? QString("VUZedurivez V1.00 : Engineering Mode")
                                              : QString("VUZedurivez V1.00"));
        // Load keeps the directory as the application path and opens the port with the Setting
        // line from the file.
        QCOMPARE(fakes.settings.AppPath(), dir.path());
        QCOMPARE(fakes.tpdrPort.settings(), QString("9600,N,8,1"));
        QVERIFY(fakes.tpdrPort.isOpen());
    }

    void shutDownKeepsTheMode() {
        FakeServices fakes;
        QTemporaryDir dir;
        WriteIni(dir.path());
        {
            frmMain w;
            QVERIFY(w.Load(dir.path()));
            // Switched on before the window is destroyed, which is when the mode is stored.
            w.sequence().Engineering().setEngineering(true);
        }
        const QString marker = StoredMode();
        QVERIFY(!marker.isEmpty());
        // The stored marker is not the access word in any case, yet the check against the
        // settings' access hash accepts it.
        QVERIFY(!marker.contains("BOVZLQD", Qt::CaseInsensitive));
        QVERIFY(RegistryValueGrantsEngineering(marker, fakes.settings.EngineeringAccessHash()));
        QVERIFY(!fakes.tpdrPort.isOpen());

        {
            // A second run reads that marker back, so engineering mode is on straight after Load.
            frmMain w;
            QVERIFY(w.Load(dir.path()));
            QVERIFY(w.sequence().EngineeringOn());
            w.sequence().Engineering().setEngineering(false);
        }
        // Switching off before shut-down stores an empty value again.
        QCOMPARE(StoredMode(), QString());
    }

    void exitWritesTheSettingsFile() {
        FakeServices fakes;
        QTemporaryDir dir;
        WriteIni(dir.path());
        frmMain w;
        QVERIFY(w.Load(dir.path()));
        // Changed after Load, so the 2.5 found in the file can only come from Exit writing it
        // back.
        fakes.settings.setTpdrTelemWait(2.5f);
        w.findChild<QPushButton*>("cmdExit")->click();
        QFile f(dir.path() + "/VUZedurivez.INI");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Timeout=2.5\r\n"));
        QVERIFY(!fakes.tpdrPort.isOpen());
    }
};

VUZ_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
