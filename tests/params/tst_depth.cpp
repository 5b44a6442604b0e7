/*
 * Unit tests for clsDepth that drive its read and write encoders and decoders, parameter-change
 * handler, tooltips and firmware gates, checking each result against worked values. Most cases
 * either decode kExampleBlock through Decoded or start from a fresh sensor through WithSensor.
 * They then call a setter followed by ChangedParam, because that notification is what re-derives
 * the dependent values. Encoding cases compare whole frames, which start with a '!R' or '!W'
 * header, along with the trace left in StatusBarText. Notices collect inside the object until
 * TakeNotices drains them, so an empty TakeNotices proves that no message was raised.
 */
#include "NoticeCompare.h"
#include "params/clsDepth.h"
#include "support/Bytes.h"

#include <QtTest>

namespace {

// The block read from a transponder with a 2000 m sensor, zero offset 5 and scale byte 16.0.
const QByteArray kExampleBlock = Bytes({0xD2, 0x05, 0x28, 0x50, 0x08, 0x10, 0x00});

// Decodes with firmware code 100 and the status flag off unless told otherwise, and discards the
// result code; tests that must check the result call ReadDecode themselves.
clsDepth Decoded(const QByteArray& block, int16_t code = 100) {
    clsDepth depth;
    depth.ReadDecode(block, code, false);
    return depth;
}

// A depth object with a valid sensor, as the window has it after the operator picked one.
clsDepth WithSensor(int16_t sensor) {
    clsDepth depth;
    depth.setSensor(sensor);
    // The false argument is the status-telemetry flag, the same flag the on/off toggle tests pass
    // as true or false.
    depth.ChangedParam(clsDepth::SensorParam, false);
    return depth;
}

// Keeps only the frame bytes. With code 0 the six-byte header is followed by the seven-byte block,
// so frame index 6 is the on/off byte, 8 is the HPR300 offset and 9 is the HPR400 offset.
QByteArray WrittenBlock(clsDepth& depth, int16_t code = 0) {
    return depth.WriteEncode(code).frame;
}

} // namespace

// Each slot that has a _data partner runs once per row added there, and QFETCH reads that row's
// columns by name and type.
class tst_depth : public QObject {
    Q_OBJECT

private slots:
    void readDecodeOfExampleBlock_data();
    void readDecodeOfExampleBlock();
    void onOffByte_data();
    void onOffByte();
    void statusTelemetryReadAndToggle();
    void toggleWithoutStatusTelemetry();
    void readEncodeLengthByFirmware_data();
    void readEncodeLengthByFirmware();
    void writeEncodeRoundTripsTheReadBlock();
    void writeEncodeShortForms();
    void statusAndSpanwaveWrites_data();
    void statusAndSpanwaveWrites();
    void byteAbove255IsCappedAfterMessage();
    void scaleByteFromSensorScale_data();
    void scaleByteFromSensorScale();
    void sensorChangeRecomputesDependants();
    void invalidSensorInvalidatesDependants();
    void hiPapAndByteChanges();
    void zeroOffsetChangeWithFractionalProduct();
    void rangeLimitsByReadBytes_data();
    void rangeLimitsByReadBytes();
    void unknownParameterNumbers();
    void flagIndexOutOfRangeIsError9();
    void shortRepliesAreReportedNotRead();
    void writeAcknowledgement_data();
    void writeAcknowledgement();
    void toolTips_data();
    void toolTips();
    void firmwareGates_data();
    void firmwareGates();
    void fittedOK_data();
    void fittedOK();
};

// In the second row the offset byte is 20, which disagrees with zero offset 5 × HPR300 scale byte
// 8 = 40. Only the Offset300 flag should then be false, while the raw 20 is still read back.
void tst_depth::readDecodeOfExampleBlock_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("offset300");
    QTest::addColumn<bool>("offset300Valid");
    QTest::newRow("consistent") << kExampleBlock << 40 << true;
    QByteArray wrongOffset = kExampleBlock;
    wrongOffset[2] = char(0x14);
    QTest::newRow("HPR300 offset 20") << wrongOffset << 20 << false;
}

