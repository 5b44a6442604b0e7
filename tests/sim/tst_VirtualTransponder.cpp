/*
 * Exercises a VirtualTransponder through framed binary commands: "!", a letter, three location
 * bytes, a count and data. receive answers each complete frame with a DeviceReply whose bytes may
 * be empty, carrying where in the chunk the frame ended and any delay or port close; an accepted
 * download command gets two replies. A TransponderProfile sets identity strings, fitted options
 * and default memory, and setProfile resets the unit to it; injected faults alter later answers.
 * Time drives the timed release and the erase before a download, after which ":" records are
 * checksummed, acknowledged and kept until an end-of-file record or an abort byte returns the unit
 * to normal.
 */
#include "sim/VirtualTransponder.h"

#include <QTest>

using sim::DeviceReplies;
using sim::Fault;
using sim::TransponderProfile;
using sim::VirtualTransponder;

namespace {

// "!" + letter + location + count + payload (zero fill of `count` bytes when payload is empty).
QByteArray frame(char letter, quint8 b3, quint8 b4, quint8 b5, quint8 count,
                 const QByteArray& payload = {}) {
    QByteArray f("!");
    f += letter;
    f += char(b3);
    f += char(b4);
    f += char(b5);
    f += char(count);
    // A non-empty payload goes out as given whatever count says, which
    // dataBytesThatLookLikeFrameStarts uses to build frames whose count byte differs from their
    // data length; a read with count 9 is 15 bytes long.
    f += payload.isEmpty() ? QByteArray(count, '\0') : payload;
    return f;
}

QByteArray versionRead(int n) {
    // Bank A0, location 0; n sets how many characters come back, padded with spaces or cut.
    return frame('V', 0xA0, 0, 0, quint8(n));
}
// Asks for 9 characters, yet the answer is 8 bytes, as answersEachCommand shows.
const QByteArray TxVersionRead = frame('A', 0, 0, 0, 9);
// Count 0 makes a bare six-byte frame, answered with no bytes.
const QByteArray Initialise = frame('I', 0, 0, 0, 0);

// Sends each frame on its own and collects the single answer to each.
QByteArrayList answers(VirtualTransponder& t, const QByteArrayList& frames) {
    QByteArrayList out;
    for (const QByteArray& f : frames) {
        const DeviceReplies r = t.receive(f);
        // Any other count becomes a one-element list holding a message, so the comparison prints
        // the count rather than misaligned lists.
        if (r.size() != 1)
            return {QByteArray("expected one reply per frame, got ") +
                    QByteArray::number(r.size())};
        out << r.first().bytes;
    }
    return out;
}

} // namespace

class tst_VirtualTransponder : public QObject {
    Q_OBJECT
private slots:
    void answersEachCommand_data();
    void answersEachCommand();
    void defaultProfileIdentity();
    void writesAreStoredAndAcknowledged();
    void framing_data();
    void framing();
    void faults_data();
    void faults();
    void delayAndPortClosedFaults();
    void lostAnswerStillStoresWrite();
    void defaultUnitMemory_data();
    void defaultUnitMemory();
    void fittedByTypeNumber_data();
    void fittedByTypeNumber();
    void dataBytesThatLookLikeFrameStarts_data();
    void dataBytesThatLookLikeFrameStarts();
    void timedReleaseCountsDown_data();
    void timedReleaseCountsDown();
    void releaseCommands_data();
    void releaseCommands();
    void downloadCommandByFirmware_data();
    void downloadCommandByFirmware();
    void download_data();
    void download();
    void downloadAtTheWrongSpeedIsNoise();
    void unpromptedDownloadRequest();
};

// Each row is one frame sent to a unit with the profile below; it must get one reply ending at the
// frame's end and be the only frame logged.
void tst_VirtualTransponder::answersEachCommand_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // V gives the firmware cut or padded with spaces to the count: 9 of "Vers1.11Ss" drops the
    // final s, 13 adds three spaces.
    QTest::newRow("V 9 chars") << versionRead(9) << QByteArray("Vers1.11S");
    QTest::newRow("V 10 chars") << versionRead(10) << QByteArray("Vers1.11Ss");
    QTest::newRow("V padded") << versionRead(13) << QByteArray("Vers1.11Ss   ");
    QTest::newRow("V 4 chars") << versionRead(4) << QByteArray("Vers");
    // The A reply is "TxV2.1" and two spaces, eight bytes, although the frame asks for 9.
    QTest::newRow("A asks 9, answers 8 padded") << TxVersionRead << QByteArray("TxV2.1  ");
    QTest::newRow("I no answer") << Initialise << QByteArray();
    // Type and serial numbers are read at E0 0A00 and E0 0A20 as 16 space-padded bytes.
    QTest::newRow("type number") << frame('R', 0xE0, 0x0A, 0x00, 16)
                                 << QByteArray("5120-001-04-2   ");
    QTest::newRow("serial number")
        << frame('R', 0xE0, 0x0A, 0x20, 16) << QByteArray("SN-7            ");
    // Battery and release type are the single bytes at E0 0A80 and E0 0A81, taken from the
    // profile.
    QTest::newRow("battery type") << frame('R', 0xE0, 0x0A, 0x80, 1) << QByteArray("\x03", 1);
    QTest::newRow("release type") << frame('R', 0xE0, 0x0A, 0x81, 1) << QByteArray("\x02", 1);
    QTest::newRow("unwritten bank reads zero")
        << frame('R', 0x55, 0x00, 0x10, 10) << QByteArray(10, '\0');
    // Lower-case r reads a memory kept apart from the one R reads.
    QTest::newRow("second memory, unwritten bank")
        << frame('r', 0x40, 0x00, 0x00, 4) << QByteArray(4, '\0');
    // v returns the profile's batteryCount.
    QTest::newRow("v battery byte") << frame('v', 0, 0, 0, 1) << QByteArray("\x9C", 1);
    // U gives timeLeftCount, 300 being 0x012C, high byte first and zero-padded at the front to the
    // count.
    QTest::newRow("U time left, msb first") << frame('U', 0, 0, 0, 2) << QByteArray("\x01\x2C", 2);
    QTest::newRow("U time left, 3 bytes")
        << frame('U', 0, 0, 0, 3) << QByteArray("\x00\x01\x2C", 3);
    // P answers the count's worth of bytes with endcapChannel last.
    QTest::newRow("P endcap channel comes last")
        << frame('P', 0, 0, 0, 3) << QByteArray("\x00\x00\x12", 3);
    // F takes one data byte and acknowledges with "?".
    QTest::newRow("F serial-link channel acknowledged")
        << frame('F', 0, 0, 0, 1, "\x07") << QByteArray("?");
    QTest::newRow("O release, no answer") << frame('O', 0, 0, 0, 1) << QByteArray();
    QTest::newRow("L close, no answer") << frame('L', 0, 0, 0, 1) << QByteArray();
    // This firmware, Vers1.11Ss, turns down the download command, as the "S 1.11" row of
    // downloadCommandByFirmware also shows.
    QTest::newRow("E not known to this firmware") << frame('E', 0, 0, 0, 1) << QByteArray();
}

