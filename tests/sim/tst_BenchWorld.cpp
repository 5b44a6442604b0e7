// The water between the Tonebox and the transponder: which interrogations the unit hears,
// what it answers and when, as the Tonebox times it.

#include "sim/BenchWorld.h"
#include "sim/MemoryMap.h"

#include <QTest>
#include <cmath>

using sim::BenchWorld;
using sim::TransponderProfile;
using sim::VirtualTonebox;

namespace {

// One interrogation as the Tonebox is programmed for it: the tones it sends and listens for,
// its attenuations (whole 1.5 dB steps) and its timing.
struct Interrogation {
    // One tone per pulse; program() writes the first tone twice into the frequency table.
    QList<double> send;   // Hz: one pulse, two pulses, or the channel-change pulse
    QList<double> listen; // Hz: none, the range reply, or range and depth replies
    // Attenuation in 1.5 dB steps, encoded differently for transmit and receive by program().
    int txSteps = 0;
    int rxSteps = 0;
    // Milliseconds; periodMs runs from one pulse start to the next, and waitMs is the tick count
    // of each listen event.
    double pulseMs = 10.0;
    double periodMs = 30.0;
    double waitMs = 1000.0;
};

// Converts milliseconds to counts at 1229 per millisecond, rounded to nearest, and writes the
// 32-bit count as its two 16-bit halves, lower half first, each high byte first. Example: 0.5 ms
// gives 614.5, which nearbyint in the default rounding mode takes to 614 = 0x0266, so the bytes
// are 02 66 00 00.
QByteArray ticks(double ms) {
    const auto t = quint32(std::nearbyint(ms * 1229.0));
    QByteArray b;
    for (int shift : {8, 0, 24, 16})
        b += char((t >> shift) & 0xFF);
    return b;
}

// Reverses the order of the low eight bits: 38 has bits 1, 2 and 5 set, which become 0x40 + 0x20 +
// 0x04 = 0x64.
quint8 reversed(int steps) {
    quint8 out = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (steps & (1 << bit))
            out |= quint8(0x80 >> bit);
    return out;
}

// Writes the Tonebox's frequency, attenuation, event and sample-time tables; starting the sequence
// is left to the caller.
void program(VirtualTonebox& tonebox, const Interrogation& i) {
    QByteArray freqs;
    QByteArray atten;
    // Adds one slot: the frequency as a count of stepHz steps, 16 bits high byte first, and the
    // attenuation code at the same index, so both tables stay in step. 20492 Hz at 10 Hz steps is
    // 2049.2, rounded to 2049 = 0x0801.
    auto slot = [&](double hz, double stepHz, quint8 code) {
        const auto v = quint16(std::nearbyint(hz / stepHz));
        freqs += char(v >> 8);
        freqs += char(v & 0xFF);
        atten += char(code);
    };
    // The extra slot for the first transmit tone comes ahead of the pulse slots, so with one pulse
    // that tone appears twice.
    slot(i.send.first(), 10.0, reversed(i.txSteps));
    for (double f : i.send)
        slot(f, 10.0, reversed(i.txSteps));
    // Receive tones use 5 Hz steps, and their code is 0x40 plus the steps instead of the
    // bit-reversed transmit code.
    for (double f : i.listen)
        slot(f, 5.0, quint8(0x40 + i.rxSteps));
    // Each event is a one-byte code followed by a four-byte tick count.
    QByteArray events = QByteArray(1, '\0') + ticks(0.5) + '\x70' + ticks(i.pulseMs);
    // The leading event, the first pulse and the closing event make 3; channel 1, with one reply
    // tone, adds 1 + 2 for 6 events in all.
    int count = 3;
    if (i.send.size() > 1) {
        // The gap is the period less the pulse, so the second pulse starts periodMs after the
        // first: 30 − 10 = 20 ms of gap.
        events += '\0' + ticks(i.periodMs - i.pulseMs) + '\x50' + ticks(i.pulseMs);
        count += 2;
    }
    if (!i.listen.isEmpty())
        events += '\x04' + ticks(0.5);
    for (int n = 0; n < i.listen.size(); ++n) {
        events += '\x54' + ticks(i.waitMs) + '\x01' + ticks(0.273);
        count += 2;
    }
    // Counts the single event added ahead of the listen events.
    count += i.listen.isEmpty() ? 0 : 1;
    events += '\0' + ticks(0.5);
    tonebox.writeMemory(VirtualTonebox::FrequencyAddress, freqs);
    tonebox.writeMemory(VirtualTonebox::AttenuationAddress, atten);
    // The table starts with the event count and one further byte, then the events.
    tonebox.writeMemory(VirtualTonebox::EventTableAddress,
                        QByteArray(1, char(count)) + '\x04' + events);
    tonebox.writeMemory(VirtualTonebox::SampleTimeAddress, QByteArray("\x80\x02", 2));
}

// Channel 1 (one pulse at 20492 Hz, replies 29762 and 32468 Hz) and channel 12 (pulses at
// 21000 and 21500 Hz, replies 29250 and 29750 Hz).
Interrogation channel1(bool depth = false) {
    Interrogation i{{20492}, {29762}};
    if (depth)
        i.listen << 32468;
    return i;
}
Interrogation channel12(bool depth = false) {
    Interrogation i{{21000, 21500}, {29250}};
    if (depth)
        i.listen << 29750;
    return i;
}

quint8 bcd(int channel) {
    return quint8((channel / 10) << 4 | (channel % 10));
}

// One Tonebox and one transponder in a shared world whose clock moves only when the test moves it,
// starting at 10000 ms.
struct Bench {
    BenchWorld world;
    double now = 10000.0;