void tst_depth::readDecodeOfExampleBlock() {
    QFETCH(QByteArray, block);
    QFETCH(int, offset300);
    QFETCH(bool, offset300Valid);
    clsDepth depth;
    // Bytes past the seven-byte block are ignored: the result is 0 and the trace still shows seven
    // bytes.
    QCOMPARE(depth.ReadDecode(block + "surplus", 100, false), int16_t(0));

    // The trace is each block byte in upper-case hex followed by a space; byte 2 comes from the
    // row so that both rows share one expected string.
    QCOMPARE(depth.StatusBarText(), QStringLiteral("D2 05 %1 50 08 10 00 ")
                                        .arg(uint8_t(block[2]), 2, 16, QLatin1Char('0'))
                                        .toUpper());
    QCOMPARE(depth.OnOff(), int16_t(1));
    QCOMPARE(depth.ZeroOffset(), int16_t(5));
    QCOMPARE(depth.Offset300(), int16_t(offset300));
    // Offset400 = zero offset × Byte400 = 5 × 16.0 = 80.
    QCOMPARE(depth.Offset400(), 80.0f);
    // HPR300 scale byte 8 decodes as sensor 2, whose HPR300 scale is 0.5.
    QCOMPARE(depth.Byte300(), 8);
    QCOMPARE(depth.Sensor(), int16_t(2));
    QCOMPARE(depth.Scale300(), 0.5f);
    // The scale byte is split into a whole part in block byte 5 and tenths in block byte 6, so 16
    // and 0 give 16.0, just as 19 and 9 give 19.9 in rangeLimitsByReadBytes.
    QCOMPARE(depth.Byte400Hi(), int16_t(16));
    QCOMPARE(depth.Byte400Lo(), int16_t(0));
    QCOMPARE(depth.Byte400(), 16.0f);
    // Scale400 = Byte400 × 0.125 / sensor = 16 × 0.125 / 2 = 1.0, and HiPap = Scale400 × 0.3.
    QCOMPARE(depth.Scale400(), 1.0f);
    QCOMPARE(depth.HiPap(), 0.3f);
    // ReadOK and OKToWrite must agree for parameters 1 to 12 right after a read, and only
    // Offset300 follows the row.
    for (int16_t n = 1; n <= 12; ++n) {
        const bool expected = n == clsDepth::Offset300Param ? offset300Valid : true;
        QVERIFY2(depth.ReadOK(n) == expected, qPrintable(QString::number(n)));
        QVERIFY2(depth.OKToWrite(n) == expected, qPrintable(QString::number(n)));
    }
    // The inconsistent offset is reported only through its flag and raises no notice.
    QVERIFY(depth.TakeNotices().isEmpty());
}

// 0xD2 decodes as state 1 and 0x00 as state 2. 0xFF gives state 4 with result 30 only for codes
// 380 to 452 inclusive. Any other byte, or 0xFF outside that range, gives state 0 with result 19.
void tst_depth::onOffByte_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("onOff");
    QTest::addColumn<int>("result");
    QTest::newRow("on") << 400 << 0xD2 << 1 << 0;
    QTest::newRow("off") << 300 << 0x00 << 2 << 0;
    QTest::newRow("FF on spanwave: no sensor") << 400 << 0xFF << 4 << 30;
    QTest::newRow("FF at spanwave low edge") << 380 << 0xFF << 4 << 30;
    QTest::newRow("FF at spanwave high edge") << 452 << 0xFF << 4 << 30;
    QTest::newRow("FF below spanwave") << 379 << 0xFF << 0 << 19;
    QTest::newRow("FF on test mode") << 453 << 0xFF << 0 << 19;
    QTest::newRow("FF on older firmware") << 300 << 0xFF << 0 << 19;
    QTest::newRow("other byte on spanwave") << 400 << 0x53 << 0 << 19;
}

// The single-byte read and the block read judge the on/off byte alike.
void tst_depth::onOffByte() {
    QFETCH(int, code);
    QFETCH(int, byte);
    QFETCH(int, onOff);
    QFETCH(int, result);
    clsDepth single;
    // The second argument is the firmware code. Parameter 1's ReadOK and OKToWrite are true
    // exactly when a non-zero state was decoded.
    QCOMPARE(single.ReadDecode_OnOff(QByteArray(1, char(byte)), int16_t(code)), int16_t(result));
    QCOMPARE(single.OnOff(), int16_t(onOff));
    QCOMPARE(single.ReadOK(1), onOff != 0);
    QCOMPARE(single.OKToWrite(1), onOff != 0);
    // The single-byte trace has no trailing space, unlike the block trace.
    QCOMPARE(single.StatusBarText(),
             QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());

    // The same byte placed first in the example block must give the same state and result through
    // the block reader.
    QByteArray block = kExampleBlock;
    block[0] = char(byte);
    clsDepth whole;
    QCOMPARE(whole.ReadDecode(block, int16_t(code), false), int16_t(result));
    QCOMPARE(whole.OnOff(), int16_t(onOff));
}

void tst_depth::statusTelemetryReadAndToggle() {
    // Code 250 lies within 201 to 328, where firmwareGates expects status telemetry. With the flag
    // set, the read asks for ten bytes, the seven-byte block plus three more.
    const int16_t code = 250;
    clsDepth probe;
    QVERIFY(probe.EnableStatusOK(code));
    QCOMPARE(probe.ReadEncode(code, true).replyLength, int16_t(10));

    // The last of the ten bytes, 0x53, together with on/off byte 0xD2, decodes as state 3; 0x53 is
    // also what WriteEncodeStatus writes for state 3.
    QByteArray block = kExampleBlock + Bytes({0x00, 0x00, 0x53});
    clsDepth depth;
    QCOMPARE(depth.ReadDecode(block, code, true), int16_t(0));
    QCOMPARE(depth.OnOff(), int16_t(3));
    QVERIFY(depth.OKToWrite(1));
    QCOMPARE(depth.ZeroOffset(), int16_t(5));
    QCOMPARE(depth.Byte400(), 16.0f);

    // Depth ON -> Status ON -> OFF -> Depth ON.
    const int16_t cycle[] = {2, 1, 3, 2};
    // Starting from state 3, each toggle moves to the next array value, so the states run 3, 2, 1,
    // 3, 2 and stay writable at every step.
    for (int16_t expected : cycle) {
        depth.ChangedParam(clsDepth::OnOffParam, true);
        QCOMPARE(depth.OnOff(), expected);
        QVERIFY(depth.OKToWrite(1));
    }

    // The status byte only upgrades an "on" state.
    block[0] = char(0x00);
    QCOMPARE(depth.ReadDecode(block, code, true), int16_t(0));
    QCOMPARE(depth.OnOff(), int16_t(2));
    // With the status flag the on/off byte is judged without the spanwave rule.
    block[0] = char(0xFF);
    // Without the flag, code 400 would give state 4 and result 30 for 0xFF, as onOffByte shows.
    QCOMPARE(depth.ReadDecode(block, 400, true), int16_t(19));
    QCOMPARE(depth.OnOff(), int16_t(0));
}

