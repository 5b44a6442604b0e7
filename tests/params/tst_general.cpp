/*
 * Checks clsGeneral, which turns the general parameters into device command frames and turns
 * device replies back into values and per-parameter flags. Single parameters are numbered 1 to 10
 * by SetParam and ParamValue, while reads fetch numbered groups. Each test builds its own
 * clsGeneral and sets a firmware code when the result depends on it. Results are read through the
 * stored values, the ReadOK, OKToWrite and WriteOK flags, StatusBarText, which holds a hex trace
 * of the last frame or reply, and TakeNotices, which returns the queued errors and empties the
 * queue. Invalid parameter or flag indexes never throw; each is reported as a notice.
 */
#include "NoticeCompare.h"
#include "core/AppError.h"
#include "params/clsGeneral.h"

#include <QTest>

// fromHex skips characters that are not hex digits, so the spaces that group the bytes in the test
// data are ignored.
static QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Sets parameter i of g to a value given as a double (whole numbers for the list indexes).
static void SetParam(clsGeneral& g, int i, double v) {
    // These numbers match ParamValue and the param columns in the data tables. Any other index
    // leaves g unchanged.
    switch (i) {
    case 1:
        g.setGain(int16_t(v));
        break;
    case 2:
        g.setAddress(int16_t(v));
        break;
    case 3:
        g.setIdentity(int16_t(v));
        break;
    case 4:
        g.setTAT(float(v));
        break;
    case 5:
        g.setPulseWidth(float(v));
        break;
    case 6:
        g.setBlock(float(v));
        break;
    case 7:
        g.setRelayOnTime(float(v));
        break;
    case 8:
        g.setChannelCode(int16_t(v));
        break;
    case 9:
        g.setPowerLevel(int16_t(v));
        break;
    case 10:
        g.setVariableTAT(float(v));
        break;
    }
}

class TestGeneral : public QObject {
    Q_OBJECT

private slots:
    // Each slot that has a _data companion runs once for every row that companion adds.
    void writeEncode_data();
    void writeEncode();
    void writeEncodeRefusesValuesWiderThanTheirBytes_data();
    void writeEncodeRefusesValuesWiderThanTheirBytes();
    void readEncode_data();
    void readEncode();
    void readDecode_data();
    void readDecode();
    void readDecodeOfShortReplyIsReported();
    void validCheck_data();
    void validCheck();
    void changedParamSnapsToHalfSeconds_data();
    void changedParamSnapsToHalfSeconds();
    void writeDecode_data();
    void writeDecode();
    void unknownParameterMessages();
    void flagIndexOutOfRangeIsReported();
    void enableOK_data();
    void enableOK();
    void toolTips_data();
    void toolTips();
    void variableTATLimits();
    void composeFullAddressCode_data();
    void composeFullAddressCode();
};

