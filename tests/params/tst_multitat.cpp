/*
 * Exercises clsMultiTAT, which keeps one time per position for positions 0 to 13 and moves them in
 * groups of five: group 1 carries positions 0 to 4 at address 0x00, and group 2 carries 5 to 9 at
 * 0x10, in bank 0xE2. A group travels as ten bytes, five big-endian 16-bit codes, and decoding
 * marks each value as in range or not. A failed encode returns an empty frame and queues a
 * numbered error notice, indexes outside the table queue subscript notices, and EnableOK gates the
 * feature by firmware code.
 */
#include "NoticeCompare.h"
#include "params/clsMultiTAT.h"
#include "support/Bytes.h"

#include <QtTest>

namespace {

// Builds a ten-byte group reply: code0 as the first pair, then four copies of others, each high
// byte first, so GroupReply(0x0606, 6229) starts 06 06 18 55.
QByteArray GroupReply(uint16_t code0, uint16_t others) {
    QByteArray reply;
    for (int k = 0; k < 5; ++k) {
        const uint16_t code = k == 0 ? code0 : others;
        reply.append(char(code >> 8));
        reply.append(char(code & 0xFF));
    }
    return reply;
}

} // namespace

class tst_multitat : public QObject {
    Q_OBJECT

private slots:
    void readEncode_data();
    void readEncode();
    void readDecode_data();
    void readDecode();
    void readDecodePlacesGroups();
    void shortReplyIsReported();
    void writeEncode();
    void writeEncodeRoundTripsTheWindowChoices();
    void writeEncodeOutsideTheTable_data();
    void writeEncodeOutsideTheTable();
    void indexOutsideTableIsError9();
    void writeAcknowledgement_data();
    void writeAcknowledgement();
    void firmwareGate_data();
    void firmwareGate();
};

void tst_multitat::readEncode_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("address");
    QTest::newRow("group 1") << 1 << 0x00;
    QTest::newRow("group 2") << 2 << 0x10;
    QTest::newRow("any other group reads group 1") << 3 << 0x00;
}

// The frame is '!R', bank 0xE2, 0x00, the group's address byte, count 0x0A and ten zero bytes; the
// trace fills that address byte in as two hex digits, 00 or 10.
void tst_multitat::readEncode() {
    QFETCH(int, group);
    QFETCH(int, address);
    clsMultiTAT tat;
    const Encoded command = tat.ReadEncode(int16_t(group));
    QCOMPARE(command.frame, Bytes({'!', 'R', 0xE2, 0x00, address, 0x0A}) + QByteArray(10, '\0'));
    QCOMPARE(command.replyLength, int16_t(10));
    const QString trace = QStringLiteral("!R|E2|00|%1|0A|00|00|00|00|00|00|00|00|00|00|")
                              .arg(address, 2, 16, QLatin1Char('0'));
    QCOMPARE(tat.StatusBarText(), trace);
    QCOMPARE(command.statusText, trace);
}

// Each code goes in position 0 of a group-1 reply. The time column is what Value must return,
// rounded to one decimal as the row names show, and valid says whether it lies within 62.5 to 875
// ms, so 62.4 and 875.1 both miss.
void tst_multitat::readDecode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("time");
    QTest::addColumn<bool>("valid");
    QTest::newRow("06 06: 62.52 shown as 62.5") << 0x0606 << 62.5f << true;
    QTest::newRow("just below the range") << 0x0604 << 62.4f << false;
    QTest::newRow("875 exactly") << 21854 << 875.0f << true;
    QTest::newRow("55 60: 875.08 rounds to 875.1") << 0x5560 << 875.1f << false;
    QTest::newRow("00 00: 0.8 ms") << 0x0000 << 0.8f << false;
    QTest::newRow("250 ms") << 6229 << 250.0f << true;
    QTest::newRow("FF FF") << 0xFFFF << 2622.2f << false;
}

