/*
 * Checks the transceiver, status and command classes without any window or port: channel typing
 * and limits, the frames built for range, status and command telegrams, range arithmetic, the
 * rounding of timed words, address parsing, decoding of status delays and release bytes, and
 * reading channel data files. Each case builds its own objects, so no state passes between slots.
 * Where a setter or CheckFullAddressCode comes first, it puts the object into the state the later
 * calls read.
 */
#include "support/Bytes.h"
#include "transceiver/TcvrDataFile.h"
#include "transceiver/clsCommands.h"
#include "transceiver/clsTcvrStatus.h"
#include "transceiver/clsTransceiver.h"

#include <QtTest>

namespace {
// Firmware values passed as the fw argument, and the command table differs between them. BandA
// enables commands up to 6 and BandB up to 17, and command 5 builds different frames for each.
constexpr int16_t BandA = 120; // Vers4.20S
constexpr int16_t BandB = 158; // Vers5.05S
} // namespace

class tst_tcvrparams : public QObject {
    Q_OBJECT

private slots:
    void channelTypes_data();
    void channelTypes();
    void channelLimitsAndTables();
    void rangeFrameAndAcknowledgement();
    void statusFrame();
    void oversizedTelegramBuildsNoFrame();
    void rangeComputation_data();
    void rangeComputation();

    void commandFrames_data();
    void commandFrames();
    void timedWordsFollowTheMixedPrecision_data();
    void timedWordsFollowTheMixedPrecision();
    void commandsByFirmware();
    void telegramWithoutAddressIsEmpty();
    void additionalWait();
    void fullAddress_data();
    void fullAddress();
    void statusTimeDecode_data();
    void statusTimeDecode();
    void releaseByteDecode();

    void dataFileChannelLines();
    void dataFileLetterAndQuorvatLines();
    void dataFileRefusesInvalidBytesOnEveryLine_data();
    void dataFileRefusesInvalidBytesOnEveryLine();
    void dataFileFoundWithoutRegardToCase();
};

// Each row pairs a channel with its expected type and TAT combination, with chan2 = -1 for a
// single channel. 55 and 66 are both repeated digits yet expect types 2 and 1, so the rows pin the
// table itself.
void tst_tcvrparams::channelTypes_data() {
    QTest::addColumn<int>("chan1");
    QTest::addColumn<int>("chan2");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tatCombo");
    QTest::newRow("quorvat pair") << 5 << 7 << 0 << 16;
    QTest::newRow("single digit") << 5 << -1 << 2 << 0;
    QTest::newRow("double digit") << 55 << -1 << 2 << 0;
    QTest::newRow("two digits 1-8") << 12 << -1 << 3 << 1;
    QTest::newRow("87") << 87 << -1 << 3 << 1;
    QTest::newRow("66") << 66 << -1 << 1 << 16;
    QTest::newRow("10") << 10 << -1 << 1 << 16;
    QTest::newRow("19 (digit 9)") << 19 << -1 << 1 << 16;
    QTest::newRow("91") << 91 << -1 << 1 << 16;
}

void tst_tcvrparams::channelTypes() {
    QFETCH(int, chan1);
    QFETCH(int, chan2);
    QFETCH(int, type);
    QFETCH(int, tatCombo);
    QCOMPARE(clsTransceiver::GetChannelType(int16_t(chan1), int16_t(chan2)), int16_t(type));
    // TATCombo takes one channel, so quorvat pairs check only the type.
    if (chan2 == -1)
        QCOMPARE(clsTransceiver::TATCombo(int16_t(chan1)), int16_t(tatCombo));
}