    explicit Bench(TransponderProfile profile = TransponderProfile::toneFirmware(),
                   int channel = 1) {
        // The channel is stored as BCD, so channel 12 becomes 0x12.
        profile.rs232Channel = bcd(channel);
        world.transponder().setProfile(profile);
        world.setTime(now);
        // Sent to the Tonebox before any table is written.
        world.toneboxReceive("\r\x1b\x1b"
                             "5D");
    }
    // Runs one interrogation; the time moves on past it and by `gapMs`.
    VirtualTonebox::Sequence interrogate(const Interrogation& i, double gapMs = 1500.0) {
        program(world.tonebox(), i);
        // The flags stay set until cleared, as the program clears them before each start.
        world.tonebox().writeMemory(VirtualTonebox::StatusAddress, QByteArray(1, '\0'));
        world.toneboxReceive("G");
        const auto s = world.tonebox().lastSequence();
        // The clock moves past the whole sequence plus the gap, so the next interrogation starts
        // gapMs after this one ended.
        now += s.durationMs + gapMs;
        world.setTime(now);
        return s;
    }
    void general(quint16 address, const QByteArray& bytes) {
        world.transponder().writeMemory(sim::MemoryMap::GeneralBank, address, bytes);
    }
    void depthBlock(quint16 address, const QByteArray& bytes) {
        world.transponder().writeMemory(sim::MemoryMap::DepthBank, address, bytes);
    }
};

// Arrival time as the Tonebox's count gives it (ms after the interrogation's leading edge).
double arrival(quint32 count) {
    // Turns a count back into milliseconds at 1229 per millisecond and takes off 1.29 ms in all,
    // so results can be compared directly with the unit's configured times.
    return count / 1229.0 - 0.79 - 0.5;
}
bool validated(const VirtualTonebox::Sequence& s) {
    return s.status & VirtualTonebox::ValidateBit;
}

} // namespace

// Lets QFETCH carry an Interrogation as a data column.
Q_DECLARE_METATYPE(Interrogation)

class tst_BenchWorld : public QObject {
    Q_OBJECT
private slots:
    void hearsItsActiveChannelOnly_data();
    void hearsItsActiveChannelOnly();
    void levelsAfterTheAttenuations_data();
    void levelsAfterTheAttenuations();
    void blockedAfterAReply();
    void turnAroundTimeAndDistance_data();
    void turnAroundTimeAndDistance();
    void depthTelemetry_data();
    void depthTelemetry();
    void channelChangePulse();
    void selectorChannelWithoutSerialLink();
    void zeroBytesAreTriggers();
};

