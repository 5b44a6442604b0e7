/*
 * Checks the About window, the application identity helpers and the supported-products message.
 * Each test builds an `frmAbout` with a version text, a revision number and a company name, then
 * reads its labels by object name or drives its Products button. `FakeServices` records prompts
 * instead of showing them, so the message box text can be compared.
 */
#include "support/FakeServices.h"
#include "tasks/AppIdentity.h"
#include "ui/frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TstAbout : public QObject {
    Q_OBJECT
private slots:
    // The revision is appended after a dot with at least two digits and is never cut short: 0
    // gives ".00", 3 gives ".03" and 123 gives ".123".
    void productLabel_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("expected");
        QTest::newRow("revision 0") << "VUZedurivez V1.00" << 0 << "VUZedurivez V1.00.00";
        QTest::newRow("revision 3") << "T V2.05" << 3 << "T V2.05.03";
        QTest::newRow("revision 123") << "T V2.05" << 123 << "T V2.05.123";
    }
    void productLabel() {
        QFETCH(QString, version);
        QFETCH(int, revision);
        QFETCH(QString, expected);
        // The checks below find the labels by object name, so renaming a label in the window
        // breaks this test.
        frmAbout w(version, revision, "Vendrakos Marine");
        QCOMPARE(w.windowTitle(), QString("About"));
        QCOMPARE(w.findChild<QLabel*>("lblProduct")->text(), expected);
        QCOMPARE(w.findChild<QLabel*>("lblCompany")->text(), QString("Vendrakos Marine"));
        // The logo label must hold a loaded pixmap, so the image resource has to be built into the
        // program.
        QVERIFY(!w.findChild<QLabel*>("imgLogo")->pixmap().isNull());
    }

    void versionText() {
        // The minor number is padded to two digits, so 5 becomes "05" while 12 stays "12".
        QCOMPARE(AppIdentity::VersionText("T", 2, 5), QString("T V2.05"));
        QCOMPARE(AppIdentity::VersionText("T", 1, 12), QString("T V1.12"));
        // With no arguments the helper yields the program's own name and version.
        QCOMPARE(AppIdentity::VersionText(), QString("VUZedurivez V1.00"));
        QCOMPARE(AppIdentity::RegistryKey(), QString("Software\\Vendrakos Marine\\VUZedurivez"));
    }

    void productsMessage() {
        // While this object lives, prompts are recorded by its prompter instead of being shown.
        FakeServices fakes;
        frmAbout w("VUZedurivez V1.00", 0, "Vendrakos Marine");
        w.findChild<QPushButton*>("cmdProducts")->click();
        // The button must raise exactly one message.
        QCOMPARE(fakes.prompter.messages().size(), 1);
        const ScriptedPrompter::Message m = fakes.prompter.messages().first();
        QCOMPARE(m.title, QString("Products supported"));
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        // Compared exactly, so the CRLF line ends, the leading spaces, the trailing spaces and the
        // final blank line must all stay as they are.
        const QString expected = "Ths software supports the following products:     \r\n\r\n"
                                 "     Type 5120 KTX (Directional)\r\n"
                                 "     Type 5121 KTX (Omni)\r\n"
                                 "     Type 5130 Super Beaconet (Directional)\r\n"
                                 "     Type 5133 Super Beaconet (Omni)\r\n"
                                 "     Type 5131 RMV (Omni)\r\n"
                                 "     Type 5137 RMV (Directional)\r\n"
                                 "     Type 5138 RMV (Super-Directional)\r\n"
                                 "\r\n";
        QCOMPARE(m.text, expected);
    }
};

VUZ_TEST_MAIN(TstAbout)
#include "tst_about.moc"
