#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmRelease.h"
#include "ui/frmTimedRelease.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The release window against the bench simulator: Close, and the arm-then-release safeguard.
class TstReleaseSim : public QObject {
    Q_OBJECT

    static void Settle(SimLink& link) {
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
    static QStringList Commands(SimLink& link) {
        QStringList out;
        for (const QByteArray& f : link.simulator().receivedFrames())
            if (f.mid(1, 1) == "O" || f.mid(1, 1) == "L")
                out << QString::fromLatin1(f.toHex());
        return out;
    }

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
        QVERIFY(b.button("cmdArm")->isEnabled());
    }

    void armThenReleaseFiresTheMechanism() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.button("cmdArm")->click();
        Settle(b.link);
        QVERIFY(b.w->sequence().Armed());
        QCOMPARE(b.w->findChild<QLabel*>("lblCount")->text(), QString("10"));
        QVERIFY(b.button("cmdRelease")->isEnabled());
        QVERIFY(!b.button("cmdClose")->isEnabled());
        QVERIFY(b.w->findChild<QTimer*>("tmrRelease")->isActive());
        QCOMPARE(b.w->findChild<QTimer*>("tmrRelease")->interval(), 1000);
        b.w->sequence().Tick();
        QCOMPARE(b.w->findChild<QLabel*>("lblCount")->text(), QString("9"));

        b.button("cmdRelease")->click();
        Settle(b.link);
        QCOMPARE(Commands(b.link), (QStringList{"214f0000000100"}));
        QCOMPARE(Titles(b.link), (QStringList{"Released Transponder"}));
        QVERIFY(b.link.simulator().releaseOpen());
        QVERIFY(!b.w->sequence().Armed());
        QVERIFY(!b.w->findChild<QTimer*>("tmrRelease")->isActive());
    }

    // Release sends nothing unless armed: never armed, the ten ticks ran out, or the arming
    // was cancelled (it ends at the next tick).
    void releaseWithoutArmingSendsNothing_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("never armed") << -1 << false << QStringList{"Cannot Release"};
        QTest::newRow("ten ticks ran out")
            << 10 << false << QStringList{"Timeout", "Cannot Release"};
        QTest::newRow("cancelled while armed")
            << 1 << true << QStringList{"Timeout", "Cannot Release"};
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
            if (cancel)
                b.button("cmdProgressCancel")->click();
            for (int i = 0; i < ticks; ++i)
                b.w->sequence().Tick();
            QVERIFY(!b.w->sequence().Armed());
            QVERIFY(b.button("cmdArm")->isEnabled());
        }
        QVERIFY(!b.w->sequence().Release());
        Settle(b.link);
        QCOMPARE(Titles(b.link), titles);
        QVERIFY(Commands(b.link).isEmpty());
        QVERIFY(!b.link.simulator().releaseOpen());
    }

    // The timed-release window reads as it opens; Set writes the hours typed, or zero with
    // "&Disable", and the entry is checked before the option is applied.
    void timedReleaseWindow_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("titles");
        // An acknowledged write is read back: no message, Set stays open.
        QTest::newRow("12.3 hours")
            << "12.3" << false << QStringList{"2177200000020171"} << QStringList{};
        QTest::newRow("disabled, 0.0 in the box")
            << "0.0" << true << QStringList{"2177200000020000"} << QStringList{};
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
        for (const QByteArray& f : link.simulator().receivedFrames())
            if (f.mid(1, 1) == "w")
                seen << QString::fromLatin1(f.toHex());
        QCOMPARE(seen, writes);
        QVERIFY(w.findChild<QPushButton*>("cmdWrite")->isEnabled());
        if (!writes.isEmpty()) {
            QCOMPARE(w.findChild<QLineEdit*>("txtTimedRelease")->text(),
                     QString(disable ? "0.0" : "12.3"));
            QVERIFY(w.sequence().Verified());
        }
    }
};

VUZ_TEST_MAIN(TstReleaseSim)
#include "tst_release_sim.moc"
