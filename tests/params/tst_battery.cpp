/*
 * Tests clsBattery, which builds read frames for the battery voltage byte and the battery type and
 * decodes their one-byte replies into a count or a type. It also turns a count into a volts string
 * chosen by type or firmware, and gates each read on a firmware number. Encoders and decoders both
 * set StatusBarText to the hex of the bytes they handled. An empty reply makes a decoder return 31
 * and queue a Notice, which TakeNotices hands back. NoticeCompare.h lets QCOMPARE print a
 * mismatched Notice list.
 */
#include "NoticeCompare.h"
#include "params/clsBattery.h"
#include "support/Bytes.h"

#include <QtTest>

class tst_battery : public QObject {
    Q_OBJECT

private slots:
    void encoders();
    void voltageByteDecode();
    void batteryTypeDecode_data();
    void batteryTypeDecode();
    void emptyRepliesAreReported();
    void batteryVoltage_data();
    void batteryVoltage();
    void unrecognisedTypeFallsBackToFirmwareDivider();
    void firmwareGates_data();
    void firmwareGates();
};

void tst_battery::encoders() {
    clsBattery battery;
    const Encoded voltage = battery.ReadEncode_VoltageByte();
    QCOMPARE(voltage.frame, Bytes({'!', 'v', 0x00, 0x00, 0x00, 0x01, 0x00}));
    QCOMPARE(voltage.replyLength, int16_t(1));
    // The status text is the hex of each byte after the two command letters, each followed by a
    // space.
    QCOMPARE(battery.StatusBarText(), QStringLiteral("!v 00 00 00 01 00 "));
    QCOMPARE(voltage.statusText, battery.StatusBarText());

    const Encoded type = battery.ReadEncode_BatteryType();
    QCOMPARE(type.frame, Bytes({'!', 'R', 0xE0, 0x0A, 0x80, 0x01, 0x00}));
    QCOMPARE(type.replyLength, int16_t(1));
    QCOMPARE(battery.StatusBarText(), QStringLiteral("!R E0 0A 80 01 00 "));
    QCOMPARE(type.statusText, battery.StatusBarText());
}

void tst_battery::voltageByteDecode() {
    clsBattery battery;
    // Only the first byte is used: 0xC8 gives count 200, and the trailing 0x11 is ignored.
    QCOMPARE(battery.ReadDecode_VoltageByte(Bytes({0xC8, 0x11})), int16_t(0));
    QCOMPARE(battery.BatteryCount(), int16_t(200));
    QVERIFY(battery.ReadOK());
    QCOMPARE(battery.StatusBarText(), QStringLiteral("C8 "));
    // The byte is unsigned: 0xFF is 255, not -1.
    QCOMPARE(battery.ReadDecode_VoltageByte(Bytes({0xFF})), int16_t(0));
    QCOMPARE(battery.BatteryCount(), int16_t(255));
    QVERIFY(battery.ReadOK());
}

void tst_battery::batteryTypeDecode_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("canMeasureLife");
    // Type bytes 1 to 4 are kept and any other byte becomes 0; only type 1 allows a life
    // measurement.
    QTest::newRow("1") << 1 << 1 << true;
    QTest::newRow("2") << 2 << 2 << false;
    QTest::newRow("3") << 3 << 3 << false;
    QTest::newRow("4") << 4 << 4 << false;
    QTest::newRow("5") << 5 << 0 << false;
    QTest::newRow("0") << 0 << 0 << false;
    QTest::newRow("FF") << 0xFF << 0 << false;
}

