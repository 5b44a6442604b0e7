/*
 * Drives the multi turn-around-time window against the bench simulator through a SimLink, which
 * supplies the simulator and a scripted prompter. Each test builds a Bench whose Read() loads the
 * multi-TAT unit profile, opens frmMultiTAT on shared ProgramObjects, clicks Read and waits for
 * the traffic to settle. Entries then go in through Enter(), typed keys or the sequence directly.
 * The checks compare the simulator's received frames, as hex with version reads dropped, and its
 * memory against box colours, the Set button, the status panel, the stored values and the
 * prompter's messages, also under injected refusals and silences.
 */
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmMultiTAT.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The multi-TAT window against the bench simulator: the frames of Get and Set, and what a
// refused second group leaves behind.
class TstMultiTATSim : public QObject {
    Q_OBJECT

    static QStringList Hex(const QList<QByteArray>& frames, bool skipFirmware = true) {
        // Hex strings make frames comparable as text; version reads (letter 'V') are dropped by
        // default, so the lists hold only turn-around-time traffic.
        QStringList out;
        for (const QByteArray& f : frames)
            if (!skipFirmware || f.mid(1, 1) != "V")
                out << QString::fromLatin1(f.toHex());
        return out;
    }
    // Waits until the received-frame count is the same across one 80 ms wait. count starts at -1
    // so at least one wait happens, and the helper returns once 80 ms pass with no new frame.
    static void Settle(SimLink& link) {
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }
    static QString Colour(QWidget& w, const QString& name) {
        return w.findChild<QWidget*>(name)->property("fieldColour").toString();
    }
    static QPushButton* Button(QWidget& w, const char* name) {
        return w.findChild<QPushButton*>(name);
    }
    // Group 1 as the simulated unit holds it (100 to 300 ms), position 3 changed to 700 ms.
    static QString Group1With700() { return "2157e200000a" + QString("09af0e91137344471d37"); }
    // Group 2 as the unit holds it: the same ten bytes the read shows on staMultiTATPanel1, so Set
    // sends positions 5 to 9 unchanged. Its header differs from group 1's only in the address
    // 0010, and both differ from the read frames only in the command letter byte.
    static QString Group2() { return "2157e200100a" + QString("221926fb2bdd30bf35a1"); }

