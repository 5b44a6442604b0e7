// The channel test's sequence on the program's real serial ports against the bench simulator:
// what the transponder and the Tonebox receive for a range, depth and dual-mode test, the
// rows the operator sees, Stop in the middle of a timing sequence, and a Tonebox that goes
// silent mid-test.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChanTest.h"

#include <QtTest>

using sim::ToneboxFault;
using sim::TransponderProfile;

namespace {

// Builds the simulated unit. rs232Channel packs the channel's two decimal digits into the high and
// low nibbles, so channel 12 gives 0x12 and channel 7 gives 0x07. The default turn-around of 250
// ms is what produces the "TAT = 250.00mSec" rows.
TransponderProfile Unit(double tat = 250.0, double depth = 0.0, int channel = 1) {
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.typeNumber = QStringLiteral("5130-123-01-1"); // with a depth sensor
    p.rs232Channel = quint8((channel / 10) << 4 | (channel % 10));
    p.turnAroundMs = tat;
    p.depthMetres = depth;
    return p;
}

// Records every call the ChanTest makes on its view. Rows are keyed by row index, so a repeated
// ShowRow replaces the earlier texts, and controls keeps only the last set shown.
class RecorderView : public ChanTestView {
public:
    void ShowStatus(const QString& text) override { statuses << text; }
    // Progress is passed on only if a test has set onProgress.
    void ShowProgress(float fraction) override {
        if (onProgress)
            onProgress(fraction);
    }
    void ShowState(ChanTestState state, const QString& text, const ChanTestControls& c) override {
        states << state;
        stateTexts << text;
        controls = c;
    }
    void ShowRow(int row, const ChanTestRow& texts) override { rows[row] = texts; }
    void StyleRow(int row, ChanTestRowStyle style) override { styles << qMakePair(row, style); }
    void ShowChannels() override { ++previews; }

    QStringList statuses, stateTexts;
    QList<ChanTestState> states;
    ChanTestControls controls;
    QMap<int, ChanTestRow> rows;
    QList<QPair<int, ChanTestRowStyle>> styles;
    int previews = 0;
    std::function<void(float)> onProgress;
};

// The interrogation timer, fired by the test.
class ManualTimer : public ChanTestTimer {
public:
    // Start only records the interval and marks the timer running. Nothing ticks until a test
    // calls Fire, so each step of the channel test runs inside that call.
    void Start(int ms) override {
        interval = ms;
        running = true;
    }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    void Fire() {
        // Firing a stopped timer fails the test, so every Fire proves the ChanTest still wanted a
        // tick.
        QVERIFY(running);
        Tick();
    }
    int interval = -1;
    bool running = false;
};

// One interrogation: the flags read and cleared (status AND F3), G, the flags again, the
// range table.
void CheckInterrogation(const QList<QByteArray>& commands) {
    QCOMPARE(commands.size(), 6);
    const QRegularExpression clear(QStringLiteral("^00A7/[0-9A-F]{2},$"));
    QCOMPARE(commands.at(0), QByteArray("00A7/1."));
    QVERIFY2(clear.match(QString::fromLatin1(commands.at(1))).hasMatch(), commands.at(1));
    QCOMPARE(commands.at(2), QByteArray("G"));
    QCOMPARE(commands.at(3), QByteArray("00A7/1."));
    QVERIFY2(clear.match(QString::fromLatin1(commands.at(4))).hasMatch(), commands.at(4));
    QCOMPARE(commands.at(5), QByteArray("00C8/8."));
    // The flags go back with the detect and validate bits cleared.
    QCOMPARE(commands.at(4).mid(5, 2).toInt(nullptr, 16) & 0x0C, 0);
}

// Lists the row's columns in display order, so one QCOMPARE checks all five.
QStringList RowTexts(const ChanTestRow& r) {
    return {r.testNum, r.chanNum, r.validCheck, r.tat, r.result};
}

} // namespace

class tst_ChanTestE2E : public QObject {
    Q_OBJECT

    ScriptedPrompter m_prompter;
    // Created once in initTestCase, so simulator() and settings() are valid only after it runs.
    // The other members are reset by init before each test.
    std::unique_ptr<ProgramSession> m_session;
    ProgramObjects m_objects;
    RecorderView m_view;
    ManualTimer m_timer;
    std::unique_ptr<ChanTest> m_test;