void tst_VirtualTransponder::answersEachCommand() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    TransponderProfile p;
    p.firmware = "Vers1.11Ss";
    p.txFirmware = "TxV2.1";
    p.typeNumber = "5120-001-04-2";
    p.serialNumber = "SN-7";
    p.batteryType = 3;
    p.releaseType = 2;
    p.batteryCount = 0x9C;
    p.timeLeftCount = 300;
    p.endcapChannel = 0x12;
    VirtualTransponder t;
    t.setProfile(p);

    const DeviceReplies replies = t.receive(request);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().bytes, reply);
    QCOMPARE(replies.first().endOffset, request.size());
    // Frames are logged whether or not they are answered.
    QCOMPARE(t.receivedFrames(), QList<QByteArray>{request});
}

// An unset profile answers with these identity strings, which tests on a plain VirtualTransponder
// then expect.
void tst_VirtualTransponder::defaultProfileIdentity() {
    VirtualTransponder t;
    QCOMPARE(answers(t, {versionRead(9), TxVersionRead, frame('R', 0xE0, 0x0A, 0x00, 16),
                         frame('R', 0xE0, 0x0A, 0x20, 16)}),
             (QByteArrayList{"Vers2.05F", "TxV2.05F", "5130-123-05-1   ", "SN00000000012345"}));
}

// W and R reach one memory, w and r another: r reads back what w wrote at 20 0000, while R there
// reads zeros. Each write is acknowledged with "?".
void tst_VirtualTransponder::writesAreStoredAndAcknowledged() {
    VirtualTransponder t;
    const QByteArray data("\x01\x02\xFF", 3);
    QCOMPARE(answers(t, {frame('W', 0xA0, 0x04, 0x00, 3, data), frame('R', 0xA0, 0x04, 0x00, 3),
                         frame('w', 0x20, 0x00, 0x00, 2, "\x0A\x0B"),
                         frame('r', 0x20, 0x00, 0x00, 2), frame('R', 0x20, 0x00, 0x00, 2)}),
             (QByteArrayList{"?", data, "?", "\x0A\x0B", QByteArray(2, '\0')}));
    // The fourth argument true selects the memory of r and w; left out, readMemory reads the
    // memory of R and W.
    QCOMPARE(t.readMemory(0xA0, 0x0400, 3), data);
    QCOMPARE(t.readMemory(0x20, 0x0000, 2, true), QByteArray("\x0A\x0B"));

    // The owner's writes are visible to the program's reads; "F" writes the serial-link
    // channel that "R" reads back. A new profile is a fresh unit: its own contents again.
    t.writeMemory(0xE2, 0x0010, "\x05\x06", false);
    // The owner's write used false, so R sees it; F's byte turns up at A0 0408.
    QCOMPARE(answers(t, {frame('R', 0xE2, 0x00, 0x10, 2), frame('F', 0, 0, 0, 1, "\x12"),
                         frame('R', 0xA0, 0x04, 0x08, 1)}),
             (QByteArrayList{"\x05\x06", "?", "\x12"}));
    // Setting a profile discards every write above: E2 0010 returns to its default 22 19, the type
    // string is the new one, and the depth block and channel follow the new type number.
    TransponderProfile p;
    p.typeNumber = "5133-1";
    t.setProfile(p);
    QCOMPARE(answers(t, {frame('R', 0xE2, 0x00, 0x10, 2), frame('R', 0xE0, 0x0A, 0x00, 16),
                         frame('R', 0xA0, 0x04, 0x00, 3), frame('R', 0xA0, 0x04, 0x08, 1)}),
             (QByteArrayList{"\x22\x19", "5133-1          ", "\xD2\x05\x28", "\x03"}));
}

