// What the bench's tests and the transceiver leave in the unit records: the channel test, the
// ping test, the selector calibration and its check, the tank test's steps, the ranges and the
// remote commands, each run as events heard through the recording listener.

#include "ToneboxWorldPort.h"
#include "records/Recording.h"
#include "sim/BenchSimulator.h"
#include "support/FakeServices.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "testbench/CalSelectorsSequence.h"
#include "testbench/ChanTest.h"
#include "testbench/CheckSelCalSequence.h"
#include "testbench/PingTest.h"
#include "testbench/TankTestSequence.h"
#include "transceiver/CommandsSequence.h"
#include "transceiver/TcvrRecorders.h"
#include "transceiver/TransceiverSequence.h"

#include <QJsonArray>
#include <QtTest>

using sim::Fault;
using sim::ToneboxFault;
using sim::TransponderProfile;

namespace {

// Every event recorded while it lives.
struct Heard {
    // Every event handed to the listener, in the order it arrived. Events recorded before this
    // object was built are not here, so each test creates Heard only after its bench is set up.
    QList<UnitEvent> events;
    Heard() {
        // The lambda captures this, which is why copying is deleted: a copy would still feed the
        // original's list. The destructor installs an empty function, so no event reaches a Heard
        // that no longer exists.
        recording::SetListener([this](const UnitEvent& e) { events << e; });
    }
    ~Heard() { recording::SetListener({}); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
    // Lists the kinds in arrival order, so one comparison checks both how many events there were
    // and their sequence, e.g. {"release", "release", "command"}.
    QStringList kinds() const {
        QStringList out;
        for (const UnitEvent& e : events)
            out << e.kind;
        return out;
    }
};

// Returns the first entry in details.measurements whose name matches. If there is no match or no
// measurements array, it returns an empty object. Tests use isEmpty() on the result to assert that
// a figure was not recorded.
QJsonObject MeasurementNamed(const UnitEvent& e, const QString& name) {
    for (const QJsonValue& m : e.details.value("measurements").toArray())
        if (m.toObject().value("name").toString() == name)
            return m.toObject();
    return {};
}

// ---- the channel test, on the fake clock with the simulated Tonebox ------------------------

struct ChanView : ChanTestView {
    // All view callbacks do nothing: these tests judge only what the recording listener receives.
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowState(ChanTestState, const QString&, const ChanTestControls&) override {}
    void ShowRow(int, const ChanTestRow&) override {}
    void StyleRow(int, ChanTestRowStyle) override {}
    void ShowChannels() override {}
};

// The test drives interrogations by calling Tick itself. Start and Stop only flip running, which
// Fire checks before every tick.
struct ManualChanTimer : ChanTestTimer {
    void Start(int) override { running = true; }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    bool running = false;
};

// Members are initialised in declaration order. The fake clock from FakeServices, world, objects,
// view and timer all exist before port and test take references to them.
struct ChanBench : FakeServices {
    sim::BenchWorld world;
    ToneboxWorldPort port{clock, world};
    ProgramObjects objects;
    ChanView view;
    ManualChanTimer timer;
    ChanTest test{view, timer, objects, &port};

