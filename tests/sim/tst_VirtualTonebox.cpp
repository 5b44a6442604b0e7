// The Tonebox on its own: its monitor, its memory commands, the event sequence against a
// scripted water, and its faults.

#include "sim/VirtualTonebox.h"

#include <QTest>
#include <cmath>

using sim::AcousticPath;
using sim::DeviceReplies;
using sim::Pulse;
using sim::Pulses;
using sim::ToneboxFault;
using sim::VirtualTonebox;

// Drives a VirtualTonebox through its serial byte interface and its direct memory accessors, with
// a ScriptedWater standing in for the acoustic path so each go command meets known reply pulses.
// Each test builds a Unit, which ties the tonebox to the water and to a clock that starts at 1000
// ms. Memory commands and G need memory mode, entered by the key run escape, escape, 5, D, so
// programRange enters it before writing the frequency, attenuation, event and sample-time areas.
// Tests then send text, advance the clock and check the replies, the memory, the command log and
// the last sequence. ToneboxFault is declared a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(sim::ToneboxFault)

namespace {

// Two literals keep the hex escape from swallowing the 5 and D, which are hex digits and would
// otherwise extend \x1b.
const QByteArray EnterMemoryMode("\r\x1b\x1b"
                                 "5D");
// The quiet 0.5 ms and the validate pause as the unit counts them (614 and 336 ticks).
const double QuietMs = 614 / 1229.0;
// toneEvent rounds to the nearest tick: 0.5 ms is 614.5 ticks, which nearbyint rounds to the even
// 614 under the default rounding mode, and 0.273 ms is 335.517, rounded to 336; these constants
// repeat that rounding so duration checks hold to 1e-9.
const double PauseMs = 336 / 1229.0;

// Answers every sequence with the pulses it is given, shifted to start after the first
// pulse sent; records what was sent.
class ScriptedWater : public AcousticPath {
public:
    // Every call returns the same list; when it is empty nothing is heard, and the listen runs its
    // full programmed time.
    Pulses replies; // startMs relative to the first transmitted pulse
    // Accumulates over calls, so a test can count how many pulses the unit transmitted.
    Pulses sent;
    // Needs at least one pulse in s, since the shift reads s.first(); with the transmit at
    // 1000.4996 ms, a reply scripted at 250 ms comes back starting at 1250.4996 ms.
    Pulses propagate(const Pulses& s) override {
        sent += s;
        Pulses out;
        for (Pulse p : replies) {
            p.startMs += s.first().startMs;
            out << p;
        }
        return out;
    }
};

// Joins the bytes of all replies in order and drops their timing and flags, so the whole answer
// text can be compared at once.
QByteArray allBytes(const DeviceReplies& replies) {
    QByteArray out;
    for (const auto& r : replies)
        out += r.bytes;
    return out;
}

// An event: code and duration in ms, as the unit stores it (ticks in two swapped halves).
QByteArray toneEvent(quint8 code, double ms) {
    // Worked: 10 ms gives 12290 ticks, 0x00003002, stored after the code as 30 02 00 00, the low
    // half first and each half high byte first.
    const auto ticks = quint32(std::nearbyint(ms * 1229.0));
    QByteArray e(1, char(code));
    for (int shift : {8, 0, 24, 16})
        e += char((ticks >> shift) & 0xFF);
    return e;
}

// A one-pulse range sequence: quiet 0.5 ms, transmit on slot 1, switch 0.5 ms, listen on
// slot 2, validate pause, quiet.
QByteArray rangeEvents(double pulseMs, double listenMs) {
    // At 1229 ticks per ms: quiet 614, transmit 12290 for 10 ms, switch 614, listen 1229000 for
    // 1000 ms, pause 336, quiet 614, about 1011.77 ms in all, which is why an unanswered go holds
    // XON back 1012 ms.
    return QByteArray("\x06\x04", 2) + toneEvent(0x00, 0.5) + toneEvent(0x70, pulseMs) +
           toneEvent(0x04, 0.5) + toneEvent(0x54, listenMs) + toneEvent(0x01, 0.273) +
           toneEvent(0x00, 0.5);
}

// Pulse and log times are absolute, so they include the 1000 ms start; advance moves now and the
// tonebox clock together, so log times can be compared with now.
struct Unit {
    VirtualTonebox tonebox;
    ScriptedWater water;
    double now = 1000.0;