void tst_depth::toggleWithoutStatusTelemetry() {
    struct Case {
        int16_t from, to;
        bool valid;
    };
    // Without status telemetry, 1 and 2 swap and 4 stays 4, while 3 or 0 drop to 0 and become
    // unwritable.
    const Case cases[] = {{1, 2, true}, {2, 1, true}, {4, 4, true}, {3, 0, false}, {0, 0, false}};
    for (const Case& c : cases) {
        clsDepth depth;
        depth.setOnOff(c.from);
        depth.ChangedParam(clsDepth::OnOffParam, false);
        QCOMPARE(depth.OnOff(), c.to);
        QCOMPARE(depth.OKToWrite(1), c.valid);
    }
    clsDepth withStatus;
    withStatus.setOnOff(4);
    // Even with the status flag, state 4 does not move.
    withStatus.ChangedParam(clsDepth::OnOffParam, true);
    QCOMPARE(withStatus.OnOff(), int16_t(4));
}

// Codes 1 and 2 read one and two bytes. Every other code shown, including 0 and 400, reads seven,
// and the status flag forces ten whatever the code.
void tst_depth::readEncodeLengthByFirmware_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("status");
    QTest::addColumn<int>("count");
    QTest::newRow("code 1") << 1 << false << 1;
    QTest::newRow("code 2") << 2 << false << 2;
    QTest::newRow("code 3") << 3 << false << 7;
    QTest::newRow("spanwave") << 400 << false << 7;
    QTest::newRow("unidentified") << 0 << false << 7;
    QTest::newRow("status telemetry") << 250 << true << 10;
    QTest::newRow("status flag wins over code 1") << 1 << true << 10;
}

void tst_depth::readEncodeLengthByFirmware() {
    QFETCH(int, code);
    QFETCH(bool, status);
    QFETCH(int, count);
    clsDepth depth;
    const Encoded block = depth.ReadEncode(int16_t(code), status);
    // The read frame is '!R', 0xA0, 0x04, a zero byte, the count, and then count zero bytes.
    // replyLength equals the count.
    QCOMPARE(block.frame, Bytes({'!', 'R', 0xA0, 0x04, 0x00, count}) + QByteArray(count, '\0'));
    QCOMPARE(block.replyLength, int16_t(count));
    // The header letters print as '!R'; every other byte prints as two upper-case hex digits and a
    // space, and the same text is returned in statusText.
    QString trace = QStringLiteral("!R A0 04 00 %1 ").arg(count, 2, 16, QLatin1Char('0')).toUpper();
    for (int i = 0; i < count; ++i)
        trace += QStringLiteral("00 ");
    QCOMPARE(depth.StatusBarText(), trace);
    QCOMPARE(block.statusText, trace);

    // The on/off read takes no code and always asks for one byte.
    const Encoded onOff = depth.ReadEncode_OnOff();
    QCOMPARE(onOff.frame, Bytes({'!', 'R', 0xA0, 0x04, 0x00, 0x01, 0x00}));
    QCOMPARE(onOff.replyLength, int16_t(1));
    QCOMPARE(onOff.statusText, QStringLiteral("!R A0 04 00 01 00 "));
}

void tst_depth::writeEncodeRoundTripsTheReadBlock() {
    clsDepth depth = Decoded(kExampleBlock);
    // Code 0 writes the full block with count 7 and expects a one-byte reply. Decoding and then
    // re-encoding the example block reproduces it byte for byte.
    const Encoded command = depth.WriteEncode(0);
    QCOMPARE(command.frame, Bytes({'!', 'W', 0xA0, 0x04, 0x00, 0x07}) + kExampleBlock);
    QCOMPARE(command.replyLength, int16_t(1));
    QCOMPARE(depth.StatusBarText(), QStringLiteral("!W A0 04 00 07 D2 05 28 50 08 10 00 "));
    QCOMPARE(command.statusText, depth.StatusBarText());

    // Status telemetry on is written as "on" in the block.
    depth.setOnOff(3);
    QCOMPARE(uint8_t(WrittenBlock(depth)[6]), uint8_t(0xD2));
    depth.setOnOff(4);
    // State 4 is written as 0x00 in the on/off position.
    QCOMPARE(uint8_t(WrittenBlock(depth)[6]), uint8_t(0x00));
    QVERIFY(depth.TakeNotices().isEmpty());
}