    ChanBench() {
        // Defaults come first so that the overrides below are not reset by them.
        settings.Defaults();
        settings.setToneboxComPort(2);
        settings.setRS232ChanChange(false);
        // Test channel type 1 is what the recorded settings report as kind "range". Rate 0 appears
        // as "rate": 0 in the same settings.
        settings.setTestChanType(1);
        settings.setToneboxInterrogationRate(0);
        settings.setTestChanFilename(QStringLiteral("/lists/bench.dat"));
        TransponderProfile unit = TransponderProfile::toneFirmware();
        // The simulated unit answers on channel 1 only. That is why channel 2 in
        // chanTestFiguresAndSettings gets no replies.
        unit.rs232Channel = 0x01;
        world.transponder().setProfile(unit);
        // The default channel list holds channel 1 alone; chanTestFiguresAndSettings overwrites it
        // with {1, 2}.
        objects.channelTest.TestChanArrayWrite({1});
        test.Load();
    }
    // One interrogation, after the unit's blocking period has passed.
    void Fire() {
        // QVERIFY inside this helper returns only from Fire, not from the calling test, so the
        // test function carries on after a failure here.
        clock.advance(3.0);
        QVERIFY(timer.running);
        timer.Tick();
    }
};

// ---- the bench on a pseudo-terminal ------------------------------------------------------

struct CalView : CalSelectorsView {
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowState(CalState, const QString&) override {}
    void ShowPosition(int16_t, const QString&) override {}
    void ShowPartial(const QString&) override {}
    // Hands the password back at once through the static OfferPassword, so the sequence never
    // waits for an operator.
    void AskCalPassword() override { CalSelectorsSequence::OfferPassword(QStringLiteral("brine")); }
};

struct CheckView : CheckSelCalView {
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowCheckState(CheckState, const QString&) override {}
    void ShowTables(const SelectorCalibration::SelectorTable&,
                    const SelectorCalibration::SelectorTable&, bool) override {}
};

struct TankView : TankTestView {
    // Called from ShowProgress, this lets a test act in the middle of a tank step, for example
    // cancelling it.
    std::function<void()> onProgress;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {
        if (onProgress)
            onProgress();
    }
    void SetActive(bool) override {}
    void ResetHighlights() override {}
    void HighlightLevel(TankGroup, int16_t) override {}
    void MarkDone(TankGroup, int16_t) override {}
    void FocusExit() override {}
    void LogChanged() override {}
};

// Keeps calibrating while the sequence stays in Adjust, for at most ten positions. When the
// simulator stops replying, the sequence leaves Adjust and the loop ends early. With the no-reply
// fault this leaves positions 0 to 2 stored.
void CalibrateAll(CalSelectorsSequence& seq) {
    seq.Start();
    for (int p = 0; p < 10 && seq.State() == CalState::Adjust; ++p) {
        seq.OK();
        seq.Calibrate();
    }
}

// Channel 12 comes back as the range event's "channel" "12". Address code 1 and ICF channel 3 come
// back in the release event's details. The app path comes from the VUZ_BUILD_DIR environment
// variable, alongside the file name tcvrdata.txt.
void ConfigureTransceiver(clsSettings& s) {
    s.setAppPath(qEnvironmentVariable("VUZ_BUILD_DIR"));
    s.setTcvrFile(QStringLiteral("tcvrdata.txt"));
    s.setIsPKBTcvrTest(true);
    s.setTcvrPKBChannel(12);
    s.setTargetTAT(1);
    s.setSubractTAT(true);
    s.setDisplayMetres(true);
    s.setSpeedOfSound(1500.0f);
    s.setTargetTpdrRangeWait(1);
    s.setRepeatTcvrTest(false);
    s.setRepeatTcvrTime(5);
    s.setTcvrElement(0);
    s.setAddressCode(1);
    s.setICFChannel(3);
}

} // namespace

class tst_RecordedBench : public QObject {
    Q_OBJECT
private slots:
    void chanTestEndings_data();
    void chanTestEndings();
    void chanTestFiguresAndSettings();
    void pingRun();
    void calibrationEndings_data();
    void calibrationEndings();
    void calibrationCheck_data();
    void calibrationCheck();
    void tankTestStepByStep();
    void rangeRunsAndCancel();
    void releaseAndCommands();
};

// Interrogations is how many the event keeps. Finishing, stopping or cancelling after two fires
// keeps two. A port failure on the third fire keeps that attempt as well, giving 2 replies out of
// 3.
void tst_RecordedBench::chanTestEndings_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("interrogations"); // what ran and is kept
    QTest::newRow("the console's count done") << "finish"
                                              << "success" << 2;
    QTest::newRow("Stop") << "stop"
                          << "stopped" << 2;
    QTest::newRow("Cancel") << "cancel"
                            << "cancelled" << 2;
    QTest::newRow("the Tonebox's port gone") << "port gone"
                                             << "link failure" << 3;
}

