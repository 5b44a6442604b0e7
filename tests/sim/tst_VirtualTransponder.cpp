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
    f += payload.isEmpty() ? QByteArray(count, '\0') : payload;
    return f;
}

QByteArray versionRead(int n) {
    return frame('V', 0xA0, 0, 0, quint8(n));
}
const QByteArray TxVersionRead = frame('A', 0, 0, 0, 9);
const QByteArray Initialise = frame('I', 0, 0, 0, 0);

// Sends each frame on its own and collects the single answer to each.
QByteArrayList answers(VirtualTransponder& t, const QByteArrayList& frames) {
    QByteArrayList out;
    for (const QByteArray& f : frames) {
        const DeviceReplies r = t.receive(f);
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
};

void tst_VirtualTransponder::answersEachCommand_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("V 9 chars") << versionRead(9) << QByteArray("Vers1.11S");
    QTest::newRow("V 10 chars") << versionRead(10) << QByteArray("Vers1.11Ss");
    QTest::newRow("V padded") << versionRead(13) << QByteArray("Vers1.11Ss   ");
    QTest::newRow("V 4 chars") << versionRead(4) << QByteArray("Vers");
    QTest::newRow("A asks 9, answers 8 padded") << TxVersionRead << QByteArray("TxV2.1  ");
    QTest::newRow("I no answer") << Initialise << QByteArray();
    QTest::newRow("type number") << frame('R', 0xE0, 0x0A, 0x00, 16)
                                 << QByteArray("5120-001-04-2   ");
    QTest::newRow("serial number")
        << frame('R', 0xE0, 0x0A, 0x20, 16) << QByteArray("SN-7            ");
    QTest::newRow("battery type") << frame('R', 0xE0, 0x0A, 0x80, 1) << QByteArray("\x03", 1);
    QTest::newRow("release type") << frame('R', 0xE0, 0x0A, 0x81, 1) << QByteArray("\x02", 1);
    QTest::newRow("unwritten bank reads zero")
        << frame('R', 0xE2, 0x00, 0x10, 10) << QByteArray(10, '\0');
    QTest::newRow("second memory reads zero")
        << frame('r', 0x80, 0x00, 0x00, 4) << QByteArray(4, '\0');
    QTest::newRow("v battery byte") << frame('v', 0, 0, 0, 1) << QByteArray("\x9C", 1);
    QTest::newRow("U time left, msb first") << frame('U', 0, 0, 0, 2) << QByteArray("\x01\x2C", 2);
    QTest::newRow("U time left, 3 bytes")
        << frame('U', 0, 0, 0, 3) << QByteArray("\x00\x01\x2C", 3);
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
    VirtualTransponder t;
    t.setProfile(p);

    const DeviceReplies replies = t.receive(request);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().bytes, reply);
    QCOMPARE(replies.first().endOffset, request.size());
    QCOMPARE(t.receivedFrames(), QList<QByteArray>{request});
}

void tst_VirtualTransponder::defaultProfileIdentity() {
    VirtualTransponder t;
    QCOMPARE(answers(t, {versionRead(9), TxVersionRead, frame('R', 0xE0, 0x0A, 0x00, 16),
                         frame('R', 0xE0, 0x0A, 0x20, 16)}),
             (QByteArrayList{"Vers2.05F", "TxV2.05F", "5130-123-05-1   ", "SN00000000012345"}));
}

void tst_VirtualTransponder::writesAreStoredAndAcknowledged() {
    VirtualTransponder t;
    const QByteArray data("\x01\x02\xFF", 3);
    QCOMPARE(answers(t, {frame('W', 0xA0, 0x04, 0x00, 3, data), frame('R', 0xA0, 0x04, 0x00, 3),
                         frame('w', 0x20, 0x00, 0x00, 2, "\x0A\x0B"),
                         frame('r', 0x20, 0x00, 0x00, 2), frame('R', 0x20, 0x00, 0x00, 2)}),
             (QByteArrayList{"?", data, "?", "\x0A\x0B", QByteArray(2, '\0')}));
    QCOMPARE(t.readMemory(0xA0, 0x0400, 3), data);
    QCOMPARE(t.readMemory(0x20, 0x0000, 2, true), QByteArray("\x0A\x0B"));

    // The owner's writes are visible to the program's reads, and a new profile rewrites the
    // identity without clearing the rest of the memory.
    t.writeMemory(0xE2, 0x0010, "\x05\x06", false);
    TransponderProfile p;
    p.typeNumber = "5133-1";
    t.setProfile(p);
    QCOMPARE(answers(t, {frame('R', 0xE2, 0x00, 0x10, 2), frame('R', 0xE0, 0x0A, 0x00, 16),
                         frame('R', 0xA0, 0x04, 0x00, 3)}),
             (QByteArrayList{"\x05\x06", "5133-1          ", data}));
}