void tst_depth::writeEncodeShortForms() {
    clsDepth depth = Decoded(kExampleBlock);
    // Code 1 writes only the on/off byte. Code 2 adds the zero offset shifted into the high digit:
    // 5 × 16 = 0x50.
    QCOMPARE(WrittenBlock(depth, 1), Bytes({'!', 'W', 0xA0, 0x04, 0x00, 0x01, 0xD2}));
    // Firmware code 2 keeps the zero offset in the high hex digit, both ways.
    const QByteArray written = WrittenBlock(depth, 2);
    QCOMPARE(written, Bytes({'!', 'W', 0xA0, 0x04, 0x00, 0x02, 0xD2, 0x50}));
    clsDepth readBack;
    // Reading those two bytes back with code 2 recovers zero offset 5 from 0x50.
    QCOMPARE(readBack.ReadDecode(written.mid(6), 2, false), int16_t(0));
    QCOMPARE(readBack.ZeroOffset(), int16_t(5));
    QVERIFY(readBack.OKToWrite(2));
    // Only a byte with a zero low digit holds the offset that way.
    QCOMPARE(readBack.ReadDecode(Bytes({0xD2, 0x0A}), 2, false), int16_t(0));
    QCOMPARE(readBack.ZeroOffset(), int16_t(10));
    // Code 1 holds nothing but the on/off byte.
    clsDepth onOffOnly;
    onOffOnly.setZeroOffset(7);
    // A code-1 read changes only OnOff; the zero offset set beforehand stays 7.
    QCOMPARE(onOffOnly.ReadDecode(Bytes({0x00}), 1, false), int16_t(0));
    QCOMPARE(onOffOnly.OnOff(), int16_t(2));
    QCOMPARE(onOffOnly.ZeroOffset(), int16_t(7));
}

// The status byte is 0x53 for state 3 and 0x00 otherwise. The spanwave pair is zero offset ×
// Byte300/2, then Byte300/2: 5 × 4 = 0x14 with 0x04, and 15 × 12 = 0xB4 with 0x0C. Byte300 9
// produces two zero bytes.
void tst_depth::statusAndSpanwaveWrites_data() {
    QTest::addColumn<int>("onOff");
    QTest::addColumn<int>("zeroOffset");
    QTest::addColumn<int>("byte300");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("spanwave");
    QTest::newRow("status on, 2000 m") << 3 << 5 << 8 << Bytes({0x53}) << Bytes({0x14, 0x04});
    QTest::newRow("depth on, 1000 m") << 1 << 5 << 4 << Bytes({0x00}) << Bytes({0x0A, 0x02});
    QTest::newRow("scale byte 12") << 2 << 3 << 12 << Bytes({0x00}) << Bytes({0x12, 0x06});
    QTest::newRow("6000 m") << 1 << 15 << 24 << Bytes({0x00}) << Bytes({0xB4, 0x0C});
    QTest::newRow("no known scale byte") << 1 << 5 << 9 << Bytes({0x00}) << Bytes({0x00, 0x00});
}

void tst_depth::statusAndSpanwaveWrites() {
    QFETCH(int, onOff);
    QFETCH(int, zeroOffset);
    QFETCH(int, byte300);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, spanwave);
    clsDepth depth;
    depth.setOnOff(int16_t(onOff));
    depth.setZeroOffset(int16_t(zeroOffset));
    depth.setByte300(byte300);
    const Encoded statusWrite = depth.WriteEncodeStatus(453);
    // The status write sends header byte 0x09 with one data byte; the spanwave write sends 0x0A
    // with two. Both expect a one-byte reply.
    QCOMPARE(statusWrite.frame, Bytes({'!', 'W', 0xA0, 0x04, 0x09, 0x01}) + status);
    QCOMPARE(statusWrite.replyLength, int16_t(1));
    const Encoded spanwaveWrite = depth.WriteEncodeSpanwave(400);
    QCOMPARE(spanwaveWrite.frame, Bytes({'!', 'W', 0xA0, 0x04, 0x0A, 0x02}) + spanwave);
    QCOMPARE(spanwaveWrite.replyLength, int16_t(1));
    // Only the last encode's trace remains in StatusBarText, so the spanwave write replaces the
    // status write's trace.
    const QString trace = QStringLiteral("!W A0 04 0A 02 ") +
                          QString::fromLatin1(spanwave.toHex(' ').toUpper()) + QLatin1Char(' ');
    QCOMPARE(depth.StatusBarText(), trace);
    QCOMPARE(spanwaveWrite.statusText, trace);
}

void tst_depth::byteAbove255IsCappedAfterMessage() {
    clsDepth depth = WithSensor(6); // HPR300 scale byte 24
    depth.setZeroOffset(15);
    depth.ChangedParam(clsDepth::ZeroOffsetParam, false);
    // 15 × 24 = 360 does not fit in a byte, yet it is still flagged writable and raises nothing
    // until it is encoded.
    QCOMPARE(depth.Offset300(), int16_t(360));
    QVERIFY(depth.OKToWrite(clsDepth::Offset300Param));
    QVERIFY(depth.TakeNotices().isEmpty());

    // Encoding puts 255 at frame index 8 and queues exactly one information notice about the cap.
    const QByteArray frame = WrittenBlock(depth);
    QCOMPARE(uint8_t(frame[8]), uint8_t(255));
    QCOMPARE(depth.TakeNotices(),
             QList<Notice>{Notice::message(QStringLiteral("ASCII Code Greater Than 255"),
                                           QStringLiteral("About to cap a Depth Parameter at 255."),
                                           MsgIcon::Information)});
}

