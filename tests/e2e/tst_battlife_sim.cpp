/*
 * Runs the battery life window against the bench simulator over a SimLink. One test checks that
 * three pings go out about one second apart, that the last frame the unit receives has the command
 * letter "I", and what life estimate and charge advice are shown for two temperatures and two
 * thresholds. The other cancels a run of 10000 pings from a timer, and no frame with the letter
 * "v" may follow. Each test builds a Bench that writes the battery-life settings, installs a
 * recording trace sink and sets IOListActive. The Bench's destructor restores both the sink and
 * IOListActive.
 */
#include "core/Services.h"
#include "sim/BenchSimulator.h"
#include "support/RecordingTraceSink.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmBattLife.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The battery life window against the bench simulator: the pings one second apart, the
// estimate and advice, and a Cancel that ends the pings.
class TstBattLifeSim : public QObject {
    Q_OBJECT

    struct Bench {
        SimLink link;
        RecordingTraceSink trace;
        // Member initialisers run before the constructor body installs the recording sink, so the
        // previous sink and IOListActive are captured here for the destructor to restore.
        TraceSink* savedTrace = services().trace;
        bool savedIOList = IOListActive;
        ProgramObjects objects;
        Bench(int pings, int temperature, bool advice, int threshold) {
            link.setProfile(sim::TransponderProfile::toneFirmware());
            link.settings().setBattLifePings(int16_t(pings));
            link.settings().setBattLifeTemperature(temperature);
            link.settings().setBattLifeAdvice(advice);
            link.settings().setBattChargeThreshold(int16_t(threshold));
            services().trace = &trace;
            IOListActive = true;
        }
        ~Bench() {
            services().trace = savedTrace;
            IOListActive = savedIOList;
        }
    };

    // The unit takes the last frame (the initialise command) a little after it was sent.
    static void Settle(SimLink& link) {
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }

private slots:
    // At the same temperature the threshold alone changes the advice: 15 gives "CHARGE BATTERY!"
    // and 5 gives "NO NEED TO CHARGE BATTERY". With advice off the warning label must be hidden,
    // which is compared as an empty string.
    void pingsThenVoltage_data() {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<bool>("advice");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("life");
        QTest::addColumn<QString>("warning");
        QTest::newRow("20 C, threshold 15") << 2 << true << 15 << "12 hours"
                                            << "CHARGE BATTERY!";
        QTest::newRow("20 C, threshold 5") << 2 << true << 5 << "12 hours"
                                           << "NO NEED TO CHARGE BATTERY";
        QTest::newRow("0 C, no advice") << 0 << false << 15 << "10 hours"
                                        << "";
    }
    void pingsThenVoltage() {
        QFETCH(int, temperature);
        QFETCH(bool, advice);
        QFETCH(int, threshold);
        QFETCH(QString, life);
        QFETCH(QString, warning);
        Bench b(3, temperature, advice, threshold);
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        frmBattLife w(b.objects);
        // GetLife runs the whole sequence before it returns, so everything after it checks the
        // finished result.
        QVERIFY(w.sequence().GetLife());
        Settle(b.link);

        const QList<qint64> times = b.link.simulator().triggerTimes();
        QCOMPARE(times.size(), 3);
        // Each gap between pings must be within 300 ms of 1000 ms; a failure prints the gap.
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(qAbs(times[i] - times[i - 1] - 1000) < 300,
                     qPrintable(QString::number(times[i] - times[i - 1])));
        QCOMPARE(b.trace.commands.filter("|00| <Ping>").size(), 3);
        // The voltage is read after the pings, and the unit initialised after it.
        QCOMPARE(b.link.simulator().receivedFrames().last().mid(1, 1), QByteArray("I"));
        QCOMPARE(w.findChild<QLabel*>("lblLifeLeft")->text(), life);
        auto* label = w.findChild<QLabel*>("lblWarning");
        // A hidden label counts as showing no text, whatever text it still holds.
        QCOMPARE(label->isHidden() ? QString() : label->text(), warning);
        QVERIFY(w.findChild<QLabel*>("staBattLifePanel1")->text().startsWith("Voltage = "));
        QVERIFY(w.findChild<QPushButton*>("cmdGetLife")->isEnabled());
    }

    // A large ping count from the settings file still ends at Cancel, and nothing more is
    // read.
    void cancelEndsThePings() {
        // Pings are one second apart, so a Cancel at 1800 ms allows at most three to have been
        // sent out of 10000.
        Bench b(10000, 0, false, 0);
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        frmBattLife w(b.objects);
        // The click runs from the event loop that GetLife keeps turning while it waits between
        // pings.
        QTimer::singleShot(1800, &w, [&w] {
            QVERIFY(!w.findChild<QPushButton*>("cmdCancel")->isHidden());
            w.findChild<QPushButton*>("cmdCancel")->click();
        });
        QVERIFY(!w.sequence().GetLife());
        QVERIFY2(w.sequence().PingsSent() <= 3,
                 qPrintable(QString::number(w.sequence().PingsSent())));
        for (const QByteArray& f : b.link.simulator().receivedFrames())
            QVERIFY(f.mid(1, 1) != "v");
        QCOMPARE(w.findChild<QLabel*>("staBattLifePanel1")->text(),
                 QString("Battery Life Test failed."));
        QVERIFY(w.findChild<QPushButton*>("cmdGetLife")->isEnabled());
    }
};

VUZ_TEST_MAIN(TstBattLifeSim)
#include "tst_battlife_sim.moc"