// fsm selects the two-step gain encoding, and fw is the firmware code set before encoding; tail is
// everything after the fixed four-byte header.
void TestGeneral::writeEncode_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fsm");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QByteArray>("tail"); // memory address, count, data
    QTest::newRow("TAT 250") << 4 << 250.0 << false << 300 << Hex("03 02 18 55");
    // 0.0625 / 0.00004 is 1562.5 in single precision; 1541.5 goes to the even 1542.
    QTest::newRow("TAT 62.5 half to even") << 4 << 62.5 << false << 300 << Hex("03 02 06 06");
    // Exact halves in single precision go to the even neighbour (computed in double, or
    // rounded away from zero, these would be one step higher).
    QTest::newRow("TAT 62.46 is 1540.5") << 4 << 62.46 << false << 300 << Hex("03 02 06 04");
    // These row names give the unrounded step counts. The tie rule in the comment above holds here
    // too: each lands on an exact half and goes to the even neighbour.
    QTest::newRow("TAT 250.06 is 6230.5") << 4 << 250.06 << false << 300 << Hex("03 02 18 56");
    QTest::newRow("pulse width 4.02 is 100.5") << 5 << 4.02 << false << 300 << Hex("05 01 64");
    // Block 0.50004 encodes to the same bytes as block 0.5 in the row further down, which shows
    // the rounding at work.
    QTest::newRow("block 0.50004 is 6250.5") << 6 << 0.50004 << false << 300 << Hex("06 02 18 6A");
    QTest::newRow("TAT 875") << 4 << 875.0 << false << 300 << Hex("03 02 55 5E");
    QTest::newRow("pulse width 8.0") << 5 << 8.0 << false << 300 << Hex("05 01 C8");
    QTest::newRow("block 0.5") << 6 << 0.5 << false << 300 << Hex("06 02 18 6A");
    QTest::newRow("block 5.0") << 6 << 5.0 << false << 300 << Hex("06 02 F4 24");
    QTest::newRow("relay 0.5") << 7 << 0.5 << false << 300 << Hex("08 01 01");
    // Relay values below 0.5 and above 66.5 encode as the lowest and highest steps, so 0.1 writes
    // the same byte as 0.5 and 70 the same byte as 66.5.
    QTest::newRow("relay 0.1 lower limit") << 7 << 0.1 << false << 300 << Hex("08 01 01");
    QTest::newRow("relay 66.5") << 7 << 66.5 << false << 300 << Hex("08 01 7F");
    QTest::newRow("relay 70 upper limit") << 7 << 70.0 << false << 300 << Hex("08 01 7F");
    QTest::newRow("relay 10") << 7 << 10.0 << false << 300 << Hex("08 01 13");
    // The gain codes are not in index order, and the invalid index -1 writes the same code as low.
    QTest::newRow("gain very low") << 1 << 0.0 << false << 300 << Hex("00 01 09");
    QTest::newRow("gain low") << 1 << 1.0 << false << 300 << Hex("00 01 08");
    QTest::newRow("gain medium") << 1 << 2.0 << false << 300 << Hex("00 01 0A");
    QTest::newRow("gain high") << 1 << 3.0 << false << 300 << Hex("00 01 0B");
    QTest::newRow("gain invalid") << 1 << -1.0 << false << 300 << Hex("00 01 08");
    // With fsm set, index 1 writes one code, and every other index, including 3, writes the other.
    QTest::newRow("two-step gain high") << 1 << 1.0 << true << 400 << Hex("00 01 FF");
    QTest::newRow("two-step gain low") << 1 << 0.0 << true << 400 << Hex("00 01 00");
    QTest::newRow("two-step gain other") << 1 << 3.0 << true << 400 << Hex("00 01 00");
    QTest::newRow("address 47") << 2 << 47.0 << false << 300 << Hex("01 01 2F");
    QTest::newRow("identity directional") << 3 << 0.0 << false << 300 << Hex("02 01 44");
    QTest::newRow("identity omni") << 3 << 1.0 << false << 300 << Hex("02 01 4F");
    QTest::newRow("identity remote") << 3 << 2.0 << false << 300 << Hex("02 01 52");
    // The invalid identity -1 writes the same byte as omni, and the invalid power level -1 writes
    // the same byte as low.
    QTest::newRow("identity invalid") << 3 << -1.0 << false << 300 << Hex("02 01 4F");
    QTest::newRow("channel code 14") << 8 << 14.0 << false << 300 << Hex("09 01 0E");
    QTest::newRow("power high") << 9 << 1.0 << false << 400 << Hex("0A 01 FF");
    QTest::newRow("power low") << 9 << 0.0 << false << 400 << Hex("0A 01 00");
    QTest::newRow("power invalid") << 9 << -1.0 << false << 400 << Hex("0A 01 00");
    // The memory address of variable TAT follows the firmware: 450 reads from 0B, while 152 and
    // 453 read from 0A, as in readEncode.
    QTest::newRow("variable TAT 100 on 450") << 10 << 100.0 << false << 450 << Hex("0B 02 09 C1");
    QTest::newRow("variable TAT 20 on 152") << 10 << 20.0 << false << 152 << Hex("0A 02 01 F1");
    QTest::newRow("variable TAT 10 on 453") << 10 << 10.0 << false << 453 << Hex("0A 02 00 F7");
}

void TestGeneral::writeEncode() {
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(bool, fsm);
    QFETCH(int, fw);
    QFETCH(QByteArray, tail);
    clsGeneral g;
    g.setFWVersion(int16_t(fw));
    SetParam(g, param, value);
    const Encoded command = g.WriteEncode(int16_t(param), fsm);
    // Every write frame is the same four-byte header followed by the address, count and data
    // bytes.
    const QByteArray expected = Hex("21 57 E0 00") + tail;
    QCOMPARE(command.frame.toHex(' '), expected.toHex(' '));
    // A write expects exactly one reply byte, the acknowledgement that writeDecode checks.
    QCOMPARE(command.replyLength, int16_t(1));
    // The trace is "!W " followed by the frame from its third byte, in upper-case hex with a
    // trailing space. The status bar and Encoded.statusText must both hold it.
    const QString trace = QStringLiteral("!W ") +
                          QString::fromLatin1(expected.mid(2).toHex(' ').toUpper()) +
                          QLatin1Char(' ');
    QCOMPARE(g.StatusBarText(), trace);
    QCOMPARE(command.statusText, trace);
    QVERIFY(g.TakeNotices().isEmpty());
}