// chunks go to one unit in order; each endOffset counts within the chunk that completed its frame.
void tst_VirtualTransponder::framing_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QList<int>>("endOffsets"); // within the chunk that completed each frame
    QTest::addColumn<QByteArrayList>("frames");

    const QByteArray v9 = versionRead(9);
    const QByteArray a = TxVersionRead;
    QByteArrayList bytes;
    // One-byte chunks; the reply comes with the fifteenth, at offset 1 of that chunk.
    for (char c : v9)
        bytes << QByteArray(1, c);

    QTest::newRow("one byte at a time")
        << bytes << QByteArrayList{"Vers2.05F"} << QList<int>{1} << QByteArrayList{v9};
    QTest::newRow("split in the header")
        << QByteArrayList{v9.left(3), v9.mid(3)} << QByteArrayList{"Vers2.05F"}
        << QList<int>{int(v9.size()) - 3} << QByteArrayList{v9};
    QTest::newRow("two frames in one chunk")
        << QByteArrayList{Initialise + v9 + a} << QByteArrayList{"", "Vers2.05F", "TxV2.05F"}
        << QList<int>{6, int(6 + v9.size()), int(6 + v9.size() + a.size())}
        << QByteArrayList{Initialise, v9, a};
    // Bytes before the first "!" are skipped, but the offset still counts them.
    QTest::newRow("garbage before the frame")
        << QByteArrayList{QByteArray("\x00\xFFxyz", 5) + v9} << QByteArrayList{"Vers2.05F"}
        << QList<int>{int(5 + v9.size())} << QByteArrayList{v9};
    // Z is no known letter, so the parser looks for the next "!", where the real frame starts.
    QTest::newRow("unknown letter then resync")
        << QByteArrayList{"!Z!" + v9} << QByteArrayList{"Vers2.05F"}
        << QList<int>{int(3 + v9.size())} << QByteArrayList{v9};
    // Junk in an earlier chunk leaves nothing behind: the next frame ends at offset 15 of its own
    // chunk.
    QTest::newRow("garbage in its own chunk")
        << QByteArrayList{"junk", a} << QByteArrayList{"TxV2.05F"} << QList<int>{15}
        << QByteArrayList{a};
    // Ten of fifteen bytes: no reply and nothing logged yet.
    QTest::newRow("incomplete frame waits")
        << QByteArrayList{v9.left(10)} << QByteArrayList{} << QList<int>{} << QByteArrayList{};
}

void tst_VirtualTransponder::framing() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, replies);
    QFETCH(QList<int>, endOffsets);
    QFETCH(QByteArrayList, frames);
    VirtualTransponder t;
    QByteArrayList gotReplies;
    QList<int> gotOffsets;
    for (const QByteArray& chunk : chunks)
        for (const sim::DeviceReply& r : t.receive(chunk)) {
            gotReplies << r.bytes;
            gotOffsets << r.endOffset;
        }
    QCOMPARE(gotReplies, replies);
    QCOMPARE(gotOffsets, endOffsets);
    QCOMPARE(QByteArrayList(t.receivedFrames()), frames);
}

// Faults are injected before the requests, which are sent one at a time, each expecting one reply.
void tst_VirtualTransponder::faults_data() {
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArrayList>("replies");

    const QByteArray v = versionRead(9);
    const QByteArray w = frame('W', 0xA0, 0x04, 0x09, 1, "\x01");
    const QByteArray ver("Vers2.05F");

    // noReply() swallows one answer; the unit then answers again.
    QTest::newRow("no reply to the next frame")
        << QList<Fault>{Fault::noReply()} << QByteArrayList{v, v} << QByteArrayList{"", ver};
    QTest::newRow("no reply to the next two")
        << QList<Fault>{Fault::noReply(2)} << QByteArrayList{v, v, v}
        << QByteArrayList{"", "", ver};
    // A count of 0 keeps the fault for every frame.
    QTest::newRow("no reply to all")
        << QList<Fault>{Fault::noReply(0)} << QByteArrayList{v, v, v} << QByteArrayList{"", "", ""};
    QTest::newRow("unanswered frames do not use up a fault")
        << QList<Fault>{Fault::noReply()} << QByteArrayList{Initialise, v, v}
        << QByteArrayList{"", "", ver};
    QTest::newRow("partial reply") << QList<Fault>{Fault::partialReply(3)} << QByteArrayList{v, v}
                                   << QByteArrayList{"Ver", ver};
    // wrongAck acts only on acknowledgements: V passes, the first W gets "X" and the second the
    // normal "?".
    QTest::newRow("wrong ack skips reads")
        << QList<Fault>{Fault::wrongAck()} << QByteArrayList{v, w, w}
        << QByteArrayList{ver, "X", "?"};
    QTest::newRow("wrong ack with chosen text")
        << QList<Fault>{Fault::wrongAck("\x15")} << QByteArrayList{w} << QByteArrayList{"\x15"};
    // The garbage comes before the reply in the same bytes and lasts for one answer.
    QTest::newRow("garbage before the reply")
        << QList<Fault>{Fault::garbage(QByteArray("\xFF\x00!", 3))} << QByteArrayList{w, w}
        << QByteArrayList{QByteArray("\xFF\x00!?", 4), "?"};
    // With true the garbage replaces the reply.
    QTest::newRow("garbage instead of the reply")
        << QList<Fault>{Fault::garbage("\xEE\xEE", true)} << QByteArrayList{v}
        << QByteArrayList{"\xEE\xEE"};
    // only("W") lets V through without using up the fault.
    QTest::newRow("only some letters") << QList<Fault>{Fault::noReply().only("W")}
                                       << QByteArrayList{v, w, w} << QByteArrayList{ver, "", "?"};
    // Garbage is added first, then the cut to 4 bytes applies to the result, leaving "##" and
    // "Ve".
    QTest::newRow("faults combine in order")
        << QList<Fault>{Fault::garbage("##"), Fault::partialReply(4)} << QByteArrayList{v}
        << QByteArrayList{"##Ve"};
}

void tst_VirtualTransponder::faults() {
    QFETCH(QList<Fault>, faults);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArrayList, replies);
    VirtualTransponder t;
    for (const Fault& f : faults)
        t.injectFault(f);
    QCOMPARE(answers(t, requests), replies);
}