// Byte400 = sensor × Scale400 / 0.125, rounded to one decimal, and the scale is then recomputed
// from the rounded byte. For example, sensor 1 with 0.31 gives 2.48, rounded to 2.5, and 2.5 ×
// 0.125 / 1 = 0.3125. Above 19.9, sensor 4 is raised to 32 and sensor 6 is cut to 19.2.
void tst_depth::scaleByteFromSensorScale_data() {
    QTest::addColumn<int>("sensor");
    QTest::addColumn<float>("scale400");
    QTest::addColumn<float>("byte400");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("lo");
    QTest::addColumn<float>("scaleAfter");
    QTest::addColumn<bool>("valid");
    QTest::newRow("4000 m above 19.9 becomes 32") << 4 << 0.8f << 32.0f << 32 << 0 << 1.0f << true;
    QTest::newRow("6000 m at its ceiling") << 6 << 0.4f << 19.2f << 19 << 2 << 0.4f << true;
    QTest::newRow("6000 m above 19.9 becomes 19.2")
        << 6 << 0.45f << 19.2f << 19 << 2 << 0.4f << true;
    QTest::newRow("2000 m whole byte") << 2 << 1.0f << 16.0f << 16 << 0 << 1.0f << true;
    QTest::newRow("1000 m with tenths") << 1 << 0.3f << 2.4f << 2 << 4 << 0.3f << true;
    QTest::newRow("1000 m rounds to one decimal")
        << 1 << 0.31f << 2.5f << 2 << 5 << 0.3125f << true;
    // Out-of-range results are kept but flagged: 20.8 for sensor 1, and 0.3 for sensor 4, whose
    // scale becomes 0.3 × 0.125 / 4 = 0.009375.
    QTest::newRow("1000 m beyond range") << 1 << 2.6f << 20.8f << 20 << 8 << 2.6f << false;
    QTest::newRow("4000 m below range") << 4 << 0.01f << 0.3f << 0 << 3 << 0.009375f << false;
}

void tst_depth::scaleByteFromSensorScale() {
    QFETCH(int, sensor);
    QFETCH(float, scale400);
    QFETCH(float, byte400);
    QFETCH(int, hi);
    QFETCH(int, lo);
    QFETCH(float, scaleAfter);
    QFETCH(bool, valid);
    clsDepth depth = WithSensor(int16_t(sensor));
    depth.setScale400(scale400);
    depth.ChangedParam(clsDepth::Scale400Param, false);
    QCOMPARE(depth.Byte400(), byte400);
    QCOMPARE(depth.Byte400Hi(), int16_t(hi));
    QCOMPARE(depth.Byte400Lo(), int16_t(lo));
    QCOMPARE(depth.Scale400(), scaleAfter);
    // HiPap always follows as the recomputed scale × 0.3.
    QCOMPARE(depth.HiPap(), scaleAfter * 0.3f);
    QCOMPARE(depth.OKToWrite(clsDepth::Byte400Param), valid);
    QCOMPARE(depth.OKToWrite(clsDepth::Scale400Param), valid);
    QCOMPARE(depth.OKToWrite(clsDepth::HiPapParam), valid);
    QCOMPARE(depth.OKToWrite(clsDepth::Byte400HiParam), valid);
}

void tst_depth::sensorChangeRecomputesDependants() {
    clsDepth depth = Decoded(kExampleBlock); // 2000 m, scale 1.0, zero offset 5
    // Sensor 4 gives HPR300 scale byte 16, so Offset300 = 5 × 16 = 80. Its scale byte is raised to
    // 32, so Offset400 = 5 × 32 = 160.
    depth.setSensor(4);
    depth.ChangedParam(clsDepth::SensorParam, false);
    QCOMPARE(depth.Byte300(), 16);
    QCOMPARE(depth.Scale300(), 0.5f);
    QCOMPARE(depth.Offset300(), int16_t(80));
    QCOMPARE(depth.Byte400(), 32.0f); // 4 x 1.0 / 0.125 lies above 19.9
    QCOMPARE(depth.Byte400Hi(), int16_t(32));
    QCOMPARE(depth.Byte400Lo(), int16_t(0));
    QCOMPARE(depth.Scale400(), 1.0f);
    QCOMPARE(depth.HiPap(), 0.3f);
    QCOMPARE(depth.Offset400(), 160.0f);
    for (int16_t n = 1; n <= 12; ++n)
        QVERIFY2(depth.OKToWrite(n), qPrintable(QString::number(n)));
    // Scale300 is fixed: "changing" it only re-derives the HPR300 scale byte and offset.
    depth.setByte300(0);
    depth.ChangedParam(clsDepth::Scale300Param, false);
    QCOMPARE(depth.Byte300(), 16);
    QCOMPARE(depth.Offset300(), int16_t(80));
}

