/*
 * Drives the main window's Get Status, Get, Get Voltage, Set and reset against a simulated
 * transponder through a SimLink, then checks the frames the simulator received and what the window
 * shows. Helpers build expected frames in the layout the unit receives, reduce received frames to
 * their letters or to the writes before the closing Get, and read label text, colour and combo
 * state. Most tests run ReadUnit first, so the frames they check belong only to the command under
 * test. The ScriptedPrompter is given answers before the command that asks, and it records every
 * message shown. Data rows carry profiles, edits as callables and expected frames.
 */
#include "core/Services.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using NavEdit = std::function<void(frmMain&)>;
// QTest::addColumn needs each column type registered as a metatype, so a row can carry a whole
// profile, an edit to apply to the window after the read, or a dialog answer.
Q_DECLARE_METATYPE(sim::TransponderProfile)
Q_DECLARE_METATYPE(NavEdit)
Q_DECLARE_METATYPE(MsgResult)

// The main window's reads and its Set against the bench simulator, through the real port,
// clock and link: which frames reach the unit, in which order, and what the window shows.
class TstMainSetSim : public QObject {
    Q_OBJECT

    using Edit = NavEdit;

    // Differs from the tone firmware profile only in rs232Channel, and getStatusShowsEachFamily
    // expects navigation group 2 with B12 selected for it.
    static sim::TransponderProfile HprUnit() {
        sim::TransponderProfile p = sim::TransponderProfile::toneFirmware();
        p.rs232Channel = 0x12; // an HPR400 channel: the HPR scheme
        return p;
    }

    // Builds '!', the letter, three header bytes, a length byte from data.size(), then the data.
    // For example, Frame('W', 0xE0, 0x00, 0x01, Bytes({0x01})) is seven bytes, with length 1 and
    // data 0x01. The closing initialise, Bytes({'!', 'I', 0, 0, 0, 0}), is the same as Frame('I',
    // 0, 0, 0, {}).
    static QByteArray Frame(char letter, quint8 b3, quint8 b4, quint8 b5, const QByteArray& data) {
        QByteArray f;
        f += '!';
        f += letter;
        f += char(b3);
        f += char(b4);
        f += char(b5);
        f += char(data.size());
        return f + data;
    }
    // Each int is narrowed to one char. The tests pass only byte values and ASCII letters, so each
    // value lands as written.
    static QByteArray Bytes(std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values)
            b += char(v);
        return b;
    }
    // The writes the unit saw: the frames before the closing Get's firmware read.
    static QList<QByteArray> Writes(const QList<QByteArray>& frames) {
        QList<QByteArray> out;
        // Scans in order and stops at the first frame whose letter is 'V'. If no 'V' arrives,
        // every frame counts as a write. If the first frame is 'V', or nothing was received, the
        // list is empty.
        for (const QByteArray& f : frames) {
            // For a frame shorter than two bytes, mid(1, 1) is empty, so such a frame is kept as a
            // write instead of ending the scan.
            if (f.mid(1, 1) == "V")
                break;
            out << f;
        }
        return out;
    }
    // Joins byte 1 of each frame, so a whole exchange reads as one string such as "VIrrRI". A
    // one-byte frame adds nothing.
    static QByteArray Letters(const QList<QByteArray>& frames) {
        QByteArray out;
        for (const QByteArray& f : frames)
            out += f.mid(1, 1);
        return out;
    }
    // Gives the titles of every message the prompter recorded, in the order shown. Tests compare
    // this list with the dialogs they expect.
    static QStringList Titles(const ScriptedPrompter& p) {
        QStringList out;
        for (const auto& m : p.messages())
            out << m.title;
        return out;
    }
    // The label must exist under that object name, because the lookup result is used without a
    // check.
    static QString Text(frmMain& w, const QString& name) {
        return w.findChild<QLabel*>(name)->text();
    }
    // Reads the label's "fieldColour" property. These tests expect "white" for a value that was
    // read and "red" for one whose read failed.
    static QString Colour(frmMain& w, const QString& name) {
        return w.findChild<QLabel*>(name)->property("fieldColour").toString();
    }
    static QString Current(frmMain& w, const QString& combo) {
        return w.findChild<QComboBox*>(combo)->currentText();
    }
    // Both conditions must hold: a command that left Cancel showing, or Get Status disabled, fails
    // the check.
    static bool Idle(frmMain& w) {
        return w.findChild<QPushButton*>("cmdCancel")->isHidden() &&
               w.findChild<QPushButton*>("cmdStatus")->isEnabled();
    }
    // The frame shown: the one navigation frame that is not hidden.
    static int SchemeShown(frmMain& w) {
        // Gives 0 to 4 when exactly one fraNavScheme group is visible, -1 when none is, and -2 as
        // soon as a second visible group is found. For example, with groups 1 and 3 visible, shown
        // goes from -1 to 1 to -2, so a test that expects one index fails when groups overlap.
        int shown = -1;
        for (int i = 0; i <= 4; ++i)
            if (!w.findChild<QGroupBox*>(QString("fraNavScheme%1").arg(i))->isHidden())
                shown = shown == -1 ? i : -2;
        return shown;
    }

    // The unit takes the last frame (the initialise command) a little after it was sent; on a
    // busy machine a quarter of a second without a new frame means the command is over.
    static void Settle(SimLink& link) {
        int count = -1;
        // Starting from -1 makes the first pass always wait. Each later pass compares the size
        // after a 250 ms wait with the size before it, and the loop stops once a wait adds no
        // frame.
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(250);
        }
    }

    // A window after Get Status on the unit, with the frames of that read forgotten.
    static void ReadUnit(SimLink& link, frmMain& w, const sim::TransponderProfile& profile) {
        link.setProfile(profile);
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        // Clearing only after Settle means the trailing initialise of Get Status is gone too.
        // Writes and Letters then see just the command the test runs next.
        link.simulator().clearReceivedFrames();
    }