    // Connects the tonebox to the scripted water, so a go command transmits into it and hears its
    // replies.
    Unit() {
        tonebox.setWater(&water);
        tonebox.setTime(now);
    }
    DeviceReplies send(const QByteArray& bytes) { return tonebox.receive(bytes); }
    void advance(double ms) {
        now += ms;
        tonebox.setTime(now);
    }
    // Memory mode with a one-pulse range sequence at 20.49 kHz, listening at 29.76 kHz.
    void programRange(double listenMs = 1000.0) {
        // Memory mode is entered first so a later G is accepted; the memory itself is then written
        // directly, not through typed commands.
        send(EnterMemoryMode);
        tonebox.writeMemory(VirtualTonebox::FrequencyAddress,
                            QByteArray("\x08\x01\x08\x01\x17\x40", 6));
        tonebox.writeMemory(VirtualTonebox::AttenuationAddress, QByteArray("\x00\x00\x40", 3));
        // A 10 ms transmit; listenMs is how long the listen lasts when no reply comes.
        tonebox.writeMemory(VirtualTonebox::EventTableAddress, rangeEvents(10.0, listenMs));
        // The second byte is the sample-time code that detectAndValidate replaces with 0 or 2.
        tonebox.writeMemory(VirtualTonebox::SampleTimeAddress, QByteArray("\x80\x02", 2));
    }
    QByteArray rangeTable() const {
        // Eight bytes holding two four-byte counts, read back with count(table, 0) and
        // count(table, 1); after power-on all eight read FF.
        return tonebox.readMemory(VirtualTonebox::RangeTableAddress, 8);
    }
};

// Reads entry which most significant byte first; bytes 00 04 B6 63 give 0x0004B663, which is
// 308835.
quint32 count(const QByteArray& table, int which) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | quint8(table.at(which * 4 + i));
    return v;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without it.
class tst_VirtualTonebox : public QObject {
    Q_OBJECT
private slots:
    void monitorKeys_data();
    void monitorKeys();
    void memoryCommandsNeedMemoryMode();
    void readsAnswerByPosition_data();
    void readsAnswerByPosition();
    void writesSkipEmptyFieldsAndEndAtTheNextCommand();
    void clearingTheLogInsideACommand();
    void wrongLineIsNoise();
    void goTimesTheReply();
    void busyWhileTheSequenceRuns();
    void detectAndValidate_data();
    void detectAndValidate();
    void carryQuirk_data();
    void carryQuirk();
    void faults_data();
    void faults();
    void portGone();
};

// Each row gives the keys sent from power-on, the monitor state after them and how many times the
// opening menu appears in the answer.
void tst_VirtualTonebox::monitorKeys_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("monitor");
    QTest::addColumn<int>("menus"); // opening menus printed
    using M = VirtualTonebox::Monitor;
    QTest::newRow("carriage return wakes only") << QByteArray("\r") << int(M::Off) << 0;
    QTest::newRow("escape prints the menu") << QByteArray("\r\x1b") << int(M::Menu) << 1;
    QTest::newRow("escape escape 5 D") << EnterMemoryMode << int(M::Memory) << 1;
    // After two escapes the run wants 5 then D; a 4 breaks it and leaves the menu shown by the
    // first escape.
    QTest::newRow("a wrong key breaks the run") << QByteArray("\x1b\x1b"
                                                              "4D")
                                                << int(M::Menu) << 1;
    QTest::newRow("D needs the 5") << QByteArray("\x1b\x1b"
                                                 "D")
                                   << int(M::Menu) << 1;
    // Escape in memory mode returns to the menu and prints it again, so two menus in total.
    QTest::newRow("escape leaves memory mode") << EnterMemoryMode + "\x1b" << int(M::Menu) << 2;
    QTest::newRow("again after leaving") << EnterMemoryMode + "\x1b\x1b"
                                                              "5D"
                                         << int(M::Memory) << 2;
}