void tst_depth::invalidSensorInvalidatesDependants() {
    clsDepth depth = Decoded(kExampleBlock);
    // An invalid sensor zeroes Byte300, Scale400 and HiPap and flags parameters 3, 5 to 8 and 11
    // unwritable, while Scale300 and the zero offset stay writable.
    depth.setSensor(-1);
    depth.ChangedParam(clsDepth::SensorParam, false);
    QCOMPARE(depth.Byte300(), 0);
    QCOMPARE(depth.Scale400(), 0.0f);
    QCOMPARE(depth.HiPap(), 0.0f);
    for (int16_t n : {3, 5, 6, 7, 8, 11})
        QVERIFY2(!depth.OKToWrite(n), qPrintable(QString::number(n)));
    QVERIFY(depth.OKToWrite(clsDepth::Scale300Param));
    QVERIFY(depth.OKToWrite(clsDepth::ZeroOffsetParam));
    // A sensor code the decoder does not know is "none" too.
    QByteArray block = kExampleBlock;
    // With block byte 4 set to 12, the decoder reports sensor 255 with zero scales, and parameters
    // 3 to 8 and 11 read as invalid.
    block[4] = char(12);
    clsDepth unknown = Decoded(block);
    QCOMPARE(unknown.Sensor(), int16_t(255));
    QCOMPARE(unknown.Scale300(), 0.0f);
    QCOMPARE(unknown.Scale400(), 0.0f);
    for (int16_t n : {3, 4, 5, 6, 7, 8, 11})
        QVERIFY2(!unknown.ReadOK(n), qPrintable(QString::number(n)));
}

void tst_depth::hiPapAndByteChanges() {
    clsDepth depth = WithSensor(2);
    // Scale400 = HiPap / 0.3 = 1.0, and Byte400 = 2 × 1.0 / 0.125 = 16.0.
    depth.setHiPap(0.3f);
    depth.ChangedParam(clsDepth::HiPapParam, false);
    QCOMPARE(depth.Scale400(), 1.0f);
    QCOMPARE(depth.Byte400(), 16.0f);
    QCOMPARE(depth.HiPap(), 0.3f);
    QVERIFY(depth.OKToWrite(clsDepth::HiPapParam));

    // A typed scale byte is rounded to what the sensor scale can represent.
    depth.setByte400(12.34f);
    depth.ChangedParam(clsDepth::Byte400Param, false);
    QCOMPARE(depth.Byte400(), 12.3f);
    QCOMPARE(depth.Byte400Hi(), int16_t(12));
    QCOMPARE(depth.Byte400Lo(), int16_t(3));
    QCOMPARE(depth.Scale400(), 12.3f * 3125.0f * 0.00004f / 2.0f);
    QVERIFY(depth.OKToWrite(clsDepth::Byte400Param));
}

void tst_depth::zeroOffsetChangeWithFractionalProduct() {
    // Tenths byte 5 makes Byte400 16.5. Zero offset 5 then gives Offset400 82.5, which is not a
    // whole byte and is flagged unwritable, while Offset300 = 5 × 8 = 40 stays valid.
    clsDepth depth = Decoded(Bytes({0xD2, 0x00, 0x00, 0x00, 0x08, 0x10, 0x05}));
    QCOMPARE(depth.Byte400(), 16.5f);
    depth.setZeroOffset(5);
    depth.ChangedParam(clsDepth::ZeroOffsetParam, false);
    QCOMPARE(depth.Offset400(), 82.5f);
    QVERIFY(!depth.OKToWrite(clsDepth::Offset400Param));
    QCOMPARE(depth.Offset300(), int16_t(40));
    QVERIFY(depth.OKToWrite(clsDepth::Offset300Param));
    QCOMPARE(uint8_t(WrittenBlock(depth)[9]), uint8_t(82)); // the half goes to even

    // 16 lies above the 0 to 15 range named in the zero-offset tooltip.
    depth.setZeroOffset(16);
    depth.ChangedParam(clsDepth::ZeroOffsetParam, false);
    QVERIFY(!depth.OKToWrite(clsDepth::ZeroOffsetParam));
}

// The range limits hold exactly at the bytes that produce them.
void tst_depth::rangeLimitsByReadBytes_data() {
    // The valid scale-byte range is 1.0 to 19.9 for HPR300 scale bytes 4 and 8, 1.0 to 32.0 for
    // 16, and 1.0 to 19.2 for 24. Each row sits on a bound or one tenth past it.
    QTest::addColumn<int>("byte300");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("lo");
    QTest::addColumn<bool>("valid");
    QTest::newRow("1000 m, 1.0") << 4 << 1 << 0 << true;
    QTest::newRow("1000 m, 19.9") << 4 << 19 << 9 << true;
    QTest::newRow("1000 m, 20.0") << 4 << 20 << 0 << false;
    QTest::newRow("1000 m, 0.9") << 4 << 0 << 9 << false;
    QTest::newRow("2000 m, 1.0") << 8 << 1 << 0 << true;
    QTest::newRow("2000 m, 19.9") << 8 << 19 << 9 << true;
    QTest::newRow("4000 m, 1.0") << 16 << 1 << 0 << true;
    QTest::newRow("4000 m, 32.0") << 16 << 32 << 0 << true;
    QTest::newRow("4000 m, 32.1") << 16 << 32 << 1 << false;
    QTest::newRow("6000 m, 1.0") << 24 << 1 << 0 << true;
    QTest::newRow("6000 m, 19.2") << 24 << 19 << 2 << true;
    QTest::newRow("6000 m, 19.3") << 24 << 19 << 3 << false;
}

