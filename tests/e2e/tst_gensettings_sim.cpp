/*
 * Exercises the general settings window, built on a frmMain, against the bench simulator through a
 * SimLink. For each firmware profile the tests cover which frames the opening read and the Set
 * send, how fields are coloured (white, orange, red) and enabled, and how a refused, silent or
 * cancelled write ends. Open sets the profile and builds the window, then waits until the line is
 * quiet. Most tests then clear the received frames, drive the combo boxes through Choose as a user
 * would, and press the write button. Frames are compared as continuous lower-case hex, and the
 * prompter's queued answers stand in for the operator's replies to prompts.
 */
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

// Lets the profile type be a QTest data column.
Q_DECLARE_METATYPE(sim::TransponderProfile)

// The general settings window against the bench simulator: the frames its read and its Set
// put on the wire, what it paints, and how a refused, silent or cancelled write ends.
class TstGenSettingsSim : public QObject {
    Q_OBJECT

    static QStringList Hex(const QList<QByteArray>& frames) {
        // Continuous lower-case hex, e.g. "214900000000" for the initialise.
        QStringList out;
        for (const QByteArray& f : frames)
            out << QString::fromLatin1(f.toHex());
        return out;
    }
    // The frames after the firmware read that opens every read.
    static QStringList AfterFirmware(const QList<QByteArray>& frames) {
        // Drops only the leading frames whose command letter is 'V'; any firmware read after the
        // first other frame stays in the list.
        QList<QByteArray> rest = frames;
        while (!rest.isEmpty() && rest.first().mid(1, 1) == "V")
            rest.removeFirst();
        return Hex(rest);
    }
    // Polls every 80 ms until two reads give the same frame count, so a late initialise is
    // counted.
    static void Settle(SimLink& link) {
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }
    static QString Colour(QWidget& w, const char* name) {
        // Reads the widget's "fieldColour" property as text, e.g. "white", "orange" or "red".
        return w.findChild<QWidget*>(name)->property("fieldColour").toString();
    }
    // The window after its opening read on a unit of this kind, frames forgotten.
    static void Open(SimLink& link, std::unique_ptr<frmGenSettings>& window, frmMain& main,
                     const sim::TransponderProfile& profile) {
        // The profile is set before the window is built, since the window reads the unit after
        // construction; the 150 ms wait lets that read start before Settle polls.
        link.setProfile(profile);
        window = std::make_unique<frmGenSettings>(main.objects(), main.sequence(), false);
        QTest::qWait(150);
        Settle(link);
    }
    static void Choose(frmGenSettings& w, const char* combo, const QString& text) {
        auto* box = w.findChild<QComboBox*>(combo);
        const int index = box->findText(text);
        // In a helper, QVERIFY2 returns only from the helper; the failure is still recorded, but
        // the calling test goes on.
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // helper emits it to run the window's change handling.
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
        // Each row lists the reads expected after the firmware read for that firmware: the S
        // family reads more groups, and the variable TAT sits at 0A or 0B.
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
        // The first frame is the firmware read.
        QCOMPARE(seen.first().mid(0, 2), QByteArray("!V"));
        QCOMPARE(AfterFirmware(seen), frames);
        QVERIFY(link.prompter().messages().isEmpty());
        // Every profile opens showing TAT 250.0, white and enabled, with the write button off
        // because nothing has changed yet.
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
        // Forgets the opening read so only the Set's frames are counted.
        link.simulator().clearReceivedFrames();

        Choose(*w, "cboGenTAT", "375.0");
        // Changing the TAT turns only its own field orange and enables the write button.
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("orange"));
        QCOMPARE(Colour(*w, "cboBlock"), QString("white"));
        QVERIFY(Button(*w, "cmdGenWrite0")->isEnabled());
        Button(*w, "cmdGenWrite0")->click();
        Settle(link);

