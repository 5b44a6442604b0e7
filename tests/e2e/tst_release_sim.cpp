/*
 * Drives the release and timed-release windows against a SimLink unit and checks three things:
 * what reached the simulator, the prompter's message titles and the window's state. Each test
 * builds the link, sets the unit's profile, then creates the window. After each action, Settle
 * waits until the simulator's count of received frames stops changing, and only then are frames or
 * titles read. Commands keeps only frames whose second byte is O or L, as hex, so tests compare
 * exactly the close and release commands sent; Titles lists the prompter's messages in order.
 */
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmRelease.h"
#include "ui/frmTimedRelease.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The release window against the bench simulator: Close, and the arm-then-release safeguard.
class TstReleaseSim : public QObject {
    Q_OBJECT

    static void Settle(SimLink& link) {
        // Starting at -1 forces at least one 80 ms wait; the loop ends after the first wait in
        // which no new frame arrived.
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }
    static QStringList Titles(SimLink& link) {
        QStringList out;
        for (const auto& m : link.prompter().messages())
            out << m.title;
        return out;
    }
    // In the expected frames, 0x4c is the letter L sent by Close and 0x4f the letter O sent by
    // Release, both in the second byte.
    static QStringList Commands(SimLink& link) {
        QStringList out;
        for (const QByteArray& f : link.simulator().receivedFrames())
            if (f.mid(1, 1) == "O" || f.mid(1, 1) == "L")
                out << QString::fromLatin1(f.toHex());
        return out;
    }