void tst_VirtualTonebox::monitorKeys() {
    QFETCH(QByteArray, keys);
    QFETCH(int, monitor);
    QFETCH(int, menus);
    Unit u;
    const QByteArray out = allBytes(u.send(keys));
    QCOMPARE(int(u.tonebox.monitor()), monitor);
    // Counts whole copies of the menu text, so a cut-short menu counts zero.
    QCOMPARE(out.count(VirtualTonebox::openingMenu()), menus);
    // The short-menu fault in faults_data cuts the menu to 100 bytes, which is only a cut if the
    // menu is longer.
    QVERIFY(VirtualTonebox::openingMenu().size() >= 125);
    // Each key is one command in the log.
    QCOMPARE(u.tonebox.receivedCommands().size(), keys.size());
}

// From menu mode, a write, a read and G all get no answer, the write leaves the sample time at
// zero and no sequence runs.
void tst_VirtualTonebox::memoryCommandsNeedMemoryMode() {
    Unit u;
    u.send("\r\x1b");
    QVERIFY(allBytes(u.send("2016/80,09,")).isEmpty());
    QVERIFY(allBytes(u.send("00A7/1.")).isEmpty());
    QVERIFY(allBytes(u.send("G")).isEmpty());
    QCOMPARE(u.tonebox.readMemory(VirtualTonebox::SampleTimeAddress, 2), QByteArray(2, '\0'));
    QVERIFY(!u.tonebox.lastSequence().ran);
}

// Replies are each byte as a space and two hex digits, then carriage return and XON.
void tst_VirtualTonebox::readsAnswerByPosition_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("status after power-on") << QByteArray("00A7/1.") << QByteArray(" 81\r\x11");
    QTest::newRow("empty range table")
        << QByteArray("00C8/8.") << QByteArray(" FF FF FF FF FF FF FF FF\r\x11");
    // A zero count still ends with carriage return and XON.
    QTest::newRow("nothing") << QByteArray("2016/0.") << QByteArray("\r\x11");
}

void tst_VirtualTonebox::readsAnswerByPosition() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    Unit u;
    u.send(EnterMemoryMode);
    const DeviceReplies r = u.send(command);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().bytes, reply);
    // endOffset is where in the sent chunk the answered command ended; here at the chunk's end.
    QCOMPARE(r.first().endOffset, command.size());
}

// A write is address, slash, then hex bytes each ended by a comma; an empty field moves on one
// address without writing, and a command ends where the next address begins.
void tst_VirtualTonebox::writesSkipEmptyFieldsAndEndAtTheNextCommand() {
    Unit u;
    u.send(EnterMemoryMode);
    u.tonebox.writeMemory(0x2390, QByteArray("\xAA\xBB\xCC", 3));
    // Drops the log entries of the key run, so only the three writes below are counted.
    u.tonebox.clearReceivedCommands();
    // Sent in pieces, as a line delivers them.
    QVERIFY(u.send("23DA/14,14,").isEmpty());
    // Time moves between pieces, so the second command's log time differs from the first's.
    u.advance(5);
    QVERIFY(u.send("68,,,2390/01,,03,").isEmpty());
    QVERIFY(u.send("2016/80,09,").isEmpty());
    // The two empty fields after 68 skip 0x23DD and 0x23DE; 0x23DD reads 00 because nothing wrote
    // it.
    QCOMPARE(u.tonebox.readMemory(0x23DA, 4), QByteArray("\x14\x14\x68\x00", 4));
    // The empty middle field keeps the BB written directly above.
    QCOMPARE(u.tonebox.readMemory(0x2390, 3), QByteArray("\x01\xBB\x03", 3));
    QCOMPARE(u.tonebox.readMemory(0x2016, 2), QByteArray("\x80\x09", 2));
    const auto log = u.tonebox.receivedCommands();
    QCOMPARE(log.size(), 3);
    // The logged text keeps the trailing empty fields and stops just before 2390/.
    QCOMPARE(log.at(0).text, QByteArray("23DA/14,14,68,,,"));
    QCOMPARE(log.at(1).text, QByteArray("2390/01,,03,"));
    QCOMPARE(log.at(1).timeMs, u.now); // when its first character came
    QCOMPARE(log.at(2).text, QByteArray("2016/80,09,"));
}