// Each row's step count does not fit the bytes its field has: pulse width 20 is 500 steps, block 6
// is 75000 steps, and TAT 0 lies below the offset.
void TestGeneral::writeEncodeRefusesValuesWiderThanTheirBytes_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::newRow("pulse width 20 ms is 500 steps") << 5 << 20.0;
    QTest::newRow("TAT 0 is below the offset") << 4 << 0.0;
    QTest::newRow("block 6 s is 75000 steps") << 6 << 6.0;
    QTest::newRow("address 300") << 2 << 300.0;
    QTest::newRow("channel code -1") << 8 << -1.0;
}

void TestGeneral::writeEncodeRefusesValuesWiderThanTheirBytes() {
    QFETCH(int, param);
    QFETCH(double, value);
    clsGeneral g;
    SetParam(g, param, value);
    const QString before = g.StatusBarText();
    // WriteEncode throws AppError number 5 for these values instead of returning an invalid
    // Encoded, as it does for an unknown index.
    try {
        g.WriteEncode(int16_t(param), false);
        QFAIL("a value wider than its bytes was encoded");
    } catch (const AppError& e) {
        QCOMPARE(e.number, 5);
    }
    // The status bar still holds the text from before the call and no notice is queued, so the
    // throw comes before any trace is written.
    QCOMPARE(g.StatusBarText(), before);
    QVERIFY(g.TakeNotices().isEmpty());
}

// A read frame is the header, the memory address, the byte count, and then as many zero bytes as
// the count. Group 2 reads six bytes starting at identity, covering parameters 3 to 6 in one
// reply.
void TestGeneral::readEncode_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("trace");
    QTest::newRow("gain") << 0 << 300 << Hex("21 52 E0 00 00 01 00") << "!R E0 00 00 01 00 ";
    QTest::newRow("address") << 1 << 300 << Hex("21 52 E0 00 01 01 00") << "!R E0 00 01 01 00 ";
    QTest::newRow("identity..block") << 2 << 300 << Hex("21 52 E0 00 02 06 00 00 00 00 00 00")
                                     << "!R E0 00 02 06 00 00 00 00 00 00 ";
    QTest::newRow("relay") << 3 << 300 << Hex("21 52 E0 00 08 01 00") << "!R E0 00 08 01 00 ";
    QTest::newRow("channel code") << 4 << 300 << Hex("21 52 E0 00 09 01 00")
                                  << "!R E0 00 09 01 00 ";
    QTest::newRow("power level") << 5 << 400 << Hex("21 52 E0 00 0A 01 00") << "!R E0 00 0A 01 00 ";
    // Variable TAT is read from a different address on firmware 450 than on 152, matching the
    // write addresses.
    QTest::newRow("variable TAT") << 6 << 152 << Hex("21 52 E0 00 0A 02 00 00")
                                  << "!R E0 00 0A 02 00 00 ";
    QTest::newRow("variable TAT on 450")
        << 6 << 450 << Hex("21 52 E0 00 0B 02 00 00") << "!R E0 00 0B 02 00 00 ";
}

void TestGeneral::readEncode() {
    QFETCH(int, group);
    QFETCH(int, fw);
    QFETCH(QByteArray, frame);
    QFETCH(QString, trace);
    clsGeneral g;
    g.setFWVersion(int16_t(fw));
    const Encoded command = g.ReadEncode(int16_t(group));
    QCOMPARE(command.frame.toHex(' '), frame.toHex(' '));
    // The reply length equals the byte count: the identity..block frame is 12 bytes, 12 - 6 = 6,
    // and the other frames give 1 or 2.
    QCOMPARE(int(command.replyLength), int(frame.size()) - 6);
    QCOMPARE(g.StatusBarText(), trace);
    QCOMPARE(command.statusText, trace);
}