// Single channels are accepted from 1 to 99, with 0 and 100 refused. With a second channel, 0 to
// 16 passes and 17 is refused. For EnableOK, firmware 89 and 195 are refused while 90, 194 and 453
// are accepted, and the status class refuses 90 where the transceiver accepts it.
void tst_tcvrparams::channelLimitsAndTables() {
    QVERIFY(!clsTransceiver::ChannelIsInLimits(0, -1));
    QVERIFY(clsTransceiver::ChannelIsInLimits(99, -1));
    QVERIFY(!clsTransceiver::ChannelIsInLimits(100, -1));
    QVERIFY(clsTransceiver::ChannelIsInLimits(0, 16));
    QVERIFY(!clsTransceiver::ChannelIsInLimits(17, 3));
    QCOMPARE(clsTransceiver::TATText(2), QStringLiteral("62.6ms"));
    QCOMPARE(clsTransceiver::TAT(2), 62.5f);
    QCOMPARE(clsTransceiver::TAT(6), 315.5f);
    // Index 16 is one past the TAT list, so its text is empty, and a negative index gives 0.
    QCOMPARE(clsTransceiver::TATText(16), QString());
    QCOMPARE(clsTransceiver::TAT(-1), 0.0f);
    QCOMPARE(clsTransceiver::QuorvatChanText(0), QStringLiteral("CRF"));
    QCOMPARE(clsTransceiver::QuorvatChanText(16), QStringLiteral("MF14"));
    QCOMPARE(clsTransceiver::QuorvatChanText(17), QString());
    // NumDataBytes(3, 9) is 12 while the status class gives 16 for 3. The data-file tests below
    // rely on that four-byte difference.
    QCOMPARE(clsTransceiver::NumDataBytes(1, 0), int16_t(2));
    QCOMPARE(clsTransceiver::NumDataBytes(0, 3), int16_t(4));
    QCOMPARE(clsTransceiver::NumDataBytes(3, 9), int16_t(12));
    QCOMPARE(clsTcvrStatus::NumDataBytes(3), int16_t(16));
    QVERIFY(clsTransceiver::EnableOK(90) && !clsTcvrStatus::EnableOK(90));
    QVERIFY(clsTransceiver::EnableOK(194) && clsTransceiver::EnableOK(453));
    QVERIFY(!clsTransceiver::EnableOK(195) && !clsTransceiver::EnableOK(89));
}

// The range frame is '!', 'T', a four-byte payload length (0 0 0 3 for three bytes) and then the
// payload. The status bar shows the same bytes as two-digit hex, each followed by a space, with
// the two letters as characters.
void tst_tcvrparams::rangeFrameAndAcknowledgement() {
    clsTransceiver t;
    const Encoded e = t.WriteEncode(Bytes({0x12, 0xAB, 0x00}));
    QCOMPARE(e.frame, Bytes({'!', 'T', 0, 0, 0, 3, 0x12, 0xAB, 0x00}));
    QCOMPARE(e.replyLength, int16_t(1));
    QCOMPARE(t.StatusBarText(), QStringLiteral("!T 00 00 00 03 12 AB 00 "));
    // A reply of a space and '?' counts as an acknowledgement and decodes to '?'. A bare '!' is
    // refused and shown as the hex text 21, and an empty reply is refused.
    t.WriteDecode(" ?");
    QVERIFY(t.WriteOK());
    QCOMPARE(t.DecodedText(), QStringLiteral("?"));
    t.WriteDecode("!");
    QVERIFY(!t.WriteOK());
    QCOMPARE(t.DecodedText(), QStringLiteral("21"));
    t.WriteDecode(QByteArray());
    QVERIFY(!t.WriteOK());
}

// The status frame uses 'd' in place of 'T' with the same length field, here 0 0 0 2 for two
// bytes.
void tst_tcvrparams::statusFrame() {
    clsTcvrStatus s;
    const Encoded e = s.WriteEncode(Bytes({1, 2}));
    QCOMPARE(e.frame, Bytes({'!', 'd', 0, 0, 0, 2, 1, 2}));
    QCOMPARE(s.StatusBarText(), QStringLiteral("!d 00 00 00 02 01 02 "));
}

