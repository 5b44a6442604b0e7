/*
 * Checks BuildNavigationDisplay, which turns spanwave parameters, a channel record and a firmware
 * code into the lists, selections, texts and colours of the navigation frames. It also checks
 * ChannelOfEntry, which maps a list entry back to a channel number. The last slot drives a
 * MainSequence through ShowDepthState and reads the depth label and the depth button's enabling
 * back through DepthView. Each data slot feeds its rows to the slot of the same name without the
 * suffix.
 */
#include "params/clsChannel.h"
#include "params/clsSpanwaveParams.h"
#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "tasks/MainView.h"
#include "tasks/NavigationDisplay.h"
#include "tasks/ProgramObjects.h"

#include <QtTest>

namespace {
// Only the lblDepthOnOff field is kept, and every other call is dropped. The colour starts at
// Awaiting, so a label that was never shown differs from one shown as Good or Failed.
struct DepthView : MainView {
    QString text;
    FieldColour colour = FieldColour::Awaiting;
    QMap<QString, ControlState> enabling;
    void ShowField(const QString& f, const QString& t, FieldColour c) override {
        if (f == "lblDepthOnOff") {
            text = t;
            colour = c;
        }
    }
    void ColourField(const QString&, FieldColour) override {}
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    // Each call replaces the whole map, so a test sees only the last enabling applied.
    void ApplyEnabling(const QMap<QString, ControlState>& s) override { enabling = s; }
    void ShowCaption(const QString&) override {}
    void SetHourglass(bool) override {}
    void FocusControl(const QString&) override {}
    void CloseTraceWindow() override {}
};
} // namespace

// What the navigation frames show, and the depth label after the depth window.
class TstNavigation : public QObject {
    Q_OBJECT

private slots:
    // The "none" values select nothing; a value beyond a shorter list selects nothing.
    void selections_data() {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("intChan");
        QTest::addColumn<int>("replyChan");
        QTest::addColumn<int>("intSelected");
        QTest::addColumn<int>("replySelected");
        QTest::addColumn<int>("intCount");
        // Scheme 3 fills both lists, with 18 interrogate channels, and selects the given entries;
        // 19 and 18 lie past them and select nothing. Scheme 4 lists 16 interrogate channels, so
        // 15 is selected but 16 is not.
        QTest::newRow("tone, chosen") << 3 << 17 << 5 << 17 << 5 << 18;
        QTest::newRow("tone, none") << 3 << 19 << 18 << -1 << -1 << 18;
        QTest::newRow("spanwave, sixteen channels") << 4 << 16 << 18 << -1 << -1 << 16;
        QTest::newRow("spanwave, chosen") << 4 << 15 << 18 << 15 << -1 << 16;
    }
    void selections() {
        QFETCH(int, scheme);
        QFETCH(int, intChan);
        QFETCH(int, replyChan);
        QFETCH(int, intSelected);
        QFETCH(int, replySelected);
        QFETCH(int, intCount);
        clsSpanwaveParams sw;
        sw.setNavScheme(scheme);
        sw.setVendrakosIntChan(intChan);
        sw.setVendrakosReplyChan(replyChan);
        const NavigationDisplay d = BuildNavigationDisplay(sw, clsChannel(), 0);
        QCOMPARE(d.intChans.items.size(), intCount);
        QCOMPARE(d.intChans.selected, intSelected);
        QCOMPARE(d.replyChans.selected, replySelected);
        // Of these rows only scheme 3 gets a reply list, so the spanwave rows expect -1 on an
        // empty list.
        QCOMPARE(d.replyChans.items.isEmpty(), scheme != 3);
    }

    // With firmware 300, serial-link channel 11 is selected as "B11 (Square)", the dual-mode value
    // 255 selects entry 0, "Not Set", and endcap channel 12 is given as plain text rather than as
    // a list.
    void channelLists() {
        clsSpanwaveParams sw;
        sw.setNavScheme(1);
        clsChannel ch;
        ch.setRS232Chan(11);
        ch.setDualModeChan(255);
        ch.setEndcapChan(12);
        const int16_t fw = 300; // the main channel table for both lists
        const NavigationDisplay d = BuildNavigationDisplay(sw, ch, fw);
        QCOMPARE(d.programmed.items.value(d.programmed.selected), QString("B11 (Square)"));
        QCOMPARE(d.dualMode.selected, 0);
        QCOMPARE(d.dualMode.items.value(0), QString("Not Set"));
        QCOMPARE(d.endcapText, QString("B12"));
        // Channel 0 is listed as "00" where it reads back as a channel (dual mode), not as
        // the serial-link channel; illegal channels are not listed.
        QCOMPARE(d.dualMode.items.value(1), QString("00"));
        QCOMPARE(d.programmed.items.value(0), QString("B01"));
        QCOMPARE(d.programmed.items.indexOf("B66"), -1);
        // A channel of -1 matches no entry, so the programmed list selects nothing.
        ch.setRS232Chan(-1);
        QCOMPARE(BuildNavigationDisplay(sw, ch, fw).programmed.selected, -1);
    }

