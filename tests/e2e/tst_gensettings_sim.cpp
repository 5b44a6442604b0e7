#include "core/Services.h"
#include "params/SpanwavePresets.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmGenSettings.h"
#include "ui/frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(sim::TransponderProfile)

// The general settings window against the bench simulator: the frames its read and its Set
// put on the wire, what it paints, and how a refused, silent or cancelled write ends.
class TstGenSettingsSim : public QObject {
    Q_OBJECT

    static QStringList Hex(const QList<QByteArray>& frames) {
        QStringList out;
        for (const QByteArray& f : frames)
            out << QString::fromLatin1(f.toHex());
        return out;
    }
    // The frames after the firmware read that opens every read.
    static QStringList AfterFirmware(const QList<QByteArray>& frames) {
        QList<QByteArray> rest = frames;
        while (!rest.isEmpty() && rest.first().mid(1, 1) == "V")
            rest.removeFirst();
        return Hex(rest);
    }
    static void Settle(SimLink& link) {
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }
    static QString Colour(QWidget& w, const char* name) {
        return w.findChild<QWidget*>(name)->property("fieldColour").toString();
    }
    // The window after its opening read on a unit of this kind, frames forgotten.
    static void Open(SimLink& link, std::unique_ptr<frmGenSettings>& window, frmMain& main,
                     const sim::TransponderProfile& profile) {
        link.setProfile(profile);
        window = std::make_unique<frmGenSettings>(main.objects(), main.sequence(), false);
        QTest::qWait(150);
        Settle(link);
    }
    static void Choose(frmGenSettings& w, const char* combo, const QString& text) {
        auto* box = w.findChild<QComboBox*>(combo);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static QPushButton* Button(QWidget& w, const char* name) {
        return w.findChild<QPushButton*>(name);
    }

private slots:
    void readsTheGroupsOfItsFirmware_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<QStringList>("frames");
        const QString init = "214900000000";
        QTest::newRow("S family, variable TAT at 0A") << sim::TransponderProfile::superBeaconet()
                                                      << QStringList{"2152e000000100",
                                                                     "2152e000010100",
                                                                     "2152e0000206000000000000",
                                                                     "2152e000080100",
                                                                     "2152e000090100",
                                                                     "2152e0000a020000",
                                                                     init};
        QTest::newRow("spanwave firmware 2.05: groups 0, 2 and 5")
            << sim::TransponderProfile::toneFirmware()
            << QStringList{"2152e000000100", "2152e0000206000000000000", "2152e0000a0100", init};
        QTest::newRow("firmware 9.05F: variable TAT at 0B")
            << sim::TransponderProfile::spanwaveFirmware()
            << QStringList{"2152e000000100", "2152e0000206000000000000", "2152e0000a0100",
                           "2152e0000b020000", init};
    }
    void readsTheGroupsOfItsFirmware() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(QStringList, frames);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, profile);

        const QList<QByteArray> seen = link.simulator().receivedFrames();
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first().mid(0, 2), QByteArray("!V"));
        QCOMPARE(AfterFirmware(seen), frames);
        QVERIFY(link.prompter().messages().isEmpty());
        QCOMPARE(w->findChild<QComboBox*>("cboGenTAT")->currentText(), QString("250.0"));
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("white"));
        QVERIFY(w->findChild<QComboBox*>("cboGenTAT")->isEnabled());
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
        QVERIFY(Button(*w, "cmdGenRead0")->isEnabled());
    }

    // Only what changed goes out: one write of the new TAT, then the initialise.
    void setWritesOnlyTheChangedTAT() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, sim::TransponderProfile::superBeaconet());
        link.simulator().clearReceivedFrames();

        Choose(*w, "cboGenTAT", "375.0");
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("orange"));
        QCOMPARE(Colour(*w, "cboBlock"), QString("white"));
        QVERIFY(Button(*w, "cmdGenWrite0")->isEnabled());
        Button(*w, "cmdGenWrite0")->click();
        Settle(link);

        QCOMPARE(Hex(link.simulator().receivedFrames()),
                 (QStringList{"2157e00003 02248a", "214900000000"}.replaceInStrings(" ", "")));
        QCOMPARE(link.simulator().readMemory(0xE0, 0x0003, 2), QByteArray("\x24\x8A", 2));
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("white"));
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
        QVERIFY(link.prompter().messages().isEmpty());
    }

    // A refused write is told once and stays orange; the next change is still written.
    // A silent unit is told, then the operator is asked whether to go on; No stops the
    // writes but the unit is still initialised.
    void failedWrites_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("letters");
        QTest::newRow("refused") << false << QStringList{"General Write"} << QByteArray("WWI");
        QTest::newRow("silent, then No")
            << true << QStringList{"Communication Error", "General Write", "General Parameters"}
            << QByteArray("WI");
    }
    void failedWrites() {
        QFETCH(bool, silent);
        QFETCH(QStringList, titles);
        QFETCH(QByteArray, letters);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, sim::TransponderProfile::superBeaconet());
        link.simulator().clearReceivedFrames();
        const QByteArray blockBefore = link.simulator().readMemory(0xE0, 0x0006, 2);
        link.simulator().injectFault(silent ? sim::Fault::noReply(1).only("W")
                                            : sim::Fault::wrongAck("X", 1).only("W"));
        if (silent)
            link.prompter().queueAnswer(MsgResult::No);

        Choose(*w, "cboGenTAT", "375.0");
        Choose(*w, "cboBlock", "2.0");
        Button(*w, "cmdGenWrite0")->click();
        Settle(link);

        QStringList seen;
        for (const auto& m : link.prompter().messages())
            seen << m.title;
        QCOMPARE(seen, titles);
        QByteArray sent;
        for (const QByteArray& f : link.simulator().receivedFrames())
            sent += f.mid(1, 1);
        QCOMPARE(sent, letters);
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("orange"));
        QCOMPARE(Colour(*w, "cboBlock"), silent ? QString("orange") : QString("white"));
        if (silent)
            QCOMPARE(link.simulator().readMemory(0xE0, 0x0006, 2), blockBefore);
        else
            QCOMPARE(link.simulator().readMemory(0xE0, 0x0006, 2), QByteArray("\x61\xA8", 2));
        QVERIFY(Button(*w, "cmdGenRead0")->isEnabled());
    }

    // Cancel during a write: nothing more goes out, not even the initialise, and the
    // window is usable again.
    void cancelDuringAWrite() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, sim::TransponderProfile::superBeaconet());
        link.simulator().clearReceivedFrames();
        link.simulator().injectFault(sim::Fault::noReply(1).only("W"));
        Choose(*w, "cboGenTAT", "375.0");
        Choose(*w, "cboBlock", "2.0");
        QTimer::singleShot(300, w.get(), [&w] {
            QVERIFY(!w->findChild<QPushButton*>("cmdProgressCancel")->isHidden());
            w->findChild<QPushButton*>("cmdProgressCancel")->click();
        });
        Button(*w, "cmdGenWrite0")->click();
        Settle(link);

        QCOMPARE(link.simulator().receivedFrames().size(), 1);
        QVERIFY(link.prompter().messages().isEmpty());
        QVERIFY(w->findChild<QPushButton*>("cmdProgressCancel")->isHidden());
        QVERIFY(Button(*w, "cmdGenRead0")->isEnabled());
        QVERIFY(Button(*w, "cmdExit0")->isEnabled());
    }

    // In the spanwave scheme a changed interrogation channel goes out through the main
    // window's Set first, then the general writes. When that Set finds nothing to write
    // ("Nothing Written"), the general writes still go out.
    void spanwaveSetRunsTheNavigationSetFirst_data() {
        QTest::addColumn<bool>("navUnchanged");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("letters");
        QTest::newRow("channel changed") << false << QStringList{} << QByteArray("wW");
        QTest::newRow("Set finds nothing to write")
            << true << QStringList{"Nothing Written"} << QByteArray("W");
    }
    void spanwaveSetRunsTheNavigationSetFirst() {
        QFETCH(bool, navUnchanged);
        QFETCH(QStringList, titles);
        QFETCH(QByteArray, letters);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::spanwaveFirmware());
        frmMain main;
        main.sequence().ResetParams();
        main.sequence().Refresh();
        main.sequence().GetStatus();
        Settle(link);
        QCOMPARE(main.objects().spanwave.NavScheme(), 4);
        auto w = std::make_unique<frmGenSettings>(main.objects(), main.sequence(), false);
        QTest::qWait(150);
        Settle(link);
        QVERIFY(w->sequence().SpanwaveMode());
        link.simulator().clearReceivedFrames();

        const int32_t was = main.objects().spanwave.VendrakosIntChan();
        const int next = was == 3 ? 4 : 3;
        Choose(*w, "cboVendrakosIntChan", clsSpanwaveParams::VendrakosIntChanString(next));
        QCOMPARE(Colour(*w, "cboVendrakosIntChan"), QString("orange"));
        if (navUnchanged)
            main.sequence().RememberNavValues();
        Choose(*w, "cboGenTAT", "375.0");
        QVERIFY(Button(*w, "cmdGenWrite1")->isEnabled());
        Button(*w, "cmdGenWrite1")->click();
        Settle(link);

        QStringList seen;
        for (const auto& m : link.prompter().messages())
            seen << m.title;
        QCOMPARE(seen, titles);
        // The writes: the navigation Set's, then after its closing read the general one.
        QByteArray writes;
        for (const QByteArray& f : link.simulator().receivedFrames())
            if (f.mid(1, 1).toLower() == "w")
                writes += f.mid(1, 1);
        QCOMPARE(writes, letters);
        QCOMPARE(Hex(link.simulator().receivedFrames()).filter("2157e00003").size(), 1);
        QCOMPARE(link.simulator().readMemory(0xE0, 0x0003, 2), QByteArray("\x24\x8A", 2));
        QCOMPARE(Hex(link.simulator().receivedFrames()).last(), QString("214900000000"));
        QCOMPARE(Colour(*w, "cboVendrakosIntChan"), QString("white"));
    }

    // In the spanwave scheme the window opens on the quick page; a preset fills the edit copy
    // and the spanwave values and marks what it changed.
    void quickPresetFillsTheEdits() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::spanwaveFirmware());
        frmMain main;
        main.sequence().ResetParams();
        main.sequence().Refresh();
        main.sequence().GetStatus();
        Settle(link);
        auto w = std::make_unique<frmGenSettings>(main.objects(), main.sequence(), false);
        QTest::qWait(150);
        Settle(link);
        QCOMPARE(w->findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("picGeneral1"));
        const SpanwavePreset preset = spanwavePresets().Preset(1);
        Button(*w, "cmdQuick1")->click();
        QCOMPARE(w->sequence().PresetIndex(), int16_t(1));
        QCOMPARE(main.objects().generalEdit.TAT(), preset.TAT);
        QCOMPARE(main.objects().spanwave.VendrakosIntChan() >= 0, true);
        QCOMPARE(w->findChild<QComboBox*>("cboVendrakosIntChan")->currentText(),
                 spanwavePresets().IntChanText(1));
        QCOMPARE(w->findChild<QLabel*>("lblQuickData2")->text(),
                 w->findChild<QComboBox*>("cboGenTAT")->currentText());
        QVERIFY(Button(*w, "cmdQuick1")->font().bold());
    }

    // Out-of-range entries are refused and keep the focus; Exit still closes the window.
    void pulseWidthOutOfRangeKeepsTheFocus() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, sim::TransponderProfile::superBeaconet());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* box = w->findChild<QLineEdit*>("txtPulseWidth");
        box->setFocus();
        box->setText("12");
        w->findChild<QComboBox*>("cboBlock")->setFocus();
        QTest::qWait(50);
        QVERIFY(box->hasFocus());
        QCOMPARE(Colour(*w, "txtPulseWidth"), QString("red"));
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
        Button(*w, "cmdExit0")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(link.simulator().receivedFrames().size() > 0);
    }
};

VUZ_TEST_MAIN(TstGenSettingsSim)
#include "tst_gensettings_sim.moc"