void tst_VirtualTransponder::framing_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QList<int>>("endOffsets"); // within the chunk that completed each frame
    QTest::addColumn<QByteArrayList>("frames");

    const QByteArray v9 = versionRead(9);
    const QByteArray a = TxVersionRead;
    QByteArrayList bytes;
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
    QTest::newRow("garbage before the frame")
        << QByteArrayList{QByteArray("\x00\xFFxyz", 5) + v9} << QByteArrayList{"Vers2.05F"}
        << QList<int>{int(5 + v9.size())} << QByteArrayList{v9};
    QTest::newRow("unknown letter then resync")
        << QByteArrayList{"!Z!" + v9} << QByteArrayList{"Vers2.05F"}
        << QList<int>{int(3 + v9.size())} << QByteArrayList{v9};
    QTest::newRow("garbage in its own chunk")
        << QByteArrayList{"junk", a} << QByteArrayList{"TxV2.05F"} << QList<int>{15}
        << QByteArrayList{a};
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

void tst_VirtualTransponder::faults_data() {
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArrayList>("replies");

    const QByteArray v = versionRead(9);
    const QByteArray w = frame('W', 0xA0, 0x04, 0x09, 1, "\x01");
    const QByteArray ver("Vers2.05F");

    QTest::newRow("no reply to the next frame")
        << QList<Fault>{Fault::noReply()} << QByteArrayList{v, v} << QByteArrayList{"", ver};
    QTest::newRow("no reply to the next two")
        << QList<Fault>{Fault::noReply(2)} << QByteArrayList{v, v, v}
        << QByteArrayList{"", "", ver};
    QTest::newRow("no reply to all")
        << QList<Fault>{Fault::noReply(0)} << QByteArrayList{v, v, v} << QByteArrayList{"", "", ""};
    QTest::newRow("unanswered frames do not use up a fault")
        << QList<Fault>{Fault::noReply()} << QByteArrayList{Initialise, v, v}
        << QByteArrayList{"", "", ver};
    QTest::newRow("partial reply") << QList<Fault>{Fault::partialReply(3)} << QByteArrayList{v, v}
                                   << QByteArrayList{"Ver", ver};
    QTest::newRow("wrong ack skips reads")
        << QList<Fault>{Fault::wrongAck()} << QByteArrayList{v, w, w}
        << QByteArrayList{ver, "X", "?"};
    QTest::newRow("wrong ack with chosen text")
        << QList<Fault>{Fault::wrongAck("\x15")} << QByteArrayList{w} << QByteArrayList{"\x15"};
    QTest::newRow("garbage before the reply")
        << QList<Fault>{Fault::garbage(QByteArray("\xFF\x00!", 3))} << QByteArrayList{w, w}
        << QByteArrayList{QByteArray("\xFF\x00!?", 4), "?"};
    QTest::newRow("garbage instead of the reply")
        << QList<Fault>{Fault::garbage("\xEE\xEE", true)} << QByteArrayList{v}
        << QByteArrayList{"\xEE\xEE"};
    QTest::newRow("only some letters") << QList<Fault>{Fault::noReply().only("W")}
                                       << QByteArrayList{v, w, w} << QByteArrayList{ver, "", "?"};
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

void tst_VirtualTransponder::delayAndPortClosedFaults() {
    VirtualTransponder t;
    t.injectFault(Fault::delay(250));
    DeviceReplies r = t.receive(versionRead(9));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().extraDelayMs, 250);
    QCOMPARE(r.first().bytes, QByteArray("Vers2.05F"));
    QCOMPARE(t.receive(versionRead(9)).first().extraDelayMs, 0);

    t.injectFault(Fault::portClosed());
    r = t.receive(versionRead(9));
    QVERIFY(r.first().closePort);
    QVERIFY(r.first().bytes.isEmpty());

    t.injectFault(Fault::noReply(0));
    QCOMPARE(t.faults().size(), 1);
    t.clearFaults();
    QCOMPARE(answers(t, {versionRead(4)}), QByteArrayList{"Vers"});
}

void tst_VirtualTransponder::lostAnswerStillStoresWrite() {
    VirtualTransponder t;
    t.injectFault(Fault::noReply());
    QCOMPARE(answers(t, {frame('W', 0xE2, 0x00, 0x00, 2, "\x07\x08")}), QByteArrayList{""});
    QCOMPARE(t.readMemory(0xE2, 0x0000, 2), QByteArray("\x07\x08"));
}

QTEST_APPLESS_MAIN(tst_VirtualTransponder)
#include "tst_VirtualTransponder.moc"