// delay adds its milliseconds to one answer's extraDelayMs; the next answer has none.
void tst_VirtualTransponder::delayAndPortClosedFaults() {
    VirtualTransponder t;
    t.injectFault(Fault::delay(250));
    DeviceReplies r = t.receive(versionRead(9));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().extraDelayMs, 250);
    QCOMPARE(r.first().bytes, QByteArray("Vers2.05F"));
    QCOMPARE(t.receive(versionRead(9)).first().extraDelayMs, 0);

    // portClosed answers with a close request and no bytes.
    t.injectFault(Fault::portClosed());
    r = t.receive(versionRead(9));
    QVERIFY(r.first().closePort);
    QVERIFY(r.first().bytes.isEmpty());

    // A standing fault stays in faults() until clearFaults removes it; after that V answers again.
    t.injectFault(Fault::noReply(0));
    QCOMPARE(t.faults().size(), 1);
    t.clearFaults();
    QCOMPARE(answers(t, {versionRead(4)}), QByteArrayList{"Vers"});
}

// A write is stored even when its acknowledgement is lost.
void tst_VirtualTransponder::lostAnswerStillStoresWrite() {
    VirtualTransponder t;
    t.injectFault(Fault::noReply());
    QCOMPARE(answers(t, {frame('W', 0xE2, 0x00, 0x00, 2, "\x07\x08")}), QByteArrayList{""});
    QCOMPARE(t.readMemory(0xE2, 0x0000, 2), QByteArray("\x07\x08"));
}

namespace {

// A 22-byte download record: ":", count 0x10, address, type, 16 data bytes, checksum.
QByteArray downloadRecord(quint16 address, quint8 type, const QByteArray& data) {
    QByteArray r(":");
    r += char(0x10);
    r += char(address >> 8);
    r += char(address & 0xFF);
    r += char(type);
    // leftJustified with truncation pads short data with FF and cuts long data, so the record is
    // always 22 bytes.
    r += data.leftJustified(16, char(0xFF), true);
    quint8 sum = 0;
    // The checksum makes all bytes after ":" sum to 0 modulo 256; for Record1, 0x12 from the
    // header and 0x378 from the data make 0x38A, low byte 0x8A, so the checksum is 0x76.
    for (int i = 1; i < r.size(); ++i)
        sum = quint8(sum + quint8(r.at(i)));
    // When the sum is 0, 0x100 is 256, which char turns into 0.
    r += char(quint8(0x100 - sum));
    return r;
}

QByteArray ackOf(const QByteArray& record) {
    // A record is acknowledged with "?" and the record's last byte, its checksum.
    return QByteArray("?") + record.back();
}

// Records with their checksums worked out by hand, so the helper above is checked too: data
// "0123456789:;<=>?" at 0200 (a ":" among the data) and the end-of-file record padded to 16
// bytes of FF.
const QByteArray Record1 = QByteArray::fromHex("3A10020000303132333435363738393A3B3C3D3E3F76");
// Worked: 0x10 + 0x01 + 16 × 0xFF = 4097, low byte 0x01, so the checksum is FF.
const QByteArray EndOfFile =
    ":" + QByteArray::fromHex("10000001") + QByteArray(16, char(0xFF)) + QByteArray(1, char(0xFF));
// A one-byte E frame, the download command.
const QByteArray DownloadCommand = frame('E', 0, 0, 0, 1);

// One step of a download script; replies has one entry per DeviceReply expected, in order.
struct Step {
    qint64 advanceMs; // simulated time passing before the bytes come
    QByteArray bytes;
    QByteArrayList replies;
};

} // namespace

// Lets QList<Step> be a QTest column.
Q_DECLARE_METATYPE(Step)

void tst_VirtualTransponder::defaultUnitMemory_data() {
    // Each row reads one block from a unit with a profile and compares it with that profile's
    // default contents.
    QTest::addColumn<TransponderProfile>("profile");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    using P = TransponderProfile;
    // Splits the 16-bit address into the two location bytes after the bank; r2 reads the second
    // memory, addressed by the bank byte alone.
    auto r = [](quint8 bank, quint16 address, quint8 count) {
        return frame('R', bank, address >> 8, address & 0xFF, count);
    };
    auto r2 = [](quint8 bank, quint8 count) { return frame('r', bank, 0, 0, count); };

    // General parameters: gain coded by the firmware's kind of gain; 'O', 250 ms, 8 ms, 1 s.
    QTest::newRow("two-step gain, high") << P() << r(0xE0, 0x00, 1) << QByteArray("\xFF");
    QTest::newRow("four-step gain, low")
        << P::superBeaconet() << r(0xE0, 0x00, 1) << QByteArray("\x08");
    QTest::newRow("address, identity to blocking")
        << P::multiTatUnit() << r(0xE0, 0x01, 7) << QByteArray("\x01O\x18\x55\xC8\x30\xD4");
    // The variable turn-around time (20 ms, or 10.12 ms where it shares byte 0A with "low"
    // power) and the power level.
    QTest::newRow("variable TAT at 0A")
        << P::superBeaconet() << r(0xE0, 0x0A, 2) << QByteArray("\x01\xF1");
    QTest::newRow("power high, variable TAT at 0B")
        << P::spanwaveFirmware() << r(0xE0, 0x0A, 3) << QByteArray("\xFF\x01\xF1");
    QTest::newRow("test mode: power low, variable TAT at 0A")
        << P::testMode() << r(0xE0, 0x0A, 2) << QByteArray("\x00\xFA", 2);
    // Depth block: the sensor, channels and status byte.
    QTest::newRow("depth sensor fitted") << P::superBeaconet() << r(0xA0, 0x0400, 7)
                                         << QByteArray("\xD2\x05\x28\x50\x08\x10\x00", 7);
    // With no sensor the first depth byte reads FF for the default profile but 00 for the
    // timed-release unit; fittedByTypeNumber relies on the FF.
    QTest::newRow("no sensor, spanwave firmware")
        << P() << r(0xA0, 0x0400, 1) << QByteArray("\xFF");
    QTest::newRow("no sensor, other firmware")
        << P::timedReleaseUnit() << r(0xA0, 0x0400, 1) << QByteArray(1, '\0');
    QTest::newRow("status telemetry, channels") << P::statusTelemetryUnit() << r(0xA0, 0x0405, 7)
                                                << QByteArray("\x10\x00\xFF\x03S\x14\x04", 7);
    QTest::newRow("small channel table")
        << P::multiTatUnit() << r(0xA0, 0x0408, 1) << QByteArray("\x02");
    QTest::newRow("Vendrakos serial-link channel")
        << P::toneFirmware() << r(0xA0, 0x0408, 1) << QByteArray("\x10");
    // The lambda is called at once, so the row gets a finished TransponderProfile.
    QTest::newRow("oldest firmware keeps the offset in the high digit") << [] {
        P p;
        p.firmware = "Vers_1.05";
        p.typeNumber = "5120-123-01-1";
        return p;
    }() << r(0xA0, 0x0400, 2) << QByteArray("\xD2\x50");
    // Turn-around-time table: 100 to 300 ms and 350 to 550 ms in 50 ms steps.
    QTest::newRow("TAT group 1") << P::multiTatUnit() << r(0xE2, 0x0000, 10)
                                 << QByteArray::fromHex("09AF0E91137318551D37");
    QTest::newRow("TAT group 2") << P::multiTatUnit() << r(0xE2, 0x0010, 10)
                                 << QByteArray::fromHex("221926FB2BDD30BF35A1");
    // Second memory: codeword (band 2, IRS, address 1, channel 1), parameter block, timed
    // release of 12 hours.
    QTest::newRow("codeword") << P::toneFirmware() << r2(0x80, 2) << QByteArray("\x20\x11");
    // The twenty-byte block at 00 differs by firmware from its sixth byte on.
    QTest::newRow("tone reply block")
        << P::toneFirmware() << r2(0x00, 20)
        << QByteArray::fromHex("00C800CB000B02C8FFFFFFFF0007E069FFFFFFFF");
    QTest::newRow("spanwave reply block")
        << P::spanwaveFirmware() << r2(0x00, 20)
        << QByteArray::fromHex("00C800CB000DB8BBD6DDBC8E000D844DE8EAEC18");
    QTest::newRow("timed release")
        << P::timedReleaseUnit() << r2(0x20, 2) << QByteArray("\x01\x68");
    // Reads the battery and release type bytes in one frame.
    QTest::newRow("battery and release type")
        << P::spanwaveFirmware() << r(0xE0, 0x0A80, 2) << QByteArray("\x03\x02");
}