        // The write and the initialise, then every group read back and the initialise.
        const QStringList frames = Hex(link.simulator().receivedFrames());
        QCOMPARE(
            frames.mid(0, 3),
            (QStringList{"2157e00003 02248a", "214900000000", "2152e000000100"}.replaceInStrings(
                " ", "")));
        // Nine frames: the TAT write, the initialise, six group reads, and the closing initialise.
        QCOMPARE(frames.size(), 9);
        QCOMPARE(frames.last(), QString("214900000000"));
        // Memory holds the two bytes the write frame carried.
        QCOMPARE(link.simulator().readMemory(0xE0, 0x0003, 2), QByteArray("\x24\x8A", 2));
        // What was written stays on show, read back.
        QCOMPARE(w->findChild<QComboBox*>("cboGenTAT")->currentText(), QString("375.0"));
        QVERIFY(w->findChild<QComboBox*>("cboGenTAT")->isEnabled());
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("white"));
        QCOMPARE(w->findChild<QLabel*>("staSettingsPanel1")->text(),
                 QString("General parameters written, verified."));
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
        QVERIFY(link.prompter().messages().isEmpty());
    }

    // A refused write is told once and stays orange; the next change is still written.
    // A silent unit is told, then the operator is asked whether to go on; No stops the
    // writes but the unit is still initialised.
    void failedWrites_data() {
        // silent picks the fault kind; letters is the command letter of each frame, in order.
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("letters");
        // The writes, the initialise, then the six groups read back and the initialise.
        QTest::newRow("refused") << false << QStringList{"General Write"}
                                 << QByteArray("WWIRRRRRRI");
        QTest::newRow("silent, then No")
            << true << QStringList{"Communication Error", "General Write", "General Parameters"}
            << QByteArray("WIRRRRRRI");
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
        // Kept to show that on the silent path the block write never reached the unit.
        const QByteArray blockBefore = link.simulator().readMemory(0xE0, 0x0006, 2);
        // Only the first write is affected: in the refused row the second write still goes out and
        // the block is stored.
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
        // The unit is read back after the writes: the TAT it took although its answer was
        // refused or lost shows white; the block never sent stays orange.
        QCOMPARE(link.simulator().readMemory(0xE0, 0x0003, 2), QByteArray("\x24\x8A", 2));
        QCOMPARE(Colour(*w, "cboGenTAT"), QString("white"));
        // The block stays orange only in the silent row, where it was never sent.
        QCOMPARE(Colour(*w, "cboBlock"), silent ? QString("orange") : QString("white"));
        QCOMPARE(w->findChild<QLabel*>("staSettingsPanel1")->text(),
                 QString(silent ? "General parameters written, but the unit does not read them "
                                  "all back as written."
                                : "General parameters written, verified."));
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
        // Fires 300 ms in, during the event loop the Set runs while it waits for the silent reply;
        // checks that the cancel button is showing, then clicks it.
        QTimer::singleShot(300, w.get(), [&w] {
            QVERIFY(!w->findChild<QPushButton*>("cmdProgressCancel")->isHidden());
            w->findChild<QPushButton*>("cmdProgressCancel")->click();
        });
        Button(*w, "cmdGenWrite0")->click();
        Settle(link);

        // Only the one write went out: no initialise and no read-back.
        QCOMPARE(link.simulator().receivedFrames().size(), 1);
        QVERIFY(link.prompter().messages().isEmpty());
        QVERIFY(w->findChild<QPushButton*>("cmdProgressCancel")->isHidden());
        QVERIFY(Button(*w, "cmdGenRead0")->isEnabled());
        // Read and Exit are enabled again after the cancel.
        QVERIFY(Button(*w, "cmdExit0")->isEnabled());
    }

    // In the spanwave scheme a changed interrogation channel goes out through the main
    // window's Set first, then the general writes. When that Set finds nothing to write
    // ("Nothing Written"), the general writes still go out.
    void spanwaveSetRunsTheNavigationSetFirst_data() {
        QTest::addColumn<bool>("navUnchanged");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("letters");
        // A lower-case 'w' is the navigation Set's write and an upper-case 'W' the general write;
        // the filter below keeps both cases.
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
        // The main sequence reads the unit first, so the spanwave values hold navigation scheme 4
        // before the window opens.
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
        // Picks a channel that differs from the current one, 3 or 4.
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
        // The frame writing at 0xE0:0003 goes out once, so the TAT is not written twice.
        QCOMPARE(Hex(link.simulator().receivedFrames()).filter("2157e00003").size(), 1);
        QCOMPARE(link.simulator().readMemory(0xE0, 0x0003, 2), QByteArray("\x24\x8A", 2));
        QCOMPARE(Hex(link.simulator().receivedFrames()).last(), QString("214900000000"));
        // The channel turns white once it has been written and read back.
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
        // In the spanwave scheme the window opens on page picGeneral1.
        QCOMPARE(w->findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("picGeneral1"));
        // Preset 1 is fetched from the same table the button uses, so the expected values match
        // what the click applies.
        const SpanwavePreset preset = spanwavePresets().Preset(1);
        Button(*w, "cmdQuick1")->click();
        QCOMPARE(w->sequence().PresetIndex(), int16_t(1));
        QCOMPARE(main.objects().generalEdit.TAT(), preset.TAT);
        QCOMPARE(main.objects().spanwave.VendrakosIntChan() >= 0, true);
        QCOMPARE(w->findChild<QComboBox*>("cboVendrakosIntChan")->currentText(),
                 spanwavePresets().IntChanText(1));
        // The quick page shows the TAT combo's text followed by " ms".
        QCOMPARE(w->findChild<QLabel*>("lblQuickData2")->text(),
                 w->findChild<QComboBox*>("cboGenTAT")->currentText() + " ms");
        QVERIFY(Button(*w, "cmdQuick1")->font().bold());

        // Leaving with the preset not written asks; Cancel stays, No leaves it unwritten.
        w->show();
        // Each Exit asks once: Cancel keeps the window open (one message), then No closes it with
        // the preset unwritten (two messages).
        link.prompter().queueAnswer(MsgResult::Cancel);
        Button(*w, "cmdExit1")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(link.prompter().messages().size(), 1);
        QCOMPARE(link.prompter().messages()[0].title, QString("General Settings"));
        QVERIFY2(link.prompter().messages()[0].text.contains(spanwavePresets().Caption(1)),
                 qPrintable(link.prompter().messages()[0].text));
        link.prompter().queueAnswer(MsgResult::No);
        Button(*w, "cmdExit1")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(link.prompter().messages().size(), 2);
    }

    // A unit offers only the general parameters its firmware holds; one that holds none
    // says so, and its quick page and presets are not offered.
    void offersOnlyWhatTheUnitHolds_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("noneHeld");
        // Each row names the widgets the unit should show and hide; only the multi-TAT unit holds
        // none, so its lblNotHeld note is visible.
        QTest::newRow("S family: every parameter")
            << sim::TransponderProfile::superBeaconet()
            << QStringList{"cboGenTAT", "txtRelayOnTime", "cboVariableTAT"} << QStringList{}
            << false;
        QTest::newRow("spanwave firmware 2.05: no relay, no variable TAT")
            << sim::TransponderProfile::toneFirmware() << QStringList{"cboGenTAT", "cboBlock"}
            << QStringList{"txtRelayOnTime", "cboVariableTAT"} << false;
        QTest::newRow("multi-TAT unit: none")
            << sim::TransponderProfile::multiTatUnit() << QStringList{}
            << QStringList{"cboGenTAT",     "cboGain0",   "cboBlock",
                           "txtPulseWidth", "cboAddress", "txtAddress"}
            << true;
    }
    void offersOnlyWhatTheUnitHolds() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(bool, noneHeld);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        std::unique_ptr<frmGenSettings> w;
        Open(link, w, main, profile);
        for (const QString& name : shown)
            QVERIFY2(!w->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(w->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
        auto* notHeld = w->findChild<QLabel*>("lblNotHeld");
        QVERIFY(notHeld);
        // The note is visible exactly when the unit holds no general parameters.
        QCOMPARE(!notHeld->isHidden(), noneHeld);
        QVERIFY(link.prompter().messages().isEmpty());
        if (!noneHeld)
            return;
        QVERIFY2(notHeld->text().contains("V2.05D") && notHeld->text().contains("Multi-TAT"),
                 qPrintable(notHeld->text()));
        // With nothing held, the quick set and the write are off while the multi-TAT button stays
        // on.
        QVERIFY(!Button(*w, "cmdQuickSet")->isEnabled());
        QVERIFY(Button(*w, "cmdMultiTATs")->isEnabled());
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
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
        // Moving the focus away from the "12" entry is refused: the focus stays, the field turns
        // red and the write stays off.
        box->setText("12");
        w->findChild<QComboBox*>("cboBlock")->setFocus();
        QTest::qWait(50);
        QVERIFY(box->hasFocus());
        QCOMPARE(Colour(*w, "txtPulseWidth"), QString("red"));
        QVERIFY(!Button(*w, "cmdGenWrite0")->isEnabled());
        // Exit still closes the window with the invalid entry in place.
        Button(*w, "cmdExit0")->click();
        QVERIFY(!w->isVisible());
        // The opening read did reach the simulator.
        QVERIFY(link.simulator().receivedFrames().size() > 0);
    }
};

VUZ_TEST_MAIN(TstGenSettingsSim)
#include "tst_gensettings_sim.moc"