    sim::BenchSimulator& simulator() { return *m_session->simulator(); }
    clsSettings& settings() { return m_session->settings(); }
    // Keeps only each command's text. dualModeOnTheWire reads the log directly when it needs the
    // times.
    QList<QByteArray> ToneboxCommands() const {
        QList<QByteArray> out;
        for (const auto& c : m_session->simulator()->toneboxCommands())
            out << c.text;
        return out;
    }
    // Titles of the messages taken from the prompter since the last take, so each call checks only
    // what followed it.
    QStringList Titles() {
        QStringList out;
        for (const auto& m : m_prompter.takeMessages())
            out << m.title;
        return out;
    }
    // Clears both of the simulator's logs, so the next checks see only what is sent after this
    // point.
    void Forget() {
        simulator().clearToneboxCommands();
        simulator().clearReceivedFrames();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rangeTestOnTheWire();
    void notOnTheChannel();
    void depthTest_data();
    void depthTest();
    void depthScaleRefused();
    void dualModeOnTheWire();
    void stopDuringGo();
    void silentTonebox();
    void silentTransponderAtNext();
    void loopWrapsBothWays();
    void showChannelsPauses();
    void operatorSendsCcf();
    void blockingPeriodIsReadAndSaid_data();
    void blockingPeriodIsReadAndSaid();
};

void tst_ChanTestE2E::initTestCase() {
    m_session = std::make_unique<ProgramSession>();
    QString error;
    // Without the simulator no test can run, so a failure stops the run with its error text.
    QVERIFY2(m_session->startSimulator(&error), qPrintable(error));
    m_session->setPrompter(&m_prompter);
}

// Every test starts from the defaults plus these values, a simulator reset to a unit on channel 1
// with no faults, empty logs, a fresh view and timer, and a loaded ChanTest for channels 1 and 12.
void tst_ChanTestE2E::init() {
    clsSettings& s = settings();
    s.Defaults();
    s.setsTpdrComPortBaud(QStringLiteral("9600"));
    s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    // With no delay between commands and interrogation rate 0, the tick after an interrogation is
    // FastTickMs.
    s.setDelayBetweenCmds(0);
    s.setToneboxInterrogationRate(0);
    s.setRS232ChanChange(true);
    s.setTestChanType(1);
    s.setToneboxDepthTest(false); // not among the defaults: a depth test sets it for itself
    // The transponder port must open with result 0 before anything is sent.
    QCOMPARE(m_session->openTpdrPort(), int16_t(0));
    simulator().setProfile(Unit());
    // No blocking period: the tests fire interrogations as fast as they like.
    simulator().writeMemory(0xE0, 0x0006, QByteArray(2, '\0'));
    simulator().resetTonebox();
    simulator().clearToneboxFaults();
    simulator().clearFaults();
    Forget();
    m_prompter.clear();
    // The view and timer are replaced before the ChanTest is built over them, so nothing recorded
    // by an earlier test remains.
    m_view = RecorderView{};
    m_timer = ManualTimer{};
    // The default list is channels 1 and 12. Tests that need another list write it again before
    // Start.
    m_objects.channelTest.TestChanArrayWrite({1, 12});
    m_test = std::make_unique<ChanTest>(m_view, m_timer, m_objects);
    m_test->Load();
}

void tst_ChanTestE2E::cleanup() {
    // The ChanTest is destroyed before the port it uses is closed.
    m_test.reset();
    m_session->tpdrPort().close();
}

// Start configures and makes the first interrogation due after FirstTickMs. Each Fire then runs
// one step: an interrogation, or after Next first the channel change and then the interrogation.
void tst_ChanTestE2E::rangeTestOnTheWire() {
    m_test->Start();
    QCOMPARE(Titles(), QStringList{});
    QCOMPARE(m_test->State(), ChanTestState::Running);
    QCOMPARE(m_timer.interval, ChanTest::FirstTickMs);

    // The transponder: its firmware, then channel 1 on the serial link.
    QList<QByteArray> frames = simulator().receivedFrames();
    QVERIFY(frames.size() >= 2);
    QVERIFY2(frames.first().startsWith("!V"), frames.first().toHex(' '));
    QCOMPARE(frames.last(), QByteArray::fromHex("21460000000101"));
    // The Tonebox: initialise, then channel 1's tables, before the channel write.
    const QList<QByteArray> setup = ToneboxCommands();
    // Six initialisation commands come first and nine commands in all, with channel 1's tables
    // among them.
    QCOMPARE(setup.mid(0, 6), (QList<QByteArray>{"\r", "\x1b", "\x1b", "5", "D", "2016/80,02,"}));
    QCOMPARE(setup.size(), 9);
    QVERIFY(setup.at(7).startsWith("2390/08,01,08,01,17,40,"));
    QVERIFY(m_view.stateTexts.indexOf(QStringLiteral("Tonebox Configuring. Please wait...")) <
            m_view.stateTexts.indexOf(
                QStringLiteral("Sending Channel-Change command via Serial Link...")));

    Forget();
    m_timer.Fire();
    CheckInterrogation(ToneboxCommands());
    QCOMPARE(RowTexts(m_view.rows.value(0)),
             (QStringList{"1", "Channel 1", "Reply validated", "TAT = 250.00mSec", "PASS"}));
    QCOMPARE(m_timer.interval, ChanTest::FastTickMs); // rate 0: 100 ms after the last
    QCOMPARE(m_test->Log().size(), qsizetype(1));
    QCOMPARE(m_test->Summary().first().passes, 1);

    // Next: channel 12's tables and its channel write, then a pass there.
    Forget();
    // Next only marks the move. The first Fire changes to channel 12 with one frame and three
    // Tonebox commands, and the second interrogates.
    m_test->Next();
    QCOMPARE(m_test->State(), ChanTestState::Waiting);
    m_timer.Fire();
    QCOMPARE(m_test->Index(), int16_t(1));
    QCOMPARE(simulator().receivedFrames(),
             QList<QByteArray>{QByteArray::fromHex("21460000000112")});
    QCOMPARE(ToneboxCommands().size(), 3);
    QVERIFY(ToneboxCommands().at(1).startsWith("2390/08,34,08,34,08,66,"));
    m_timer.Fire();
    QCOMPARE(RowTexts(m_view.rows.value(1)),
             (QStringList{"2", "Channel 12", "Reply validated", "TAT = 250.00mSec", "PASS"}));
    QVERIFY(m_view.styles.contains(qMakePair(0, ChanTestRowStyle::Previous)));
    QVERIFY(m_view.styles.contains(qMakePair(1, ChanTestRowStyle::Newest)));

    // Without looping, Next on the last entry stays there.
    QVERIFY(!m_view.controls.nextEnabled);
    QVERIFY(m_view.controls.previousEnabled);
    // Stop takes effect at the next tick, which ends the test and stops the timer.
    m_test->Stop();
    m_timer.Fire();
    QCOMPARE(m_test->State(), ChanTestState::Stopped);
    QVERIFY(!m_timer.running);
    QVERIFY(m_test->CloseAllowed());
    // The CSV line for channel 12 carries its TAT readings and the PASS result.
    QVERIFY(m_test->Csv().contains(",12,TAT (ms),Yes,250.00,0.00,250.00,PASS\r\n"));
}

void tst_ChanTestE2E::notOnTheChannel() {
    // With serial channel change off, no frame is sent and the unit stays on channel 1. Channel
    // 12's reply therefore fails validation, without any message to the operator.
    settings().setRS232ChanChange(false);
    m_objects.channelTest.TestChanArrayWrite({12});
    m_test->Start();
    QVERIFY(simulator().receivedFrames().isEmpty());
    m_timer.Fire();
    QCOMPARE(RowTexts(m_view.rows.value(0)),
             (QStringList{"1", "Channel 12", "Reply not validated", "", "FAIL"}));
    QCOMPARE(Titles(), QStringList{});
}

// The depth scale is 0.5 in every row. With DisplayDepth on, the column shows the depth; with it
// off, the delay.
void tst_ChanTestE2E::depthTest_data() {
    QTest::addColumn<bool>("displayDepth");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");
    QTest::newRow("depth at 100 m") << true << 100.0 << "Depth = 100.00m"
                                    << "PASS";
    QTest::newRow("delay at 100 m") << false << 100.0 << "Del = 175.00mSec"
                                    << "PASS";
    // A unit without a depth sensor sends no second pulse: that is no depth of -250 m.
    QTest::newRow("no second arrival") << true << -1.0 << ""
                                       << "FAIL";
}

void tst_ChanTestE2E::depthTest() {
    QFETCH(bool, displayDepth);
    QFETCH(double, depth);
    QFETCH(QString, shown);
    QFETCH(QString, result);
    // qMax keeps the simulated depth at 0 or more; a negative row instead selects a type number
    // without a sensor.
    TransponderProfile unit = Unit(250.0, qMax(depth, 0.0));
    if (depth < 0)
        unit.typeNumber = QStringLiteral("5130-123-05-1"); // no sensor
    simulator().setProfile(unit);
    clsSettings& s = settings();
    s.setToneboxDepthTest(true);
    s.setDisplayDepth(displayDepth);
    // Any non-zero scale is accepted, and depthScaleRefused shows that 0 is not.
    s.setDepthScale(0.5f);
    m_objects.channelTest.TestChanArrayWrite({1});
    m_test->Start();
    m_timer.Fire();
    const ChanTestRow row = m_view.rows.value(0);
    QCOMPARE(row.validCheck, QStringLiteral("Reply validated"));
    QCOMPARE(row.tat, shown);
    QCOMPARE(row.result, result);
}

// A depth scale of 0 is refused before anything goes to the Tonebox or the transponder, with an
// "Invalid Parameter" message, and the test stays Stopped.
void tst_ChanTestE2E::depthScaleRefused() {
    clsSettings& s = settings();
    s.setToneboxDepthTest(true);
    s.setDisplayDepth(true);
    s.setDepthScale(0);
    m_test->Start();
    QCOMPARE(Titles(), QStringList{"Invalid Parameter"});
    QVERIFY(ToneboxCommands().isEmpty());
    QVERIFY(simulator().receivedFrames().isEmpty());
    QCOMPARE(m_test->State(), ChanTestState::Stopped);
}

void tst_ChanTestE2E::dualModeOnTheWire() {
    clsSettings& s = settings();
    s.setTestChanType(2);
    // CCFDelay is in seconds: 0.5 means the channel's tables must follow the G by at least 500 ms
    // of simulator time.
    s.setCCFDelay(0.5f);
    m_objects.channelTest.TestChanArrayWrite({7});
    m_test->Start();
    QCOMPARE(Titles(), QStringList{});
    QCOMPARE(m_test->State(), ChanTestState::Running);
    const QList<QByteArray> frames = simulator().receivedFrames();
    // The channel write must appear after at least one earlier frame.
    const qsizetype write = frames.indexOf(QByteArray::fromHex("2157A004070107"));
    QVERIFY2(write > 0, qPrintable(QString::number(frames.size())));
    QVERIFY(frames.size() > write + 1); // then the initialise command
    const auto log = simulator().toneboxCommands();
    QList<QByteArray> texts;
    for (const auto& c : log)
        texts << c.text;
    // Initialise; the channel-change pulse's tables; G; after CCFDelay the channel's tables.
    QCOMPARE(texts.size(), 6 + 3 + 1 + 3);
    // The table write is padded with 13 extra commas.
    QCOMPARE(texts.at(6), QByteArray("23DA/00,00," + QByteArray(13, ',')));
    QVERIFY(texts.at(7).startsWith("2390/09,F7,09,F7,,"));
    QVERIFY(texts.at(8).startsWith("2400/03,04,"));
    QCOMPARE(texts.at(9), QByteArray("G"));
    QVERIFY(log.at(10).timeMs - log.at(9).timeMs >= 500.0);
    // After the delay the channel's own tables go out, not the channel-change pulse's.
    QVERIFY(!texts.at(11).startsWith("2390/09,F7"));
}

void tst_ChanTestE2E::stopDuringGo() {
    m_objects.channelTest.TestChanArrayWrite({1});
    m_test->Start();
    Forget();
    // Stop is pressed once "G" has gone out (the window's events run during the wait).
    bool stopped = false;
    // The interrogation waits with events running, so this 5 ms poll presses Stop from inside the
    // Fire call as soon as "G" has been logged.
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!stopped && ToneboxCommands().endsWith(QByteArray("G"))) {
            stopped = true;
            m_test->Stop();
        }
    });
    watch.start();
    m_timer.Fire();
    watch.stop();
    QVERIFY(stopped);
    // The unit's sequence ran to its end, and nothing more went out for it.
    QCOMPARE(ToneboxCommands().size(), 3);
    QCOMPARE(ToneboxCommands().last(), QByteArray("G"));
    const auto seq = simulator().lastToneboxSequence();
    QVERIFY(seq.ran);
    // The simulator's clock has passed the end of the sequence, so it was not cut short.
    QVERIFY(simulator().time() >= seq.startMs + seq.durationMs);
    QCOMPARE(m_test->State(), ChanTestState::Stopped);
    QCOMPARE(Titles(), QStringList{});
    // A stopped interrogation leaves no record in the log.
    QVERIFY(m_test->Log().isEmpty());
}

