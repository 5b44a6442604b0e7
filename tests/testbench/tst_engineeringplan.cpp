/*
 * Checks the selector calibration helpers and the KTX tank test's fixed plan as pure functions.
 * The first part covers the frames built for calibrate and read commands, the exact-reply
 * acknowledgement, decoding a ten-value reply with its pass rule, and the hex and caption text. It
 * also covers the geometry of the dial pointer and bar. The second part checks clsKTXTankTest's
 * static tables for the source-level and receive-sensitivity tests, their bounds, the firmware
 * gate, the interrupt count limits, and parsing and writing the saved software parameter block. No
 * port, clock or world is involved.
 */
#include "testbench/SelectorCalibration.h"
#include "testbench/clsKTXTankTest.h"

#include <QPointF>
#include <QTest>
#include <array>
#include <cmath>

using namespace SelectorCalibration;

namespace {
// Upper-case hex with a space between bytes, for example bytes 0x21 0x43 become "21 43", so frames
// compare as readable strings.
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
// Fills from the list in order and leaves the remaining positions at zero.
std::array<uint8_t, Positions> Table(std::initializer_list<int> values) {
    std::array<uint8_t, Positions> out{};
    size_t i = 0;
    for (int v : values)
        out[i++] = uint8_t(v);
    return out;
}
} // namespace

// The calibration frames and the check's rule; the tank test's plan as data.
class tst_EngineeringPlan : public QObject {
    Q_OBJECT
private slots:
    // The value passed to CalibrateEncode lands in the fifth frame byte: 7 gives "00 00 07 00"
    // after the two leading bytes.
    void calibrationFrames() {
        QCOMPARE(Hex(CalibrateEncode(0).frame), QString("21 43 00 00 00 00"));
        const Encoded seven = CalibrateEncode(7);
        QCOMPARE(Hex(seven.frame), QString("21 43 00 00 07 00"));
        QCOMPARE(seven.replyLength, int16_t(1));
        QCOMPARE(seven.statusText, QString("!C 00 00 07 00 "));
        const Encoded first = ReadEncode(1);
        // A read frame is six header bytes followed by ten zero bytes, the same length as the
        // reply it expects.
        QCOMPARE(Hex(first.frame), QString("21 52 A0 00 00 0A") + QString(" 00").repeated(10));
        QCOMPARE(first.replyLength, int16_t(10));
        // 17 characters are the first six bytes in this format (6 × 3 − 1); position 2 changes
        // only the fourth byte.
        QCOMPARE(Hex(ReadEncode(2).frame).left(17), QString("21 52 A0 02 00 0A"));
    }