// Bytes after the ten are ignored, and the trace holds only the ten: upper-case hex, each byte
// followed by a space. Position 4 carries 250 ms in every row, so a slot other than the first is
// checked too.
void tst_multitat::readDecode() {
    QFETCH(int, code);
    QFETCH(float, time);
    QFETCH(bool, valid);
    clsMultiTAT tat;
    const QByteArray reply = GroupReply(uint16_t(code), 6229);
    QCOMPARE(tat.ReadDecode(reply + "extra", 1), int16_t(0));
    QCOMPARE(tat.Value(0), time);
    QCOMPARE(tat.ReadOK(0), valid);
    QCOMPARE(tat.Value(4), 250.0f);
    QVERIFY(tat.ReadOK(4));
    QVERIFY(!tat.OKToWrite(0)); // reading judges the value; writing is the editor's call
    QCOMPARE(tat.StatusBarText(), QString::fromLatin1(reply.toHex(' ').toUpper()) + ' ');
}

// Group 1 and group 2 reads fill separate halves without disturbing each other, and position 10
// lies outside both, so it stays 0.
void tst_multitat::readDecodePlacesGroups() {
    clsMultiTAT tat;
    tat.ReadDecode(GroupReply(1541, 1541), 1);                         // 62.5 ms
    QCOMPARE(tat.ReadDecode(GroupReply(21854, 21854), 2), int16_t(0)); // 875 ms
    for (int16_t i = 0; i < 5; ++i)
        QCOMPARE(tat.Value(i), 62.5f);
    for (int16_t i = 5; i < 10; ++i)
        QCOMPARE(tat.Value(i), 875.0f);
    QCOMPARE(tat.Value(10), 0.0f);
    // Any group other than 1 lands in positions 5 to 9.
    tat.ReadDecode(GroupReply(6229, 6229), 0);
    QCOMPARE(tat.Value(5), 250.0f);
    QCOMPARE(tat.Value(0), 62.5f);
}

// Nine bytes is one short of a group: the decode returns 31, leaves the earlier 250 ms values in
// place and queues one error numbered 5.
void tst_multitat::shortReplyIsReported() {
    clsMultiTAT tat;
    tat.ReadDecode(GroupReply(6229, 6229), 1);
    QCOMPARE(tat.ReadDecode(GroupReply(0, 0).left(9), 1), int16_t(31));
    QCOMPARE(tat.Value(0), 250.0f);
    QCOMPARE(tat.Value(4), 250.0f);
    QCOMPARE(tat.TakeNotices(),
             QList<Notice>{Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                                         "ReadDecode (clsMultiTAT)")});
}

void tst_multitat::writeEncode() {
    clsMultiTAT tat;
    const float group1[] = {250.0f, 875.0f, 62.5f, 500.0f, 0.84f};
    const float group2[] = {125.0f, 187.5f, 312.5f, 375.0f, 437.5f};
    for (int16_t k = 0; k < 5; ++k) {
        tat.setValue(k, group1[k]);
        tat.setValue(int16_t(k + 5), group2[k]);
    }
    const Encoded first = tat.WriteEncode(1);
    const QByteArray codes1 = Bytes({0x18, 0x55, 0x55, 0x5E, 0x06, 0x06, 0x30, 0xBF, 0x00, 0x00});
    QCOMPARE(first.frame, Bytes({'!', 'W', 0xE2, 0x00, 0x00, 0x0A}) + codes1);
    QCOMPARE(first.replyLength, int16_t(1));
    QCOMPARE(tat.StatusBarText(), QStringLiteral("!W E2 00 00 0A 18 55 55 5E 06 06 30 BF 00 00 "));
    QCOMPARE(first.statusText, tat.StatusBarText());

    const QByteArray second = tat.WriteEncode(2).frame;
    QCOMPARE(second.left(6), Bytes({'!', 'W', 0xE2, 0x00, 0x10, 0x0A}));
    QCOMPARE(second.mid(6, 2), Bytes({0x0C, 0x20})); // 125 ms: code 3104
    QVERIFY(tat.TakeNotices().isEmpty());
}

// Every time the window offers, written and read back, is the same time.
void tst_multitat::writeEncodeRoundTripsTheWindowChoices() {
    // Steps 1 to 10 are 62.5 to 625 ms in steps of 62.5, and steps 11 to 14 are 875, 874.9, 874.8
    // and 874.7. Each is written to group 1, and the frame minus its six-byte header is fed back
    // as the reply.
    for (int step = 1; step <= 14; ++step) {
        const float time = step <= 10 ? 62.5f * float(step) : 875.0f - 0.1f * float(step - 11);
        clsMultiTAT written;
        for (int16_t k = 0; k < 5; ++k)
            written.setValue(k, time);
        const QByteArray frame = written.WriteEncode(1).frame;
        clsMultiTAT read;
        QCOMPARE(read.ReadDecode(frame.mid(6), 1), int16_t(0));
        QCOMPARE(read.Value(2), time);
        QVERIFY(read.ReadOK(2));
    }
}

