// The channel test's runs on the simulated bench (fake clock, in-memory Tonebox port): a run
// starts afresh, a Tonebox that fails over and over or whose port is gone stops the test with
// one explanation, and the advice given at the start about the unit's blocking period and its
// depth scale.

#include "ToneboxWorldPort.h"
#include "support/FakeServices.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChanTest.h"

#include <QtTest>

using sim::ToneboxFault;
using sim::TransponderProfile;

// Registering the fault type lets it be a QTest data column for failuresInARowStop.
Q_DECLARE_METATYPE(sim::ToneboxFault)

namespace {

// A view that keeps only the last state and its text, the rows by index, and how many runs began;
// every other view call is ignored.
class RecorderView : public ChanTestView {
public:
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowState(ChanTestState s, const QString& text, const ChanTestControls&) override {
        state = s;
        stateText = text;
    }
    void ShowRow(int row, const ChanTestRow& texts) override { rows[row] = texts; }
    void StyleRow(int, ChanTestRowStyle) override {}
    void ShowChannels() override {}
    // Clearing rows on each new run lets a test show that a row left from the last run is gone.
    void NewRun() override {
        ++newRuns;
        rows.clear();
    }

    // Starts as Stopped, the same as a test not yet started.
    ChanTestState state = ChanTestState::Stopped;
    QString stateText;
    QMap<int, ChanTestRow> rows;
    int newRuns = 0;
};

// A timer that never fires by itself and ignores the interval; it only records whether it runs,
// and ticks come when the test calls Tick.
class ManualTimer : public ChanTestTimer {
public:
    void Start(int) override { running = true; }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    bool running = false;
};

// Members are built in declaration order, so clock (from FakeServices) and world exist before
// port, and view, timer and objects exist before test, which takes them all.
struct Bench : FakeServices {
    sim::BenchWorld world;
    ToneboxWorldPort port{clock, world};
    ProgramObjects objects;
    RecorderView view;
    ManualTimer timer;
    ChanTest test{view, timer, objects, &port};

    // Settings and the channel list {1} are set before Load, with rate 0 so that no wait is added
    // between interrogations. The unit's RS-232 channel is set to 0x01.
    Bench() {
        settings.Defaults();
        settings.setToneboxComPort(2);
        settings.setRS232ChanChange(false);
        settings.setTestChanType(1);
        settings.setToneboxInterrogationRate(0);
        TransponderProfile unit = TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        world.transponder().setProfile(unit);
        objects.channelTest.TestChanArrayWrite({1});
        test.Load();
    }
    // One tick of the interrogation timer, after the unit's blocking period has passed.
    void Fire() {
        // QVERIFY in this helper returns only from Fire, so on failure the tick is skipped but the
        // calling test goes on with the failure recorded.
        clock.advance(3.0);
        QVERIFY(timer.running);
        timer.Tick();
    }
    // Returns the titles of all messages so far and clears them, so each call sees only what came
    // since the last.
    QStringList Titles() {
        QStringList out;
        for (const auto& m : prompter.messages())
            out << m.title;
        prompter.clear();
        return out;
    }
};

} // namespace

class tst_ChanTestRun : public QObject {
    Q_OBJECT
private slots:
    void newRunStartsAfresh();
    void portGoneStopsWithOneMessage();
    void failuresInARowStop_data();
    void failuresInARowStop();
    void oneFailureGoesOn();
    void rateInsideBlockingIsSaid_data();
    void rateInsideBlockingIsSaid();
    void depthScaleOtherThanTheUnitsIsSaid();
};

// Stop alone is not checked; the tick that follows lets the run finish before the state must be
// Stopped.
void tst_ChanTestRun::newRunStartsAfresh() {
    Bench b;
    b.test.Start();
    b.Fire();
    b.Fire();
    QCOMPARE(b.test.Log().size(), qsizetype(2));
    b.test.Stop();
    b.timer.Tick();
    QCOMPARE(b.test.State(), ChanTestState::Stopped);

    b.test.Start();
    // Each Start begins a new run in the view, so two Starts give 2.
    QCOMPARE(b.view.newRuns, 2);
    QVERIFY(b.test.Log().isEmpty());
    QVERIFY(b.test.Summary().isEmpty());
    b.Fire();
    QCOMPARE(b.test.Log().size(), qsizetype(1));
    // Test numbers, the log and the summary all restart with the new run.
    QCOMPARE(b.test.Log().first().testNumber, 1);
    QCOMPARE(b.test.Summary().size(), qsizetype(1));
    QCOMPARE(b.test.Summary().first().interrogations, 1);
    QCOMPARE(b.view.rows.value(0).testNum, QStringLiteral("1"));
    QVERIFY(!b.view.rows.contains(1)); // the last run's second row is gone
}

// The first interrogation passes with no messages, so everything after it comes from the port
// fault alone.
void tst_ChanTestRun::portGoneStopsWithOneMessage() {
    Bench b;
    b.test.Start();
    b.Fire();
    QCOMPARE(b.view.rows.value(0).result, QStringLiteral("PASS"));
    QCOMPARE(b.Titles(), QStringList{});
    b.world.tonebox().injectFault(ToneboxFault::portGone());
    b.Fire();
    QCOMPARE(b.Titles(), QStringList{"8020: Error reading comm device"});
    QCOMPARE(b.view.rows.value(1).validCheck, QStringLiteral("Tonebox access error"));
    QCOMPARE(b.test.State(), ChanTestState::Stopped);
    QVERIFY(!b.timer.running);
    QVERIFY(b.view.stateText.contains(QStringLiteral("port")));
    // The failed interrogation is still logged, giving two entries.
    QCOMPARE(b.test.Log().size(), qsizetype(2));
}