void tst_ChanTestE2E::silentTonebox() {
    m_objects.channelTest.TestChanArrayWrite({1});
    m_test->Start();
    // The fault is injected after Start, so only the interrogation meets it.
    simulator().injectToneboxFault(ToneboxFault::noXoff(10));
    m_timer.Fire();
    // The error is shown once and recorded as an AccessError row, yet the test stays Running, so
    // the next Fire, with faults cleared, passes in row 1.
    QCOMPARE(Titles(), QStringList{"Custom Error: Tonebox Not Responding"});
    QCOMPARE(m_view.rows.value(0).validCheck, QStringLiteral("Tonebox access error"));
    QCOMPARE(m_test->Log().size(), qsizetype(1));
    QCOMPARE(m_test->Log().first().outcome, ChanTestRecord::Outcome::AccessError);
    // The test goes on and can be stopped.
    QCOMPARE(m_test->State(), ChanTestState::Running);
    QVERIFY(m_view.controls.stopEnabled);
    simulator().clearToneboxFaults();
    m_timer.Fire();
    QCOMPARE(m_view.rows.value(1).result, QStringLiteral("PASS"));
    m_test->Stop();
    m_timer.Fire();
    QCOMPARE(m_test->State(), ChanTestState::Stopped);
}

void tst_ChanTestE2E::silentTransponderAtNext() {
    m_test->Start();
    m_timer.Fire();
    // The first Fire passed on channel 1. The fault hits the channel change to 12 that Next brings
    // on the next Fire.
    simulator().injectFault(sim::Fault::noReply(5));
    m_test->Next();
    m_timer.Fire();
    // A failed channel change shows "Channel Change Invalid", records a ChannelChangeError as the
    // second log entry, and stops the test with Start enabled again.
    QCOMPARE(Titles(), QStringList{"Channel Change Invalid"});
    QCOMPARE(RowTexts(m_view.rows.value(1)),
             (QStringList{"2", "Channel 12", "Unable to change channel via Serial Link.", "", ""}));
    QCOMPARE(m_test->Log().size(), qsizetype(2));
    QCOMPARE(m_test->Log().last().outcome, ChanTestRecord::Outcome::ChannelChangeError);
    QCOMPARE(m_test->State(), ChanTestState::Stopped);
    QVERIFY(m_view.controls.startEnabled); // and it can be started again
}