    // Members are built in order, so the link and its profile exist before the window, and
    // destroyed in reverse, so the window goes first.
    struct Bench {
        SimLink link;
        ProgramObjects objects;
        std::unique_ptr<frmRelease> w;
        Bench() {
            link.setProfile(sim::TransponderProfile::timedReleaseUnit());
            w = std::make_unique<frmRelease>(objects);
        }
        QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    };

private slots:
    void closeSendsTheCloseCommand() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.button("cmdClose")->click();
        Settle(b.link);
        QCOMPARE(Commands(b.link), (QStringList{"214c0000000100"}));
        QCOMPARE(Titles(b.link), (QStringList{"Release Mechanism Closed"}));
        QVERIFY(!b.link.simulator().releaseOpen());
        // After Close the mechanism stays shut and Arm is still offered.
        QVERIFY(b.button("cmdArm")->isEnabled());
    }

    void armThenReleaseFiresTheMechanism() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.button("cmdArm")->click();
        Settle(b.link);
        QVERIFY(b.w->sequence().Armed());
        QCOMPARE(b.w->findChild<QLabel*>("lblCount")->text(),
                 QString("Armed: Release within 10 s"));
        auto* bar = b.w->findChild<QProgressBar*>("prgRelease");
        QCOMPARE(bar->value(), 100); // the time left to press Release
        QVERIFY(b.button("cmdRelease")->isEnabled());
        QVERIFY(!b.button("cmdClose")->isEnabled());
        QVERIFY(b.w->findChild<QTimer*>("tmrRelease")->isActive());
        QCOMPARE(b.w->findChild<QTimer*>("tmrRelease")->interval(), 1000);
        // Tick is called directly instead of waiting for the 1000 ms timer; one tick leaves 9 of
        // the 10 seconds, and the bar falls from 100 to 90, ten per second.
        b.w->sequence().Tick();
        QCOMPARE(b.w->findChild<QLabel*>("lblCount")->text(), QString("Armed: Release within 9 s"));
        QCOMPARE(bar->value(), 90);

        b.button("cmdRelease")->click();
        Settle(b.link);
        // Release sends exactly one frame, the O command.
        QCOMPARE(Commands(b.link), (QStringList{"214f0000000100"}));
        QCOMPARE(Titles(b.link), (QStringList{"Released Transponder"}));
        QVERIFY(b.link.simulator().releaseOpen());
        // Releasing ends the arming and stops the countdown timer.
        QVERIFY(!b.w->sequence().Armed());
        QVERIFY(!b.w->findChild<QTimer*>("tmrRelease")->isActive());
    }

    // Release sends nothing unless armed: never armed, the ten ticks ran out (which says that
    // nothing was sent), or the arming was cancelled (it ends at once).
    void releaseWithoutArmingSendsNothing_data() {
        // A ticks value of -1 skips arming; otherwise Arm is called and that many ticks follow,
        // with cancel pressing the progress Cancel button first.
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("never armed") << -1 << false << QStringList{"Cannot Release"};
        QTest::newRow("ten ticks ran out")
            << 10 << false << QStringList{"Arming expired", "Cannot Release"};
        QTest::newRow("cancelled while armed") << 0 << true << QStringList{"Cannot Release"};
    }
    void releaseWithoutArmingSendsNothing() {
        QFETCH(int, ticks);
        QFETCH(bool, cancel);
        QFETCH(QStringList, titles);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        if (ticks >= 0) {
            QVERIFY(b.w->sequence().Arm());
            Settle(b.link);
            // Cancel ends the arming at once, which is why that row needs zero ticks.
            if (cancel)
                b.button("cmdProgressCancel")->click();
            for (int i = 0; i < ticks; ++i)
                b.w->sequence().Tick();
            QVERIFY(!b.w->sequence().Armed());
            QVERIFY(b.button("cmdArm")->isEnabled());
        }
        // Release on the sequence returns false in every row and sends nothing.
        QVERIFY(!b.w->sequence().Release());
        Settle(b.link);
        QCOMPARE(Titles(b.link), titles);
        QVERIFY(Commands(b.link).isEmpty());
        QVERIFY(!b.link.simulator().releaseOpen());
        // Only the expiry row has an "Arming expired" message; its text must say that nothing was
        // sent.
        for (const auto& m : b.link.prompter().messages())
            if (m.title == "Arming expired")
                QVERIFY(m.text.contains("nothing was sent"));
        QVERIFY(!b.button("cmdRelease")->isEnabled());
    }

    // Whether a mechanism is fitted is asked as the window opens, before Arm. A Yes there is
    // not asked again at Arm; after a No, Arm asks again.
    void notFittedIsAskedAsTheWindowOpens_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("try anyway") << true;
        QTest::newRow("not now") << false;
    }
    void notFittedIsAskedAsTheWindowOpens() {
        QFETCH(bool, yes);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::spanwaveFirmware()); // release type 2
        // The answer is queued before the window exists because the question is asked as it opens;
        // QTRY_COMPARE then waits for that one title.
        link.prompter().queueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        ProgramObjects objects;
        frmRelease w(objects);
        QTRY_COMPARE(Titles(link), QStringList{"Release Mechanism not fitted"});
        Settle(link);
        QVERIFY(!w.sequence().Armed());
        QVERIFY(!w.findChild<QPushButton*>("cmdRelease")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("cmdArm")->isEnabled());
        // Only a Yes leaves the status panel reading Ready.
        QCOMPARE(w.findChild<QLabel*>("staReleasePanel1")->text().startsWith("Ready"), yes);
        // After a No, Arm asks again, so a second Yes is queued and two titles are expected.
        if (!yes)
            link.prompter().queueAnswer(MsgResult::Yes);
        w.findChild<QPushButton*>("cmdArm")->click();
        Settle(link);
        QVERIFY(w.sequence().Armed());
        QCOMPARE(Titles(link).size(), yes ? 1 : 2);
        QVERIFY(link.prompter().unexpected().isEmpty());
        // Arming alone sends no O or L frame.
        QVERIFY(Commands(link).isEmpty());
    }

    // The countdown, the traces and the messages arrive into space the window already has:
    // it never widens.
    void windowKeepsItsWidth() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        Settle(b.link);
        // The width is taken once the window is exposed and its opening traffic has settled.
        const int width = b.w->width();
        // Pending events are processed first, so any resize caused by the last change has taken
        // effect before the width is compared.
        auto same = [&] {
            QCoreApplication::processEvents();
            return b.w->width() == width;
        };
        b.button("cmdArm")->click();
        Settle(b.link);
        QVERIFY(b.w->sequence().Armed());
        QVERIFY(same());
        b.w->sequence().Tick();
        QVERIFY(same());
        b.button("cmdRelease")->click();
        Settle(b.link);
        QVERIFY(same());
        b.button("cmdClose")->click();
        Settle(b.link);
        QVERIFY(same());
        QCOMPARE(Titles(b.link), (QStringList{"Released Transponder", "Release Mechanism Closed"}));
    }

    // The timed-release window reads as it opens; Set writes the hours typed, or zero with
    // "&Disable", and the entry is checked before the option is applied.
    void timedReleaseWindow_data() {
        // Each row gives the text typed, whether Disable is chosen, the hex write frames expected
        // and the message titles expected.
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("titles");
        // An acknowledged write is read back: no message, Set stays open.
        QTest::newRow("12.3 hours")
            << "12.3" << false << QStringList{"2177200000020171"} << QStringList{};
        QTest::newRow("disabled, 0.0 in the box")
            << "0.0" << true << QStringList{"2177200000020000"} << QStringList{};
        // Choosing Disable does not skip the entry check: an empty box writes nothing and is
        // refused.
        QTest::newRow("disabled, empty box")
            << "" << true << QStringList{} << QStringList{"Invalid Timed Release"};
        QTest::newRow("not a number")
            << "1x" << false << QStringList{} << QStringList{"Invalid Timed Release"};
    }
    void timedReleaseWindow() {
        QFETCH(QString, hours);
        QFETCH(bool, disable);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, titles);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::timedReleaseUnit());
        ProgramObjects objects;
        frmTimedRelease w(objects);
        // The window reads the unit as it opens; a short wait and then Settle let that read
        // finish, after which the box shows 12.0 hours and the Enable option is checked.
        QTest::qWait(150);
        Settle(link);
        QCOMPARE(w.findChild<QLineEdit*>("txtTimedRelease")->text(), QString("12.0"));
        QVERIFY(w.findChild<QRadioButton*>("optEnable0")->isChecked());
        QVERIFY(!w.findChild<QLabel*>("lblTimeLeft")->text().isEmpty());
        QVERIFY(w.findChild<QPushButton*>("cmdWrite")->isEnabled());
        QVERIFY(link.prompter().messages().isEmpty());

        w.findChild<QLineEdit*>("txtTimedRelease")->setText(hours);
        if (disable)
            w.findChild<QRadioButton*>("optEnable1")->setChecked(true);
        w.findChild<QPushButton*>("cmdWrite")->click();
        Settle(link);
        QCOMPARE(Titles(link), titles);
        QStringList seen;
        // Frames whose second byte is w are the timed-release writes, compared as hex.
        for (const QByteArray& f : link.simulator().receivedFrames())
            if (f.mid(1, 1) == "w")
                seen << QString::fromLatin1(f.toHex());
        QCOMPARE(seen, writes);
        // Set stays enabled whether the entry was written or refused.
        QVERIFY(w.findChild<QPushButton*>("cmdWrite")->isEnabled());
        if (!writes.isEmpty()) {
            // After an acknowledged write the box shows the value read back, 0.0 when disabled,
            // and the sequence reports it verified.
            QCOMPARE(w.findChild<QLineEdit*>("txtTimedRelease")->text(),
                     QString(disable ? "0.0" : "12.3"));
            QVERIFY(w.sequence().Verified());
        }
    }
};

VUZ_TEST_MAIN(TstReleaseSim)
#include "tst_release_sim.moc"