// Clearing the log while a write is half received drops that command from the log but not from
// memory: its rest still lands at 0x23DC.
void tst_VirtualTonebox::clearingTheLogInsideACommand() {
    Unit u;
    u.send(EnterMemoryMode);
    u.send("23DA/14,14,");
    u.tonebox.clearReceivedCommands();
    u.send("68,,,2390/01,,03,");
    QCOMPARE(u.tonebox.readMemory(0x23DA, 3), QByteArray("\x14\x14\x68", 3));
    QCOMPARE(u.tonebox.receivedCommands().size(), 1);
    QCOMPARE(u.tonebox.receivedCommands().first().text, QByteArray("2390/01,,03,"));
}

// With false as the second argument of receive, the escape changes no state and logs nothing.
void tst_VirtualTonebox::wrongLineIsNoise() {
    Unit u;
    QVERIFY(u.tonebox.receive("\x1b", false).isEmpty());
    QCOMPARE(u.tonebox.monitor(), VirtualTonebox::Monitor::Off);
    QVERIFY(u.tonebox.receivedCommands().isEmpty());
}

// One reply 250 ms after the transmit starts, 8 ms wide, at the listen frequency, level 0.
void tst_VirtualTonebox::goTimesTheReply() {
    Unit u;
    u.programRange();
    u.water.replies = {Pulse{250.0, 8.0, 29760.0, 0.0}};
    const DeviceReplies r = u.send("G");
    // G answers XOFF at once and XON once the sequence is over.
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(0).bytes, QByteArray(1, VirtualTonebox::Xoff));
    QCOMPARE(r.at(0).extraDelayMs, 0);
    QCOMPARE(r.at(1).bytes, QByteArray(1, VirtualTonebox::Xon));
    // The listen ends when the reply is validated, 0.79 ms after it began; the pause and the
    // quiet end follow.
    const double validated = QuietMs + 250.0 + 0.79;
    const auto s = u.tonebox.lastSequence();
    // QuietMs + 250 is the reply's arrival from the sequence start, the transmit starting after
    // the first quiet; worked, 0.49959 + 250 + 0.79 + 0.27339 + 0.49959 is about 252.06 ms.
    QVERIFY(qAbs(s.durationMs - (validated + PauseMs + QuietMs)) < 1e-9);
    // ceil(252.06) gives a 253 ms delay before XON.
    QCOMPARE(r.at(1).extraDelayMs, int(std::ceil(s.durationMs)));
    // The transmit pulse: slot 1, 10 Hz steps, full level.
    QCOMPARE(u.water.sent.size(), 1);
    // The transmit starts after the first quiet event, at now plus QuietMs.
    QCOMPARE(u.water.sent.first(), (Pulse{u.now + QuietMs, 10.0, 20490.0, -0.0}));
    // Counted from the leading edge, plus 0.5 ms and the validate time.
    QCOMPARE(count(u.rangeTable(), 0), quint32(std::floor((250.0 + 0.5 + 0.79) * 1229.0)));
    // Only one listen is programmed, so the second entry keeps its no-arrival value.
    QCOMPARE(count(u.rangeTable(), 1), VirtualTonebox::NoArrival);
    QCOMPARE(quint8(u.tonebox.readMemory(VirtualTonebox::StatusAddress, 1).at(0)), quint8(0x8D));
}

// Without a reply the sequence lasts about 1011.77 ms, so a read at +500 ms is ignored and one at
// +1100 ms is answered.
void tst_VirtualTonebox::busyWhileTheSequenceRuns() {
    Unit u;
    u.programRange();
    u.send("G"); // nothing comes back: the listen runs its full second
    QVERIFY(u.tonebox.busy());
    u.advance(500);
    QVERIFY(u.send("00A7/1.").isEmpty());
    u.advance(600);
    QVERIFY(!u.tonebox.busy());
    QCOMPARE(u.send("00A7/1.").size(), 1);
}