void tst_battery::batteryTypeDecode() {
    QFETCH(int, byte);
    QFETCH(int, type);
    QFETCH(bool, canMeasureLife);
    clsBattery battery;
    battery.ReadDecode_BatteryType(Bytes({1})); // a previous type 1 must not linger
    QCOMPARE(battery.ReadDecode_BatteryType(Bytes({byte})), int16_t(0));
    QCOMPARE(battery.BatteryType(), type);
    QCOMPARE(battery.CanMeasureLife(), canMeasureLife);
    // The status text is the decoded byte as two upper-case hex digits and a space, so 0xFF gives
    // "FF ".
    QCOMPARE(battery.StatusBarText(),
             QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
}

void tst_battery::emptyRepliesAreReported() {
    clsBattery battery;
    battery.ReadDecode_VoltageByte(Bytes({0x40}));
    battery.ReadDecode_BatteryType(Bytes({0x01}));
    // An empty reply returns 31 and clears ReadOK. For the type read it also resets the type to 0,
    // so CanMeasureLife turns false. Each read records error 5 naming the method and class, and
    // TakeNotices returns both notices in call order.
    QCOMPARE(battery.ReadDecode_VoltageByte(QByteArray()), int16_t(31));
    QVERIFY(!battery.ReadOK());
    QCOMPARE(battery.ReadDecode_BatteryType(QByteArray()), int16_t(31));
    QCOMPARE(battery.BatteryType(), 0);
    QVERIFY(!battery.CanMeasureLife());
    const QString shortReply = QStringLiteral("Invalid procedure call or argument");
    const QList<Notice> expected{
        Notice::error(5, shortReply, "ReadDecode_VoltageByte (clsBattery)"),
        Notice::error(5, shortReply, "ReadDecode_BatteryType (clsBattery)"),
    };
    QCOMPARE(battery.TakeNotices(), expected);
}

void tst_battery::batteryVoltage_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("volts");
    // A count c reads as c × 33 / 255 or c × 22 / 255 volts to one decimal, chosen by type or
    // firmware. For example, 200 × 33 / 255 = 25.88 gives 25.9, and 100 × 22 / 255 = 8.63 gives
    // 8.6.
    QTest::newRow("200 on firmware 300") << 200 << 300 << 0 << "25.9 Volts";
    QTest::newRow("255 with type 2") << 255 << 0 << 2 << "33.0 Volts";
    QTest::newRow("255 with type 4") << 255 << 300 << 4 << "33.0 Volts";
    QTest::newRow("255 on firmware 100") << 255 << 100 << 0 << "22.0 Volts";
    // A known type picks the scale before the firmware does: type 1 gives the 22 V scale even on
    // firmware 300, which alone would give 33.
    QTest::newRow("type 1 wins over firmware") << 255 << 300 << 1 << "22.0 Volts";
    // The 22 V scale is still found for firmware 38, although EnableOK rejects that code.
    QTest::newRow("firmware 38 (not enabled)") << 255 << 38 << 0 << "22.0 Volts";
    QTest::newRow("firmware 4") << 100 << 4 << 0 << "8.6 Volts";
    QTest::newRow("firmware 453") << 100 << 453 << 0 << "8.6 Volts";
    QTest::newRow("firmware 197") << 100 << 197 << 0 << "12.9 Volts";
    QTest::newRow("firmware 328") << 100 << 328 << 0 << "12.9 Volts";
    QTest::newRow("zero byte") << 0 << 100 << 0 << "0.0 Volts";
    // An empty string comes back for a count above 255, for firmware outside every scale range,
    // and for type 5 or -1.
    QTest::newRow("byte 256") << 256 << 100 << 0 << "";
    QTest::newRow("firmware 0") << 100 << 0 << 0 << "";
    QTest::newRow("firmware 3") << 100 << 3 << 0 << "";
    QTest::newRow("firmware 35") << 100 << 35 << 0 << "";
    QTest::newRow("firmware 195") << 100 << 195 << 0 << "";
    QTest::newRow("firmware 329") << 100 << 329 << 0 << "";
    QTest::newRow("spanwave without type") << 100 << 400 << 0 << "";
    QTest::newRow("type 5") << 100 << 100 << 5 << "";
    QTest::newRow("type -1") << 100 << 100 << -1 << "";
}

void tst_battery::batteryVoltage() {
    QFETCH(int, count);
    QFETCH(int, firmware);
    QFETCH(int, type);
    QFETCH(QString, volts);
    const clsBattery battery;
    QCOMPARE(battery.BatteryVoltage(int16_t(count), int16_t(firmware), type), volts);
}

void tst_battery::unrecognisedTypeFallsBackToFirmwareDivider() {
    clsBattery battery;
    // Decoding byte 5 stores type 0, so the firmware 100 scale applies; passing 5 straight to
    // BatteryVoltage gives an empty string instead.
    battery.ReadDecode_BatteryType(Bytes({5}));
    battery.ReadDecode_VoltageByte(Bytes({0xFF}));
    QCOMPARE(battery.BatteryVoltage(battery.BatteryCount(), 100, battery.BatteryType()),
             QStringLiteral("22.0 Volts"));
}

void tst_battery::firmwareGates_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("voltage");
    QTest::addColumn<bool>("type");
    QTest::addColumn<bool>("life");
    // Each row sits on a range edge. At the tested codes the type read is allowed only from 380 to
    // 452, and the life read matches the voltage read except from 197 to 328 and from 380 to 452.
    QTest::newRow("0") << 0 << false << false << false;
    QTest::newRow("3") << 3 << false << false << false;
    QTest::newRow("4") << 4 << true << false << true;
    QTest::newRow("34") << 34 << true << false << true;
    QTest::newRow("35") << 35 << false << false << false;
    QTest::newRow("38") << 38 << false << false << false;
    QTest::newRow("39") << 39 << true << false << true;
    QTest::newRow("194") << 194 << true << false << true;
    QTest::newRow("195") << 195 << false << false << false;
    QTest::newRow("197") << 197 << true << false << false;
    QTest::newRow("328") << 328 << true << false << false;
    QTest::newRow("348") << 348 << false << false << false;
    QTest::newRow("349") << 349 << true << false << true;
    QTest::newRow("379") << 379 << true << false << true;
    QTest::newRow("380") << 380 << true << true << false;
    QTest::newRow("452") << 452 << true << true << false;
    QTest::newRow("453") << 453 << true << false << true;
    QTest::newRow("454") << 454 << false << false << false;
}

void tst_battery::firmwareGates() {
    QFETCH(int, code);
    QFETCH(bool, voltage);
    QFETCH(bool, type);
    QFETCH(bool, life);
    const clsBattery battery;
    QCOMPARE(battery.EnableOK(int16_t(code)), voltage);
    QCOMPARE(battery.EnableOK_BattType(int16_t(code)), type);
    QCOMPARE(battery.EnableOK_BattLife(int16_t(code)), life);
}

VUZ_TEST_GUILESS_MAIN(tst_battery)
#include "tst_battery.moc"