void tst_depth::rangeLimitsByReadBytes() {
    QFETCH(int, byte300);
    QFETCH(int, hi);
    QFETCH(int, lo);
    QFETCH(bool, valid);
    // All offsets are zero, so only the HPR300 scale byte and the split scale byte decide these
    // flags.
    const clsDepth depth = Decoded(Bytes({0xD2, 0x00, 0x00, 0x00, byte300, hi, lo}));
    QCOMPARE(depth.ReadOK(clsDepth::Byte400Param), valid);
    QCOMPARE(depth.ReadOK(clsDepth::Scale400Param), valid);
    QCOMPARE(depth.ReadOK(clsDepth::HiPapParam), valid);
}

void tst_depth::unknownParameterNumbers() {
    clsDepth depth = Decoded(kExampleBlock);
    const clsDepth before = depth;
    // ChangedParam does not handle parameter 8, and ToolTip does not handle 12. Each queues one
    // warning, in call order, and leaves the state unchanged.
    depth.ChangedParam(8, false);
    QCOMPARE(depth.ToolTip(12, false), QString());
    const QString title = QStringLiteral("Depth Parameter Error");
    const QList<Notice> expected{
        Notice::message(title,
                        QStringLiteral("Invalid Depth Parameter in clsDepth's Sub ChangedParam()."),
                        MsgIcon::Warning),
        Notice::message(title,
                        QStringLiteral("Invalid Depth Parameter in clsDepth's Sub ToolTip()."),
                        MsgIcon::Warning),
    };
    QCOMPARE(depth.TakeNotices(), expected);
    QCOMPARE(depth.OnOff(), before.OnOff());
    QCOMPARE(depth.Byte400(), before.Byte400());
}

void tst_depth::flagIndexOutOfRangeIsError9() {
    clsDepth depth;
    // Index 13 is accepted silently. Indexes 14 and -1 each queue one subscript notice named after
    // the accessor, and ReadOK(14) returns false.
    depth.setOKToWrite(13, true);
    QVERIFY(depth.OKToWrite(13));
    QVERIFY(depth.TakeNotices().isEmpty());
    QVERIFY(!depth.ReadOK(14));
    depth.setOKToWrite(-1, true);
    QCOMPARE(depth.TakeNotices(), (QList<Notice>{SubscriptNotice("ReadOK (clsDepth)"),
                                                 SubscriptNotice("OKToWrite (clsDepth)")}));
}

void tst_depth::shortRepliesAreReportedNotRead() {
    clsDepth depth = Decoded(kExampleBlock);
    // Six bytes for the seven-byte form, seven for the ten-byte status form, and an empty on/off
    // reply are all short. Each returns 31 and queues an error notice, and the values decoded
    // earlier stay.
    QCOMPARE(depth.ReadDecode(kExampleBlock.left(6), 100, false), int16_t(31));
    QCOMPARE(depth.ReadDecode(kExampleBlock, 250, true), int16_t(31));
    QCOMPARE(depth.ReadDecode_OnOff(QByteArray(), 400), int16_t(31));
    QCOMPARE(depth.ZeroOffset(), int16_t(5));
    QCOMPARE(depth.OnOff(), int16_t(1));
    const QString shortReply = QStringLiteral("Invalid procedure call or argument");
    const QList<Notice> expected{
        Notice::error(5, shortReply, "ReadDecode (clsDepth)"),
        Notice::error(5, shortReply, "ReadDecode (clsDepth)"),
        Notice::error(5, shortReply, "ReadDecode_OnOff (clsDepth)"),
    };
    QCOMPARE(depth.TakeNotices(), expected);
}

void tst_depth::writeAcknowledgement_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");
    // Only '?', with surrounding spaces trimmed, counts as acknowledged. Anything else, including
    // an empty reply, gives 21 and WriteOK false. Other bytes are traced in unpadded hex, so 0x05
    // shows as '5'.
    QTest::newRow("?") << QByteArray("?") << 0 << "?";
    QTest::newRow("spaced ?") << QByteArray(" ? ") << 0 << "?";
    QTest::newRow("other") << QByteArray("\x05") << 21 << "5";
    QTest::newRow("nothing") << QByteArray() << 21 << "";
}

void tst_depth::writeAcknowledgement() {
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, trace);
    clsDepth depth;
    QCOMPARE(depth.WriteDecode(reply), int16_t(result));
    QCOMPARE(depth.WriteOK(), result == 0);
    QCOMPARE(depth.StatusBarText(), trace);
}

void tst_depth::toolTips_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("tip");
    // The ranges follow from the scale-byte bounds. For sensor 1, HPR400 runs from 1.0 × 0.125 / 1
    // = 0.125 to 19.9 × 0.125 = 2.4875, shown as 2.488. HiPap is 0.3 times each bound, giving
    // 0.038 to 0.746.
    const QString pickSensor = QStringLiteral("A valid Depth Sensor should be selected first");
    QTest::newRow("on/off") << 1 << 2 << false << "Click button to turn Depth Telemetry ON or OFF";
    QTest::newRow("on/off with status")
        << 1 << 2 << true << "Click button to turn Depth or Status Telemetry ON or OFF";
    QTest::newRow("zero offset") << 2 << 2 << false
                                 << "Zero Depth Offset (0 - 15)  Note: This is factory set!  "
                                    "Units are NOT meters.";
    QTest::newRow("sensor") << 3 << -1 << false << "Select Depth Sensor";
    // The fixed HPR300 text appears for sensor 255, but sensor -1 gets the pick-sensor text.
    QTest::newRow("HPR300") << 4 << 255 << false << "HPR300 Scale (fixed at 0.5mSec/m)";
    QTest::newRow("HPR300 no sensor") << 4 << -1 << false << pickSensor;
    QTest::newRow("HPR400 1000 m")
        << 5 << 1 << false << "HPR400 Sensor Scale (0.125 - 2.488mSec/m)";
    QTest::newRow("HPR400 6000 m")
        << 5 << 6 << false << "HPR400 Sensor Scale (0.021 - 0.400mSec/m)";
    QTest::newRow("HPR400 no sensor") << 5 << 255 << false << pickSensor;
    QTest::newRow("scale byte 4000 m") << 6 << 4 << false << "HPR400 Scale Byte (1.000 - 32.000)";
    QTest::newRow("scale byte 2000 m") << 6 << 2 << false << "HPR400 Scale Byte (1.000 - 19.900)";
    QTest::newRow("HiPap 1000 m") << 7 << 1 << false << "HiPap Gain (0.038 - 0.746)";
    QTest::newRow("HiPap 2000 m") << 7 << 2 << false << "HiPap Gain (0.019 - 0.373)";
    QTest::newRow("HiPap no sensor") << 7 << 0 << false << pickSensor;
}