void tst_VirtualTransponder::defaultUnitMemory() {
    QFETCH(TransponderProfile, profile);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    VirtualTransponder t;
    t.setProfile(profile);
    QCOMPARE(answers(t, {request}), QByteArrayList{reply});
}

// In these rows a malformed type number, with a short second field, a three-character option or no
// dashes, gives a depth sensor and no release.
void tst_VirtualTransponder::fittedByTypeNumber_data() {
    QTest::addColumn<QString>("typeNumber");
    QTest::addColumn<bool>("depth");
    QTest::addColumn<bool>("release");
    QTest::newRow("5130 option 05") << "5130-123-05-X" << false << true;
    QTest::newRow("5130 option 06") << "5130-123-06-1" << false << true;
    QTest::newRow("second field too short") << "5130-12-05-X" << true << false;
    QTest::newRow("5120 option 04") << "5120-123-04-X" << false << true;
    QTest::newRow("5121 option 05") << "5121-123-05-XYZ" << true << false;
    QTest::newRow("5133 option 06") << "5133-123-06-X" << true << false;
    QTest::newRow("5133 option 07") << "5133-123-07-1" << false << false;
    QTest::newRow("option of three characters") << "5130-123-050-1" << true << false;
    QTest::newRow("no dashes") << "X" << true << false;
}

void tst_VirtualTransponder::fittedByTypeNumber() {
    QFETCH(QString, typeNumber);
    QFETCH(bool, depth);
    QFETCH(bool, release);
    TransponderProfile p; // spanwave firmware: no sensor reads as FF
    p.typeNumber = typeNumber;
    QCOMPARE(p.depthSensorFitted(), depth);
    QCOMPARE(p.releaseFitted(), release);

    VirtualTransponder t;
    t.setProfile(p);
    // With this profile's firmware the depth byte reads D2 when a sensor is fitted and FF when
    // not.
    QCOMPARE(t.readMemory(0xA0, 0x0400, 1), QByteArray(1, char(depth ? 0xD2 : 0xFF)));
    // O opens the release only on units whose type number fits one.
    t.receive(frame('O', 0, 0, 0, 1));
    QCOMPARE(t.releaseOpen(), release);
}

// Each request carries "!" as data or count, with a version read right behind it in the same
// chunk; the V answer shows the parser took the request's length from its letter and did not
// restart at a data "!".
void tst_VirtualTransponder::dataBytesThatLookLikeFrameStarts_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray bangs(9, '!');
    QTest::newRow("W data") << frame('W', 0xE0, 0, 1, 2, "!!") << QByteArray("?");
    QTest::newRow("F channel 21") << frame('F', 0, 0, 0, 1, "!") << QByteArray("?");
    QTest::newRow("P fill") << frame('P', 0, 0, 0, 3, "!!!") << QByteArray("\x00\x00\x01", 3);
    // Count 0x21 with three data bytes: P still takes three, so the V frame after it is found.
    QTest::newRow("P with a count of 21")
        << frame('P', 0, 0, 0, 0x21, "!!!") << QByteArray("\x00\x00\x01", 3);
    QTest::newRow("v fill") << frame('v', 0, 0, 0, 1, "!") << QByteArray("\xC8");
    QTest::newRow("O fill") << frame('O', 0, 0, 0, 1, "!") << QByteArray();
    // L likewise takes one data byte whatever its count.
    QTest::newRow("L with a count of 21") << frame('L', 0, 0, 0, 0x21, "!") << QByteArray();
    QTest::newRow("U fill") << frame('U', 0, 0, 0, 2, "!!") << QByteArray("\x01\x2C");
    QTest::newRow("r fill") << frame('r', 0x80, 0, 0, 2, "!!") << QByteArray("\x20\x11");
    QTest::newRow("A fill") << frame('A', 0, 0, 0, 9, bangs) << QByteArray("TxV2.05F");
    QTest::newRow("I of bangs") << QByteArray("!I!!!!") << QByteArray();
}

