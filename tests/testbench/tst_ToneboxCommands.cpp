// The Tonebox's command texts and the reading of its range table, byte for byte.

#include "testbench/ToneboxCommands.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Checks the Tonebox command texts and decoders as pure functions of their inputs, with data
// tables for those checked over many inputs.
class tst_ToneboxCommands : public QObject {
    Q_OBJECT
private slots:
    void waveformType_data();
    void waveformType();
    void attenuationCode_data();
    void attenuationCode();
    void eventDelay_data();
    void eventDelay();
    void frequencyFields_data();
    void frequencyFields();
    void flagsAndReads();
    void secondArrivalText_data();
    void secondArrivalText();
    void arrivalTime_data();
    void arrivalTime();
    void rangeTableReply();
};

void tst_ToneboxCommands::waveformType_data() {
    QTest::addColumn<float>("int2");
    QTest::addColumn<float>("reply1");
    QTest::addColumn<float>("reply2");
    QTest::addColumn<ToneboxWaveform>("type");
    using W = ToneboxWaveform;
    // In these rows, a second interrogation frequency above zero makes the first figure two, and a
    // second reply above zero makes the second figure two. No reply at all gives transmit only,
    // and a negative value anywhere gives OneOne.
    QTest::newRow("HPR300 range") << 0.0f << 29762.0f << 0.0f << W::OneOne;
    QTest::newRow("HPR400 range") << 21500.0f << 29250.0f << 0.0f << W::TwoOne;
    QTest::newRow("HPR300 depth") << 0.0f << 29762.0f << 32468.0f << W::OneTwo;
    QTest::newRow("HPR400 depth") << 21500.0f << 29250.0f << 29750.0f << W::TwoTwo;
    QTest::newRow("no reply: transmit only") << 0.0f << 0.0f << 0.0f << W::TransmitOnly;
    QTest::newRow("negative second interrogation") << -1.0f << 0.0f << 32468.0f << W::OneOne;
    QTest::newRow("negative second reply") << 21500.0f << 29250.0f << -5.0f << W::OneOne;
}

void tst_ToneboxCommands::waveformType() {
    QFETCH(float, int2);
    QFETCH(float, reply1);
    QFETCH(float, reply2);
    QFETCH(ToneboxWaveform, type);
    QCOMPARE(WaveformType(int2, reply1, reply2), type);
}

void tst_ToneboxCommands::attenuationCode_data() {
    QTest::addColumn<float>("dB");
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("reversed");
    // The code counts one step per 0.75 dB, so 30 dB is 20 steps (0x14). The reversed code is the
    // same byte with its bit order reversed, so 0x14 becomes 0x28 and 1 becomes 0x80.
    QTest::newRow("0.74 dB: no step") << 0.74f << 0 << 0;
    QTest::newRow("0.75 dB: one step") << 0.75f << 1 << 0x80;
    QTest::newRow("30 dB: 20 steps") << 30.0f << 0x14 << 0x28;
    QTest::newRow("60 dB: 40 steps") << 60.0f << 40 << 0x14;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << -1 << -1;
    QTest::newRow("negative") << -1.5f << -1 << -1;
}

void tst_ToneboxCommands::attenuationCode() {
    QFETCH(float, dB);
    QFETCH(int, plain);
    QFETCH(int, reversed);
    Notices notices;
    QCOMPARE(int(GetToneboxAttenCode(dB, true, notices)), plain);
    QCOMPARE(int(GetToneboxAttenCode(dB, false, notices)), reversed);
    const QList<Notice> told = notices.take();
    // Each of the two calls with an invalid value adds one notice, so a failing row leaves two.
    QCOMPARE(told.size(), plain < 0 ? 2 : 0);
    if (plain < 0)
        QCOMPARE(told.first().source,
                 QStringLiteral("GetToneboxAttenCodeErrorHandler (clsTonebox)"));
}

void tst_ToneboxCommands::eventDelay_data() {
    QTest::addColumn<float>("ms");
    QTest::addColumn<QString>("fields");
    // The rows fix 1229 counts per millisecond. 1 ms is 0x04CD, and 0.5 ms is 614.5, which lands
    // on 614. 1 s is 1229000, or 0x12C0C8, written low half first with each half high byte first.
    QTest::newRow("0.5 ms is 614, not 615") << 0.5f << "02,66,00,00,";
    QTest::newRow("1 ms") << 1.0f << "04,CD,00,00,";
    QTest::newRow("0.273 ms") << 0.273f << "01,50,00,00,";
    QTest::newRow("1 s: halves swapped") << 1000.0f << "C0,C8,00,12,";
    QTest::newRow("10 s") << 10000.0f << "87,D0,00,BB,";
    QTest::newRow("beyond 32 bits") << 2.0e6f << "FF,FF,FF,FF,";
}

void tst_ToneboxCommands::eventDelay() {
    QFETCH(float, ms);
    QFETCH(QString, fields);
    Notices notices;
    QCOMPARE(EventDelay(ms, notices), fields);
    // Only the all-FF result comes with a notice.
    QCOMPARE(notices.take().size(), fields == "FF,FF,FF,FF," ? 1 : 0);
}

void tst_ToneboxCommands::frequencyFields_data() {
    QTest::addColumn<float>("frequency");
    QTest::addColumn<QByteArray>("command");
    // Transmit only: the interrogation frequency twice.
    QTest::newRow("19.5 kHz is 1950") << 19500.0f << QByteArray("2390/07,9E,07,9E,,,,,,,,,,,");
    QTest::newRow("26455 Hz, 2645.5 to even")
        << 26455.0f << QByteArray("2390/0A,56,0A,56,,,,,,,,,,,");
    QTest::newRow("20492 Hz") << 20492.0f << QByteArray("2390/08,01,08,01,,,,,,,,,,,");
}