void tst_RecordedBench::chanTestEndings() {
    QFETCH(QString, ending);
    QFETCH(QString, outcome);
    QFETCH(int, interrogations);
    ChanBench b;
    Heard heard;
    b.test.Start();
    b.Fire();
    b.Fire();
    QVERIFY(heard.events.isEmpty()); // one event, when the run ends
    // The fault goes in after two good interrogations, so only the third one fails.
    if (ending == QLatin1String("port gone")) {
        b.world.tonebox().injectFault(ToneboxFault::portGone());
        b.Fire();
    } else {
        if (ending == QLatin1String("finish"))
            b.test.Finish();
        else if (ending == QLatin1String("stop"))
            b.test.Stop();
        else
            b.test.Cancel();
        // One more tick lets the test act on the request before its state and events are checked.
        b.timer.Tick();
    }
    QCOMPARE(b.test.State(), ChanTestState::Stopped);
    QCOMPARE(heard.kinds(), QStringList{"chantest"});
    const UnitEvent& e = heard.events.first();
    QCOMPARE(e.outcome, outcome);
    QCOMPARE(e.details.value("interrogations").toArray().size(), qsizetype(interrogations));
    const QJsonObject replies = MeasurementNamed(e, QStringLiteral("Channel 1 replies"));
    QCOMPARE(replies.value("value").toInt(), 2);
    // The replies measurement's low limit is the number of interrogations. Two replies pass
    // against a limit of 2 and fail against 3, which is what the verdict and summary checks
    // expect.
    QCOMPARE(replies.value("low").toInt(), interrogations);
    const bool allReplied = interrogations == 2;
    QCOMPARE(replies.value("verdict").toString(), allReplied ? "pass" : "fail");
    QCOMPARE(e.details.value("verdict").toString(), allReplied ? "pass" : "fail");
    QCOMPARE(e.details.value("summary").toString(),
             allReplied ? QStringLiteral("1 channel, 1 passed")
                        : QStringLiteral("1 channel, 0 passed; Channel 1 2/3 replies"));
    if (!allReplied) {
        // The failed attempt is kept with its error text and a null value rather than dropped.
        const QJsonObject last = e.details.value("interrogations").toArray().last().toObject();
        QCOMPARE(last.value("result").toString(), QStringLiteral("Tonebox access error"));
        QVERIFY(last.value("value").isNull());
    }

    // Nothing more is recorded once the run has ended, and a new run is an event of its own.
    b.test.Stop();
    b.timer.Tick();
    QCOMPARE(heard.events.size(), qsizetype(1));
}

// Channel 1 gets two answered fires, Next moves to channel 2, then it gets two unanswered fires.
// That makes 4 interrogations over 2 channels, and the whole run fails on channel 2's 0/2.
void tst_RecordedBench::chanTestFiguresAndSettings() {
    ChanBench b;
    b.objects.channelTest.TestChanArrayWrite({1, 2});
    // The planned count is what the recorded settings report as "count".
    b.test.SetPlannedCount(2);
    Heard heard;
    b.test.Start();
    b.Fire();
    b.Fire();
    b.test.Next();
    // This tick lets the test act on Next before channel 2 is fired at.
    b.timer.Tick();
    // Channel 2 is not the unit's: its interrogations go unanswered.
    b.Fire();
    b.Fire();
    b.test.Finish();
    b.timer.Tick();
    QCOMPARE(heard.kinds(), QStringList{"chantest"});
    const UnitEvent& e = heard.events.first();
    QCOMPARE(e.outcome, QStringLiteral("success"));
    const QJsonObject settings = e.details.value("settings").toObject();
    QCOMPARE(settings.value("kind").toString(), QStringLiteral("range"));
    QCOMPARE(settings.value("rate").toInt(), 0);
    QCOMPARE(settings.value("count").toInt(), 2);
    QCOMPARE(settings.value("listFile").toString(), QStringLiteral("/lists/bench.dat"));
    QCOMPARE(settings.value("channels").toArray(), (QJsonArray{1, 2}));
    QCOMPARE(e.details.value("channels").toArray().size(), qsizetype(2));
    QCOMPARE(e.details.value("interrogations").toArray().size(), qsizetype(4));
    QCOMPARE(e.details.value("verdict").toString(), QStringLiteral("fail"));
    QCOMPARE(e.details.value("summary").toString(),
             QStringLiteral("2 channels, 1 passed; Channel 2 0/2 replies"));
    QCOMPARE(MeasurementNamed(e, "Channel 1 replies").value("verdict").toString(), "pass");
    QCOMPARE(MeasurementNamed(e, "Channel 2 replies").value("verdict").toString(), "fail");
    // The unit's turn-around time, reported without limits and not judged.
    const QJsonObject mean = MeasurementNamed(e, "Channel 1 TAT mean");
    QCOMPARE(mean.value("unit").toString(), QStringLiteral("ms"));
    QVERIFY(mean.value("low").isNull() && mean.value("high").isNull());
    QVERIFY(!mean.contains("verdict"));
    const double min = MeasurementNamed(e, "Channel 1 TAT min").value("value").toDouble();
    const double max = MeasurementNamed(e, "Channel 1 TAT max").value("value").toDouble();
    // The turn-around figures must be positive and ordered min ≤ mean ≤ max. On failure the
    // message prints all three values.
    QVERIFY2(min > 0 && min <= mean.value("value").toDouble() &&
                 mean.value("value").toDouble() <= max,
             qPrintable(
                 QStringLiteral("%1 %2 %3").arg(min).arg(mean.value("value").toDouble()).arg(max)));
    QVERIFY(MeasurementNamed(e, "Channel 2 TAT mean").isEmpty()); // no reply, no figure
}