void tst_ChanTestE2E::loopWrapsBothWays() {
    // With looping on, both buttons are enabled even on the first entry, and the index wraps in
    // each direction.
    settings().setTestChanLoop(true);
    m_test->Start();
    QVERIFY(m_view.controls.previousEnabled && m_view.controls.nextEnabled);
    Forget();
    m_test->Previous(); // from the first entry round to the last
    m_timer.Fire();
    QCOMPARE(m_test->Index(), int16_t(1));
    QCOMPARE(simulator().receivedFrames(),
             QList<QByteArray>{QByteArray::fromHex("21460000000112")});
    Forget();
    m_test->Next(); // and from the last back to the first
    m_timer.Fire();
    QCOMPARE(m_test->Index(), int16_t(0));
    QCOMPARE(simulator().receivedFrames(),
             QList<QByteArray>{QByteArray::fromHex("21460000000101")});
    QCOMPARE(m_test->State(), ChanTestState::Running);
}

void tst_ChanTestE2E::showChannelsPauses() {
    m_test->Start();
    Forget();
    // The request is served at the next Fire: the channel list is shown with the state Paused, and
    // testing resumes after ResumeTickMs.
    m_test->ShowChannels();
    QCOMPARE(m_test->State(), ChanTestState::Waiting);
    m_timer.Fire();
    // Served between sequences: nothing sent, the list shown, then running again.
    QVERIFY(ToneboxCommands().isEmpty());
    QCOMPARE(m_view.previews, 1);
    QVERIFY(m_view.states.contains(ChanTestState::Paused));
    QVERIFY(m_view.stateTexts.contains(QStringLiteral("Testing paused.")));
    QCOMPARE(m_test->State(), ChanTestState::Running);
    QCOMPARE(m_timer.interval, ChanTest::ResumeTickMs);
}

