// The responder trigger test: the rate box, the countdown and the pings on the transponder
// port, a port that fails, and the window's controls (offscreen).

#include "support/FakeServices.h"
#include "testbench/PingTest.h"
#include "testbench/frmPingTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Records each status text in order and each lamp state; pings stays -1 until the test reports a
// count.
class RecordingView : public PingView {
public:
    QStringList status;
    QList<bool> lamp; // true: the active image shown
    int pings = -1;
    void ShowStatus(const QString& text) override { status << text; }
    void ShowActive(bool active) override { lamp << active; }
    void ShowPingsSent(int count) override { pings = count; }
};

// A timer the test drives by hand: each Fire stands for one second. It calls Tick only while
// started and with a handler set, as a stopped timer would not tick.
class ManualTimer : public PingTimer {
public:
    bool running = false;
    int starts = 0;
    void Start() override {
        running = true;
        ++starts;
    }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    void Fire() {
        if (running && Tick)
            Tick();
    }
};

// view and timer are declared before test, so they exist when test takes its references to them.
struct Fixture : FakeServices {
    RecordingView view;
    ManualTimer timer;
    PingTest test{view, timer};
    Fixture() {
        settings.Defaults(); // a ping every 3 s
        // With the trace attached to the session, each ping shows in trace.commands.
        session.setTrace(&trace);
        // Load runs before any test step; it is what puts the first false lamp state into
        // view.lamp.
        test.Load();
    }
};

} // namespace

class tst_PingTest : public QObject {
    Q_OBJECT
private slots:
    void rateEntry_data();
    void rateEntry();
    void countdownAndPings();
    void rateChangeWaitsForTheNextPing();
    void portFaultStopsPinging();
    void stopDuringTheHold();
    void window();
    void windowSaysWhyARateIsRefused();
};

void tst_PingTest::rateEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused, PingRate unchanged
    QTest::newRow("60: once a minute") << "60" << 60;
    QTest::newRow("61") << "61" << -1;
    // 0.5 is refused even though it would round to 1.
    QTest::newRow("0.5") << "0.5" << -1;
    // The fraction is dropped: 2.9 is taken and stored as 2.
    QTest::newRow("2.9 pings every 2 s") << "2.9" << 2;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("not a number") << "fast" << -1;
    QTest::newRow("empty") << "" << -1;
}

void tst_PingTest::rateEntry() {
    // stored is -1 where the entry must be refused and the default of 3 must stay.
    QFETCH(QString, text);
    QFETCH(int, stored);
    Fixture fx;
    // RateEntered returns whether the entry was taken; a refusal leaves PingRate at the default 3.
    QCOMPARE(fx.test.RateEntered(text), stored >= 0);
    QCOMPARE(int(fx.settings.PingRate()), stored >= 0 ? stored : 3);
}

// Start counts down 1 second. Each Fire is one second: the ping is a single zero byte, followed by
// a lamp hold of at least 0.2 s and a countdown from 3.
void tst_PingTest::countdownAndPings() {
    Fixture fx;
    QCOMPARE(fx.view.lamp, QList<bool>{false});
    QVERIFY(!fx.timer.running);
    fx.test.Start();
    QCOMPARE(fx.view.status.last(), QStringLiteral("Next ping in 1 Second(s)."));
    QVERIFY(fx.timer.running);
    QVERIFY(fx.tpdrPort.written().isEmpty());

    // One second after Start: the ping, the lamp lit for 0.2 s, then 3 s to the next.
    const double before = fx.clock.elapsed();
    fx.timer.Fire();
    QCOMPARE(fx.tpdrPort.written(), QByteArray(1, '\0'));
    QCOMPARE(fx.trace.commands, QStringList{"|00| <Ping>"});
    QVERIFY(fx.clock.elapsed() - before >= 0.2);
    QCOMPARE(fx.view.lamp, (QList<bool>{false, true, false}));
    QCOMPARE(fx.view.status.mid(1),
             (QStringList{"Next ping in 0 Second(s).", "Next ping in 3 Second(s)."}));
    QCOMPARE(fx.view.pings, 1);
    QVERIFY(fx.timer.running);

    // After the ping, the countdown goes 3, 2 (first Fire), 1 (second Fire), and the third Fire
    // sends the second ping.
    fx.timer.Fire();
    fx.timer.Fire();
    QCOMPARE(fx.view.status.last(), QStringLiteral("Next ping in 1 Second(s)."));
    QCOMPARE(fx.tpdrPort.written().size(), 1);
    fx.timer.Fire();
    QCOMPARE(fx.tpdrPort.written(), QByteArray(2, '\0'));
    QCOMPARE(fx.test.PingsSent(), 2);

    fx.test.Stop();
    QVERIFY(!fx.timer.running);
    QCOMPARE(fx.view.status.last(), QStringLiteral("Stopped Pinging."));
    QVERIFY(fx.prompter.messages().isEmpty());
}

// A new rate does not cut the countdown short: after the first ping it goes on from 3, and only
// the next countdown uses 5.
void tst_PingTest::rateChangeWaitsForTheNextPing() {
    Fixture fx;
    fx.test.Start();
    fx.timer.Fire(); // first ping; 3 s to go
    QVERIFY(fx.test.RateEntered("5"));
    fx.timer.Fire();
    QCOMPARE(fx.view.status.last(), QStringLiteral("Next ping in 2 Second(s)."));
    fx.timer.Fire();
    fx.timer.Fire(); // second ping, at the old rate
    QCOMPARE(fx.test.PingsSent(), 2);
    QCOMPARE(fx.view.status.last(), QStringLiteral("Next ping in 5 Second(s)."));
}