void tst_BenchWorld::hearsItsActiveChannelOnly_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<Interrogation>("interrogation");
    QTest::addColumn<bool>("heard");
    QTest::newRow("channel 1") << 1 << channel1() << true;
    QTest::newRow("channel 2 sent, unit on 1") << 1 << Interrogation{{21552}, {30488}} << false;
    QTest::newRow("two pulses of channel 12") << 12 << channel12() << true;
    QTest::newRow("first pulse of channel 12 only")
        << 12 << Interrogation{{21000}, {29250}} << false;
    Interrogation late = channel12();
    // A 60 ms period starts the second pulse 50 ms after the first one ends, and the unit does not
    // take the pair as channel 12.
    late.periodMs = 60.0;
    QTest::newRow("second pulse too late") << 12 << late << false;
    // 26455 Hz at 10 Hz steps is 2645.5, rounded to 2646 steps, so 26460 Hz is sent, 5 Hz off, and
    // still heard.
    QTest::newRow("channel 55 at the Tonebox's 10 Hz step")
        << 55 << Interrogation{{26455}, {32468}} << true;
    // 20512 Hz becomes 2051 steps, 20510 Hz, which is 20 Hz above the 20490 Hz that channel 1's
    // 20492 Hz rounds to.
    QTest::newRow("20 Hz off") << 1 << Interrogation{{20512}, {29762}} << false;
    QTest::newRow("listening on the wrong reply") << 1 << Interrogation{{20492}, {32468}} << false;
}

void tst_BenchWorld::hearsItsActiveChannelOnly() {
    QFETCH(int, channel);
    QFETCH(Interrogation, interrogation);
    QFETCH(bool, heard);
    Bench b(TransponderProfile::toneFirmware(), channel);
    QCOMPARE(validated(b.interrogate(interrogation)), heard);
}

void tst_BenchWorld::levelsAfterTheAttenuations_data() {
    QTest::addColumn<int>("gain"); // the gain byte, -1: as the unit comes
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("txSteps");
    QTest::addColumn<int>("rxSteps");
    QTest::addColumn<bool>("heard");
    // The tone firmware: two-step gain, high (threshold -40 - 18 dB), high power.
    QTest::newRow("57 dB out") << -1 << 0xFF << 38 << 0 << true;
    QTest::newRow("60 dB out") << -1 << 0xFF << 40 << 0 << false;
    QTest::newRow("low gain, 39 dB out") << 0x00 << 0xFF << 26 << 0 << true;
    QTest::newRow("low gain, 40.5 dB out") << 0x00 << 0xFF << 27 << 0 << false;
    QTest::newRow("49.5 dB in") << -1 << 0xFF << 0 << 33 << true;
    QTest::newRow("51 dB in") << -1 << 0xFF << 0 << 34 << false;
    QTest::newRow("low power, 37.5 dB in") << -1 << 0x00 << 0 << 25 << true;
    QTest::newRow("low power, 39 dB in") << -1 << 0x00 << 0 << 26 << false;
}

void tst_BenchWorld::levelsAfterTheAttenuations() {
    QFETCH(int, gain);
    QFETCH(int, power);
    QFETCH(int, txSteps);
    QFETCH(int, rxSteps);
    QFETCH(bool, heard);
    Bench b;
    // Gain -1 leaves byte 0x00 of the general bank as the profile set it.
    if (gain >= 0)
        b.general(0x00, QByteArray(1, char(gain)));
    // Power is always written: 0xFF for high, 0x00 for low.
    b.general(0x0A, QByteArray(1, char(power)));
    Interrogation i = channel1();
    i.txSteps = txSteps;
    i.rxSteps = rxSteps;
    QCOMPARE(validated(b.interrogate(i)), heard);
}

void tst_BenchWorld::blockedAfterAReply() {
    Bench b;
    // The unit comes with 1 s of blocking, counted from the start of its reply.
    QVERIFY(validated(b.interrogate(channel1(), 700.0)));
    QVERIFY(!validated(b.interrogate(channel1(), 1500.0)));
    QVERIFY(validated(b.interrogate(channel1())));
}

void tst_BenchWorld::turnAroundTimeAndDistance_data() {
    QTest::addColumn<double>("tat");
    QTest::addColumn<double>("metres");
    QTest::addColumn<double>("expected");
    QTest::newRow("250 ms in the tank") << 250.0 << 0.0 << 250.0;
    QTest::newRow("262.5 ms is kept as 262.52") << 262.5 << 0.0 << 262.52;
    // 15 m adds 20 ms, the round trip of 30 m at 1500 m/s.
    QTest::newRow("15 m away") << 250.0 << 15.0 << 270.0;
}

void tst_BenchWorld::turnAroundTimeAndDistance() {
    QFETCH(double, tat);
    QFETCH(double, metres);
    QFETCH(double, expected);
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.turnAroundMs = tat;
    Bench b(p);
    b.world.setDistance(metres);
    const auto s = b.interrogate(channel1());
    QVERIFY(validated(s));
    // Compared to within a microsecond; count2 stays NoArrival because only the range reply is
    // listened for.
    QVERIFY2(qAbs(arrival(s.count1) - expected) < 0.001,
             qPrintable(QString::number(arrival(s.count1))));
    QCOMPARE(s.count2, VirtualTonebox::NoArrival);
}