void tst_RecordedBench::pingRun() {
    struct View : PingView {
        void ShowStatus(const QString&) override {}
        void ShowActive(bool) override {}
        void ShowPingsSent(int) override {}
    } view;
    struct Timer : PingTimer {
        bool running = false;
        void Start() override { running = true; }
        void Stop() override { running = false; }
        bool Enabled() const override { return running; }
    } timer;
    // FakeServices provides the settings and the transponder port that PingTest uses. Rate 1 shows
    // up in the summary as "every 1 s".
    FakeServices fx;
    fx.settings.Defaults();
    fx.settings.setPingRate(1);
    PingTest test(view, timer);
    test.Load();
    Heard heard;
    test.Start();
    // Each tick sends one ping, so two ticks make the two entries in "pings" and the figure 2.
    timer.Tick();
    timer.Tick();
    test.Stop();
    QCOMPARE(heard.kinds(), QStringList{"ping"});
    UnitEvent e = heard.events.first();
    QCOMPARE(e.outcome, QStringLiteral("success"));
    QCOMPARE(e.details.value("pings").toArray().size(), qsizetype(2));
    QVERIFY(
        !e.details.value("pings").toArray().first().toObject().value("at").toString().isEmpty());
    QCOMPARE(MeasurementNamed(e, "pings sent").value("value").toInt(), 2);
    QCOMPARE(e.details.value("summary").toString(), QStringLiteral("2 pings sent, every 1 s"));

    // A port that fails ends the run as a link failure.
    fx.tpdrPort.failOn(FakeSerialPort::Op::Write,
                       AppError(ErrNo::ErrorReadingCommDevice, QStringLiteral("gone")));
    fx.prompter.clear();
    test.Start();
    timer.Tick();
    // The second run records an event of its own instead of adding to the first.
    QCOMPARE(heard.kinds(), (QStringList{"ping", "ping"}));
    e = heard.events.last();
    QCOMPARE(e.outcome, QStringLiteral("link failure"));
    QCOMPARE(MeasurementNamed(e, "pings sent").value("value").toInt(), 0);
}

void tst_RecordedBench::calibrationEndings_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("stored");
    // Stored is the number of positions saved, which become the expected list 0 to stored-1. The
    // no-reply fault answers the first three "C" frames, so positions 0, 1 and 2 are kept.
    // Aborting right after the first Calibrate keeps only position 0.
    QTest::newRow("every position") << "complete"
                                    << "success" << 10;
    QTest::newRow("no reply at position 3") << "no reply"
                                            << "no reply" << 3;
    QTest::newRow("aborted after position 0") << "abort"
                                              << "cancelled" << 1;
}

void tst_RecordedBench::calibrationEndings() {
    QFETCH(QString, ending);
    QFETCH(QString, outcome);
    QFETCH(int, stored);
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.settings().DefaultAccessHashes();
    if (ending == QLatin1String("no reply"))
        link.simulator().injectFault(Fault::noReply().only("C").after(3));
    Heard heard;
    CalView view;
    CalSelectorsSequence seq(view);
    if (ending == QLatin1String("abort")) {
        seq.Start();
        seq.OK();
        seq.Calibrate();
        seq.AbortNow();
    } else {
        CalibrateAll(seq);
    }
    QCOMPARE(heard.kinds(), QStringList{"calibration"});
    const UnitEvent& e = heard.events.first();
    QCOMPARE(e.outcome, outcome);
    QJsonArray positions;
    for (int p = 0; p < stored; ++p)
        positions.append(p);
    QCOMPARE(e.details.value("stored").toArray(), positions);
    // A note is expected exactly when fewer than all ten positions were stored.
    QCOMPARE(e.details.contains("note"), stored < 10);
}