// The payload must be 1 to 255 bytes: 255 builds a frame, while 256 and an empty payload build
// none.
void tst_tcvrparams::oversizedTelegramBuildsNoFrame() {
    clsTransceiver t;
    QVERIFY(!t.WriteEncode(QByteArray(256, 'x')).valid());
    QVERIFY(!t.WriteEncode(QByteArray()).valid());
    QVERIFY(t.WriteEncode(QByteArray(255, 'x')).valid());
}

// The expected lines fit 25000 counts being 1000 ms two-way, i.e. 0.04 ms per count. With TAT 0
// the one-way range is (1000 − 30) / 2 × 1.5 = 727.5 m, so TAT 0 subtracts 30 ms. That is 750
// counts, the boundary where the range is 0.0 and 749 becomes BelowTAT. TAT 1 subtracts 60 ms:
// (1000 − 60) / 2 × 1.5 = 705.0. A count of 0 means no reply.
void tst_tcvrparams::rangeComputation_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tat");
    QTest::addColumn<bool>("subtract");
    QTest::addColumn<bool>("metres");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    using K = RangeResult::Kind;
    QTest::newRow("example, HPR300")
        << 25000 << 0 << true << true << int(K::Range) << ":   1-way Range = 727.5 metres";
    QTest::newRow("channel 12, HPR400")
        << 25000 << 1 << true << true << int(K::Range) << ":   1-way Range = 705.0 metres";
    QTest::newRow("two way") << 25000 << 1 << false << false << int(K::Range)
                             << ":   2-way Range = 1000.0 mSec";
    QTest::newRow("count equal to the TAT")
        << 750 << 0 << true << true << int(K::Range) << ":   1-way Range = 0.0 metres";
    QTest::newRow("below the TAT") << 749 << 0 << true << true << int(K::BelowTAT) << "";
    QTest::newRow("no reply") << 0 << 0 << true << true << int(K::NoReply) << "";
}

void tst_tcvrparams::rangeComputation() {
    QFETCH(int, count);
    QFETCH(int, tat);
    QFETCH(bool, subtract);
    QFETCH(bool, metres);
    QFETCH(int, kind);
    QFETCH(QString, line);
    const RangeResult r = ComputeRange(count, tat, subtract, metres, 1500.0f);
    QCOMPARE(int(r.kind), kind);
    // Only a Range result has a line; the other kinds are checked by kind alone.
    if (r.kind == RangeResult::Kind::Range)
        QCOMPARE(r.line(), line);
}

// Each frame starts with a six-byte header whose last byte is the payload length. The shared
// eight-byte head plus 8, 10 or 12 more bytes gives 16, 18 and 20 (0x10, 0x12, 0x14). Timed words
// from the next test appear inside, such as 09 5A in Enable and 67 F5 in Get Status, and command 5
// yields different frames for BandA and BandB.
void tst_tcvrparams::commandFrames_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("resultBytes");
    const QByteArray head = Bytes({0x00, 0x08, 0x64, 0xA3, 0x00, 0x0A, 0x72, 0xEA});
    QTest::newRow("Enable") << 2 << int(BandB)
                            << Bytes({0x21, 0x63, 0, 0, 0, 0x10}) + head +
                                   Bytes({0x00, 0xC8, 0x00, 0x99, 0x09, 0x5A, 0x7D, 0x51})
                            << 1;
    QTest::newRow("Primary Release, band B")
        << 5 << int(BandB)
        << Bytes({0x21, 0x72, 0, 0, 0, 0x12}) + head +
               Bytes({0x00, 0x64, 0x00, 0x61, 0x06, 0x4D, 0x7D, 0x51, 0x61, 0xA8})
        << 1;
    QTest::newRow("Release, band A") << 5 << int(BandA)
                                     << Bytes({0x21, 0x63, 0, 0, 0, 0x10}) + head +
                                            Bytes({0x00, 0xC8, 0x00, 0x99, 0x06, 0x4D, 0x7D, 0x51})
                                     << 1;
    QTest::newRow("Get Status") << 7 << int(BandB)
                                << Bytes({0x21, 0x73, 0, 0, 0, 0x14}) + head +
                                       Bytes({0x00, 0xC8, 0x00, 0x99, 0x00, 0x64, 0x00, 0x61, 0x67,
                                              0xF5, 0x7D, 0x51})
                                << 2;
}