// value is what the parameter holds after decoding, even when the decoded value is invalid, and ok
// is the expected state of both flags.
void TestGeneral::readDecode_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("fsm");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value"); // as stored: a float for the units, else a whole number
    QTest::addColumn<bool>("ok");
    QTest::newRow("gain 08 is low") << 0 << Hex("08") << false << 300 << 1 << 1.0 << true;
    QTest::newRow("gain 09 is very low") << 0 << Hex("09") << false << 300 << 1 << 0.0 << true;
    QTest::newRow("gain 0A is medium") << 0 << Hex("0A") << false << 300 << 1 << 2.0 << true;
    QTest::newRow("gain 0B is high") << 0 << Hex("0B") << false << 300 << 1 << 3.0 << true;
    // A gain code with no meaning is stored as -1 and both flags are cleared; the two-step list
    // handles 0A the same way.
    QTest::newRow("gain 07") << 0 << Hex("07") << false << 300 << 1 << -1.0 << false;
    QTest::newRow("two-step FF") << 0 << Hex("FF") << true << 400 << 1 << 1.0 << true;
    QTest::newRow("two-step 00") << 0 << Hex("00") << true << 400 << 1 << 0.0 << true;
    QTest::newRow("two-step 0A") << 0 << Hex("0A") << true << 400 << 1 << -1.0 << false;
    QTest::newRow("address 63") << 1 << Hex("3F") << false << 300 << 2 << 63.0 << true;
    // An address outside 1 to 63, such as 64 or 0, is still stored as read, but it is flagged
    // invalid.
    QTest::newRow("address 64") << 1 << Hex("40") << false << 300 << 2 << 64.0 << false;
    QTest::newRow("address 0") << 1 << Hex("00") << false << 300 << 2 << 0.0 << false;
    QTest::newRow("identity R") << 2 << Hex("52 18 55 C8 18 6A") << false << 300 << 3 << 2.0
                                << true;
    QTest::newRow("identity x") << 2 << Hex("78 18 55 C8 18 6A") << false << 300 << 3 << -1.0
                                << false;
    // Group 2 replies are decoded into four parameters at once, and each row checks only one of
    // them. Expected values go through float because that is how they are stored.
    QTest::newRow("TAT 250") << 2 << Hex("44 18 55 C8 18 6A") << false << 300 << 4 << double(250.0f)
                             << true;
    QTest::newRow("TAT 62.52") << 2 << Hex("44 06 06 C8 18 6A") << false << 300 << 4
                               << double(62.52f) << true;
    // A TAT just below 62.5 is kept as decoded but flagged, as are pulse width 10.04 and block 0.
    QTest::newRow("TAT below 62.5")
        << 2 << Hex("44 06 05 C8 18 6A") << false << 300 << 4 << double(62.48f) << false;
    QTest::newRow("pulse width 8")
        << 2 << Hex("44 18 55 C8 18 6A") << false << 300 << 5 << double(8.0f) << true;
    QTest::newRow("pulse width 10.04")
        << 2 << Hex("44 18 55 FB 18 6A") << false << 300 << 5 << double(10.04f) << false;
    QTest::newRow("block 0.5") << 2 << Hex("44 18 55 C8 18 6A") << false << 300 << 6 << double(0.5f)
                               << true;
    QTest::newRow("block 0") << 2 << Hex("44 18 55 C8 00 00") << false << 300 << 6 << 0.0 << false;
    // One relay step decodes to 0.5243 s and 127 steps to 66.5861 s; zero steps is invalid.
    QTest::newRow("relay 1 step") << 3 << Hex("01") << false << 300 << 7 << double(0.5243f) << true;
    QTest::newRow("relay 127 steps")
        << 3 << Hex("7F") << false << 300 << 7 << double(66.5861f) << true;
    QTest::newRow("relay 0") << 3 << Hex("00") << false << 300 << 7 << 0.0 << false;
    QTest::newRow("channel 14") << 4 << Hex("0E") << false << 300 << 8 << 14.0 << true;
    QTest::newRow("channel 15") << 4 << Hex("0F") << false << 300 << 8 << 15.0 << false;
    QTest::newRow("power FF") << 5 << Hex("FF") << false << 400 << 9 << 1.0 << true;
    QTest::newRow("power 00") << 5 << Hex("00") << false << 400 << 9 << 0.0 << true;
    QTest::newRow("power 12") << 5 << Hex("12") << false << 400 << 9 << -1.0 << false;
    // The same two bytes give 100, which is invalid on firmware 300 and valid on 450, because the
    // upper limit of variable TAT depends on the firmware.
    QTest::newRow("variable TAT 100 on 300")
        << 6 << Hex("09 C1") << false << 300 << 10 << double(100.0f) << false;
    QTest::newRow("variable TAT 100 on 450")
        << 6 << Hex("09 C1") << false << 450 << 10 << double(100.0f) << true;
    // Bytes beyond the group's length are ignored.
    QTest::newRow("surplus ignored") << 1 << Hex("05 FF FF") << false << 300 << 2 << 5.0 << true;
}