void tst_RecordedBench::calibrationCheck_data() {
    QTest::addColumn<bool>("spoilFirst");
    QTest::newRow("as calibrated") << false;
    QTest::newRow("selector 1's values all zero") << true;
}

void tst_RecordedBench::calibrationCheck() {
    QFETCH(bool, spoilFirst);
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.settings().DefaultAccessHashes();
    CalView calView;
    CalSelectorsSequence cal(calView);
    CalibrateAll(cal);
    // This overwrites ten bytes with zeros after calibration, which the row name describes as
    // zeroing selector 1's values. Selector 2 is expected to pass either way.
    if (spoilFirst)
        link.simulator().writeMemory(0xA0, 0x0000, QByteArray(10, '\0'));
    Heard heard;
    CheckView view;
    CheckSelCalSequence check(view);
    QVERIFY(check.Start());
    QCOMPARE(heard.kinds(), QStringList{"calcheck"});
    const UnitEvent& e = heard.events.first();
    QCOMPARE(e.outcome, QStringLiteral("success"));
    QCOMPARE(e.details.value("verdict").toString(), spoilFirst ? "fail" : "pass");
    // The event holds 20 position measurements.
    QCOMPARE(e.details.value("measurements").toArray().size(), qsizetype(20));
    QCOMPARE(e.details.value("selector2").toObject().value("verdict").toString(), "pass");
    const QJsonObject second = MeasurementNamed(e, "Selector 1 position 1");
    QCOMPARE(second.value("verdict").toString(), spoilFirst ? "fail" : "pass");
    // A position's low limit is the previous position's value plus SelectorCalibration::MinStep.
    // For example, position 1's limit is position 0's value plus MinStep. Position 0 has no
    // earlier value, so its low limit is null.
    QCOMPARE(second.value("low").toInt(),
             e.details.value("selector1").toObject().value("values").toArray().at(0).toInt() +
                 SelectorCalibration::MinStep);
    QVERIFY(MeasurementNamed(e, "Selector 1 position 0").value("low").isNull());
}

void tst_RecordedBench::tankTestStepByStep() {
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.setProfile(TransponderProfile::toneFirmware());
    ProgramObjects objects;
    TankView view;
    TankTestSequence tank(view, objects);
    tank.Load();
    // The count of 250 is recorded in the step event as "interrogations".
    QVERIFY(tank.TakeNumOfInts("250"));
    Heard heard;
    // A single Go records two events: a preparation step first, then the step itself.
    QCOMPARE(tank.Go(TankGroup::SourceLevel, 0), Result::Ok);
    QCOMPARE(heard.kinds(), (QStringList{"tanktest", "tanktest"}));
    QCOMPARE(heard.events.at(0).details.value("step").toString(), QStringLiteral("Preparation"));
    const UnitEvent& step = heard.events.at(1);
    QCOMPARE(step.outcome, QStringLiteral("success"));
    QCOMPARE(step.details.value("group").toString(), QStringLiteral("SL"));
    QCOMPARE(step.details.value("row").toInt(), 0);
    QCOMPARE(step.details.value("interrogations").toInt(), 250);
    QCOMPARE(step.details.value("frames").toArray().size(), qsizetype(3));
    QVERIFY(step.details.value("summary").toString().endsWith(QLatin1String(": OK")));

    // A step cancelled part-way is recorded as cancelled, with the frames that went out.
    link.simulator().injectFault(Fault::delay(3000).only("w"));
    view.onProgress = [&] {
        if (link.simulator().receivedFrames().last().at(1) == 'w')
            tank.Cancel();
    };
    QCOMPARE(tank.Go(TankGroup::RxSensitivity, 1), Result::Cancelled);
    QCOMPARE(heard.events.last().outcome, QStringLiteral("cancelled"));
    QCOMPARE(heard.events.last().details.value("group").toString(), QStringLiteral("RxSens"));
}