    // The window is built on objects and declared last, so it is destroyed first, before the
    // objects and link it was built on.
    struct Bench {
        SimLink link;
        ProgramObjects objects;
        std::unique_ptr<frmMultiTAT> w;
        // The profile has to be set before the window is built; the Read click's traffic is then
        // awaited with Settle.
        void Read() {
            link.setProfile(sim::TransponderProfile::multiTatUnit());
            w = std::make_unique<frmMultiTAT>(objects);
            Button(*w, "cmdTATRead")->click();
            Settle(link);
        }
        // Sets the box text and calls Entered directly, without focus or key events; typedEntries
        // covers the typed path.
        void Enter(int position, const QString& text) {
            auto* box = w->findChild<QComboBox*>(QString("cboTAT%1").arg(position));
            box->setEditText(text);
            w->sequence().Entered(int16_t(position), text);
        }
    };

private slots:
    void getReadsBothGroups() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        // Two 16-byte read frames, one for each group, at addresses 0000 and 0010, each padded
        // with ten zero reply bytes.
        QCOMPARE(
            Hex(b.link.simulator().receivedFrames()),
            (QStringList{"2152e200000a00000000000000000000", "2152e200100a00000000000000000000"}));
        // Factory values run from 100 ms at position 0 to 550 ms at position 9 in steps of 50.
        // With nothing edited, Set stays disabled.
        QCOMPARE(b.w->findChild<QComboBox*>("cboTAT0")->currentText(), QString("100"));
        QCOMPARE(b.w->findChild<QComboBox*>("cboTAT9")->currentText(), QString("550"));
        QCOMPARE(Colour(*b.w, "cboTAT3"), QString("white"));
        QVERIFY(!Button(*b.w, "cmdTATWrite")->isEnabled());
        QVERIFY(b.link.prompter().messages().isEmpty());
        // The last reply's bytes, marked as hexadecimal.
        QCOMPARE(b.w->findChild<QLabel*>("staMultiTATPanel1")->text(),
                 QString("22 19 26 FB 2B DD 30 BF 35 A1 (hex)"));
    }

    // 700 ms: orange and Set; 900 ms: red and no Set; text: refused, nothing changes.
    void entryRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("setEnabled");
        QTest::newRow("in range") << "700" << true << "orange" << true;
        QTest::newRow("above the range") << "900" << false << "red" << false;
        QTest::newRow("not a number") << "abc" << false << "white" << false;
    }
    void entryRules() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, colour);
        QFETCH(bool, setEnabled);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        // Entered's return value is the acceptance. A refused number still turns the box red,
        // while text that is not a number leaves it white.
        QCOMPARE(b.w->sequence().Entered(3, text), accepted);
        QCOMPARE(Colour(*b.w, "cboTAT3"), colour);
        QCOMPARE(Button(*b.w, "cmdTATWrite")->isEnabled(), setEnabled);
    }

    void setWritesBothGroupsThenInitialises() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        // Only the Set traffic is compared, so the read frames are cleared first.
        b.link.simulator().clearReceivedFrames();
        b.Enter(3, "700");
        Button(*b.w, "cmdTATWrite")->click();
        Settle(b.link);
        // Both groups, the initialise, then both groups read back.
        QCOMPARE(
            Hex(b.link.simulator().receivedFrames()),
            (QStringList{Group1With700(), Group2(), "214900000000",
                         "2152e200000a00000000000000000000", "2152e200100a00000000000000000000"}));
        // Position 3 is the fourth two-byte code of group 1, at offset 6: 700 ms / 0.04 ms =
        // 17500, less 21, is 17479 = 0x4447, as in Group1With700.
        QCOMPARE(b.link.simulator().readMemory(0xE2, 0x0006, 2), QByteArray("\x44\x47", 2));
        QVERIFY(b.link.prompter().messages().isEmpty());
        QVERIFY(!Button(*b.w, "cmdTATWrite")->isEnabled());
        // What was written stays on show, read back and open for the next edit.
        auto* box = b.w->findChild<QComboBox*>("cboTAT3");
        QCOMPARE(box->currentText(), QString("700"));
        QVERIFY(box->isEnabled());
        QCOMPARE(Colour(*b.w, "cboTAT3"), QString("white"));
        // After the read-back, Verified() is true and the panel reports the write as verified.
        QVERIFY(b.w->sequence().Verified());
        QCOMPARE(b.w->findChild<QLabel*>("staMultiTATPanel1")->text(),
                 QString("Turn-around times written, verified."));
    }

    // The frame traces and results that arrive do not widen the window.
    void windowKeepsItsWidth() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Unlike Read(), this shows and exposes the window before the read, so the width is
        // measured as laid out on screen.
        b.link.setProfile(sim::TransponderProfile::multiTatUnit());
        b.w = std::make_unique<frmMultiTAT>(b.objects);
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        const int width = b.w->width();
        Button(*b.w, "cmdTATRead")->click();
        Settle(b.link);
        b.Enter(3, "700");
        Button(*b.w, "cmdTATWrite")->click();
        Settle(b.link);
        // Flushes pending layout events before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(b.w->width(), width);
    }

    // Typing in a box and leaving it: a time in range is taken; anything else is refused with
    // a message naming the position and its range, and the focus stays.
    void typedEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("colour");
        QTest::newRow("in range") << "700" << true << "orange";
        QTest::newRow("above the range") << "5000" << false << "red";
        QTest::newRow("not a number") << "abc" << false << "white";
    }
    void typedEntries() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, colour);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        b.w->show();
        b.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.w.get()));
        auto* box = b.w->findChild<QComboBox*>("cboTAT3");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Selecting all makes the typed text replace the 250 ms already in position 3.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        // Moving focus to the next box makes the window check the entry; the short wait lets the
        // focus events be delivered.
        b.w->findChild<QComboBox*>("cboTAT4")->setFocus();
        QTest::qWait(50);
        QCOMPARE(Colour(*b.w, "cboTAT3"), colour);
        QCOMPARE(Button(*b.w, "cmdTATWrite")->isEnabled(), taken);
        if (taken) {
            QVERIFY(b.link.prompter().messages().isEmpty());
            // A taken entry lands in multiTATEdit; multiTAT keeps the unit's values until a write,
            // as cancelDuringTheFirstGroup shows with 250.
            QCOMPARE(b.objects.multiTATEdit.Value(3), 700.0f);
            return;
        }
        QCOMPARE(b.link.prompter().messages().size(), 1);
        const QString message = b.link.prompter().messages()[0].text;
        QVERIFY2(message.contains("Position 3") && message.contains("62.5 to 875 ms"),
                 qPrintable(message));
        // QTRY_ because the focus comes back to the box only after the message.
        QTRY_VERIFY(box->hasFocus());
    }

    // The second group refused: positions 0-4 hold the new values, 5-9 the old, a warning and
    // no initialise.
    void refusedSecondGroup() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        b.link.simulator().clearReceivedFrames();
        b.link.simulator().injectFault(sim::Fault::wrongAck("X", 1).only("W").after(1));
        b.Enter(3, "700");
        b.Enter(8, "625");
        Button(*b.w, "cmdTATWrite")->click();
        Settle(b.link);

        const QStringList frames = Hex(b.link.simulator().receivedFrames());
        // With group 2 refused, only two frames arrive, group 1 and the refused group 2, and no
        // initialise follows.
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0], Group1With700());
        QCOMPARE(b.link.prompter().messages().size(), 1);
        QCOMPARE(b.link.prompter().messages()[0].title, QString("Turn-Around-Time Decode"));
        // The model keeps group 1's new 700 at position 3 and the old 500 ms (100 + 50 × 8) at
        // position 8. The unwritten 625 keeps cboTAT8 orange, and Set stays enabled for another
        // try.
        QCOMPARE(b.objects.multiTAT.Value(3), 700.0f);
        QCOMPARE(b.objects.multiTAT.Value(8), 500.0f);
        QCOMPARE(Colour(*b.w, "cboTAT3"), QString("white"));
        QCOMPARE(Colour(*b.w, "cboTAT8"), QString("orange"));
        QVERIFY(Button(*b.w, "cmdTATWrite")->isEnabled());
    }

    // Cancel during the first group: the second is never sent, nor the initialise.
    void cancelDuringTheFirstGroup() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Read();
        b.link.simulator().clearReceivedFrames();
        // Write frames get no reply, so Write waits inside the first group. The timer clicks
        // cancel 300 ms in, which works only because Write processes events while it waits.
        b.link.simulator().injectFault(sim::Fault::noReply(1).only("W"));
        b.Enter(3, "700");
        QTimer::singleShot(300, b.w.get(),
                           [&b] { b.w->findChild<QPushButton*>("cmdProgressCancel")->click(); });
        QVERIFY(!b.w->sequence().Write());
        Settle(b.link);
        QCOMPARE(Hex(b.link.simulator().receivedFrames()), (QStringList{Group1With700()}));
        // Position 3 keeps the factory 250 ms (100 + 50 × 3), since group 1 was never
        // acknowledged; the progress cancel button is hidden again and Read is usable.
        QCOMPARE(b.objects.multiTAT.Value(3), 250.0f);
        QVERIFY(b.w->findChild<QPushButton*>("cmdProgressCancel")->isHidden());
        QVERIFY(Button(*b.w, "cmdTATRead")->isEnabled());
    }
};

VUZ_TEST_MAIN(TstMultiTATSim)
#include "tst_multitat_sim.moc"