void tst_ToneboxCommands::frequencyFields() {
    QFETCH(float, frequency);
    QFETCH(QByteArray, command);
    const Encoded e = FreqTableCommand(ToneboxWaveform::TransmitOnly, frequency, 0, 0, 0);
    QCOMPARE(e.frame, command);
    // A transmit-only table expects no reply bytes.
    QCOMPARE(e.replyLength, int16_t(0));
}

void tst_ToneboxCommands::flagsAndReads() {
    QCOMPARE(ClearFlagsCommand(0x8D).frame, QByteArray("00A7/81,"));
    QCOMPARE(ClearFlagsCommand(0xFF).frame, QByteArray("00A7/F3,"));
    QCOMPARE(StatusRead().frame, QByteArray("00A7/1."));
    // Each read carries the reply length the caller waits for: 5 bytes for the status and 26 for
    // the range table.
    QCOMPARE(StatusRead().replyLength, int16_t(5));
    QCOMPARE(RangeTableRead().frame, QByteArray("00C8/8."));
    QCOMPARE(RangeTableRead().replyLength, int16_t(26));
    QCOMPARE(SampleTimeCommand(12).frame, QByteArray("2016/80,02,"));
}

void tst_ToneboxCommands::secondArrivalText_data() {
    QTest::addColumn<QByteArray>("bytes"); // bytes 5 to 8 of the range table
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("text");
    QTest::newRow("as read") << QByteArray("00 07 3A 61") << false << "00073A61";
    QTest::newRow("the lost carry") << QByteArray("00 07 3A 61") << true << "00083A61";
    QTest::newRow("carry over FF") << QByteArray("00 FF 3A 61") << true << "01003A61";
    QTest::newRow("nothing arrived") << QByteArray("FF FF FF FF") << true << "FFFFFFFF";
    // With correction on, the rows show which byte takes the added one: the last byte when it is
    // zero, the first when no byte is, and the second in the lost-carry row. All FF is left as it
    // is.
    QTest::newRow("last byte zero: the first entry")
        << QByteArray("01 02 03 00") << true << "01020301";
    QTest::newRow("no zero: byte 5") << QByteArray("11 22 33 44") << true << "12223344";
    // A zero in the middle makes the byte below it take the carry, as the unit's own
    // correction does.
    QTest::newRow("zero in the middle") << QByteArray("00 00 00 05") << true << "00000006";
}

void tst_ToneboxCommands::secondArrivalText() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, correct);
    QFETCH(QString, text);
    // Thirteen characters before the four bytes and two after them bring the text to 26, the
    // length RangeTableRead expects.
    const QByteArray reply = " 00 04 F2 7E " + bytes + "\r\x11";
    QCOMPARE(reply.size(), 26);
    QCOMPARE(SecondArrivalText(reply, correct), text);
}

void tst_ToneboxCommands::arrivalTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("validate");
    QTest::addColumn<double>("ms");
    // The expected time is the count over 1229, less the validate time and a further 0.5 ms;
    // 0x4B663 is 308835, which gives about 250 ms.
    QTest::newRow("250 ms") << "0004B663" << 0.79f << 308835 / 1229.0 - 0.79 - 0.5;
    QTest::newRow("other validate time") << "0004B663" << 1.5f << 308835 / 1229.0 - 1.5 - 0.5;
    QTest::newRow("nothing arrived") << "FFFFFFFF" << 0.79f << 0.0;
    // FFFFFFFF and any text from 12D81C00 up give 0, while 12D81BFF is still converted.
    QTest::newRow("sorts after 12D81C") << "12D81C00" << 0.79f << 0.0;
    QTest::newRow("just below") << "12D81BFF" << 0.79f << double(0x12D81BFF) / 1229.0 - 1.29;
}

void tst_ToneboxCommands::arrivalTime() {
    QFETCH(QString, text);
    QFETCH(float, validate);
    QFETCH(double, ms);
    // The tolerance is 1e-3 ms, widened to one part in a million for times above a second.
    QVERIFY(qAbs(ArrivalTime(text, validate) - ms) < 1e-3 * qMax(1.0, ms / 1000.0));
}

void tst_ToneboxCommands::rangeTableReply() {
    // The first count's bits 15-12 are ones (character 8 is "F"): the second is corrected.
    float t1 = -1;
    float t2 = -1;
    DecodeRangeTable(" 00 04 F2 7E 00 07 3A 61\r\x11", 0.79f, t1, t2);
    QVERIFY(qAbs(t1 - (0x4F27E / 1229.0 - 1.29)) < 1e-3);
    QVERIFY(qAbs(t2 - (0x83A61 / 1229.0 - 1.29)) < 1e-3);
    // Character 8 of this reply is B, so its second count is taken as read. Both times subtract
    // 1.29, which is the validate time 0.79 plus 0.5.
    DecodeRangeTable(" 00 04 B6 63 00 07 FE 8E\r\x11", 0.79f, t1, t2);
    QVERIFY(qAbs(t2 - (0x7FE8E / 1229.0 - 1.29)) < 1e-3);
}

VUZ_TEST_APPLESS_MAIN(tst_ToneboxCommands)
#include "tst_ToneboxCommands.moc"