void tst_tcvrparams::commandFrames() {
    QFETCH(int, command);
    QFETCH(int, fw);
    QFETCH(QByteArray, frame);
    QFETCH(int, resultBytes);
    clsCommands c;
    // The command frames depend on the stored address and channel, so address 01 with channel 03
    // is set first and must be accepted.
    QCOMPARE(c.CheckFullAddressCode(QStringLiteral("0103")), TcvrResult::Ok);
    const Encoded e = c.WriteEncode(int16_t(command), int16_t(fw));
    QCOMPARE(e.frame.toHex(' '), frame.toHex(' '));
    // Every command frame expects a one-byte acknowledgement, while NumOfResultBytes differs per
    // command (two for Get Status).
    QCOMPARE(e.replyLength, int16_t(1));
    QCOMPARE(c.NumOfResultBytes(int16_t(command), int16_t(fw)), int16_t(resultBytes));
}

// Every row matches the time divided by the period in ms, rounded to nearest with halves up,
// written as two hex bytes, high first, each followed by a comma. For example, 191.5 / 0.08 =
// 2393.75 → 2394 = 09 5A; 129 / 0.08 = 1612.5 → 1613 = 06 4D; 4000 / 0.16 = 25000 = 61 A8. A zero
// time gives no word at all.
void tst_tcvrparams::timedWordsFollowTheMixedPrecision_data() {
    QTest::addColumn<double>("ms");
    QTest::addColumn<float>("period");
    QTest::addColumn<QString>("word");
    QTest::newRow("Enable, 191.5 ms") << 191.5 << 0.00008f << "09,5A,";
    // 26612.5 in single precision throughout, which would round to 67 F4.
    QTest::newRow("Get Status, 2129 ms") << 2129.0 << 0.00008f << "67,F5,";
    QTest::newRow("Primary Release, 129 ms") << 129.0 << 0.00008f << "06,4D,";
    QTest::newRow("address 1") << 2566.5 << 0.00008f << "7D,51,";
    QTest::newRow("address 32") << 2504.0 << 0.00008f << "7A,44,";
    QTest::newRow("final word") << 4000.0 << 0.00016f << "61,A8,";
    QTest::newRow("zero") << 0.0 << 0.00008f << "";
}

void tst_tcvrparams::timedWordsFollowTheMixedPrecision() {
    QFETCH(double, ms);
    QFETCH(float, period);
    QFETCH(QString, word);
    QCOMPARE(clsCommands::TimedWord(ms, period), word);
}