// This reverses SetParam for the tests that read a value back. Any index not listed falls through
// to variable TAT.
static double ParamValue(const clsGeneral& g, int i) {
    switch (i) {
    case 1:
        return g.Gain();
    case 2:
        return g.Address();
    case 3:
        return g.Identity();
    case 4:
        return g.TAT();
    case 5:
        return g.PulseWidth();
    case 6:
        return g.Block();
    case 7:
        return g.RelayOnTime();
    case 8:
        return g.ChannelCode();
    case 9:
        return g.PowerLevel();
    default:
        return g.VariableTAT();
    }
}

void TestGeneral::readDecode() {
    QFETCH(int, group);
    QFETCH(QByteArray, reply);
    QFETCH(bool, fsm);
    QFETCH(int, fw);
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(bool, ok);
    clsGeneral g;
    g.setFWVersion(int16_t(fw));
    // Both flags start as the opposite of the expected result, so the checks below prove that
    // ReadDecode sets them either way.
    g.setReadOK(int16_t(param), !ok);
    g.setOKToWrite(int16_t(param), !ok);
    g.ReadDecode(reply, int16_t(group), fsm);
    QCOMPARE(ParamValue(g, param), value);
    QCOMPARE(g.ReadOK(int16_t(param)), ok);
    QCOMPARE(g.OKToWrite(int16_t(param)), ok);
    // A read trace is the reply in upper-case hex with a trailing space, without the "!R " prefix
    // that the request trace has.
    QCOMPARE(g.StatusBarText(), QString::fromLatin1(reply.toHex(' ').toUpper()) + QLatin1Char(' '));
    // Invalid values produce no notice; they are reported only through the flags.
    QVERIFY(g.TakeNotices().isEmpty());
}

void TestGeneral::readDecodeOfShortReplyIsReported() {
    clsGeneral g;
    g.setTAT(250.0f);
    for (int16_t i = 3; i <= 6; ++i) {
        g.setReadOK(i, true);
        g.setOKToWrite(i, true);
    }
    // Group 2 needs six bytes but gets five. TAT keeps its earlier 250, all four flags of the
    // group are cleared, and one error notice, number 5, names the source.
    g.ReadDecode(Hex("44 18 55 C8 18"), 2, false);
    QCOMPARE(g.TAT(), 250.0f);
    for (int16_t i = 3; i <= 6; ++i) {
        QVERIFY(!g.ReadOK(i));
        QVERIFY(!g.OKToWrite(i));
    }
    const Notice shortReply = Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                                            "ReadDecode (clsGeneral)");
    QCOMPARE(g.TakeNotices(), QList<Notice>{shortReply});

    // An empty reply for group 0 clears gain's read flag and queues the same notice, so an empty
    // reply counts as a short one.
    g.ReadDecode(QByteArray(), 0, false);
    QVERIFY(!g.ReadOK(1));
    QCOMPARE(g.TakeNotices(), QList<Notice>{shortReply});
}

// Limits include both ends: TAT 62.5 to 875, pulse width 4 to 10, block 0.5 to 5, and variable TAT
// 10 to 30 on firmware 300.
void TestGeneral::validCheck_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("ok");
    QTest::newRow("TAT 62.5") << 4 << 62.5 << 300 << true;
    QTest::newRow("TAT 62.4") << 4 << 62.4 << 300 << false;
    QTest::newRow("TAT 875") << 4 << 875.0 << 300 << true;
    QTest::newRow("TAT 875.1") << 4 << 875.1 << 300 << false;
    QTest::newRow("pulse width 4") << 5 << 4.0 << 300 << true;
    QTest::newRow("pulse width 3.9") << 5 << 3.9 << 300 << false;
    QTest::newRow("pulse width 10") << 5 << 10.0 << 300 << true;
    QTest::newRow("block 5") << 6 << 5.0 << 300 << true;
    QTest::newRow("block 5.1") << 6 << 5.1 << 300 << false;
    QTest::newRow("block 0.4") << 6 << 0.4 << 300 << false;
    QTest::newRow("relay 0.5") << 7 << 0.5 << 300 << true;
    // The relay rows agree with a step of 0.5243 s rounded to the nearest step. 0.27 is about 0.51
    // steps, so 1, while 0.25 is about 0.48, so 0. 66.5 is about 126.8, so 127, while 67 is about
    // 127.8, so 128, one past the highest step.
    QTest::newRow("relay 0.27 snaps to one step") << 7 << 0.27 << 300 << true;
    QTest::newRow("relay 0.25 snaps to zero") << 7 << 0.25 << 300 << false;
    QTest::newRow("relay 0.1") << 7 << 0.1 << 300 << false;
    QTest::newRow("relay 66.5 is 127 steps") << 7 << 66.5 << 300 << true;
    QTest::newRow("relay 67 is 128 steps") << 7 << 67.0 << 300 << false;
    QTest::newRow("channel 0") << 8 << 0.0 << 300 << true;
    QTest::newRow("channel -1") << 8 << -1.0 << 300 << false;
    QTest::newRow("address 1") << 2 << 1.0 << 300 << true;
    QTest::newRow("gain 0") << 1 << 0.0 << 300 << true;
    QTest::newRow("identity -1") << 3 << -1.0 << 300 << false;
    QTest::newRow("power 0") << 9 << 0.0 << 300 << true;
    QTest::newRow("variable TAT 10") << 10 << 10.0 << 300 << true;
    QTest::newRow("variable TAT 9.9") << 10 << 9.9 << 300 << false;
    QTest::newRow("variable TAT 30") << 10 << 30.0 << 300 << true;
    QTest::newRow("variable TAT 30.1") << 10 << 30.1 << 300 << false;
    QTest::newRow("variable TAT 100 on 300") << 10 << 100.0 << 300 << false;
    // 100 is valid on 450 but not on 300 or 453; the bound of 125 holds on 442, and 125.1 is
    // refused on 452.
    QTest::newRow("variable TAT 100 on 450") << 10 << 100.0 << 450 << true;
    QTest::newRow("variable TAT 125 on 442") << 10 << 125.0 << 442 << true;
    QTest::newRow("variable TAT 125.1 on 452") << 10 << 125.1 << 452 << false;
    QTest::newRow("variable TAT 100 on 453") << 10 << 100.0 << 453 << false;
}