void tst_RecordedBench::rangeRunsAndCancel() {
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    // With one range of 705 m, the recorded min, mean and max all equal that single value.
    link.setProfile(TransponderProfile::transceiverB());
    ConfigureTransceiver(link.settings());
    ProgramObjects objects;
    Heard heard;
    RecordingTransceiverView v;
    TransceiverSequence seq(v, objects);
    QCOMPARE(seq.Start(), TcvrResult::Ok);
    QCOMPARE(heard.kinds(), QStringList{"range"});
    UnitEvent e = heard.events.first();
    QCOMPARE(e.outcome, QStringLiteral("success"));
    QCOMPARE(e.details.value("channel").toString(), QStringLiteral("12"));
    QCOMPARE(e.details.value("count").toInt(), 1);
    QCOMPARE(e.details.value("ranges").toArray(), QJsonArray{705.0});
    for (const char* name : {"range min", "range mean", "range max"}) {
        const QJsonObject m = MeasurementNamed(e, QLatin1String(name));
        QCOMPARE(m.value("value").toDouble(), 705.0);
        QCOMPARE(m.value("unit").toString(), QStringLiteral("m"));
    }

    // Cancelled in the listen: the attempt is kept, no range measured.
    link.settings().setTcvrPKBChannel(10);
    // Cancelling once progress passes 0.3 stops the run in its listen. The event keeps count 0 and
    // has no range figures.
    v.onProgress = [&](float fraction) {
        if (fraction > 0.3f)
            seq.Cancel();
    };
    QCOMPARE(seq.Start(), TcvrResult::Cancelled);
    QCOMPARE(heard.kinds(), (QStringList{"range", "range"}));
    e = heard.events.last();
    QCOMPARE(e.outcome, QStringLiteral("cancelled"));
    QCOMPARE(e.details.value("count").toInt(), 0);
    QVERIFY(MeasurementNamed(e, "range mean").isEmpty());
}

void tst_RecordedBench::releaseAndCommands() {
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.setProfile(TransponderProfile::transceiverB());
    ConfigureTransceiver(link.settings());
    sim::TargetTransponder::Setup target = link.simulator().target();
    // The target transponder is moved to 75 m before the commands run.
    target.rangeMetres = 75.0;
    link.simulator().setTarget(target);
    ProgramObjects objects;
    Heard heard;
    RecordingCommandsView v;
    CommandsSequence seq(v, objects, true);

    // Each queued answer is taken by the release confirmation. No records a cancelled release with
    // confirmation "declined"; Yes lets the release go ahead.
    link.prompter().queueAnswer(MsgResult::No);
    QCOMPARE(seq.Run(clsCommands::PrimaryRelease), TcvrResult::Cancelled);
    link.prompter().queueAnswer(MsgResult::Yes);
    QCOMPARE(seq.Run(clsCommands::PrimaryRelease), TcvrResult::Ok);
    // Get Status asks for no confirmation, so its event has no "confirmation" field.
    QCOMPARE(seq.Run(clsCommands::GetStatus), TcvrResult::Ok);
    QCOMPARE(heard.kinds(), (QStringList{"release", "release", "command"}));

    const UnitEvent& declined = heard.events.at(0);
    QCOMPARE(declined.outcome, QStringLiteral("cancelled"));
    QCOMPARE(declined.details.value("confirmation").toString(), QStringLiteral("declined"));
    const UnitEvent& released = heard.events.at(1);
    QCOMPARE(released.outcome, QStringLiteral("success"));
    QCOMPARE(released.details.value("confirmation").toString(),
             QStringLiteral("operator answered Yes"));
    QCOMPARE(released.details.value("address").toInt(), 1);
    QCOMPARE(released.details.value("icfChannel").toInt(), 3);
    QCOMPARE(released.details.value("replies").toArray(), QJsonArray{"1 Release Pulse detected"});
    QVERIFY(released.details.value("summary").toString().endsWith(
        QLatin1String(": 1 Release Pulse detected")));
    const UnitEvent& status = heard.events.at(2);
    QCOMPARE(status.details.value("commandText").toString(), QStringLiteral("Get Status"));
    QCOMPARE(status.details.value("replies").toArray(), QJsonArray{"Status Message 0"});
    QVERIFY(!status.details.contains("confirmation"));
}

VUZ_TEST_MAIN(tst_RecordedBench)
#include "tst_recorded_bench.moc"