// Command 4 changes meaning with firmware: a burn-wire command with frame letter 'c' under BandA,
// and a secondary release with 'r' at 170. EnableOK takes the firmware first and the command
// second, and firmware 0 or 90 refuses command 2.
void tst_tcvrparams::commandsByFirmware() {
    QCOMPARE(clsCommands::GetCommandText(4, BandA), QStringLiteral("Actuate Burn-Wire"));
    QCOMPARE(clsCommands::FrameLetter(4, BandA), 'c');
    QCOMPARE(clsCommands::GetCommandText(4, 170), QStringLiteral("Secondary Release"));
    QCOMPARE(clsCommands::FrameLetter(4, 170), 'r');
    QCOMPARE(clsCommands::TypeOfCommand(4, 170), int16_t(2));
    QCOMPARE(clsCommands::GetCommandText(5, 300), QString());
    QCOMPARE(clsCommands::GetCommandText(7, 300), QStringLiteral("Get Status"));
    QCOMPARE(clsCommands::GetCommandText(17, BandB), QStringLiteral("Preset Time Delay 8"));
    QCOMPARE(clsCommands::TypeOfCommand(7, BandA), int16_t(255));
    QVERIFY(!clsCommands::EnableOK(0, 2));
    QVERIFY(clsCommands::EnableOK(453, 9));
    QVERIFY(clsCommands::EnableOK(BandA, 6) && !clsCommands::EnableOK(BandA, 7));
    QVERIFY(clsCommands::EnableOK(BandB, 17) && !clsCommands::EnableOK(BandB, 18));
    QVERIFY(!clsCommands::EnableOK(90, 2));
    clsCommands c;
    QCOMPARE(c.GetCommandString(1, 3, 2, 453), QString());
    QCOMPARE(clsCommands::TargetTpdrValidReplyMin(0), 170);
    QCOMPARE(clsCommands::TargetTpdrValidReplyMax(2), 3);
    QCOMPARE(clsCommands::TargetTpdrValidReplyMax(9), 255);
}

// A telegram needs an address of 1 to 63 and a channel the address check accepts. Address 0,
// address 64 and channel 15 all give an empty string, and with address 0 stored no frame is built.
void tst_tcvrparams::telegramWithoutAddressIsEmpty() {
    clsCommands c;
    QCOMPARE(c.GetCommandString(0, 3, 2, BandB), QString());
    QCOMPARE(c.GetCommandString(64, 3, 2, BandB), QString());
    QCOMPARE(c.GetCommandString(5, 15, 2, BandB), QString());
    c.setAddress(0);
    QVERIFY(!c.WriteEncode(2, BandB).valid());
}

// The second term matches (b × 62.5 + 2508) / 1000 s. With b = 1, 62.5 + 2508 = 2570.5 ms gives
// 2.5705, for address 1 and address 33 alike. The first term follows the command: 1, 4 and 2 s for
// commands 2, 5 and 7. Each GetCommandString call sets the state that AdditionalWait then reads.
void tst_tcvrparams::additionalWait() {
    clsCommands c;
    c.GetCommandString(1, 3, 2, BandB);
    QCOMPARE(c.AdditionalWait(2, BandB), 1.0f + 2.5705f);
    c.GetCommandString(33, 3, 5, BandB);
    QCOMPARE(c.AdditionalWait(5, BandB), 4.0f + 2.5705f);
    c.GetCommandString(0, 3, 7, BandB); // b = 31 for an address outside 1 to 63
    QCOMPARE(c.AdditionalWait(7, BandB), 2.0f + float((31 * 62.5 + 2508) / 1000.0));
}

// The right two digits are the channel and the rest is the address, with surrounding spaces
// ignored. A refused text returns 19 and leaves each failed part at the preset -1, yet a part that
// passed is kept. '0003' stores channel 3 though address 0 is refused, and '1.03' stores 3 too.
// '6415' stores neither, as both parts are out of range.
void tst_tcvrparams::fullAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::newRow("514") << "514" << 0 << 5 << 14;
    QTest::newRow("0103") << " 0103 " << 0 << 1 << 3;
    QTest::newRow("6415, channel 15") << "6415" << 19 << -1 << -1;
    QTest::newRow("0003, address 0") << "0003" << 19 << -1 << 3;
    QTest::newRow("6400, address 64") << "6400" << 19 << -1 << 0;
    QTest::newRow("12, too short") << "12" << 19 << -1 << -1;
    QTest::newRow("1.03, no digits") << "1.03" << 19 << -1 << 3;
}