// sampleCode goes in the second sample-time byte; width, frequency and level describe one reply at
// 100 ms; flags is the whole status expected afterwards, starting from zero.
void tst_VirtualTonebox::detectAndValidate_data() {
    QTest::addColumn<int>("sampleCode");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("level");
    QTest::addColumn<quint8>("flags");
    QTest::newRow("8 ms reply") << 2 << 8.0 << 29760.0 << 0.0 << quint8(0x0C);
    // With code 2 a 2.4 ms reply is not sampled; with code 0 a 0.6 ms reply is sampled but, under
    // the 0.79 ms validate time, not validated.
    QTest::newRow("shorter than the sample time") << 2 << 2.4 << 29760.0 << 0.0 << quint8(0);
    QTest::newRow("sampled but not validated") << 0 << 0.6 << 29760.0 << 0.0 << quint8(0x04);
    QTest::newRow("just longer than validate") << 0 << 0.8 << 29760.0 << 0.0 << quint8(0x0C);
    // Against the 29760 Hz listen, 5 Hz off still validates and 6 Hz off does not.
    QTest::newRow("one step off") << 2 << 8.0 << 29765.0 << 0.0 << quint8(0x0C);
    QTest::newRow("more than a step off") << 2 << 8.0 << 29766.0 << 0.0 << quint8(0);
    // Every other row uses level 0.
    QTest::newRow("too faint") << 2 << 8.0 << 29760.0 << -50.0 << quint8(0);
}

void tst_VirtualTonebox::detectAndValidate() {
    QFETCH(int, sampleCode);
    QFETCH(double, width);
    QFETCH(double, frequency);
    QFETCH(double, level);
    QFETCH(quint8, flags);
    Unit u;
    u.programRange();
    // Status is cleared so only the bits this sequence sets are compared.
    u.tonebox.writeMemory(VirtualTonebox::StatusAddress, QByteArray(1, '\0'));
    u.tonebox.writeMemory(VirtualTonebox::SampleTimeAddress + 1, QByteArray(1, char(sampleCode)));
    u.water.replies = {Pulse{100.0, width, frequency, level}};
    u.send("G");
    QCOMPARE(u.tonebox.lastSequence().status, flags);
    // Bit 0x08 and a recorded first count go together.
    QCOMPARE(count(u.rangeTable(), 0) != VirtualTonebox::NoArrival, bool(flags & 0x08));
}

// Each row puts a first reply and an optional second one into a sequence with two listens, and
// states how far the reported second count falls short of the true one.
void tst_VirtualTonebox::carryQuirk_data() {
    QTest::addColumn<double>("first");  // ms after the interrogation's leading edge
    QTest::addColumn<double>("second"); // 0: no second reply
    QTest::addColumn<bool>("quirk");
    QTest::addColumn<qint64>("lost"); // what the report of the second count lacks
    // Worked: (262.52 + 1.29) × 1229 = 324222.49, so count1 is 0x4F27E, bits 15-12 being F; the
    // true second count 539297 is then reported 0x10000 lower.
    QTest::newRow("bits 15-12 of the first are ones")
        << 262.52 << 437.52 << true << qint64(0x10000);
    // The same timings with setCarryQuirk(false) report the second count exactly.
    QTest::newRow("the same, quirk off") << 262.52 << 437.52 << false << qint64(0);
    // 250 ms gives 308835, 0x4B663, whose bits 15-12 are B, so nothing is lost.
    QTest::newRow("bits 15-12 not all ones") << 250.0 << 425.0 << true << qint64(0);
    // Without a second reply the second entry stays at no arrival, whatever the first count's
    // bits.
    QTest::newRow("no second reply") << 262.52 << 0.0 << true << qint64(0);
}

void tst_VirtualTonebox::carryQuirk() {
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(bool, quirk);
    QFETCH(qint64, lost);
    Unit u;
    u.programRange();
    // A depth sequence: listen again on slot 3 (second reply frequency 32.47 kHz).
    QByteArray events = QByteArray("\x08\x04", 2) + toneEvent(0x00, 0.5) + toneEvent(0x70, 10.0) +
                        toneEvent(0x04, 0.5) + toneEvent(0x54, 1000.0) + toneEvent(0x01, 0.273) +
                        toneEvent(0x54, 1000.0) + toneEvent(0x01, 0.273) + toneEvent(0x00, 0.5);
    // Replaces the range table with one that has a second listen and pause before the final quiet.
    u.tonebox.writeMemory(VirtualTonebox::EventTableAddress, events);
    // Extends the frequency area by two bytes and the attenuation area by one for the second
    // listen.
    u.tonebox.writeMemory(VirtualTonebox::FrequencyAddress + 6, QByteArray("\x19\x5D", 2));
    u.tonebox.writeMemory(VirtualTonebox::AttenuationAddress + 3, QByteArray("\x40", 1));
    u.tonebox.setCarryQuirk(quirk);
    u.water.replies = {Pulse{first, 8.0, 29760.0, 0.0}};
    if (second > 0)
        u.water.replies << Pulse{second, 8.0, 32465.0, 0.0};
    u.send("G");
    const auto s = u.tonebox.lastSequence();
    // In every row the first count is exact, in lastSequence and in the table alike.
    const auto expected1 = quint32(std::floor((first + 0.5 + 0.79) * 1229.0));
    QCOMPARE(s.count1, expected1);
    QCOMPARE(count(u.rangeTable(), 0), expected1);
    if (second == 0) {
        QCOMPARE(count(u.rangeTable(), 1), VirtualTonebox::NoArrival);
        return;
    }
    const auto expected2 = quint32(std::floor((second + 0.5 + 0.79) * 1229.0));
    // The table holds the true second count less lost.
    QCOMPARE(qint64(count(u.rangeTable(), 1)), qint64(expected2) - lost);
}