    // Every entry a list offers reads back as a channel on that firmware, and the lists
    // offer exactly the channels of the firmware's table.
    void listsFollowTheFirmwaresTable_data() {
        QTest::addColumn<int>("fw");
        QTest::addColumn<QStringList>("programmed");
        QTest::addColumn<int>("programmedCount");
        QTest::addColumn<int>("dualCount");
        // 1 to 3 only; with no dual-mode table a dual-mode channel reads back as unknown,
        // never refused.
        QTest::newRow("small plan (Vers2.05D)")
            << 354 << QStringList{"B01", "B02", "B03"} << 3 << 72;
        // 14 HPR300 and 56 HPR400 channels; dual mode adds channel 0.
        QTest::newRow("main plan") << 300 << QStringList{"B01", "B02"} << 70 << 72;
    }
    // Every programmed entry is fed back through clsChannel::ValidCheck as a serial-link channel
    // for the same firmware. A non-zero result fails the row and names the entry.
    void listsFollowTheFirmwaresTable() {
        QFETCH(int, fw);
        QFETCH(QStringList, programmed);
        QFETCH(int, programmedCount);
        QFETCH(int, dualCount);
        clsSpanwaveParams sw;
        sw.setNavScheme(1);
        const NavigationDisplay d = BuildNavigationDisplay(sw, clsChannel(), int16_t(fw));
        QCOMPARE(d.programmed.items.mid(0, programmed.size()), programmed);
        QCOMPARE(d.programmed.items.size(), programmedCount);
        QCOMPARE(d.dualMode.items.size(), dualCount);
        for (const QString& entry : d.programmed.items) {
            clsChannel readBack;
            QVERIFY2(readBack.ValidCheck(entry, clsChannel::SerialLink, int16_t(fw)) == 0,
                     qPrintable(entry));
        }
    }

    // The address "401" gives the four-digit text "0401" in colour 0xFFFFFF, and "4a01", which has
    // a non-digit, gives "Invalid" in 0x0000FF. Channel type 2 passes through unchanged, while
    // reply type 7 falls to 0.
    void addressAndOptions() {
        clsSpanwaveParams sw;
        sw.setNavScheme(2);
        sw.setChanType(2);
        sw.setReplyType(7); // not a reply type: neither option is shown checked
        sw.setSpanwaveType(1);
        sw.setCmdAddressString("401");
        NavigationDisplay d = BuildNavigationDisplay(sw, clsChannel(), 0);
        QCOMPARE(d.addressText, QString("0401"));
        QCOMPARE(d.addressColour, 0xFFFFFF);
        QCOMPARE(d.chanType, 2);
        QCOMPARE(d.replyType, 0);
        sw.setCmdAddressString("4a01");
        d = BuildNavigationDisplay(sw, clsChannel(), 0);
        QCOMPARE(d.addressText, QString("Invalid"));
        QCOMPARE(d.addressColour, 0x0000FF);
    }

    void channelOfEntry_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("channel");
        QTest::newRow("HPR300") << "B11 (Square)" << 11;
        QTest::newRow("zero") << "00" << 0;
        QTest::newRow("not set") << "Not Set" << 255;
        QTest::newRow("nothing") << "" << -1;
    }
    // "B11 (Square)" gives 11, "00" gives 0, and "Not Set" gives 255, the value that selects entry
    // 0 of the dual-mode list; an empty entry gives -1.
    void channelOfEntry() {
        QFETCH(QString, entry);
        QFETCH(int, channel);
        QCOMPARE(int(ChannelOfEntry(entry)), channel);
    }

    void depthLabelAfterTheDepthWindow_data() {
        QTest::addColumn<int>("onOff");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("depthEnabled");
        QTest::newRow("on") << 1 << "ON" << false << true;
        QTest::newRow("off") << 0 << "OFF" << false << true;
        QTest::newRow("status on") << 3 << "Status ON" << false << true;
        QTest::newRow("not fitted") << 4 << "Not fitted" << false << false;
        QTest::newRow("other") << 2 << "Invalid" << true << true;
    }
    // Each row ends at one depth state and checks three things: the label text, whether the label
    // has the Failed colour, and whether the depth button is enabled both in the sequence and in
    // the view's map. Only state 4 disables it, and only state 2 is shown as Invalid in Failed.
    void depthLabelAfterTheDepthWindow() {
        QFETCH(int, onOff);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(bool, depthEnabled);
        FakeServices services;
        services.settings.Defaults();
        DepthView view;
        ProgramObjects objects;
        MainSequence seq(view, objects);
        seq.setAvailableCommands({"cmdDepth"});
        objects.firmware.setFWVersion(400);
        // The depth window was opened from an enabled depth button; state 3 keeps it enabled.
        if (onOff != 3) {
            // A first pass at state 3 leaves the depth button enabled, so the second call shows
            // the change from there; the row for 3 needs no first pass.
            objects.depth.setOnOff(3);
            seq.ShowDepthState();
        }
        objects.depth.setOnOff(int16_t(onOff));
        seq.ShowDepthState();
        QCOMPARE(view.text, text);
        QCOMPARE(view.colour == FieldColour::Failed, red);
        QCOMPARE(seq.DepthEnabled(), depthEnabled);
        QCOMPARE(view.enabling["cmdDepth"].enabled, depthEnabled);
    }
};

VUZ_TEST_GUILESS_MAIN(TstNavigation)
#include "tst_navigation.moc"
