#include "support/TaskFixture.h"
#include "tasks/BattLifeSequence.h"
#include "tasks/BattLifeView.h"

#include <QtTest>

namespace {
struct RecorderView : BattLifeView {
    FakeClock* clock = nullptr;
    QList<QPair<State, QString>> states;
    QList<double> flashOn;
    QList<double> flashOff;
    QString life;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void SetState(State s, const QString& text) override { states << qMakePair(s, text); }
    void ShowPing(bool on) override { (on ? flashOn : flashOff) << clock->elapsed(); }
    void ShowResult(const QString& lifeLeft, Advice) override { life = lifeLeft; }
};

const QByteArray kVoltageRead = QByteArray("!v") + Bytes({0x00, 0x00, 0x00, 0x01, 0x00});
} // namespace

// The battery life sequence on the fake clock: the pings one second apart, a Cancel during
// the pings, a unit that does not answer the voltage read.
class TstBattLifeSequence : public QObject {
    Q_OBJECT

    struct Fixture : TaskFixture {
        RecorderView view;
        BattLifeSequence seq{view, objects};
        bool savedIOList = IOListActive;
        explicit Fixture(int pings) {
            view.clock = &clock;
            settings.setBattLifePings(int16_t(pings));
            settings.setBattLifeTemperature(1);
            IOListActive = true;
            Unit(UnitText::TestMode);
        }
        ~Fixture() { IOListActive = savedIOList; }
    };

private slots:
    // Each ping is one raw 00 byte, traced, with a 0.2 s flash and a second between pings;
    // then the voltage read and the initialise.
    void pingsThenVoltage() {
        Fixture f(3);
        f.Reply(kVoltageRead, Bytes({0x80}));
        QVERIFY(f.seq.GetLife());
        QCOMPARE(f.Sent(), (QStringList{"00", "00", "00", "21 76 00 00 00 01 00", Initialise}));
        QCOMPARE(f.trace.commands.filter("|00| <Ping>").size(), 3);
        QCOMPARE(f.view.flashOn.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(f.view.flashOff[i] - f.view.flashOn[i] - 0.2) < 0.03);
            if (i > 0)
                QVERIFY2(qAbs(f.view.flashOn[i] - f.view.flashOn[i - 1] - 1.0) < 0.05,
                         qPrintable(QString::number(f.view.flashOn[i] - f.view.flashOn[i - 1])));
        }
        QCOMPARE(f.view.life, QString("11 hours"));
        QCOMPARE(f.view.states.last().first, BattLifeView::State::Idle);
        QVERIFY(f.view.states.last().second.startsWith("Voltage = "));
    }

    // A ping count no one would wait for: Cancel after the second ping ends the pings at
    // once, reads nothing and leaves the window idle.
    void cancelDuringThePings() {
        Fixture f(10000);
        f.clock.onProcessEvents = [&f] {
            if (f.view.flashOn.size() >= 2)
                f.seq.Cancel();
        };
        const double start = f.clock.elapsed();
        QVERIFY(!f.seq.GetLife());
        QVERIFY(f.clock.elapsed() - start < 2.5);
        QCOMPARE(f.seq.PingsSent(), 2);
        QCOMPARE(f.Sent(), (QStringList{"00", "00"}));
        QVERIFY(f.prompter.messages().isEmpty());
        QCOMPARE(f.view.states.last(),
                 qMakePair(BattLifeView::State::Idle, QString("Battery Life Test failed.")));
    }

    // No answer to the voltage read: the link's message, no initialise, the window idle.
    void silentUnit() {
        Fixture f(0);
        QVERIFY(!f.seq.GetLife());
        QCOMPARE(f.Texts(), QStringList{"No reply from Transponder."});
        QCOMPARE(f.Sent(), QStringList{"21 76 00 00 00 01 00"});
        QCOMPARE(f.view.life, QString());
        QCOMPARE(f.view.states.last(),
                 qMakePair(BattLifeView::State::Idle, QString("Battery Life Test failed.")));
    }
};

VUZ_TEST_MAIN(TstBattLifeSequence)
#include "tst_battlifesequence.moc"