void tst_ChanTestE2E::operatorSendsCcf() {
    clsSettings& s = settings();
    s.setTestChanType(2);
    // With operator-only CCF, Start sends no channel-change pulse. SendCCF then sends the pulse's
    // tables, the G and the channel's tables at the next Fire.
    s.setCCFOperatorOnly(true);
    m_objects.channelTest.TestChanArrayWrite({7});
    m_test->Start();
    QCOMPARE(Titles(), QStringList{});
    // No pulse at the start: initialise and the channel's tables only.
    QCOMPARE(ToneboxCommands().size(), 6 + 3);
    QVERIFY(!ToneboxCommands().contains(QByteArray("G")));
    QVERIFY(m_view.controls.ccfVisible && m_view.controls.ccfEnabled);
    Forget();
    m_test->SendCCF();
    m_timer.Fire();
    const QList<QByteArray> sent = ToneboxCommands();
    QCOMPARE(sent.size(), 3 + 1 + 3);
    QVERIFY(sent.at(1).startsWith("2390/09,F7,09,F7,,"));
    QCOMPARE(sent.at(3), QByteArray("G"));
    QVERIFY(!sent.at(5).startsWith("2390/09,F7"));
    QCOMPARE(m_test->State(), ChanTestState::Running);
    QCOMPARE(m_timer.interval, ChanTest::ResumeTickMs);
}