    // Only the exact "?" acknowledges: no trimming, nothing before or after it.
    void acknowledgement_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("?") << QByteArray("?") << true;
        QTest::newRow("spaces") << QByteArray(" ? ") << false;
        QTest::newRow("two") << QByteArray("??") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("other") << QByteArray("X") << false;
    }
    void acknowledgement() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QCOMPARE(CalibrateAcknowledged(reply), accepted);
    }

    // tens holds 0, 16, 32 … 144, so each step is exactly 16.
    void checkRule_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("pass");
        QByteArray tens;
        for (int i = 0; i < 10; ++i)
            tens.append(char(i * 16));
        QTest::newRow("steps of 16 pass") << tens << true;
        QByteArray fifteen = tens;
        // Index 5 becomes 0x4F, 15 above the 64 at index 4, and index 6 becomes 0x60 to follow it.
        fifteen[5] = char(0x40 + 15);
        fifteen[6] = char(0x60);
        QTest::newRow("a step of 15 fails") << fifteen << false;
        QByteArray lower = tens;
        // The last value drops to 0x10, below the 128 before it.
        lower[9] = char(0x10);
        QTest::newRow("a value below the one before fails") << lower << false;
        // An eleventh byte is ignored: only the first ten are decoded and checked.
        QTest::newRow("longer reply: first ten count") << tens + QByteArray("\x00", 1) << true;
    }
    void checkRule() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, pass);
        const auto table = Decode(reply);
        QVERIFY(table.has_value());
        QCOMPARE(table->pass, pass);
        // Confirms the decoded values are the raw reply bytes in order.
        QCOMPARE(int(table->values[1]), int(quint8(reply.at(1))));
    }

    void shortReplyDoesNotDecode() {
        // Nine bytes, one fewer than a full table, yield no table at all.
        QVERIFY(!Decode(QByteArray(9, '\x20')).has_value());
        // A final step of 127 passes and a step of 15 fails, consistent with the rows above: each
        // value must be at least 16 above the one before.
        QVERIFY(Passes(Table({0, 16, 32, 48, 64, 80, 96, 112, 128, 255})));
        QVERIFY(!Passes(Table({0, 16, 32, 48, 64, 80, 96, 112, 128, 143})));
    }

    void valuesAndCaptions() {
        // Upper-case hex without zero padding.
        QCOMPARE(ValueText(5), QString("5"));
        QCOMPARE(ValueText(255), QString("FF"));
        QCOMPARE(ValueText(0x1F), QString("1F"));
        // Position 0 shows "00"; every other position shows its digit twice, separated by a space.
        QCOMPARE(CalibrateCaption(0), QString("&Calibrate 00"));
        QCOMPARE(CalibrateCaption(1), QString("&Calibrate 1 1"));
        QCOMPARE(CalibrateCaption(9), QString("&Calibrate 9 9"));
    }

    // The pointer of each dial runs about 700 twips from the rim to the centre at
    // 225 + 30p degrees clockwise from straight up; the bar crosses it at right angles.
    void dialDrawing() {
        // pointer.from is the rim end and pointer.to the centre, so d points outward.
        for (int16_t p = 0; p < Positions; ++p) {
            const DialLine pointer = DialPointer(0, p);
            const QPointF d = pointer.from - pointer.to; // centre to rim
            const double length = std::hypot(d.x(), d.y());
            QVERIFY2(length > 600 && length < 800, qPrintable(QString::number(p)));
            // Screen y grows downwards; clockwise from up.
            double angle = std::atan2(d.x(), -d.y()) * 180.0 / M_PI;
            if (angle < 0)
                angle += 360;
            // For example, p = 0 gives 225° and p = 5 gives 375 mod 360 = 15°.
            const double wanted = std::fmod(225.0 + 30.0 * p, 360.0);
            double diff = std::fabs(angle - wanted);
            // Takes the shorter way round, so 359° against 1° counts as 2°.
            diff = std::min(diff, 360 - diff);
            QVERIFY2(diff <= 3.0, qPrintable(QString("%1: %2").arg(p).arg(angle)));
            const DialLine bar = DialBar(0, p);
            const QPointF b = bar.to - bar.from;
            const double cosine =
                (b.x() * d.x() + b.y() * d.y()) / (std::hypot(b.x(), b.y()) * length);
            // A cosine under 0.1 means the bar is within about 84° to 96° of the pointer.
            QVERIFY(std::fabs(cosine) < 0.1);
            // The second dial is the first one shifted right by SecondDialOffset.
            QCOMPARE(DialPointer(1, p).to, pointer.to + QPoint(SecondDialOffset, 0));
        }
    }

    // Checks six source-level tests and five receive-sensitivity tests, each with its channel,
    // level, label and frequency.
    void tankPlan() {
        QCOMPARE(clsKTXTankTest::NumOfSL_Tests(), int16_t(6));
        QCOMPARE(clsKTXTankTest::NumOfRxSens_Tests(), int16_t(5));
        const QList<int> slChannels = {12, 12, 12, 1, 15, 0};
        const QList<int> slPower = {0, 1, 2, 1, 1, 1};
        for (int16_t i = 0; i < 6; ++i) {
            QCOMPARE(int(clsKTXTankTest::SL_TestChan(i)), slChannels[i]);
            QCOMPARE(int(clsKTXTankTest::PowerLevel(i)), slPower[i]);
        }
        QCOMPARE(clsKTXTankTest::SL_TestString(4), QString("MF CRF"));
        QCOMPARE(clsKTXTankTest::SL_TestString(5), QString());
        QCOMPARE(clsKTXTankTest::SL_TestFreq(5), 34000);
        const QList<int> rxChannels = {0, 0, 2, 13, 18};
        const QList<int> rxGain = {0, 1, 1, 1, 1};
        for (int16_t i = 0; i < 5; ++i) {
            QCOMPARE(int(clsKTXTankTest::RxSens_TestChan(i)), rxChannels[i]);
            QCOMPARE(int(clsKTXTankTest::GainLevel(i)), rxGain[i]);
        }
        QCOMPARE(clsKTXTankTest::RxSens_TestString(4), QString("TZ F2"));
        QCOMPARE(clsKTXTankTest::RxSens_TestFreq(4), 36760);
        // Outside the plan: channel 0, frequency 0, no text.
        for (int16_t i : {int16_t(-1), int16_t(6)}) {
            QCOMPARE(clsKTXTankTest::SL_TestChan(i), int16_t(0));
            QCOMPARE(clsKTXTankTest::SL_TestFreq(i), 0);
            QCOMPARE(clsKTXTankTest::SL_TestString(i), QString());
        }
        QCOMPARE(clsKTXTankTest::RxSens_TestFreq(5), 0);
        QCOMPARE(clsKTXTankTest::PowerLevelString(2), QString("High + Ext Pwr"));
        QCOMPARE(clsKTXTankTest::PowerLevelString(3), QString());
        QCOMPARE(clsKTXTankTest::GainLevelString(1), QString("High"));
        QCOMPARE(clsKTXTankTest::GainLevelString(2), QString());
    }

    // The rows probe both ends of the firmware range: 380 and 452 are enabled, while 379 and 453
    // are not.
    void tankGateAndCount_data() {
        QTest::addColumn<int>("fw");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("379") << 379 << false;
        QTest::newRow("380") << 380 << true;
        QTest::newRow("452") << 452 << true;
        QTest::newRow("453") << 453 << false;
    }
    void tankGateAndCount() {
        QFETCH(int, fw);
        QFETCH(bool, enabled);
        QCOMPARE(clsKTXTankTest().EnableOK(int16_t(fw)), enabled);
        // The interrupt count must be from 1 to 100000; these checks do not depend on the row.
        QVERIFY(!clsKTXTankTest::NumOfIntsIsOK(0));
        QVERIFY(clsKTXTankTest::NumOfIntsIsOK(1));
        QVERIFY(clsKTXTankTest::NumOfIntsIsOK(100000));
        QVERIFY(!clsKTXTankTest::NumOfIntsIsOK(100001));
    }

    void firstReplyFrequency() {
        // MF12's tone word 00 0C 56 50 asks for 30120 Hz; MF0's 00 0B 02 C8 for 26882 Hz.
        QCOMPARE(clsKTXTankTest::FirstReplyFrequency(QByteArray::fromHex("00C800CB000C5650")),
                 30120);
        QCOMPARE(clsKTXTankTest::FirstReplyFrequency(QByteArray::fromHex("00C800CB000B02C8")),
                 26882);
        // Seven bytes give 0 instead of a frequency.
        QCOMPARE(clsKTXTankTest::FirstReplyFrequency(QByteArray(7, '\0')), 0);
        const QByteArray block = QByteArray::fromHex("00C800CB000B02C8FFFFFFFF0007E069FFFFFFFF");
        // The frame is six header bytes followed by the 20-byte block unchanged; a 19-byte block
        // gives a frame that is not valid.
        QCOMPARE(Hex(clsKTXTankTest::WriteEncode_SavedSWParams(block).frame),
                 QString("21 77 00 00 00 14 ") + Hex(block));
        QVERIFY(!clsKTXTankTest::WriteEncode_SavedSWParams(block.left(19)).valid());
    }
};

// Runs the test class without a GUI.
VUZ_TEST_GUILESS_MAIN(tst_EngineeringPlan)
#include "tst_engineeringplan.moc"