// Two faults that make each interrogation fail, one with no XON after G and one with garbage
// answers.
void tst_ChanTestRun::failuresInARowStop_data() {
    QTest::addColumn<ToneboxFault>("fault");
    QTest::newRow("no XON after G") << ToneboxFault::noXon(0);
    QTest::newRow("garbage for every answer") << ToneboxFault::garbage("#*!?", true, 0);
}

// With a limit of N, the first N-1 failing ticks leave the test running; their messages are
// cleared so that only the stopping tick's messages are checked.
void tst_ChanTestRun::failuresInARowStop() {
    QFETCH(ToneboxFault, fault);
    Bench b;
    b.test.Start();
    b.world.tonebox().injectFault(fault);
    for (int i = 1; i < ChanTest::MaxFailuresInARow; ++i) {
        b.Fire();
        QCOMPARE(b.test.State(), ChanTestState::Running);
    }
    b.Titles();
    b.Fire();
    QCOMPARE(b.test.State(), ChanTestState::Stopped);
    QVERIFY(!b.timer.running);
    const QStringList titles = b.Titles();
    QCOMPARE(titles.last(), QStringLiteral("Channel Test Stopped"));
    // The stop is said once, as the last message, and every failure, including the Nth, is logged.
    QCOMPARE(titles.count(QStringLiteral("Channel Test Stopped")), 1);
    QCOMPARE(b.test.Log().size(), qsizetype(ChanTest::MaxFailuresInARow));
    QVERIFY(b.view.stateText.contains(QString::number(ChanTest::MaxFailuresInARow)));
}

void tst_ChanTestRun::oneFailureGoesOn() {
    // Failures with a good interrogation between them are not in a row.
    Bench b;
    b.test.Start();
    // Each round injects a fault for one interrogation and then fires twice, so rows 0, 2, 4 fail
    // and rows 1, 3, 5 pass. Row 5 is the good one in the third round.
    for (int round = 0; round < ChanTest::MaxFailuresInARow; ++round) {
        b.world.tonebox().injectFault(ToneboxFault::noXon(1));
        b.Fire();
        b.Fire();
    }
    QCOMPARE(b.test.State(), ChanTestState::Running);
    QVERIFY(!b.Titles().contains(QStringLiteral("Channel Test Stopped")));
    QCOMPARE(b.view.rows.value(5).result, QStringLiteral("PASS"));
}

// Each row gives the rate in seconds, the unit's blocking period and whether a warning is
// expected.
void tst_ChanTestRun::rateInsideBlockingIsSaid_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("block");
    QTest::addColumn<bool>("said");
    // The unit replies 250 ms after an interrogation: it hears again 250 ms + the blocking
    // period later.
    QTest::newRow("1 s, blocking 1 s") << 1 << 1.0f << true;
    // Traced with the 250 ms reply: a 1 s block leaves the unit deaf until 1.25 s, so 1 s and 0
    // fall inside it while 2 s does not. A 5 s rate with a 5 s block is inside, because 5 < 5.25.
    QTest::newRow("as fast as possible, blocking 1 s") << 0 << 1.0f << true;
    QTest::newRow("2 s, blocking 1 s") << 2 << 1.0f << false;
    QTest::newRow("5 s, blocking 5 s") << 5 << 5.0f << true;
    QTest::newRow("no blocking") << 0 << 0.0f << false;
}

void tst_ChanTestRun::rateInsideBlockingIsSaid() {
    QFETCH(int, rate);
    QFETCH(float, block);
    QFETCH(bool, said);
    Bench b;
    b.settings.setToneboxInterrogationRate(int16_t(rate));
    // The unit's TAT and blocking period are put on the general object as read, so Start can
    // compare them with the rate.
    clsGeneral& g = b.objects.general;
    g.setHasBeenRead(true);
    g.setTAT(250.0f);
    g.setBlock(block);
    g.setReadOK(4, true);
    g.setReadOK(6, true);
    b.test.Start();
    const auto messages = b.prompter.messages();
    // The warning is one message titled "Channel Test" and naming the blocking period, or no
    // message at all.
    QCOMPARE(messages.size(), qsizetype(said ? 1 : 0));
    if (said) {
        QCOMPARE(messages.first().title, QStringLiteral("Channel Test"));
        QVERIFY2(messages.first().text.contains(QStringLiteral("blocking period")),
                 qPrintable(messages.first().text));
    }
    // Said, not refused: the test runs.
    QCOMPARE(b.test.State(), ChanTestState::Running);
}

// With depth shown, a settings scale of 1.0 against the unit's 0.5 gives one "Channel Test"
// message at Start.
void tst_ChanTestRun::depthScaleOtherThanTheUnitsIsSaid() {
    Bench b;
    b.settings.setToneboxDepthTest(true);
    b.settings.setDisplayDepth(true);
    b.settings.setDepthScale(1.0f);
    b.objects.channelTest.TestChanArrayWrite({1}); // an HPR300 channel
    clsDepth& d = b.objects.depth;
    d.setHasBeenRead(true);
    d.setScale300(0.5f);
    d.setReadOK(clsDepth::Scale300Param, true);
    b.test.Start();
    QCOMPARE(b.Titles(), QStringList{"Channel Test"});

    // The same scale: nothing to say.
    b.test.Stop();
    // The tick lets the stop finish before the next Start.
    b.timer.Tick();
    b.settings.setDepthScale(0.5f);
    b.test.Start();
    QCOMPARE(b.Titles(), QStringList{});
}

VUZ_TEST_GUILESS_MAIN(tst_ChanTestRun)
#include "tst_chantestrun.moc"