// A write failure gives one message titled with its error number. It also stops the timer and the
// test, turns the lamp off, and counts and traces no ping.
void tst_PingTest::portFaultStopsPinging() {
    Fixture fx;
    fx.tpdrPort.failOn(FakeSerialPort::Op::Write,
                       AppError(ErrNo::ErrorReadingCommDevice, QStringLiteral("gone")));
    fx.test.Start();
    fx.timer.Fire();
    QCOMPARE(fx.prompter.messages().size(), 1);
    QCOMPARE(fx.prompter.messages().first().title,
             QStringLiteral("8020: Error reading comm device"));
    QVERIFY(!fx.timer.running);
    QVERIFY(!fx.test.Running());
    QCOMPARE(fx.view.status.last(), QStringLiteral("Stopped Pinging."));
    QCOMPARE(fx.view.lamp.last(), false);
    QCOMPARE(fx.test.PingsSent(), 0);
    QVERIFY(fx.trace.commands.isEmpty());
}

void tst_PingTest::stopDuringTheHold() {
    Fixture fx;
    fx.test.Start();
    // Stop is pressed while the lamp is lit.
    fx.clock.onProcessEvents = [&] {
        if (fx.test.PingsSent() == 1 && fx.test.Running())
            fx.test.Stop();
    };
    // The ping already sent is still counted, and Stop leaves the timer stopped and the lamp off.
    fx.timer.Fire();
    QCOMPARE(fx.test.PingsSent(), 1);
    QVERIFY(!fx.timer.running);
    QCOMPARE(fx.view.status.last(), QStringLiteral("Stopped Pinging."));
    QCOMPARE(fx.view.lamp.last(), false);
}

// The real window: its captions, the rate box, both lamp images, one tick driven through test()
// rather than the timer, and Exit.
void tst_PingTest::window() {
    FakeServices fx;
    fx.settings.Defaults();
    frmPingTest w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Responder Trigger (Ping) Test"));
    auto* rate = w.findChild<QLineEdit*>("txtPingRate");
    QVERIFY(rate);
    QCOMPARE(rate->text(), QStringLiteral("3"));
    QCOMPARE(rate->toolTip(), QStringLiteral("Time between Triggers/Pings (1 - 60 Seconds)"));
    for (auto [name, caption] :
         {std::pair{"cmdStart", "Start"}, {"cmdStop", "Stop"}, {"cmdBack", "Exit"}}) {
        auto* b = w.findChild<QPushButton*>(name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString::fromLatin1(caption));
    }
    w.show();
    auto* active = w.findChild<QLabel*>("imgActive");
    auto* inactive = w.findChild<QLabel*>("imgInactive");
    auto* panel = w.findChild<QLabel*>("staPingPanel1");
    QVERIFY(active && inactive && panel);
    QVERIFY(!active->isVisible());
    QVERIFY(inactive->isVisible());

    w.findChild<QPushButton*>("cmdStart")->click();
    QCOMPARE(panel->text(), QStringLiteral("Next ping in 1 Second(s)."));
    bool litDuringHold = false;
    // The active image is sampled during the hold, because it is hidden again by the time Tick
    // returns.
    fx.clock.onProcessEvents = [&] { litDuringHold = litDuringHold || active->isVisible(); };
    w.test().Tick();
    QVERIFY(litDuringHold);
    QVERIFY(!active->isVisible());
    QCOMPARE(fx.tpdrPort.written(), QByteArray(1, '\0'));
    QCOMPARE(w.findChild<QLabel*>("staPingPanel2")->text(), QStringLiteral("Pings sent: 1"));
    QCOMPARE(panel->text(), QStringLiteral("Next ping in 3 Second(s)."));

    // Exit both hides the window and stops the test.
    w.findChild<QPushButton*>("cmdBack")->click();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.test().Running());
}

// Leaving the rate box with "0" is refused, focus goes back to the box, and the box shows the rate
// still in force.
void tst_PingTest::windowSaysWhyARateIsRefused() {
    FakeServices fx;
    fx.settings.Defaults();
    frmPingTest w;
    w.show();
    // Focus changes only reach an active window, so the test waits for activation first;
    // QTRY_VERIFY polls until focus moves.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* rate = w.findChild<QLineEdit*>("txtPingRate");
    rate->setFocus();
    QTRY_VERIFY(rate->hasFocus());
    rate->setText(QStringLiteral("0"));
    w.findChild<QPushButton*>("cmdStart")->setFocus();
    QTRY_VERIFY(rate->hasFocus());
    QCOMPARE(fx.settings.PingRate(), int16_t(3));
    QCOMPARE(fx.prompter.messages().size(), qsizetype(1));
    QCOMPARE(fx.prompter.messages().first().text,
             QStringLiteral("The Ping Rate is 1 to 60 seconds: \"0\" was not taken."));
    // The box shows the rate the pings keep to.
    QCOMPARE(rate->text(), QStringLiteral("3"));
}

VUZ_TEST_MAIN(tst_PingTest)
#include "tst_pingtest.moc"