void TestGeneral::validCheck() {
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(int, fw);
    QFETCH(bool, ok);
    clsGeneral g;
    g.setFWVersion(int16_t(fw));
    SetParam(g, param, value);
    // The flags are preset to the opposite of the expected result, so ValidCheck must write both.
    g.setReadOK(int16_t(param), !ok);
    g.setOKToWrite(int16_t(param), !ok);
    g.ValidCheck(int16_t(param));
    QCOMPARE(g.ReadOK(int16_t(param)), ok);
    QCOMPARE(g.OKToWrite(int16_t(param)), ok);
}

void TestGeneral::changedParamSnapsToHalfSeconds_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("ok");
    // Relay and block snap to the nearest 0.5 s, with ties going up. Relay 0.1 snaps to 0, which
    // then fails validation.
    QTest::newRow("relay 0.3 snaps up to 0.5") << 7 << 0.3 << 0.5 << true;
    QTest::newRow("relay 0.74 down") << 7 << 0.74 << 0.5 << true;
    QTest::newRow("relay 0.75 tie goes up") << 7 << 0.75 << 1.0 << true;
    QTest::newRow("relay 0.1 snaps to 0") << 7 << 0.1 << 0.0 << false;
    QTest::newRow("block 1.25 tie goes up") << 6 << 1.25 << 1.5 << true;
    QTest::newRow("block 4.9") << 6 << 4.9 << 5.0 << true;
    // An invalid blocking period is left as entered, not snapped into range.
    QTest::newRow("block 5.2 stays") << 6 << 5.2 << 5.2 << false;
    QTest::newRow("block 0.4 stays") << 6 << 0.4 << 0.4 << false;
    // TAT is left as entered, so snapping applies only to the half-second parameters.
    QTest::newRow("TAT not snapped") << 4 << 250.3 << 250.3 << true;
}

void TestGeneral::changedParamSnapsToHalfSeconds() {
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(double, after);
    QFETCH(bool, ok);
    clsGeneral g;
    SetParam(g, param, value);
    g.ChangedParam(int16_t(param));
    // The expected value goes through float because it is compared with a float member.
    QCOMPARE(ParamValue(g, param), double(float(after)));
    // ChangedParam also sets both flags from the validity of the value after snapping.
    QCOMPARE(g.OKToWrite(int16_t(param)), ok);
    QCOMPARE(g.ReadOK(int16_t(param)), ok);
}

void TestGeneral::writeDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");
    // A "?" acknowledgement returns 0, and surrounding spaces are trimmed. Any other first byte
    // returns 21 and traces that byte alone in hex without a leading zero, so 05 shows as "5" and
    // "!?" as "21".
    QTest::newRow("acknowledged") << QByteArray("?") << 1 << 0 << "?";
    QTest::newRow("spaces around") << QByteArray(" ? ") << 3 << 0 << "?";
    QTest::newRow("other byte") << QByteArray("A") << 1 << 21 << "41";
    QTest::newRow("low byte, no leading zero") << Hex("05") << 1 << 21 << "5";
    QTest::newRow("first byte only") << QByteArray("!?") << 1 << 21 << "21";
}