void tst_tcvrparams::fullAddress() {
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(int, address);
    QFETCH(int, channel);
    clsCommands c;
    // Presetting -1 shows which parts a refused text still stores.
    c.setAddress(-1);
    c.setICFChannel(-1);
    QCOMPARE(c.CheckFullAddressCode(text), TcvrResult(result));
    QCOMPARE(c.Address(), int16_t(address));
    QCOMPARE(c.ICFChannel(), int16_t(channel));
    // Composing pads both parts to two digits, and an address of 64 gives empty text.
    QCOMPARE(clsCommands::ComposeFullAddressCode(5, 3), QStringLiteral("0503"));
    QCOMPARE(clsCommands::ComposeFullAddressCode(64, 3), QString());
    QCOMPARE(clsCommands::FullAddressToolTip(),
             QStringLiteral("Left 1 or 2 digits = Address Code (1-63). Right 2 digits = Channel "
                            "(00-14)"));
}

// 198 and 200 both decode to no data, 222 and 230 to messages 0 and 1, and 850 to 63. 223 and 860
// match no message and give empty text.
void tst_tcvrparams::statusTimeDecode_data() {
    QTest::addColumn<float>("delay");
    QTest::addColumn<QString>("text");
    QTest::newRow("200") << 200.0f << "Status Message - No Data";
    QTest::newRow("198") << 198.0f << "Status Message - No Data";
    QTest::newRow("210") << 210.0f << "Status Message - Invalid Data";
    QTest::newRow("222") << 222.0f << "Status Message 0";
    QTest::newRow("223") << 223.0f << "";
    QTest::newRow("230") << 230.0f << "Status Message 1";
    QTest::newRow("850") << 850.0f << "Status Message 63";
    QTest::newRow("860") << 860.0f << "";
}

void tst_tcvrparams::statusTimeDecode() {
    QFETCH(float, delay);
    QFETCH(QString, text);
    QCOMPARE(clsCommands::StatusTimeDecode(delay), text);
}

// Counts 1 to 3 are described, singular for 1; 0 and 4 give empty text.
void tst_tcvrparams::releaseByteDecode() {
    QCOMPARE(clsCommands::ReleaseByteDecode(1), QStringLiteral("1 Release Pulse detected"));
    QCOMPARE(clsCommands::ReleaseByteDecode(3), QStringLiteral("3 Release Pulses detected"));
    QCOMPARE(clsCommands::ReleaseByteDecode(0), QString());
    QCOMPARE(clsCommands::ReleaseByteDecode(4), QString());
}