void tst_BenchWorld::depthTelemetry_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("depthBlock"); // A0:0400..0406
    QTest::addColumn<double>("delay");          // t2 - t1, 0: no depth reply
    // On, zero offset 5, offsets, HPR300 scale byte 8 (2000 m sensor), HPR400 scale byte 16.0.
    const QByteArray on("\xD2\x05\x28\x50\x08\x10\x00", 7);
    // With the unit at 100 m the delays fit 125 ms plus 100 times the rate in ms per metre: 125 +
    // 50, 125 + 100, and 125 + 53.125 for 8.5/16 ms per metre.
    QTest::newRow("HPR300, 0.5 ms/m") << 1 << on << 175.0;
    QTest::newRow("HPR400, 1.0 ms/m") << 12 << on << 225.0;
    QTest::newRow("HPR400, scale byte 8.5")
        << 12 << QByteArray("\xD2\x05\x28\x50\x08\x08\x05", 7) << 178.125;
    // A zero first byte turns telemetry off; the rest of the block is unchanged.
    QTest::newRow("telemetry off") << 1 << QByteArray("\x00\x05\x28\x50\x08\x10\x00", 7) << 0.0;
}

void tst_BenchWorld::depthTelemetry() {
    QFETCH(int, channel);
    QFETCH(QByteArray, depthBlock);
    QFETCH(double, delay);
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.depthMetres = 100.0;
    Bench b(p, channel);
    b.world.tonebox().setCarryQuirk(false);
    b.depthBlock(sim::MemoryMap::DepthAddress, depthBlock);
    const auto s = b.interrogate(channel == 1 ? channel1(true) : channel12(true));
    QVERIFY(validated(s));
    // The range reply stays at 250 ms whatever the depth block holds.
    QVERIFY(qAbs(arrival(s.count1) - 250.0) < 0.001);
    if (delay == 0) {
        QCOMPARE(s.count2, VirtualTonebox::NoArrival);
        return;
    }
    // Both arrivals carry rounding from whole ticks, so their difference gets twice the single
    // tolerance.
    QVERIFY2(qAbs(arrival(s.count2) - arrival(s.count1) - delay) < 0.002,
             qPrintable(QString::number(arrival(s.count2) - arrival(s.count1))));
}

void tst_BenchWorld::channelChangePulse() {
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.dualModeChannel = bcd(3);
    Bench b(p, 1);
    const Interrogation channel3{{22124}, {31250}};
    const Interrogation ccf{{25510}, {}};
    // Before the change pulse the unit ignores channel 3.
    QVERIFY(!validated(b.interrogate(channel3)));
    // The change pulse has no listen tone, so its own status is not checked.
    b.interrogate(ccf);
    QVERIFY(b.world.transponder().ccfReceived());
    QCOMPARE(b.world.transponder().activeChannel(), 3);
    QVERIFY(validated(b.interrogate(channel3)));
    QVERIFY(!validated(b.interrogate(channel1())));
    // Initialised, it is back on its own channel.
    b.world.transponderReceive(QByteArray("!I\0\0\0\0", 6));
    QVERIFY(validated(b.interrogate(channel1())));
}

void tst_BenchWorld::selectorChannelWithoutSerialLink() {
    TransponderProfile p = TransponderProfile::originalFirmware();
    p.serialLinkChannel = false;
    p.endcapChannel = bcd(5);
    Bench b(p, 1);
    // With the serial-link channel off, the active channel comes from endcapChannel and not from
    // the rs232Channel that Bench sets.
    QCOMPARE(b.world.transponder().activeChannel(), 5);
    QVERIFY(!validated(b.interrogate(channel1())));
    QVERIFY(validated(b.interrogate(Interrogation{{23364}, {32468}})));
}

void tst_BenchWorld::zeroBytesAreTriggers() {
    // A bare world with no profile set and no Tonebox opening string.
    BenchWorld world;
    world.setTime(100);
    world.transponderReceive(QByteArray(1, '\0'));
    world.setTime(1300);
    // A zero inside a frame is data, not a trigger.
    world.transponderReceive(QByteArray("\0!I\0\0\0\0", 7));
    QCOMPARE(world.transponder().triggerTimes(), (QList<qint64>{100, 1300}));
}

VUZ_TEST_APPLESS_MAIN(tst_BenchWorld)
#include "tst_BenchWorld.moc"
