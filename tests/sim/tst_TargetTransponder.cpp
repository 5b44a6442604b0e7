// The target transponder in the water and the unit on the bench acting as a transceiver:
// acknowledgement at once, the result later, only for the target's own telegrams.

#include "sim/BenchWorld.h"
#include "support/Bytes.h"

#include <QTest>

using sim::BenchWorld;
using sim::TargetTransponder;
using sim::TransponderProfile;

namespace {

// "!", the letter, three zero bytes, the data length in one byte, then the data.
QByteArray frame(char letter, const QByteArray& data) {
    return QByteArray("!") + letter + QByteArray(3, '\0') + char(data.size()) + data;
}

const QByteArray kChannel12 =
    Bytes({0x00, 0x08, 0x20, 0x7B, 0x00, 0x08, 0xAD, 0x83, 0x00, 0x0A, 0x72, 0xEA});
// Address 1 on ICF channel 3, by layout.
const QByteArray kHead = Bytes({0x00, 0x08, 0x64, 0xA3, 0x00, 0x0A, 0x72, 0xEA});
const QByteArray kEnable = kHead + Bytes({0x00, 0xC8, 0x00, 0x99, 0x09, 0x5A, 0x7D, 0x51});
const QByteArray kGetStatus =
    kHead + Bytes({0x00, 0xC8, 0x00, 0x99, 0x00, 0x64, 0x00, 0x61, 0x67, 0xF5, 0x7D, 0x51});
const QByteArray kPrimaryRelease =
    kHead + Bytes({0x00, 0x64, 0x00, 0x61, 0x06, 0x4D, 0x7D, 0x51, 0x61, 0xA8});

} // namespace

class tst_TargetTransponder : public QObject {
    Q_OBJECT

private slots:
    void rangeAcknowledgedThenCounted();
    void commandsOnlyToItsOwnAddress_data();
    void commandsOnlyToItsOwnAddress();
    void secondMemoryLetterStaysAReadOffBandB();
    void notATransceiver();
    void instrumentDelay();
    void faults_data();
    void faults();
};

void tst_TargetTransponder::rangeAcknowledgedThenCounted() {
    BenchWorld world;
    world.transponder().setProfile(TransponderProfile::transceiverB());
    // 705 m at 1500 m/s and a TAT of 60 ms: 1000 ms, 25000 counts of 40 us.
    const sim::DeviceReplies r = world.transponderReceive(frame('T', kChannel12));
    // The acknowledgement comes at once and the result 1000 ms later; equal endOffset values tie
    // both to the end of the same frame.
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].bytes, QByteArray("?"));
    QCOMPARE(r[0].extraDelayMs, 0);
    QCOMPARE(r[1].bytes, Bytes({0x61, 0xA8}));
    QCOMPARE(r[1].extraDelayMs, 1000);
    QCOMPARE(r[1].endOffset, r[0].endOffset);

    // A telegram it does not answer: acknowledged, and nothing comes back.
    const sim::DeviceReplies silent =
        world.transponderReceive(frame('T', Bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    QCOMPARE(silent.size(), 1);
    QCOMPARE(silent[0].bytes, QByteArray("?"));
}

void tst_TargetTransponder::commandsOnlyToItsOwnAddress_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("code");
    // 191.5 ms command word, 2566.5 ms address word, 1000 ms in the water and turning round.
    QTest::newRow("enable") << 'c' << kEnable << Bytes({0xAA}) << 3758 << 1;
    // The delays add up: enable 191.5 + 2566.5 + 1000 = 3758 ms, get status 2129 + 2566.5 + 1000 =
    // 5695.5 ms, truncated to 5695 by int, release 7696 ms; the test allows 1 ms either way. code
    // is what the target records, -1 where it hears nothing.
    QTest::newRow("get status, message 0")
        << 's' << kGetStatus << Bytes({0x0A, 0xBE}) << int(2129 + 2566.5 + 1000) << 32;
    QTest::newRow("primary release, one pulse")
        << 'r' << kPrimaryRelease << Bytes({0x01}) << int(129 + 2566.5 + 4000 + 1000 + 0.5) << 0;
    QByteArray otherAddress = kEnable;
    // Changes the last two bytes of the enable telegram, leaving kHead untouched.
    otherAddress[14] = char(0x80); // address 2: 2629 ms
    otherAddress[15] = char(0x5F);
    QTest::newRow("another address") << 'c' << otherAddress << QByteArray() << 0 << -1;
    QByteArray otherChannel = kEnable;
    // Changes bytes 2 and 3, inside kHead.
    otherChannel[3] = char(0x83);
    otherChannel[2] = char(0xAD); // ICF channel 4
    QTest::newRow("another ICF channel") << 'c' << otherChannel << QByteArray() << 0 << -1;
}