void tst_VirtualTransponder::dataBytesThatLookLikeFrameStarts() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    VirtualTransponder t;
    QByteArrayList got;
    for (const sim::DeviceReply& r : t.receive(request + versionRead(9)))
        got << r.bytes;
    QCOMPARE(got, (QByteArrayList{reply, "Vers2.05F"}));
    // The logged frame is exactly the request, so none of its "!" bytes began a frame.
    QCOMPARE(t.receivedFrames().first(), request);
}

// Each row sets up a unit at 5000 ms, lets time pass, may write a new timed release through w at
// 20, lets more time pass and checks the U count and the release.
void tst_VirtualTransponder::timedReleaseCountsDown_data() {
    QTest::addColumn<QString>("typeNumber");
    QTest::addColumn<qint64>("beforeWriteMs");
    QTest::addColumn<QByteArray>("timedRelease"); // written through "w" when not empty
    QTest::addColumn<qint64>("afterWriteMs");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("released");
    const QString fitted = "5130-123-05-1";
    // One count lasts 120000 ms, two minutes: a millisecond short leaves 300, exactly it gives
    // 299.
    const qint64 unit = 120000;
    QTest::newRow("at once") << fitted << qint64(0) << QByteArray() << qint64(0) << 300 << false;
    QTest::newRow("short of two minutes")
        << fitted << unit - 1 << QByteArray() << qint64(0) << 300 << false;
    QTest::newRow("two minutes") << fitted << unit << QByteArray() << qint64(0) << 299 << false;
    // 300 counts take the 300 to 0 and the fitted release opens.
    QTest::newRow("runs out and releases")
        << fitted << 300 * unit << QByteArray() << qint64(0) << 0 << true;
    // This type number opens nothing when the count runs out.
    QTest::newRow("runs out, no release fitted")
        << "5131-123-01-1" << 300 * unit << QByteArray() << qint64(0) << 0 << false;
    // Writing 0x002D, 45, restarts the count at 45 from the write; one count later U reads 44.
    QTest::newRow("new timed release starts again")
        << fitted << 30 * unit << QByteArray("\x00\x2D", 2) << unit << 44 << false;
    // Writing 0 leaves the count at 0, and nothing opens even 400 counts later.
    QTest::newRow("timed release 0 stops it")
        << fitted << unit << QByteArray("\x00\x00", 2) << 400 * unit << 0 << false;
}

void tst_VirtualTransponder::timedReleaseCountsDown() {
    QFETCH(QString, typeNumber);
    QFETCH(qint64, beforeWriteMs);
    QFETCH(QByteArray, timedRelease);
    QFETCH(qint64, afterWriteMs);
    QFETCH(int, count);
    QFETCH(bool, released);
    TransponderProfile p;
    p.typeNumber = typeNumber;
    VirtualTransponder t;
    t.setTime(5000); // the count starts when the unit is set up, not at time 0
    t.setProfile(p);
    t.advanceTime(beforeWriteMs);
    if (!timedRelease.isEmpty())
        QCOMPARE(answers(t, {frame('w', 0x20, 0, 0, 2, timedRelease)}), QByteArrayList{"?"});
    t.advanceTime(afterWriteMs);
    // The two-byte U answer, high byte first.
    const QByteArray expected = QByteArray(1, char(count >> 8)) + char(count & 0xFF);
    QCOMPARE(answers(t, {frame('U', 0, 0, 0, 2)}), QByteArrayList{expected});
    QCOMPARE(t.timeLeftCount(), count);
    QCOMPARE(t.releaseOpen(), released);
}

// Release state follows the last of O and L on units with a release; O on a unit without one
// leaves it closed. Neither letter is answered.
void tst_VirtualTransponder::releaseCommands_data() {
    QTest::addColumn<QString>("typeNumber");
    QTest::addColumn<QByteArray>("letters");
    QTest::addColumn<bool>("open");
    QTest::newRow("release") << "5120-123-04-1" << QByteArray("O") << true;
    QTest::newRow("release then close") << "5120-123-04-1" << QByteArray("OL") << false;
    QTest::newRow("close then release") << "5120-123-04-1" << QByteArray("LO") << true;
    QTest::newRow("no mechanism") << "5121-123-05-1" << QByteArray("O") << false;
}

void tst_VirtualTransponder::releaseCommands() {
    QFETCH(QString, typeNumber);
    QFETCH(QByteArray, letters);
    QFETCH(bool, open);
    TransponderProfile p;
    p.typeNumber = typeNumber;
    VirtualTransponder t;
    t.setProfile(p);
    for (char letter : letters)
        QCOMPARE(answers(t, {frame(letter, 0, 0, 0, 1)}), QByteArrayList{""});
    QCOMPARE(t.releaseOpen(), open);
}

// The firmware strings that accept the download command, as these rows pin them; the rest get one
// empty reply and stay in normal mode.
void tst_VirtualTransponder::downloadCommandByFirmware_data() {
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("F 2.05") << "Vers2.05F" << true;
    QTest::newRow("F 9.10") << "Vers9.10F" << true;
    QTest::newRow("test mode") << "TestMode " << true;
    QTest::newRow("S 2.30") << "Vers2.30S" << false;
    QTest::newRow("S 3.00") << "Vers3.00S" << true;
    QTest::newRow("S 9.10") << "Vers9.10S" << true;
    QTest::newRow("S 1.11") << "Vers1.11Ss" << false;
    QTest::newRow("P 1.12") << "Vers1.12P" << true;
    QTest::newRow("P 1.13") << "Vers1.13P" << false;
    QTest::newRow("P 2.00") << "Vers2.00P" << true;
    QTest::newRow("D 1.11") << "Vers1.11S " << false;
    QTest::newRow("D 2.05") << "Vers2.05D" << false;
    QTest::newRow("oldest") << "Vers_2.05" << false;
    QTest::newRow("lower case") << "vers2.05F" << false;
}