void TestGeneral::writeDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(int, result);
    QFETCH(QString, trace);
    clsGeneral g;
    // WriteOK starts as the opposite of the expected result, so WriteDecode must set it either
    // way.
    g.setWriteOK(4, result != 0);
    QCOMPARE(int(g.WriteDecode(reply, 4, int16_t(count))), result);
    QCOMPARE(g.WriteOK(4), result == 0);
    QCOMPARE(g.StatusBarText(), trace);
}

void TestGeneral::unknownParameterMessages() {
    clsGeneral g;
    // Unknown indexes return an invalid Encoded with replyLength 0 rather than throwing, so
    // callers can check valid() before sending.
    const Encoded write = g.WriteEncode(11, false);
    QVERIFY(!write.valid());
    QCOMPARE(write.replyLength, int16_t(0));
    const Encoded read = g.ReadEncode(7);
    QVERIFY(!read.valid());
    QCOMPARE(read.replyLength, int16_t(0));
    // Index 0 and index 11 lie outside the single-parameter numbering, so each call queues a
    // warning, and ToolTip also returns an empty string.
    g.ChangedParam(0);
    g.ValidCheck(11);
    QCOMPARE(g.ToolTip(11, 300), QString());

    const QStringList expected{
        QStringLiteral("Invalid Parameter in clsGeneral's Sub WriteEncode()."),
        QStringLiteral("Invalid Parameter in clsGeneral's Sub ReadEncode()."),
        QStringLiteral("Invalid Parameter in clsGeneral's Sub ChangedParam()."),
        QStringLiteral("Invalid Parameter in clsGeneral's Sub ValidCheck()."),
        QStringLiteral("Invalid Parameter in clsGeneral's Function ToolTip()."),
    };
    QList<Notice> messages;
    // The five warnings share one title and come out in call order.
    for (const QString& text : expected)
        messages << Notice::message(QStringLiteral("General Parameter Error"), text,
                                    MsgIcon::Warning);
    QCOMPARE(g.TakeNotices(), messages);
    // TakeNotices empties the queue, so a second call returns nothing.
    QVERIFY(g.TakeNotices().isEmpty());
}

void TestGeneral::flagIndexOutOfRangeIsReported() {
    clsGeneral g;
    // These indexes are accepted: 11 for ReadOK, 0 for OKToWrite and 10 for WriteOK, so the arrays
    // differ in range.
    g.setReadOK(11, true);
    g.setOKToWrite(0, true);
    g.setWriteOK(10, true);
    QVERIFY(g.ReadOK(11));
    QVERIFY(g.OKToWrite(0));
    QVERIFY(g.WriteOK(10));
    QVERIFY(g.TakeNotices().isEmpty());

    // Each access one past those ends queues a subscript notice, and reads of such an index return
    // false.
    QVERIFY(!g.ReadOK(12));
    g.setOKToWrite(-1, true);
    QVERIFY(!g.WriteOK(11));
    // WriteDecode writes its result into WriteOK at the given index, so index 11 adds a second
    // WriteOK notice.
    g.WriteDecode(QByteArray("?"), 11, 1); // WriteOK has no index 11
    const QList<Notice> expected{
        SubscriptNotice("ReadOK (clsGeneral)"),
        SubscriptNotice("OKToWrite (clsGeneral)"),
        SubscriptNotice("WriteOK (clsGeneral)"),
        SubscriptNotice("WriteOK (clsGeneral)"),
    };
    QCOMPARE(g.TakeNotices(), expected);
}

