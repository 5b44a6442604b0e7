#include "support/TaskFixture.h"
#include "tasks/ReleaseSequence.h"
#include "tasks/ReleaseView.h"
#include "tasks/TimedReleaseSequence.h"
#include "tasks/TimedReleaseView.h"

#include <QtTest>

namespace {
struct ReleaseRecorder : ReleaseView {
    QList<bool> busy;
    int armed = 0;
    QString count;
    bool timer = false;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void SetBusy(bool b) override { busy << b; }
    void SetArmed() override { ++armed; }
    void ShowCount(const QString& text) override { count = text; }
    void StartTimer() override { timer = true; }
    void StopTimer() override { timer = false; }
};

struct TimedRecorder : TimedReleaseView {
    using State = TimedReleaseView::State;
    QList<State> states;
    QString hours;
    QString timeLeft;
    int option = -1;
    bool written = false;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void SetState(State s) override { states << s; }
    void ShowHours(const QString& text) override { hours = text; }
    void ShowTimeLeft(const QString& text) override { timeLeft = text; }
    void ShowOption(int index) override { option = index; }
    void SetWritten() override { written = true; }
};

const QString kRelease = QStringLiteral("21 4F 00 00 00 01 00");
QByteArray TimedFrame(char letter) {
    QByteArray frame(1, '!');
    frame += letter;
    frame += Bytes({letter == 'U' ? 0x00 : 0x20, 0x00, 0x00, 0x02});
    return frame;
}
} // namespace

// The release and timed-release sequences against scripted replies: the arm window, a silent
// unit, refused and invalid timed-release writes, a cancel in the middle of a read.
class TstReleaseSequences : public QObject {
    Q_OBJECT