void tst_VirtualTransponder::downloadCommandByFirmware() {
    QFETCH(QString, firmware);
    QFETCH(bool, accepted);
    TransponderProfile p;
    p.firmware = firmware;
    // Sets how long the unit is deaf after accepting the command and the delay on its second
    // reply.
    p.eraseTimeMs = 2500;
    VirtualTransponder t;
    t.setProfile(p);
    const DeviceReplies r = t.receive(DownloadCommand);
    if (!accepted) {
        QCOMPARE(r.size(), 1);
        QVERIFY(r.first().bytes.isEmpty());
        QCOMPARE(t.mode(), VirtualTransponder::Mode::Normal);
        return;
    }
    // "?E" at once, "Downl" once the erase is over; deaf in between.
    QCOMPARE(r.size(), 2);
    // "?E" goes at once and "Downl" after the 2500 ms erase; the second reply ends at the
    // command's last byte.
    QCOMPARE(r.at(0).bytes, QByteArray("?E"));
    QCOMPARE(r.at(0).extraDelayMs, 0);
    QCOMPARE(r.at(1).bytes, QByteArray("Downl"));
    QCOMPARE(r.at(1).extraDelayMs, 2500);
    QCOMPARE(r.at(1).endOffset, DownloadCommand.size());
    QCOMPARE(t.mode(), VirtualTransponder::Mode::Erasing);
    // At 2499 ms the erase still runs; the mode becomes Download at exactly 2500 ms.
    t.advanceTime(2499);
    QCOMPARE(t.mode(), VirtualTransponder::Mode::Erasing);
    t.advanceTime(1);
    QCOMPARE(t.mode(), VirtualTransponder::Mode::Download);
}

// Each row injects faults, runs steps against a unit with a 1000 ms erase and gives the records
// kept, the download result and the final mode.
void tst_VirtualTransponder::download_data() {
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QByteArrayList>("kept");
    QTest::addColumn<VirtualTransponder::DownloadResult>("result");
    QTest::addColumn<VirtualTransponder::Mode>("mode");
    using Result = VirtualTransponder::DownloadResult;
    using Mode = VirtualTransponder::Mode;

    // The second record holds "!" and "A" among its data: neither starts anything.
    const QByteArray r1 = Record1;
    // Six data bytes, padded with ten FF by downloadRecord.
    const QByteArray r2 = downloadRecord(0x0210, 0x00, "A!A!:x");
    const QByteArray eof = EndOfFile;
    QByteArray broken = r1;
    // Byte 10 lies in the data, so the stored checksum no longer fits.
    broken[10] = 'x';
    QByteArray wrongSum = ackOf(r2);
    // The correct acknowledgement with its checksum byte raised by one, as the wrong-checksum
    // fault sends.
    wrongSum[1] = char(quint8(wrongSum.at(1)) + 1);
    const QByteArray v = versionRead(9);
    // Every script but the last begins with the command and both its replies.
    const Step start{0, DownloadCommand, {"?E", "Downl"}};
    const qint64 erase = 1000;

    QTest::newRow("whole file, then normal again")
        << QList<Fault>{}
        << QList<Step>{start,
                       {erase, r1, {ackOf(r1)}},
                       {0, r2, {ackOf(r2)}},
                       {0, eof, {ackOf(eof)}},
                       {0, v, {"Vers2.05F"}}}
        << QByteArrayList{r1, r2, eof} << Result::Complete << Mode::Normal;
    // At 999 ms after the command the record is ignored; at 1000 ms the erase is over and the same
    // record is acknowledged. An unfinished download reports None.
    QTest::newRow("deaf while erasing")
        << QList<Fault>{} << QList<Step>{start, {erase - 1, r1, {}}, {1, r1, {ackOf(r1)}}}
        << QByteArrayList{r1} << Result::None << Mode::Download;
    // "A" alone aborts: no reply, the kept records stay, and the unit returns to normal and
    // answers V.
    QTest::newRow("abort byte") << QList<Fault>{}
                                << QList<Step>{start,
                                               {erase, r1, {ackOf(r1)}},
                                               {0, "A", {}},
                                               {0, v, {"Vers2.05F"}}}
                                << QByteArrayList{r1} << Result::Aborted << Mode::Normal;
    // The ack checksum is worked out from the bytes as received, broken byte included, so it
    // matches a record built from those data; the record is not kept and the download goes on.
    QTest::newRow("bad record answered with its own sum, not kept")
        << QList<Fault>{}
        << QList<Step>{start,
                       {erase, broken, {ackOf(downloadRecord(0x0200, 0, broken.mid(5, 16)))}}}
        << QByteArrayList{} << Result::None << Mode::Download;
    // An address record keeps its own length: two data bytes, its checksum (0xEC, worked out
    // by hand) straight after them, zero fill to the frame's length.
    const QByteArray address = QByteArray::fromHex("3A020000021000EC") + QByteArray(14, '\0');
    // Worked: 0x02 + 0x02 + 0x10 = 0x14, and 0x100 − 0x14 = 0xEC; the fourteen zero bytes bring it
    // to the 22 bytes of a data record.
    QTest::newRow("short address record acknowledged with its own checksum")
        << QList<Fault>{}
        << QList<Step>{start, {erase, address, {QByteArray("?\xEC")}}, {0, r1, {ackOf(r1)}}}
        << QByteArrayList{address, r1} << Result::None << Mode::Download;
    // A repeat is acknowledged again but kept once.
    QTest::newRow("record sent again is kept once")
        << QList<Fault>{}
        << QList<Step>{start, {erase, r1, {ackOf(r1)}}, {0, r1, {ackOf(r1)}}, {0, r2, {ackOf(r2)}}}
        << QByteArrayList{r1, r2} << Result::None << Mode::Download;
    // Bytes before and between records are skipped; both records in the one chunk are answered.
    QTest::newRow("noise between records")
        << QList<Fault>{}
        << QList<Step>{start,
                       {erase,
                        QByteArray("\x00xyz", 4) + r1 + "\xFF\x0D\x0A" + r2,
                        {ackOf(r1), ackOf(r2)}}}
        << QByteArrayList{r1, r2} << Result::None << Mode::Download;
    // onRecord(2) aims the fault at the second record; it spoils one ack and the resend is
    // answered rightly.
    QTest::newRow("wrong checksum for record 2, right on the retry")
        << QList<Fault>{Fault::wrongChecksum().onRecord(2)}
        << QList<Step>{start,
                       {erase, r1, {ackOf(r1)}},
                       {0, r2, {wrongSum}},
                       {0, r2, {ackOf(r2)}},
                       {0, eof, {ackOf(eof)}}}
        << QByteArrayList{r1, r2, eof} << Result::Complete << Mode::Normal;
    // With 0 every ack of record 2 is wrong, yet the record is kept; the abort then ends the
    // download.
    QTest::newRow("wrong checksum for record 2 every time")
        << QList<Fault>{Fault::wrongChecksum(0).onRecord(2)}
        << QList<Step>{start,
                       {erase, r1, {ackOf(r1)}},
                       {0, r2, {wrongSum}},
                       {0, r2, {wrongSum}},
                       {0, "A", {}}}
        << QByteArrayList{r1, r2} << Result::Aborted << Mode::Normal;
    // The lost ack does not stop the record being kept, and its resend is kept once.
    QTest::newRow("no reply to record 1")
        << QList<Fault>{Fault::noReply().only(":")}
        << QList<Step>{start, {erase, r1, {""}}, {0, r1, {ackOf(r1)}}} << QByteArrayList{r1}
        << Result::None << Mode::Download;
    // With the E answer lost the unit stays in normal mode, so a V a second later is answered.
    QTest::newRow("lost download command is not acted on")
        << QList<Fault>{Fault::noReply().only("E")}
        << QList<Step>{{0, DownloadCommand, {""}}, {erase, v, {"Vers2.05F"}}} << QByteArrayList{}
        << Result::None << Mode::Normal;
}