// Each row injects one fault before a single command and gives every byte expected back and the
// delay on the last reply.
void tst_VirtualTonebox::faults_data() {
    QTest::addColumn<ToneboxFault>("fault");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected"); // all answer bytes
    QTest::addColumn<int>("xonDelayMs");      // -1: no XON
    const QByteArray menu = VirtualTonebox::openingMenu();
    // Without the menu the escape gets no bytes at all.
    QTest::newRow("no menu") << ToneboxFault::noMenu() << QByteArray("\x1b") << QByteArray() << -1;
    QTest::newRow("short menu") << ToneboxFault::shortMenu(100) << QByteArray("\x1b")
                                << menu.left(100) << -1;
    QTest::newRow("no XOFF") << ToneboxFault::noXoff() << QByteArray("G") << QByteArray() << -1;
    QTest::newRow("XOFF without XON")
        << ToneboxFault::noXon() << QByteArray("G") << QByteArray("\x13") << -1;
    // The unanswered go lasts about 1011.77 ms, so XON normally waits 1012 ms; the fault adds 400.
    QTest::newRow("late XON") << ToneboxFault::lateXon(400) << QByteArray("G")
                              << QByteArray("\x13\x11") << 1012 + 400;
    // A space comes where XON would follow the carriage return.
    QTest::newRow("read without XON")
        << ToneboxFault::readWithoutXon() << QByteArray("00A7/1.") << QByteArray(" 81\r ") << -1;
    // Only the first three bytes go out, with no carriage return or XON.
    QTest::newRow("partial") << ToneboxFault::partialReply(3) << QByteArray("00A7/1.")
                             << QByteArray(" 81") << -1;
    QTest::newRow("garbage") << ToneboxFault::garbage("#~") << QByteArray("00A7/1.")
                             << QByteArray("#~ 81\r\x11") << -1;
    // With true the garbage takes XOFF's place; XON still follows after the usual 1012 ms.
    QTest::newRow("garbage instead")
        << ToneboxFault::garbage("#~", true) << QByteArray("G") << QByteArray("#~\x11") << 1012;
}

void tst_VirtualTonebox::faults() {
    QFETCH(ToneboxFault, fault);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    QFETCH(int, xonDelayMs);
    Unit u;
    // Puts the unit in memory mode, which the read rows need, and programs the sequence the G rows
    // run.
    u.programRange();
    u.tonebox.injectFault(fault);
    const DeviceReplies r = u.send(command);
    QCOMPARE(allBytes(r), expected);
    if (xonDelayMs >= 0)
        QCOMPARE(r.last().extraDelayMs, xonDelayMs);
    QVERIFY(u.tonebox.faults().isEmpty()); // worn off after one answer
}

// After the port-gone fault one reply asks for the port to close, with no bytes, and the unit then
// answers nothing, even a read.
void tst_VirtualTonebox::portGone() {
    Unit u;
    u.programRange();
    u.tonebox.injectFault(ToneboxFault::portGone());
    const DeviceReplies r = u.send("00A7/1.");
    QCOMPARE(r.size(), 1);
    QVERIFY(r.first().closePort);
    QVERIFY(r.first().bytes.isEmpty());
    QVERIFY(u.tonebox.lineCut());
    QVERIFY(u.send("00A7/1.").isEmpty());
}

VUZ_TEST_APPLESS_MAIN(tst_VirtualTonebox)
#include "tst_VirtualTonebox.moc"