void tst_TargetTransponder::commandsOnlyToItsOwnAddress() {
    QFETCH(char, letter);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, result);
    QFETCH(int, delayMs);
    QFETCH(int, code);
    BenchWorld world;
    world.transponder().setProfile(TransponderProfile::transceiverB());
    const sim::DeviceReplies r = world.transponderReceive(frame(letter, data));
    // value(0) yields an empty reply instead of failing when the list is empty.
    QCOMPARE(r.value(0).bytes, QByteArray("?"));
    if (result.isEmpty()) {
        // A telegram for another address or channel is still acknowledged, but the target records
        // no command.
        QCOMPARE(r.size(), 1);
        QVERIFY(world.target().commandsHeard().isEmpty());
        return;
    }
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[1].bytes, result);
    QVERIFY(qAbs(r[1].extraDelayMs - delayMs) <= 1);
    QCOMPARE(world.target().commandsHeard(), QList<int>{code});
}

void tst_TargetTransponder::secondMemoryLetterStaysAReadOffBandB() {
    BenchWorld world;
    // The lowercase read stays a memory read: two bytes come back and no telegram reaches the
    // target.
    world.transponder().setProfile(TransponderProfile::transceiverA());
    const QByteArray read = QByteArray("!r") + Bytes({0x20, 0x00, 0x00, 0x02, 0x00, 0x00});
    const sim::DeviceReplies r = world.transponderReceive(read);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].bytes.size(), 2); // the two bytes of the second memory
    QVERIFY(world.target().commandsHeard().isEmpty());
}

void tst_TargetTransponder::notATransceiver() {
    BenchWorld world;
    // The tone firmware does not take telegrams: one reply with no bytes, not even the
    // acknowledgement.
    world.transponder().setProfile(TransponderProfile::toneFirmware());
    const sim::DeviceReplies r = world.transponderReceive(frame('T', kChannel12));
    QCOMPARE(r.size(), 1);
    QVERIFY(r[0].bytes.isEmpty());
}

void tst_TargetTransponder::instrumentDelay() {
    BenchWorld world;
    world.transponder().setProfile(TransponderProfile::transceiverB());
    const sim::DeviceReplies r =
        world.transponderReceive(frame('d', kChannel12 + Bytes({0x00, 0x64, 0x00, 0x61})));
    QCOMPARE(r.size(), 2);
    // 25000 counts, then 220 ms (5500 counts) later: 30500.
    QCOMPARE(r[1].bytes, Bytes({0x61, 0xA8, 0x77, 0x24}));
    QCOMPARE(r[1].extraDelayMs, 1220);
}

void tst_TargetTransponder::faults_data() {
    // The enum travels through the table as int and is cast back in faults().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("delayMs");
    using K = TargetTransponder::Fault::Kind;
    QTest::newRow("no result") << int(K::NoResult) << QByteArray() << 0;
    QTest::newRow("zero result") << int(K::ZeroResult) << Bytes({0, 0}) << 1000;
    QTest::newRow("half a result") << int(K::HalfResult) << Bytes({0x61}) << 1000;
    QTest::newRow("below the TAT") << int(K::BelowTAT) << Bytes({0x02, 0xEE}) << 1000;
    // Late adds lateMs to the usual 1000 ms: 3000 ms, with the usual result.
    QTest::newRow("late") << int(K::Late) << Bytes({0x61, 0xA8}) << 3000;
}

void tst_TargetTransponder::faults() {
    QFETCH(int, kind);
    QFETCH(QByteArray, result);
    QFETCH(int, delayMs);
    BenchWorld world;
    world.transponder().setProfile(TransponderProfile::transceiverB());
    TargetTransponder::Fault f;
    f.kind = TargetTransponder::Fault::Kind(kind);
    f.lateMs = 2000;
    world.target().injectFault(f);
    const sim::DeviceReplies r = world.transponderReceive(frame('T', kChannel12));
    QCOMPARE(r.value(0).bytes, QByteArray("?"));
    QCOMPARE(r.size(), result.isEmpty() ? 1 : 2);
    if (!result.isEmpty()) {
        QCOMPARE(r[1].bytes, result);
        QCOMPARE(r[1].extraDelayMs, delayMs);
    }
    // The fault wears off: the next telegram is answered as usual.
    const sim::DeviceReplies next = world.transponderReceive(frame('T', kChannel12));
    // The second reply again carries the usual 25000 counts.
    QCOMPARE(next.value(1).bytes, Bytes({0x61, 0xA8}));
}

VUZ_TEST_GUILESS_MAIN(tst_TargetTransponder)
#include "tst_TargetTransponder.moc"