void tst_VirtualTransponder::download() {
    QFETCH(QList<Fault>, faults);
    QFETCH(QList<Step>, steps);
    QFETCH(QByteArrayList, kept);
    QFETCH(VirtualTransponder::DownloadResult, result);
    QFETCH(VirtualTransponder::Mode, mode);
    TransponderProfile p;
    // Matches erase in download_data.
    p.eraseTimeMs = 1000;
    VirtualTransponder t;
    t.setProfile(p);
    for (const Fault& f : faults)
        t.injectFault(f);
    for (int i = 0; i < steps.size(); ++i) {
        t.advanceTime(steps[i].advanceMs);
        QByteArrayList got;
        for (const sim::DeviceReply& r : t.receive(steps[i].bytes))
            got << r.bytes;
        // The message names the failing step.
        QVERIFY2(got == steps[i].replies, qPrintable(QStringLiteral("step %1").arg(i)));
    }
    QCOMPARE(QByteArrayList(t.downloadedRecords()), kept);
    QCOMPARE(t.lastDownload(), result);
    QCOMPARE(t.mode(), mode);
}

// Bytes at a speed other than the expected one are noise: at 19200 a normal-mode V gets nothing,
// and once downloading, records at 1200 get nothing; records are heard only at downloadBaud.
void tst_VirtualTransponder::downloadAtTheWrongSpeedIsNoise() {
    TransponderProfile p;
    // No erase wait, so records can follow the command at once.
    p.eraseTimeMs = 0;
    p.lineBaud = 1200;
    p.downloadBaud = 19200;
    VirtualTransponder t;
    t.setProfile(p);
    t.setLineBaud(19200);
    QVERIFY(t.receive(versionRead(4)).isEmpty()); // heard as noise
    t.setLineBaud(1200);
    QCOMPARE(t.receive(DownloadCommand).size(), 2);
    QVERIFY(t.receive(Record1).isEmpty()); // still at the normal speed
    t.setLineBaud(19200);
    QCOMPARE(answers(t, {Record1, EndOfFile}), (QByteArrayList{ackOf(Record1), ackOf(EndOfFile)}));
    QCOMPARE(t.downloadBaud(), 19200);
    QCOMPARE(QByteArrayList(t.downloadedRecords()), (QByteArrayList{Record1, EndOfFile}));
}

void tst_VirtualTransponder::unpromptedDownloadRequest() {
    VirtualTransponder t;
    t.receive(Record1.left(7)); // half a frame, dropped with the request
    // requestDownload returns "Downl" and enters download mode with no command and no erase wait.
    QCOMPARE(t.requestDownload(), QByteArray("Downl"));
    QCOMPARE(t.mode(), VirtualTransponder::Mode::Download);
    QCOMPARE(answers(t, {Record1, EndOfFile}), (QByteArrayList{ackOf(Record1), ackOf(EndOfFile)}));
    // The end-of-file record completes the download and returns the unit to normal, so V is
    // answered again.
    QCOMPARE(t.lastDownload(), VirtualTransponder::DownloadResult::Complete);
    QCOMPARE(answers(t, {versionRead(4)}), QByteArrayList{"Vers"});
}

VUZ_TEST_APPLESS_MAIN(tst_VirtualTransponder)
#include "tst_VirtualTransponder.moc"