    struct Release : TaskFixture {
        ReleaseRecorder view;
        ReleaseSequence seq{view, objects};
        void Arm() {
            Unit(UnitText::TestMode);
            QVERIFY(seq.Arm());
            QVERIFY(seq.Armed());
            QCOMPARE(view.count, QString("Armed: Release within 10 s"));
            QVERIFY(view.timer);
            tpdrPort.clearWritten();
        }
    };
    struct Timed : TaskFixture {
        TimedRecorder view;
        TimedReleaseSequence seq{view, objects};
    };

private slots:
    // Release goes out only inside the ten ticks after Arm, and at once (no pause between
    // commands before it); after the window ran out, or a cancel (which ends the arming at
    // once), it sends nothing.
    void armWindow_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("at once") << 0 << false << QStringList{"Released Transponder"};
        QTest::newRow("last tick") << 9 << false << QStringList{"Released Transponder"};
        QTest::newRow("window ran out")
            << 10 << false << QStringList{"Arming expired", "Cannot Release"};
        QTest::newRow("cancelled while armed") << 0 << true << QStringList{"Cannot Release"};
    }
    void armWindow() {
        QFETCH(int, ticks);
        QFETCH(bool, cancel);
        QFETCH(QStringList, titles);
        Release f;
        f.Arm();
        f.settings.setDelayBetweenCmds(0.5f);
        if (cancel)
            f.seq.Cancel();
        for (int i = 0; i < ticks; ++i)
            f.seq.Tick();
        const bool inTime = titles.first() == "Released Transponder";
        QCOMPARE(f.seq.Armed(), inTime);
        const double start = f.clock.elapsed();
        QCOMPARE(f.seq.Release(), inTime);
        QVERIFY(f.clock.elapsed() - start < 0.1);
        QCOMPARE(f.Sent(), inTime ? QStringList{kRelease} : QStringList{});
        QCOMPARE(f.Titles(), titles);
        QVERIFY(!f.seq.Armed());
        QVERIFY(!f.view.timer);
        QCOMPARE(f.view.count, QString());
        QCOMPARE(f.view.busy.last(), false);
    }

    void releaseWithoutArmSendsNothing() {
        Release f;
        QVERIFY(!f.seq.Release());
        QVERIFY(f.tpdrPort.written().isEmpty());
        QCOMPARE(f.Texts(),
                 QStringList{"You must select \"Arm\" before Releasing the Transponder."});
    }

    // A unit that does not answer its firmware read: the link's message, then the override
    // question; No leaves the window idle and unarmed with nothing sent.
    void silentUnitIsNotArmed() {
        Release f;
        f.prompter.queueAnswer(MsgResult::No);
        QVERIFY(!f.seq.Arm());
        QCOMPARE(f.Titles().value(1), QString("Release Mechanism"));
        QCOMPARE(f.Texts().value(0), QString("No reply from Transponder."));
        QVERIFY(f.prompter.unexpected().isEmpty());
        QVERIFY(f.Sent().isEmpty());
        QVERIFY(!f.seq.Armed());
        QVERIFY(!f.view.timer);
        QCOMPARE(f.view.armed, 0);
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
    }

    // What Set sends for a text and the option, and what it says.
    void timedReleaseWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("titles");
        const QStringList invalid{"Invalid Timed Release"};
        // An acknowledged write is read back (the timed release, then the time left while
        // it is enabled) instead of asking for a read.
        const QString readBack = "21 72 20 00 00 02 00 00";
        const QString timeLeft = "21 55 00 00 00 02 00 00";
        QTest::newRow("12.3 hours")
            << "12.3" << false << QByteArray("?")
            << QStringList{"21 77 20 00 00 02 01 71", Initialise, readBack, Initialise, timeLeft}
            << QStringList{};
        QTest::newRow("disable") << "0.0" << true << QByteArray("?")
                                 << QStringList{"21 77 20 00 00 02 00 00", Initialise, readBack,
                                                Initialise}
                                 << QStringList{};
        QTest::newRow("refused") << "12.3" << false << QByteArray("X")
                                 << QStringList{"21 77 20 00 00 02 01 71"}
                                 << QStringList{"Invalid Write Decode", "Read Parameters"};
        QTest::newRow("not a number") << "1O" << false << QByteArray() << QStringList{} << invalid;
        QTest::newRow("above the range")
            << "99.6" << false << QByteArray() << QStringList{} << invalid;
        QTest::newRow("empty with disable")
            << "" << true << QByteArray() << QStringList{} << invalid;
    }
    void timedReleaseWrite() {
        QFETCH(QString, text);
        QFETCH(bool, disable);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, titles);
        Timed f;
        f.objects.firmware.setFWVersion(318);
        f.Reply(TimedFrame('w'), reply);
        // The unit holds what was written: 12.3 h (count 369) or 0, and 10 h left.
        f.Reply(TimedFrame('r'), disable ? Bytes({0x00, 0x00}) : Bytes({0x01, 0x71}));
        f.Reply(TimedFrame('U'), Bytes({0x01, 0x2C}));
        const bool acknowledged = sent.contains(Initialise);
        QCOMPARE(f.seq.Write(text, disable), acknowledged);
        QCOMPARE(f.Sent(), sent);
        QCOMPARE(f.Titles(), titles);
        if (sent.isEmpty()) {
            QVERIFY(f.view.states.isEmpty());
            return;
        }
        QCOMPARE(f.view.states.last(),
                 acknowledged ? TimedRecorder::State::Ready : TimedRecorder::State::NotRead);
        QCOMPARE(f.seq.Verified(), acknowledged);
        // A refused write still asks for a read; a verified one leaves Set open.
        QCOMPARE(f.view.written, !acknowledged);
        if (acknowledged)
            QCOMPARE(f.view.hours, QString(disable ? "0.0" : "12.3"));
    }

    // A silent unit, and a cancel during the time-left read: the window ends in "not read",
    // and a cancel says nothing.
    void timedReleaseReadEnds_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("silent") << false << QStringList{"No reply from Transponder."}
                                << QStringList{"21 72 20 00 00 02 00 00"};
        QTest::newRow("cancelled")
            << true << QStringList{}
            << QStringList{"21 72 20 00 00 02 00 00", Initialise, "21 55 00 00 00 02 00 00"};
    }
    void timedReleaseReadEnds() {
        QFETCH(bool, cancel);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sent);
        Timed f;
        f.Unit(UnitText::TimedRelease);
        if (cancel) {
            f.Reply(TimedFrame('r'), Bytes({0x00, 0x2D}));
            f.clock.onProcessEvents = [&f] {
                if (f.tpdrPort.written().contains(TimedFrame('U')))
                    f.seq.Cancel();
            };
        }
        QVERIFY(!f.seq.Read());
        QCOMPARE(f.Texts(), texts);
        QCOMPARE(f.Sent(), sent);
        QCOMPARE(f.view.states.first(), TimedRecorder::State::Busy);
        QCOMPARE(f.view.states.last(), TimedRecorder::State::NotRead);
    }
};

VUZ_TEST_MAIN(TstReleaseSequences)
#include "tst_releasesequences.moc"