private slots:
    // Each row gives the profile, the one navigation group expected visible, a combo with its
    // expected current text (an empty name skips that check), the expected address, and whether
    // Set is enabled.
    void getStatusShowsEachFamily_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("setEnabled");

        QTest::newRow("tone firmware, channel lists")
            << sim::TransponderProfile::superBeaconet() << 1 << "cboProgrammedChan"
            << "B03"
            << "" << true;
        // Test firmware has no spanwave support yet takes part in the scheme choice, which
        // nothing read sets: no frame is shown.
        QTest::newRow("test mode") << sim::TransponderProfile::testMode() << 0 << ""
                                   << ""
                                   << "" << true;
        QTest::newRow("spanwave firmware, HPR scheme") << HprUnit() << 2 << "cboHPRChan"
                                                       << "B12"
                                                       << "0101" << true;
        QTest::newRow("spanwave firmware, Vendrakos tone")
            << sim::TransponderProfile::toneFirmware() << 3 << "cboVendrakosReplyChan"
            << "MF0"
            << "0101" << true;
        // This is the only row that expects Set disabled after the read.
        QTest::newRow("spanwave firmware, Vendrakos spanwave")
            << sim::TransponderProfile::spanwaveFirmware() << 4 << "cboVendrakosIntChan"
            << "CIF"
            << "0101" << false;
    }
    // After a plain Get Status, no message may appear, firmware and voltage must be marked read,
    // the depth must be known, and only the expected navigation group may show.
    void getStatusShowsEachFamily() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(int, scheme);
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, address);
        QFETCH(bool, setEnabled);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, profile);

        // Joining the titles into the failure text shows which dialogs appeared whenever the list
        // is not empty.
        QVERIFY2(link.prompter().messages().isEmpty(),
                 qPrintable(Titles(link.prompter()).join(",")));
        QCOMPARE(Colour(w, "lblFirmware"), QString("white"));
        QCOMPARE(Colour(w, "lblVoltage"), QString("white"));
        QVERIFY2(Text(w, "lblVoltage").endsWith("Volts"), qPrintable(Text(w, "lblVoltage")));
        QVERIFY(Text(w, "lblDepthOnOff") != "Unknown");
        QCOMPARE(SchemeShown(w), scheme);
        if (!list.isEmpty())
            QCOMPARE(Current(w, list), entry);
        // Group 4 shows the address as a label, so txtAddress is checked only for the other
        // groups, and only when the row gives an address.
        if (scheme == 4)
            QCOMPARE(Text(w, "lblAddr"), address);
        else if (!address.isEmpty())
            QCOMPARE(w.findChild<QLineEdit*>("txtAddress")->text(), address);
        QCOMPARE(w.findChild<QPushButton*>("cmdSet")->isEnabled(), setEnabled);
        QVERIFY(w.findChild<QPushButton*>("cmdRead")->isEnabled());
        QVERIFY(Idle(w));
    }

    // The channel-list unit's dual-mode list opens with "Not Set", which is also what is selected.
    // The programmed list starts at B01 and leaves out B10.
    void getStatusFillsTheChannelScheme() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::superBeaconet());
        auto* dual = w.findChild<QComboBox*>("cboDualModeChan");
        QCOMPARE(dual->itemText(0), QString("Not Set"));
        QCOMPARE(dual->currentText(), QString("Not Set"));
        QCOMPARE(Text(w, "lblEndcap"), QString("B01"));
        auto* programmed = w.findChild<QComboBox*>("cboProgrammedChan");
        // Channel 0 reads back as a dual-mode channel, never as the serial-link channel.
        QCOMPARE(dual->itemText(1), QString("00"));
        QCOMPARE(programmed->itemText(0), QString("B01"));
        QVERIFY(programmed->findText("B11 (Square)") >= 0);
        QCOMPARE(programmed->findText("B10"), -1); // not an HPR channel
    }

    void getReadsTheNavigationAlone() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::toneFirmware());
        // The frames of ReadUnit were cleared, so receivedFrames holds only what Get sent.
        w.findChild<QPushButton*>("cmdRead")->click();
        Settle(link);
        // Firmware, initialise, code word, parameter block, serial-link channel, initialise.
        QCOMPARE(Letters(link.simulator().receivedFrames()), QByteArray("VIrrRI"));
        QCOMPARE(SchemeShown(w), 3);
        QVERIFY(w.findChild<QPushButton*>("cmdSet")->isEnabled());
    }

    void getVoltage_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("colour");
        QTest::newRow("battery type first") << sim::TransponderProfile::toneFirmware()
                                            << QByteArray("VRIvI") << QStringList() << "white";
        QTest::newRow("voltage only") << sim::TransponderProfile::superBeaconet()
                                      << QByteArray("VvI") << QStringList() << "white";
    }
    // GetVoltage runs on a window that has done no Get Status before, so its own firmware read
    // comes first in every row.
    void getVoltage() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(QByteArray, letters);
        QFETCH(QStringList, titles);
        QFETCH(QString, colour);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(profile);
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.sequence().GetVoltage();
        Settle(link);
        QCOMPARE(Letters(link.simulator().receivedFrames()), letters);
        QCOMPARE(Titles(link.prompter()), titles);
        QCOMPARE(Colour(w, "lblVoltage"), colour);
        if (colour == "red")
            QCOMPARE(Text(w, "lblVoltage"), QString("Invalid"));
    }

    // One failed read marks its own field; the reads after it still run.
    void linkFailureMarksOnlyItsField() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        // Only the first reply to an A frame is withheld. The queued Ok is there for a message box
        // the failed read may raise, so the test does not wait on a dialog.
        link.simulator().injectFault(sim::Fault::noReply(1).only("A"));
        link.prompter().queueAnswer(MsgResult::Ok);
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        // The checks run as soon as GetStatus returns, with no Settle. The later reads still ran,
        // which is why their fields show white and the scheme group still shows.
        w.sequence().GetStatus();
        QCOMPARE(Colour(w, "lblTxFirmware"), QString("red"));
        QCOMPARE(Colour(w, "lblTypeNumber"), QString("white"));
        QCOMPARE(Colour(w, "lblSerialNumber"), QString("white"));
        QCOMPARE(Colour(w, "lblVoltage"), QString("white"));
        QCOMPARE(SchemeShown(w), 3);
        QVERIFY(Idle(w));
    }

    // Each row reads a unit, applies an edit, and lists in order the frames Set must write before
    // its closing Get. The shared frames are the initialise, the address and channel writes for
    // 0101, and the code word for 0101.
    void setWritesTheChangedGroupsInOrder_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QList<QByteArray>>("writes");

        const QByteArray init = Bytes({'!', 'I', 0, 0, 0, 0});
        const QByteArray address01 = Frame('W', 0xE0, 0x00, 0x01, Bytes({0x01}));
        const QByteArray channel01 = Frame('W', 0xE0, 0x00, 0x09, Bytes({0x01}));
        const QByteArray codeword0101 = Frame('w', 0x80, 0x00, 0x00, Bytes({0x20, 0x11}));
        // The parameter block is checked by its header and length here; its bytes belong to
        // the parameter tests.
        const QByteArray block = QByteArray("!w\0\0\0\x14", 6);

        // Changing the scheme writes, in order: the F frame, the code word, the parameter block,
        // address, channel, a W to offset 5, then the initialise. This row and the next differ
        // only in the byte of that offset-5 write.
        QTest::newRow("HPR to tone") << HprUnit() << Edit([](frmMain& w) {
            w.sequence().ChooseChanScheme(1);
            w.sequence().IntChanChosen(0);
            w.sequence().ReplyChanChosen(1);
        }) << QList<QByteArray>{Frame('F', 0, 0, 0, Bytes({0x10})),
                                codeword0101,
                                block,
                                address01,
                                channel01,
                                Frame('W', 0xE0, 0x00, 0x05, Bytes({0x64})),
                                init};
        QTest::newRow("tone to spanwave")
            << sim::TransponderProfile::toneFirmware()
            << Edit([](frmMain& w) { w.sequence().ChooseReplyType(2); })
            << QList<QByteArray>{Frame('F', 0, 0, 0, Bytes({0x10})),
                                 codeword0101,
                                 block,
                                 address01,
                                 channel01,
                                 Frame('W', 0xE0, 0x00, 0x05, Bytes({0xC8})),
                                 init};
        // Moving to HPR writes no parameter block and no offset-5 byte. The F frame carries 0x13
        // for B13, and the same byte appears in the "HPR, channel" row.
        QTest::newRow("tone to HPR")
            << sim::TransponderProfile::toneFirmware() << Edit([](frmMain& w) {
                   w.sequence().ChooseChanScheme(2);
                   w.sequence().HPRChanChosen("B13");
               })
            << QList<QByteArray>{Frame('F', 0, 0, 0, Bytes({0x13})), codeword0101, address01,
                                 channel01, init};
        // With address 0302, the second byte of the code word becomes 0x32 instead of 0x11, and
        // the writes to offsets 1 and 9 carry 0x03 and 0x02. For 0101, both carry 0x01.
        QTest::newRow("tone, address")
            << sim::TransponderProfile::toneFirmware()
            << Edit([](frmMain& w) { w.sequence().AddressEdited("0302"); })
            << QList<QByteArray>{Frame('w', 0x80, 0x00, 0x00, Bytes({0x20, 0x32})),
                                 Frame('W', 0xE0, 0x00, 0x01, Bytes({0x03})),
                                 Frame('W', 0xE0, 0x00, 0x09, Bytes({0x02})), init};
        // A reply-channel change alone rewrites only the parameter block, then initialises. The
        // spanwave interrogation-channel row below is the same.
        QTest::newRow("tone, reply channel")
            << sim::TransponderProfile::toneFirmware()
            << Edit([](frmMain& w) { w.sequence().ReplyChanChosen(2); })
            << QList<QByteArray>{block, init};
        QTest::newRow("HPR, channel")
            << HprUnit() << Edit([](frmMain& w) { w.sequence().HPRChanChosen("B13"); })
            << QList<QByteArray>{Frame('F', 0, 0, 0, Bytes({0x13})), address01, channel01, init};
        QTest::newRow("HPR, address")
            << HprUnit() << Edit([](frmMain& w) { w.sequence().AddressEdited("0302"); })
            << QList<QByteArray>{Frame('w', 0x80, 0x00, 0x00, Bytes({0x20, 0x32})),
                                 Frame('W', 0xE0, 0x00, 0x01, Bytes({0x03})),
                                 Frame('W', 0xE0, 0x00, 0x09, Bytes({0x02})), init};
        QTest::newRow("spanwave, interrogation channel")
            << sim::TransponderProfile::spanwaveFirmware()
            << Edit([](frmMain& w) { w.sequence().IntChanChosen(3); })
            << QList<QByteArray>{block, init};
        // On the channel-list unit, a programmed channel goes out as one F frame carrying 0x05 for
        // B05. A dual-mode channel goes out as one W frame to a different area.
        QTest::newRow("channel lists, programmed channel")
            << sim::TransponderProfile::superBeaconet() << Edit([](frmMain& w) {
                   auto* list = w.findChild<QComboBox*>("cboProgrammedChan");
                   list->setCurrentIndex(list->findText("B05"));
               })
            << QList<QByteArray>{Frame('F', 0, 0, 0, Bytes({0x05})), init};
        QTest::newRow("channel lists, dual-mode channel")
            << sim::TransponderProfile::superBeaconet() << Edit([](frmMain& w) {
                   auto* list = w.findChild<QComboBox*>("cboDualModeChan");
                   list->setCurrentIndex(list->findText("B12"));
               })
            << QList<QByteArray>{Frame('W', 0xA0, 0x04, 0x07, Bytes({0x12})), init};
    }
    // Runs a Set after the row's edit and compares the writes frame by frame. It then checks that
    // the closing Get left no message, the remembered values equal to those shown, and the window
    // idle.
    void setWritesTheChangedGroupsInOrder() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(Edit, edit);
        QFETCH(QList<QByteArray>, writes);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, profile);
        edit(w);

        // True here, when the writes were accepted. The refused, cancelled and invalid cases below
        // expect false.
        QVERIFY(w.sequence().SetNavParams());

        // Settle waits out the closing Get's frames, so the frame list is complete before it is
        // read.
        Settle(link);

        const QList<QByteArray> frames = link.simulator().receivedFrames();
        const QList<QByteArray> seen = Writes(frames);
        QCOMPARE(seen.size(), writes.size());
        for (int i = 0; i < writes.size(); ++i) {
            // A six-byte expected frame with letter 'w' is only the block header. Its length byte
            // is 0x14, which is 20 data bytes, so the received frame must be 6 + 20 = 26 bytes.
            // The code word is also 'w' but eight bytes long, so it is compared whole.
            const QByteArray& want = writes[i];
            // The parameter block is compared by its header and its length.
            if (want.size() == 6 && want.at(1) == 'w')
                QVERIFY2(seen[i].startsWith(want) && seen[i].size() == 26,
                         qPrintable(seen[i].toHex()));
            else
                QVERIFY2(seen[i] == want, qPrintable(QString::number(i) + ": " + seen[i].toHex()));
        }
        // The closing Get read the unit back, and the window shows what it now holds.
        QVERIFY(frames.size() > writes.size());
        QVERIFY2(link.prompter().messages().isEmpty(),
                 qPrintable(Titles(link.prompter()).join(",")));
        // The values the window remembers from the closing Get's read match what it now shows.
        QCOMPARE(w.sequence().Remembered(), w.sequence().CurrentNavValues());
        QVERIFY(w.findChild<QPushButton*>("cmdRead")->isEnabled());
        QVERIFY(Idle(w));
    }

    // The change from HPR to tone ends at the first write that is not acknowledged.
    void setStopsAtTheFirstRefusedWrite_data() {
        QTest::addColumn<QByteArray>("refused");
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<QString>("title");
        // A wrong ack stops the writes at the refused frame, so the letters end with it. The code
        // word and the block are both 'w': refusing 'w' stops at the code word ("Fw"), while
        // refusing 'W' lets both through ("FwwW").
        QTest::newRow("serial-link channel")
            << QByteArray("F") << QByteArray("F") << "Invalid HPR Channel Write";
        QTest::newRow("code word")
            << QByteArray("w") << QByteArray("Fw") << "Invalid Spanwave Codeword Write";
        QTest::newRow("address code")
            << QByteArray("W") << QByteArray("FwwW") << "Invalid Address-Code Write";
    }
    // Each refused write ends in a single warning whose title names that write, and the window
    // comes back idle.
    void setStopsAtTheFirstRefusedWrite() {
        QFETCH(QByteArray, refused);
        QFETCH(QByteArray, letters);
        QFETCH(QString, title);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, HprUnit());
        w.sequence().ChooseChanScheme(1);
        w.sequence().IntChanChosen(0);
        w.sequence().ReplyChanChosen(1);
        // The fault is injected after ReadUnit, so the read that sets up the window is unaffected.
        link.simulator().injectFault(sim::Fault::wrongAck("X", 1).only(refused));

        QVERIFY(!w.sequence().SetNavParams());

        Settle(link);

        QCOMPARE(Letters(Writes(link.simulator().receivedFrames())), letters);
        QCOMPARE(Titles(link.prompter()), QStringList{title});
        QCOMPARE(link.prompter().messages()[0].icon, MsgIcon::Warning);
        QVERIFY(Idle(w));
    }

    void setWithoutChangeWritesNothing() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::toneFirmware());
        QVERIFY(!w.sequence().SetNavParams());
        Settle(link);
        // Zero holds whether the Set sent nothing at all or went straight to a Get whose first
        // frame is V.
        QCOMPARE(Writes(link.simulator().receivedFrames()).size(), 0);
        QCOMPARE(link.prompter().messages().size(), 1);
        const auto& m = link.prompter().messages()[0];
        QCOMPARE(m.title, QString("Nothing Written"));
        QCOMPARE(m.text, QString("No parameters were changed since the last Read,\r\nso the Set "
                                 "operation did not take place"));
        QVERIFY(w.findChild<QPushButton*>("cmdSet")->isEnabled());
    }

    // Each edit breaks one rule that Set checks before it writes: a five-digit address, the HPR
    // scheme chosen with no HPR channel, a reply or interrogation channel of index -1, or equal
    // interrogation and reply channels.
    void setValidation_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("title");
        QTest::newRow("address") << sim::TransponderProfile::toneFirmware()
                                 << Edit([](frmMain& w) { w.sequence().AddressEdited("12345"); })
                                 << "Invalid Address";
        QTest::newRow("HPR channel")
            << sim::TransponderProfile::toneFirmware()
            << Edit([](frmMain& w) { w.sequence().ChooseChanScheme(2); }) << "Invalid HPR Channel";
        QTest::newRow("reply channel") << sim::TransponderProfile::toneFirmware()
                                       << Edit([](frmMain& w) { w.sequence().ReplyChanChosen(-1); })
                                       << "Invalid Reply Channel";
        QTest::newRow("interrogation channel")
            << sim::TransponderProfile::toneFirmware()
            << Edit([](frmMain& w) { w.sequence().IntChanChosen(-1); })
            << "Invalid Vendrakos Interrogation Channel";
        QTest::newRow("same channels")
            << sim::TransponderProfile::toneFirmware() << Edit([](frmMain& w) {
                   w.sequence().IntChanChosen(1);   // MF0
                   w.sequence().ReplyChanChosen(0); // MF0
               })
            << "Interrogation and Reply Channels are the same";
    }
    // Validation fails before any frame goes out, shows exactly one message, and leaves Set
    // enabled for another try.
    void setValidation() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(Edit, edit);
        QFETCH(QString, title);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, profile);
        edit(w);
        QVERIFY(!w.sequence().SetNavParams());
        Settle(link);
        QCOMPARE(Titles(link.prompter()), QStringList{title});
        QCOMPARE(Writes(link.simulator().receivedFrames()).size(), 0);
        QVERIFY(w.findChild<QPushButton*>("cmdSet")->isEnabled());
    }

    // An address of 3301 asks OK/Cancel before anything is sent. Cancel ends the Set there, and OK
    // writes a code word whose first byte differs from that of 0101.
    void highAddressAsksFirst() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::toneFirmware());
        w.sequence().AddressEdited("3301");
        link.prompter().queueAnswer(MsgResult::Cancel);
        QVERIFY(!w.sequence().SetNavParams());
        Settle(link);
        QCOMPARE(link.prompter().messages().size(), 1);
        const auto& m = link.prompter().messages()[0];
        QCOMPARE(m.title, QString("Transponder Address"));
        QVERIFY(m.text.startsWith(
            "NOTE: Address Codes greater than 15XX are only compatable with\n      command"));
        QCOMPARE(m.buttons, MsgButtons::OkCancel);
        // The whole frame list is empty, not only the writes, so the Cancel also stopped the
        // closing Get.
        QVERIFY(link.simulator().receivedFrames().isEmpty());

        link.prompter().queueAnswer(MsgResult::Ok);
        QVERIFY(w.sequence().SetNavParams());
        Settle(link);
        QCOMPARE(Writes(link.simulator().receivedFrames()).value(0),
                 Frame('w', 0x80, 0x00, 0x00, Bytes({0x22, 0x11})));
    }

    // A unit whose spanwave type is not IRS is offered IRS before every Set. Yes makes its
    // address 00 invalid; No keeps the type and carries on.
    void spanwaveTypeQuestion_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("letters");
        // After Yes, the address check fails and nothing is written. After No, the reply-channel
        // change writes its parameter block and initialises.
        QTest::newRow("yes") << MsgResult::Yes
                             << QStringList{"Spanwave Type NOT IRS", "Invalid Address"}
                             << QByteArray();
        QTest::newRow("no") << MsgResult::No << QStringList{"Spanwave Type NOT IRS"}
                            << QByteArray("wI");
    }
    void spanwaveTypeQuestion() {
        QFETCH(MsgResult, answer);
        QFETCH(QStringList, titles);
        QFETCH(QByteArray, letters);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        // Spanwave type 2, address 0, channel 5.
        link.simulator().writeMemory(0x80, 0x0000, Bytes({0x2C, 0x05}), true);
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.sequence().GetStatus();
        Settle(link);
        link.simulator().clearReceivedFrames();
        w.sequence().ReplyChanChosen(2);
        link.prompter().queueAnswer(answer);

        // The result goes unchecked, because the titles and letters already tell the two answers
        // apart.
        w.sequence().SetNavParams();
        Settle(link);

        QCOMPARE(Titles(link.prompter()), titles);
        QCOMPARE(link.prompter().messages()[0].icon, MsgIcon::Question);
        QCOMPARE(link.prompter().messages()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(Letters(Writes(link.simulator().receivedFrames())), letters);
        // Neither answer touched these two bytes, so they still hold the values written before the
        // read.
        QCOMPARE(link.simulator().readMemory(0x80, 0x0000, 2, true), Bytes({0x2C, 0x05}));
        QVERIFY(Idle(w));
    }

    void cancelDuringAWrite() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, HprUnit());
        // Kept to show afterwards that the cancelled Set left this memory as it was.
        const QByteArray memoryRead = link.simulator().readMemory(0x80, 0x0000, 2, true);
        w.sequence().ChooseChanScheme(1);
        w.sequence().IntChanChosen(0);
        w.sequence().ReplyChanChosen(1);
        // Taken after the edits and before the Set, to show later that the window no longer holds
        // them.
        const auto edited = w.sequence().Report().navigation;
        link.simulator().injectFault(sim::Fault::noReply(1).only("w"));
        // The code word write goes unanswered, and this click lands about 300 ms into the Set,
        // while that write is still waiting.
        QTimer::singleShot(300, &w, [&w] { w.findChild<QPushButton*>("cmdCancel")->click(); });

        QVERIFY(!w.sequence().SetNavParams());

        Settle(link);

        // The Set stopped at the code word: no later write and no initialise before the
        // closing Get, which still ran and shows the unit as it is, not the edits.
        const QList<QByteArray> frames = link.simulator().receivedFrames();
        QCOMPARE(Letters(Writes(frames)), QByteArray("Fw"));
        QVERIFY(frames.size() > 2);
        // The third frame, the one straight after F and w, must be the closing Get's firmware
        // read.
        QCOMPARE(frames[2].mid(1, 1), QByteArray("V"));
        // The closing Get still ends with its own initialise, even though the Set's initialise
        // never went out.
        QCOMPARE(Letters(frames).right(1), QByteArray("I"));
        QCOMPARE(link.simulator().readMemory(0x80, 0x0000, 2, true), memoryRead);
        QVERIFY(link.prompter().messages().isEmpty());
        QVERIFY(Idle(w));
        QVERIFY(w.findChild<QPushButton*>("cmdSet")->isEnabled());
        // What the window shows is the unit (the serial-link channel that did go out
        // included), not the edits: a fresh read shows the same.
        const auto shown = w.sequence().Report().navigation;
        // At least one of the scheme, the channels or the address must differ from the edits.
        QVERIFY(!(shown.intChans == edited.intChans && shown.replyChans == edited.replyChans &&
                  shown.scheme == edited.scheme && shown.addressText == edited.addressText));
        // A fresh Get must show the same values as the closing Get did.
        w.sequence().Get();
        Settle(link);
        const auto again = w.sequence().Report().navigation;
        QCOMPARE(again.scheme, shown.scheme);
        QCOMPARE(again.intChans, shown.intChans);
        QCOMPARE(again.replyChans, shown.replyChans);
        QCOMPARE(again.addressText, shown.addressText);
    }

    void cancelDuringARead() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        link.simulator().injectFault(sim::Fault::noReply(1).only("A"));
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        QTimer::singleShot(300, &w, [&w] { w.findChild<QPushButton*>("cmdCancel")->click(); });
        w.sequence().GetStatus();
        Settle(link);

        // Only the firmware read and the unanswered A went out: the Cancel stopped Get Status
        // before any later read.
        QCOMPARE(Letters(link.simulator().receivedFrames()), QByteArray("VA"));
        QVERIFY(link.prompter().messages().isEmpty());
        QCOMPARE(Colour(w, "lblTxFirmware"), QString("red"));
        QVERIFY(Idle(w));
        // Set stays disabled because the read did not finish.
        QVERIFY(!w.findChild<QPushButton*>("cmdSet")->isEnabled());
    }

    // The unit's line goes while a Set runs: the write fails, the closing Get fails too, and
    // the window comes back idle.
    void portGoneDuringASet() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::toneFirmware());
        w.sequence().ReplyChanChosen(2);
        // The line goes on the parameter block, the only write that a reply-channel change sends.
        link.simulator().injectFault(sim::Fault::portClosed().only("w"));
        QVERIFY(!w.sequence().SetNavParams());
        Settle(link);
        QVERIFY(Idle(w));
        // Set stays disabled after the failed closing Get, just as after a cancelled read.
        QVERIFY(!w.findChild<QPushButton*>("cmdSet")->isEnabled());
    }

    void serialLinkChannelThatIsNotAChannel() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        sim::TransponderProfile p = sim::TransponderProfile::toneFirmware();
        p.rs232Channel = 0x19; // an illegal channel
        link.setProfile(p);
        link.prompter().queueAnswer(MsgResult::Yes);
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.sequence().GetStatus();
        Settle(link);
        QCOMPARE(Titles(link.prompter()),
                 (QStringList{"Invalid Channel", "Write HPR Channel", "Read the Channel"}));
        // The F write of 0x01 is the last frame received.
        QCOMPARE(link.simulator().receivedFrames().last(), Frame('F', 0, 0, 0, Bytes({0x01})));
        // The byte at area 0xA0, offset 0x0408 now reads back as the channel written.
        QCOMPARE(link.simulator().readMemory(0xA0, 0x0408, 1), Bytes({0x01}));
        QVERIFY(Idle(w));
    }

    // A unit that knows channels 1 to 3 only is offered those, and a Set of one reads back
    // as written.
    void smallChannelPlanOffersOnlyItsChannels() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::multiTatUnit());
        auto* programmed = w.findChild<QComboBox*>("cboProgrammedChan");
        QStringList items;
        for (int i = 0; i < programmed->count(); ++i)
            items << programmed->itemText(i);
        QCOMPARE(items, (QStringList{"B01", "B02", "B03"}));
        QCOMPARE(programmed->currentText(), QString("B02"));

        // Choosing B03 through the combo counts as a change, so Set's first write is F with 0x03,
        // and the closing Get shows B03.
        programmed->setCurrentIndex(programmed->findText("B03"));
        QVERIFY(w.sequence().SetNavParams());
        Settle(link);
        QCOMPARE(Writes(link.simulator().receivedFrames()).value(0),
                 Frame('F', 0, 0, 0, Bytes({0x03})));
        QCOMPARE(programmed->currentText(), QString("B03"));
        QVERIFY2(link.prompter().messages().isEmpty(),
                 qPrintable(Titles(link.prompter()).join(",")));
    }

    // A unit holding a channel its firmware does not know (05 on channels 1 to 3): said once,
    // yet the lists and Set stay open, and choosing a channel sets it back.
    void unknownProgrammedChannelCanBeSetBack() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        sim::TransponderProfile p = sim::TransponderProfile::multiTatUnit();
        p.rs232Channel = 0x05;
        frmMain w;
        ReadUnit(link, w, p);
        QCOMPARE(Titles(link.prompter()), QStringList{"Invalid Channel"});
        auto* programmed = w.findChild<QComboBox*>("cboProgrammedChan");
        QVERIFY(programmed->isEnabled());
        // The channel the unit holds is not in the list, so nothing is selected.
        QCOMPARE(programmed->currentIndex(), -1);
        QVERIFY(w.findChild<QPushButton*>("cmdSet")->isEnabled());
        QCOMPARE(Current(w, "cboDualModeChan"), QString("Not Set"));

        programmed->setCurrentIndex(programmed->findText("B01"));
        QVERIFY(w.sequence().SetNavParams());
        Settle(link);
        QCOMPARE(link.simulator().readMemory(0xA0, 0x0408, 1), Bytes({0x01}));
        QCOMPARE(programmed->currentText(), QString("B01"));
        // "Invalid Channel" is still the only message: neither the Set nor its closing Get raised
        // another.
        QCOMPARE(Titles(link.prompter()), QStringList{"Invalid Channel"});
    }

    // Windows and menus whose actions the unit has none of are not offered.
    void windowsFollowTheFirmwareTable_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::addColumn<bool>("commands");
        QTest::addColumn<bool>("battLife");
        QTest::addColumn<bool>("quickset");
        QTest::newRow("S family 4.50")
            << sim::TransponderProfile::superBeaconet() << true << true << false;
        QTest::newRow("multi-TAT unit 2.05D")
            << sim::TransponderProfile::multiTatUnit() << false << true << false;
        // Battery type 3: its life cannot be measured.
        QTest::newRow("spanwave firmware 9.05F")
            << sim::TransponderProfile::spanwaveFirmware() << false << false << true;
    }
    // The enabled states are checked after Get Status, once the unit's firmware is known.
    void windowsFollowTheFirmwareTable() {
        QFETCH(sim::TransponderProfile, profile);
        QFETCH(bool, commands);
        QFETCH(bool, battLife);
        QFETCH(bool, quickset);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, profile);
        QCOMPARE(w.findChild<QAction*>("mnuCommands")->isEnabled(), commands);
        QCOMPARE(w.findChild<QPushButton*>("cmdBattLife")->isEnabled(), battLife);
        QCOMPARE(w.findChild<QPushButton*>("cmdQuickset")->isEnabled(), quickset);
    }

    // A first read of a unit plans its steps from what the unit's firmware holds: the step
    // count it shows is the count it takes (a tone unit takes about half the steps of a
    // spanwave unit), so the time left is not that of another kind of unit.
    void firstReadCountsItsOwnSteps_data() {
        QTest::addColumn<sim::TransponderProfile>("profile");
        QTest::newRow("S family 4.50") << sim::TransponderProfile::superBeaconet();
        QTest::newRow("multi-TAT unit 2.05D") << sim::TransponderProfile::multiTatUnit();
        QTest::newRow("spanwave firmware 9.05F") << sim::TransponderProfile::spanwaveFirmware();
    }
    void firstReadCountsItsOwnSteps() {
        QFETCH(sim::TransponderProfile, profile);
        // Records every step report that has a known total (steps > 0) and then passes it on, so
        // the window still shows each one.
        struct StepWindow : frmMain {
            QList<StepProgress> steps;
            void ShowStep(const StepProgress& p) override {
                if (p.steps > 0)
                    steps << p;
                frmMain::ShowStep(p);
            }
        };
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(profile);
        StepWindow w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        QVERIFY(!w.steps.isEmpty());
        // The total given at the first counted step equals the last step's number, so the count
        // was right from the start. The last report is step N of N.
        QCOMPARE(w.steps.first().steps, w.steps.last().step);
        QCOMPARE(w.steps.last().steps, w.steps.last().step);
    }

    // Yes writes the HPR channel (F) and initialises, while No sends nothing. Each answer ends
    // with its own closing message.
    void resetTransponder_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("yes") << MsgResult::Yes << QByteArray("FI")
                             << QStringList{"Write HPR Channel", "HPR Channel Written"};
        QTest::newRow("no") << MsgResult::No << QByteArray()
                            << QStringList{"Write HPR Channel", "HPR Channel Written not written"};
    }
    void resetTransponder() {
        QFETCH(MsgResult, answer);
        QFETCH(QByteArray, letters);
        QFETCH(QStringList, titles);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        ReadUnit(link, w, sim::TransponderProfile::toneFirmware());
        link.prompter().queueAnswer(answer);
        // The menu action starts the reset, and the queued answer goes to the "Write HPR Channel"
        // question.
        w.findChild<QAction*>("mnuDiagnosticsReset")->trigger();
        Settle(link);
        QCOMPARE(Letters(link.simulator().receivedFrames()), letters);
        QCOMPARE(Titles(link.prompter()), titles);
        QVERIFY(Idle(w));
    }
};

VUZ_TEST_MAIN(TstMainSetSim)
#include "tst_mainset_sim.moc"