void tst_depth::toolTips() {
    QFETCH(int, n);
    QFETCH(int, sensor);
    QFETCH(bool, status);
    QFETCH(QString, tip);
    clsDepth depth;
    depth.setSensor(int16_t(sensor));
    // ToolTip depends on the stored sensor alone, so no ChangedParam call is needed here.
    QCOMPARE(depth.ToolTip(int16_t(n), status), tip);
    QVERIFY(depth.TakeNotices().isEmpty());
}

void tst_depth::firmwareGates_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("enabledParams");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("spanwaveBytes");
    // Code 0 and codes from 454 enable nothing. Code 1 enables only parameter 1, code 2 adds
    // parameter 2, and codes 3 to 453 enable 1 to 13. Status is allowed only for 201 to 328, and
    // spanwave bytes only for 381 to 441.
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    QTest::newRow("0") << 0 << QList<int>{} << false << false;
    QTest::newRow("1") << 1 << QList<int>{1} << false << false;
    QTest::newRow("2") << 2 << QList<int>{1, 2} << false << false;
    QTest::newRow("3") << 3 << all << false << false;
    QTest::newRow("200") << 200 << all << false << false;
    QTest::newRow("201") << 201 << all << true << false;
    QTest::newRow("328") << 328 << all << true << false;
    QTest::newRow("329") << 329 << all << false << false;
    QTest::newRow("380") << 380 << all << false << false;
    QTest::newRow("381") << 381 << all << false << true;
    QTest::newRow("441") << 441 << all << false << true;
    QTest::newRow("442") << 442 << all << false << false;
    QTest::newRow("453") << 453 << all << false << false;
    QTest::newRow("454") << 454 << QList<int>{} << false << false;
}

void tst_depth::firmwareGates() {
    QFETCH(int, code);
    QFETCH(QList<int>, enabledParams);
    QFETCH(bool, status);
    QFETCH(bool, spanwaveBytes);
    clsDepth depth;
    // Parameters 0 and 14 are checked as well and must never be enabled.
    for (int n = 0; n <= 14; ++n)
        QVERIFY2(depth.EnableOK(int16_t(code), int16_t(n)) == enabledParams.contains(n),
                 qPrintable(QString::number(n)));
    QCOMPARE(depth.EnableStatusOK(int16_t(code)), status);
    QCOMPARE(depth.EnableSpanwaveDepthBytes(int16_t(code)), spanwaveBytes);
}

void tst_depth::fittedOK_data() {
    QTest::addColumn<QString>("typeNumber");
    QTest::addColumn<bool>("fitted");
    // A malformed type number counts as fitted. The model must have four characters, the second
    // field three or four, and the option exactly two. Well-formed numbers with the listed model
    // and option pairs count as not fitted, such as 5130 with 05 or 06, while 5130 with 07 and
    // 5133 with 06 are fitted.
    QTest::newRow("5130 option 05") << "5130-123-05-X" << false;
    QTest::newRow("5130 option 06") << "5130-123-06-X" << false;
    QTest::newRow("second field too short") << "5130-12-05-X" << true;
    QTest::newRow("5120 option 04") << "5120-123-04-X" << false;
    QTest::newRow("5121 option 02") << "5121-123-02-X" << false;
    QTest::newRow("5121 option 08") << "5121-1234-08-X" << false;
    QTest::newRow("5133 option 06") << "5133-123-06-X" << true;
    QTest::newRow("5133 option 07") << "5133-123-07-X" << false;
    QTest::newRow("5130 option 07") << "5130-123-07-X" << true;
    QTest::newRow("model too short") << "513-123-05-X" << true;
    QTest::newRow("option code too short") << "5130-123-5-X" << true;
    QTest::newRow("three-character option") << "5130-123-005-X" << true;
    QTest::newRow("no dashes") << "5130123" << true;
    QTest::newRow("empty") << "" << true;
}

void tst_depth::fittedOK() {
    QFETCH(QString, typeNumber);
    QFETCH(bool, fitted);
    QCOMPARE(clsDepth::FittedOK(typeNumber), fitted);
}

VUZ_TEST_GUILESS_MAIN(tst_depth)
#include "tst_depth.moc"