void TestGeneral::enableOK_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QList<int>>("disabled");
    // The firmware codes sit on both sides of each switch point. For example, main is on at 60 and
    // at 63 but off at 61 and 62, and on at 453 but off at 454.
    const QList<int> main{39, 60, 63, 194, 197, 329, 380, 453};
    const QList<int> mainOff{0, 38, 61, 62, 195, 196, 330, 379, 454};
    for (int p : {1, 3, 4, 5, 6, 11})
        QTest::addRow("param %d", p) << p << main << mainOff;
    QTest::newRow("address") << 2 << QList<int>{39, 60, 63, 194, 197, 329, 453}
                             << QList<int>{0, 61, 195, 380, 452, 454};
    QTest::newRow("relay") << 7 << QList<int>{121, 194, 329, 453}
                           << QList<int>{0, 120, 195, 328, 330, 400, 454};
    QTest::newRow("channel code") << 8 << QList<int>{122, 194, 228, 329, 453}
                                  << QList<int>{0, 121, 195, 227, 330, 452, 454};
    QTest::newRow("power level") << 9 << QList<int>{380, 453} << QList<int>{0, 379, 454};
    // Index 12 is the two-step gain, enabled only from 380 onwards. Index 13 and index 0 are
    // enabled on none of the codes tried.
    QTest::newRow("two-step gain") << 12 << QList<int>{380, 453} << QList<int>{0, 329, 454};
    QTest::newRow("variable TAT") << 10 << QList<int>{152, 442, 453}
                                  << QList<int>{0, 151, 153, 441, 454};
    QTest::newRow("unknown") << 13 << QList<int>{} << QList<int>{0, 150, 400};
    QTest::newRow("zero") << 0 << QList<int>{} << QList<int>{150, 400};
}

void TestGeneral::enableOK() {
    QFETCH(int, param);
    QFETCH(QList<int>, enabled);
    QFETCH(QList<int>, disabled);
    clsGeneral g;
    for (int fw : enabled)
        QVERIFY2(g.EnableOK(int16_t(fw), int16_t(param)), qPrintable(QString::number(fw)));
    for (int fw : disabled)
        QVERIFY2(!g.EnableOK(int16_t(fw), int16_t(param)), qPrintable(QString::number(fw)));
}

void TestGeneral::toolTips_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << 300 << "Select Receiver Gain";
    // The address tip depends on the firmware: at 150 it describes the combined address and
    // channel code, and at 100 only the address.
    QTest::newRow("2 with channel code")
        << 2 << 150 << "Left 1 or 2 digits = Address Code (1-63). Right 2 digits = Channel (00-14)";
    QTest::newRow("2 without") << 2 << 100 << "Address (1 - 63)";
    QTest::newRow("3") << 3 << 300 << "Select Transponder's Transducer configuration";
    QTest::newRow("4") << 4 << 300 << "Turn-Around-Time (62.5 - 875.0mSec)";
    QTest::newRow("5") << 5 << 300 << "Reply Pulse Width (4.0 - 10.0mSec)";
    QTest::newRow("6") << 6 << 300 << "Blocking Period (0.5 - 5.0Secs)";
    QTest::newRow("7") << 7 << 300 << "Relay-On Time (0.5 - 66.5 Seconds)";
    QTest::newRow("8") << 8 << 300 << "Select Channel Code";
    QTest::newRow("9") << 9 << 300 << "Select Power Level";
    QTest::newRow("10") << 10 << 300 << "Select Variable Turn-Around-Time (TAT), in mSec";
}

void TestGeneral::toolTips() {
    QFETCH(int, param);
    QFETCH(int, fw);
    QFETCH(QString, text);
    clsGeneral g;
    QCOMPARE(g.ToolTip(int16_t(param), int16_t(fw)), text);
}

void TestGeneral::variableTATLimits() {
    clsGeneral g;
    g.setFWVersion(300);
    // The true argument gives the lower limit of variable TAT, and false gives the upper limit. On
    // firmware 300 these are 10 and 30, matching the validCheck rows.
    QCOMPARE(g.VariableTATLimit(true), 10.0f);
    QCOMPARE(g.VariableTATLimit(false), 30.0f);
    g.setFWVersion(442);
    // The upper limit rises to 125 on 442 and is back to 30 on 453, where the resolution is 5.
    QCOMPARE(g.VariableTATLimit(false), 125.0f);
    g.setFWVersion(453);
    QCOMPARE(g.VariableTATLimit(false), 30.0f);
    QCOMPARE(g.VariableTATRes(), 5.0f);
}

void TestGeneral::composeFullAddressCode_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    // Both parts are padded to two digits: address 4 with channel 1 gives "0401", and 0 with 0
    // gives "0000".
    QTest::newRow("4701") << 47 << 1 << "4701";
    QTest::newRow("0401") << 4 << 1 << "0401";
    QTest::newRow("6314") << 63 << 14 << "6314";
    QTest::newRow("0000") << 0 << 0 << "0000";
}

void TestGeneral::composeFullAddressCode() {
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(QString, text);
    QCOMPARE(clsGeneral::ComposeFullAddressCode(int16_t(address), int16_t(channel)), text);
}

// As in the other test file, the moc output is included here because this source file defines a
// Q_OBJECT class.
VUZ_TEST_GUILESS_MAIN(TestGeneral)
#include "tst_general.moc"
