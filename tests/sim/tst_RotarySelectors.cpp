/*
 * Tests the simulated channel selectors by handing frames straight to a VirtualTransponder, with
 * no serial line or world around it. Every position is calibrated in turn and each must be
 * acknowledged; the two ten-byte tables at A0:0000 and A0:0200 are then compared with the factory
 * table or reduced to their smallest step between neighbours, which a faulty selector shrinks. The
 * endcap read returns the selected channel in its third byte, selector 1 in the high nibble and
 * selector 2 in the low.
 */
#include "sim/RotarySelectors.h"
#include "sim/VirtualTransponder.h"

#include <QTest>

using sim::RotarySelectors;
using sim::SelectorFault;
using sim::TransponderProfile;
using sim::VirtualTransponder;

namespace {

// "!C", two zero bytes, the position and a closing zero: six bytes.
QByteArray calibrate(int position) {
    return QByteArray("!C") + char(0) + char(0) + char(position) + char(0);
}
const QByteArray EndcapRead = QByteArray("!P") + QByteArray(7, '\0');

// Zero or several replies give a text that equals no expected value, so the comparison fails.
QByteArray answer(VirtualTransponder& t, const QByteArray& frame) {
    const sim::DeviceReplies r = t.receive(frame);
    return r.size() == 1 ? r.first().bytes : QByteArray("no single answer");
}

// Every position calibrated in turn; the unit's two stored tables.
QPair<QByteArray, QByteArray> calibrateAll(VirtualTransponder& t) {
    // Stops at the first position not acknowledged with "?" and returns an empty pair.
    for (int p = 0; p < RotarySelectors::Positions; ++p)
        if (answer(t, calibrate(p)) != "?")
            return {};
    return {t.readMemory(0xA0, 0x0000, 10), t.readMemory(0xA0, 0x0200, 10)};
}

// Smallest difference between neighbouring readings: 256 for a table shorter than two bytes, and
// negative if a reading drops.
int smallestStep(const QByteArray& table) {
    int smallest = 256;
    for (int i = 0; i + 1 < table.size(); ++i)
        smallest = qMin(smallest, int(quint8(table.at(i + 1))) - int(quint8(table.at(i))));
    return smallest;
}

} // namespace

Q_DECLARE_METATYPE(SelectorFault)

// The unit's channel selectors: calibration stores their readings, the endcap read reports
// the channel they select, and a faulty selector leaves a table the check must refuse.
class tst_RotarySelectors : public QObject {
    Q_OBJECT
private slots:
    void factoryTablesPassAndSelectTheProfileChannel() {
        TransponderProfile p;
        p.endcapChannel = 0x47;
        VirtualTransponder t;
        t.setProfile(p);
        const QByteArray table = t.readMemory(0xA0, 0x0000, 10);
        QCOMPARE(table, RotarySelectors::factoryTable());
        QCOMPARE(t.readMemory(0xA0, 0x0200, 10), table);
        // Factory readings lie at least 16 apart, more than any faulty table below reaches.
        QVERIFY(smallestStep(table) >= 16);
        QCOMPARE(answer(t, EndcapRead), QByteArray("\x00\x00\x47", 3));
    }

    void calibrationStoresEachPositionAndAcknowledges() {
        VirtualTransponder t;
        // Zeroed first, so the factory values that follow can only come from calibration.
        t.writeMemory(0xA0, 0x0000, QByteArray(10, '\0'));
        t.writeMemory(0xA0, 0x0200, QByteArray(10, '\0'));
        const auto tables = calibrateAll(t);
        QCOMPARE(tables.first, RotarySelectors::factoryTable());
        QCOMPARE(tables.second, RotarySelectors::factoryTable());
        // The operator left both knobs at 9 after the last position.
        QCOMPARE(answer(t, EndcapRead), QByteArray("\x00\x00\x99", 3));
        // A position beyond 9 is not a position: nothing is stored, nothing answered.
        QVERIFY(t.receive(calibrate(10)).first().bytes.isEmpty());
        // The byte just past the ten-byte table stays zero.
        QCOMPARE(t.readMemory(0xA0, 0x000A, 1), QByteArray(1, '\0'));
    }

    void faultyKnobs_data() {
        QTest::addColumn<SelectorFault>("fault");
        QTest::addColumn<int>("step1");
        QTest::addColumn<int>("step2");
        // A misread brings one reading to within 15 of its neighbour in that selector's table; a
        // stuck selector repeats a reading, giving a step of 0.
        QTest::newRow("misread 4 on selector 1") << SelectorFault::misread(1, 4) << 15 << 24;
        QTest::newRow("misread 0 on selector 2") << SelectorFault::misread(2, 0) << 24 << 15;
        QTest::newRow("stuck at 3 on selector 2") << SelectorFault::stuck(2, 3) << 24 << 0;
    }
    // The smallest step of each stored table after a calibration with the fault.
    void faultyKnobs() {
        QFETCH(SelectorFault, fault);
        QFETCH(int, step1);
        QFETCH(int, step2);
        TransponderProfile p;
        p.selectorFault = fault;
        VirtualTransponder t;
        t.setProfile(p);
        const auto tables = calibrateAll(t);
        QCOMPARE(smallestStep(tables.first), step1);
        QCOMPARE(smallestStep(tables.second), step2);
    }

    void stuckKnobReportsItsOwnPosition() {
        TransponderProfile p;
        p.endcapChannel = 0x58;
        p.selectorFault = SelectorFault::stuck(1, 2);
        VirtualTransponder t;
        t.setProfile(p);
        // Selector 1 stuck at 2 turns 0x58 into 0x28, while selector 2 still reports 8.
        QCOMPARE(answer(t, EndcapRead), QByteArray("\x00\x00\x28", 3));
    }

    void faultsByName() {
        QCOMPARE(SelectorFault::parse("stuck:1:4"), SelectorFault::stuck(1, 4));
        QCOMPARE(SelectorFault::parse("misread:2:0"), SelectorFault::misread(2, 0));
        // Refused: a third selector, position 10, an unknown kind, a missing position and empty
        // text.
        for (const char* bad : {"stuck:3:1", "misread:1:10", "bent:1:1", "stuck:1", ""})
            QVERIFY2(!SelectorFault::parse(bad).has_value(), bad);
    }

    void knobsLeftAloneStoreOneReading() {
        TransponderProfile p;
        p.endcapChannel = 0x33;
        VirtualTransponder t;
        t.setProfile(p);
        // With the knobs not turned, every position stores the reading where the knob rests, 3
        // here from endcapChannel 0x33.
        t.selectors().setTurnedForCalibration(false);
        const auto tables = calibrateAll(t);
        QCOMPARE(tables.first, QByteArray(10, char(RotarySelectors::factoryReading(3))));
    }
};

VUZ_TEST_GUILESS_MAIN(tst_RotarySelectors)
#include "tst_RotarySelectors.moc"