// A line serves a channel only if it holds enough bytes for the request, and the first such line
// wins. For channel 5 the seven-byte line is skipped and the eight-byte line taken. The ';' line
// is skipped, a CRLF ending is accepted, and the channel field '1 2' matches channel 12.
void tst_tcvrparams::dataFileChannelLines() {
    const TcvrDataFile f =
        TcvrDataFile::FromText("; comment line, ignored\n"
                               "5, 01,02,03,04,05,06,07,\n"      // 7 bytes: passed over
                               "5, 11,12,13,14,15,16,17,18,\r\n" // the first line that fits
                               "5, 21,22,23,24,25,26,27,28,29,2A,2B,2C,\n"
                               "1 2, aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,66,77,88,99,\n");
    const TcvrDataFile::Telegrams five = f.ReadDataFile(5, -1, 0);
    QVERIFY(five.found());
    QCOMPARE(five.alternatives,
             QList<QByteArray>{Bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18})});
    // The status request needs the line that carries four more bytes.
    QCOMPARE(f.ReadDataFile(5, -1, 1).alternatives.value(0).size(), 12);
    // Channel 12 is of type 3. Its 16-byte line yields the first 12 bytes for an ordinary request
    // and all 16 for the status request, matching the counts checked in channelLimitsAndTables.
    const TcvrDataFile::Telegrams twelve = f.ReadDataFile(12, -1, 0);
    QCOMPARE(twelve.alternatives.value(0),
             Bytes({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    QCOMPARE(f.ReadDataFile(12, -1, 1).alternatives.value(0).size(), 16);
    QVERIFY(!f.ReadDataFile(13, -1, 0).found());
}

// Named lines such as CRF and MF3 hold eight bytes each. A letter line builds a channel's
// alternatives from them, each taking the first four bytes of its first name and the last four of
// its second. Letters run A, b and so on, and names and letters match without regard to case. The
// D line, after the missing C, is not read.
void tst_tcvrparams::dataFileLetterAndQuorvatLines() {
    const TcvrDataFile f = TcvrDataFile::FromText("CRF,01,02,03,04,05,06,07,08,\n"
                                                  "MF3,11,12,13,14,15,16,17,18,\n"
                                                  "A10,CRF,MF3,\n"
                                                  "b10,mf3,crf,\n"
                                                  "D10,CRF,CRF,\n"); // after the gap: unused
    const TcvrDataFile::Telegrams ten = f.ReadDataFile(10, -1, 0);
    QCOMPARE(ten.alternatives, (QList<QByteArray>{Bytes({1, 2, 3, 4, 0x15, 0x16, 0x17, 0x18}),
                                                  Bytes({0x11, 0x12, 0x13, 0x14, 5, 6, 7, 8})}));
    // Quorvat: receive CRF (0), transmit MF3 (5).
    QCOMPARE(f.ReadDataFile(0, 5, 0).alternatives,
             QList<QByteArray>{Bytes({1, 2, 3, 4, 0x15, 0x16, 0x17, 0x18})});
    // No named line here serves transmit index 6, so nothing is found.
    QVERIFY(!f.ReadDataFile(0, 6, 0).found());
}

// Each row puts a bad byte on a different kind of line. A non-hex digit sits on a channel line,
// 'ZZ' on a named line read for a quorvat pair, and a three-digit value on a named line reached
// through a letter line.
void tst_tcvrparams::dataFileRefusesInvalidBytesOnEveryLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("chan1");
    QTest::addColumn<int>("chan2");
    QTest::newRow("channel line") << QByteArray("5,01,02,03,04,05,06,07,G8,\n") << 5 << -1;
    QTest::newRow("quorvat ZZ") << QByteArray("CRF,ZZ,02,03,04,05,06,07,08,\n"
                                              "CIF,01,02,03,04,05,06,07,08,\n")
                                << 0 << 1;
    QTest::newRow("letter line 100")
        << QByteArray("CRF,01,02,03,04,05,06,07,08,\nCIF,01,02,03,04,05,06,07,100,\n"
                      "A10,CRF,CIF,\n")
        << 10 << -1;
}

void tst_tcvrparams::dataFileRefusesInvalidBytesOnEveryLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, chan1);
    QFETCH(int, chan2);
    const TcvrDataFile::Telegrams t =
        TcvrDataFile::FromText(text).ReadDataFile(int16_t(chan1), int16_t(chan2), 0);
    // A bad byte both sets invalidByte and yields no telegram, so it can be told apart from a
    // channel that simply has no line.
    QVERIFY(t.invalidByte);
    QVERIFY(!t.found());
}

// The file is written as Tcvr.dat and asked for as TCVR.DAT, so the lookup ignores case. A missing
// name reports ENOENT through err, and a name climbing out of the directory with '../' is not
// found.
void tst_tcvrparams::dataFileFoundWithoutRegardToCase() {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Tcvr.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("5,01,02,03,04,05,06,07,08,\n");
    f.close();
    int err = -1;
    const TcvrDataFile file = TcvrDataFile::Load(dir.path(), QStringLiteral("TCVR.DAT"), &err);
    QCOMPARE(err, 0);
    QVERIFY(file.ReadDataFile(5, -1, 0).found());
    TcvrDataFile::Load(dir.path(), QStringLiteral("OTHER.DAT"), &err);
    QCOMPARE(err, ENOENT);
    QCOMPARE(TcvrDataFile::FindFile(dir.path(), QStringLiteral("../x")), QString());
}

VUZ_TEST_GUILESS_MAIN(tst_tcvrparams)
#include "tst_tcvrparams.moc"