// The blocking period read from the unit is 5 s. A rate below it (1 s) gets one message about the
// period, and a rate above it (6 s) gets none. In both cases the test still runs.
void tst_ChanTestE2E::blockingPeriodIsReadAndSaid_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("said");
    QTest::newRow("1 s against 5 s of blocking") << 1 << true;
    QTest::newRow("6 s against 5 s of blocking") << 6 << false;
}

void tst_ChanTestE2E::blockingPeriodIsReadAndSaid() {
    QFETCH(int, rate);
    QFETCH(bool, said);
    // 62500 steps of 80 us: 5 s.
    simulator().writeMemory(0xE0, 0x0006, QByteArray::fromHex("F424"));
    // The rate is in seconds and is compared with the 5.00 s period read from the unit.
    settings().setToneboxInterrogationRate(int16_t(rate));
    m_test->Start();
    QCOMPARE(m_test->State(), ChanTestState::Running); // said, not refused
    const auto messages = m_prompter.takeMessages();
    QStringList texts;
    for (const auto& m : messages)
        texts << m.title + QLatin1String(": ") + m.text;
    QVERIFY2(messages.size() == (said ? 1 : 0), qPrintable(texts.join(QLatin1Char('\n'))));
    if (said) {
        QCOMPARE(messages.first().title, QStringLiteral("Channel Test"));
        QVERIFY2(messages.first().text.contains(QStringLiteral("blocking period (5.00 s)")),
                 qPrintable(messages.first().text));
        QVERIFY2(messages.first().text.contains(QStringLiteral("to 6 seconds or more")),
                 qPrintable(messages.first().text));
    }
}

VUZ_TEST_GUILESS_MAIN(tst_ChanTestE2E)
#include "tst_chantest_e2e.moc"
