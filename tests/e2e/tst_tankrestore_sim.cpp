// The tank test's offer to put back what it changed, on the simulated bench: a spanwave block
// the unit refused is said to be refused, not listed as what the unit now holds.

#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "testbench/TankTestSequence.h"

#include <QtTest>

using sim::Fault;
using sim::TransponderProfile;

namespace {

struct QuietTankView : TankTestView {
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void SetActive(bool) override {}
    void ResetHighlights() override {}
    void HighlightLevel(TankGroup, int16_t) override {}
    void MarkDone(TankGroup, int16_t) override {}
    void FocusExit() override {}
    void LogChanged() override {}
};

} // namespace

class tst_TankRestoreSim : public QObject {
    Q_OBJECT
private slots:
    void refusedBlockIsSaidToBeRefused() {
        SimLink link;
        link.settings().DefaultAccessHashes();
        link.setProfile(TransponderProfile::toneFirmware());
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.simulator().injectFault(Fault::wrongAck("X").only("w"));
        ProgramObjects objects;
        QuietTankView view;
        TankTestSequence tank(view, objects);
        QVERIFY(tank.Go(TankGroup::SourceLevel, 0) != Result::Ok);
        QVERIFY(tank.RestorePending()); // the power level was written
        link.prompter().queueAnswer(MsgResult::No);
        QVERIFY(tank.Exit());
        const auto messages = link.prompter().messages();
        QCOMPARE(messages.last().title, QString("Restore Transponder Settings"));
        const QString& q = messages.last().text;
        // The unit still holds its block from before the test; the one it refused is named
        // as refused.
        QVERIFY2(q.contains("Spanwave parameters: before the test interrogation"), qPrintable(q));
        QVERIFY2(q.contains("Spanwave parameters refused by the Transponder (not written): "
                            "interrogation"),
                 qPrintable(q));
    }
};

VUZ_TEST_MAIN(tst_TankRestoreSim)
#include "tst_tankrestore_sim.moc"