// Groups 0 and 3 would reach positions outside the table and give error 9; a time whose code would
// fall below 0 or above 0xFFFF gives error 6.
void tst_multitat::writeEncodeOutsideTheTable_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<float>("time");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    const QString outside = QStringLiteral("Subscript out of range");
    const QString overflow = QStringLiteral("Overflow");
    QTest::newRow("group 3 runs past position 13") << 3 << 250.0f << 9 << outside;
    QTest::newRow("group 0") << 0 << 250.0f << 9 << outside;
    QTest::newRow("time below code 0") << 1 << 0.5f << 6 << overflow;
    QTest::newRow("time above code FFFF") << 1 << 3000.0f << 6 << overflow;
}

// Every position gets the time, so whichever group is written meets it; a failed encode must leave
// both the frame and the reply length empty.
void tst_multitat::writeEncodeOutsideTheTable() {
    QFETCH(int, group);
    QFETCH(float, time);
    QFETCH(int, number);
    QFETCH(QString, description);
    clsMultiTAT tat;
    for (int16_t i = 0; i < clsMultiTAT::PositionCount; ++i)
        tat.setValue(i, time);
    const Encoded command = tat.WriteEncode(int16_t(group));
    QVERIFY(command.frame.isEmpty());
    QCOMPARE(command.replyLength, int16_t(0));
    QCOMPARE(tat.TakeNotices(),
             QList<Notice>{Notice::error(number, description, "WriteEncode (clsMultiTAT)")});
}

// Index 13 is the last in the table, so setting and reading it raises nothing. Index 14 and index
// -1 each queue a subscript notice, with setter and getter both reporting as Value, and reads
// outside the table give 0 or false.
void tst_multitat::indexOutsideTableIsError9() {
    clsMultiTAT tat;
    tat.setValue(13, 100.0f);
    tat.setOKToWrite(13, true);
    QCOMPARE(tat.Value(13), 100.0f);
    QVERIFY(tat.OKToWrite(13));
    QVERIFY(tat.TakeNotices().isEmpty());

    tat.setValue(14, 100.0f);
    QCOMPARE(tat.Value(-1), 0.0f);
    QVERIFY(!tat.ReadOK(14));
    const QList<Notice> expected{
        SubscriptNotice("Value (clsMultiTAT)"),
        SubscriptNotice("Value (clsMultiTAT)"),
        SubscriptNotice("ReadOK (clsMultiTAT)"),
    };
    QCOMPARE(tat.TakeNotices(), expected);
}

// Only '?' accepts a write, with surrounding spaces ignored and trimmed from the trace. Anything
// else returns 21: a refused '!' is traced as its hex byte 21, and an empty reply leaves an empty
// trace.
void tst_multitat::writeAcknowledgement_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("trace");
    QTest::newRow("?") << QByteArray("?") << true << "?";
    QTest::newRow(" ? ") << QByteArray(" ? ") << true << "?";
    QTest::newRow("!") << QByteArray("!") << false << "21";
    QTest::newRow("nothing") << QByteArray() << false << "";
}

void tst_multitat::writeAcknowledgement() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, trace);
    clsMultiTAT tat;
    QCOMPARE(tat.WriteDecode(reply), int16_t(ok ? 0 : 21));
    QCOMPARE(tat.WriteOK(), ok);
    QCOMPARE(tat.StatusBarText(), trace);
}

// Multi-TAT is offered for codes 329 to 379, the D builds, and for 453 (Test Mode); the neighbours
// 328, 380, 452 and 454 stay off.
void tst_multitat::firmwareGate_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("enabled");
    for (int code : {0, 328, 380, 452, 454})
        QTest::addRow("%d", code) << code << false;
    for (int code : {329, 379, 453})
        QTest::addRow("%d", code) << code << true;
}

void tst_multitat::firmwareGate() {
    QFETCH(int, code);
    QFETCH(bool, enabled);
    QCOMPARE(clsMultiTAT().EnableOK(int16_t(code)), enabled);
}

VUZ_TEST_GUILESS_MAIN(tst_multitat)
#include "tst_multitat.moc"
