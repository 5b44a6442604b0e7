/*
 * Checks how clsFirmware turns a version reply into a numeric code and caption, how it builds the
 * firmware and Tx firmware read commands, and how clsGenStatus builds and decodes the type-number
 * and serial-number reads. Each decode test passes a reply and a character count straight to the
 * decoder, then compares the resulting code, caption, status-bar text and queued notices. A bad
 * count is expected to return 31, keep the earlier result and queue exactly one error notice,
 * which TakeNotices drains. The Enable tests map firmware codes to whether a feature is offered.
 */
#include "NoticeCompare.h"
#include "params/clsFirmware.h"
#include "params/clsGenStatus.h"

#include <QtTest>

namespace {

// Builds a byte array from int literals, each cut to a char, so command headers can be written as
// plain numbers such as 0x21 for '!'.
QByteArray Frame(std::initializer_list<int> bytes) {
    QByteArray frame;
    for (int b : bytes)
        frame.append(char(b));
    return frame;
}

} // namespace

class tst_identity : public QObject {
    Q_OBJECT

private slots:
    void firmwareDecode_data();
    void firmwareDecode();
    void pendingVersionIsSettledByTenCharacterRead();
    void firmwareDecodeRejectsNegativeCount();
    void firmwareEncode_data();
    void firmwareEncode();
    void firmwareEncodeRefusesImpossibleCount();
    void txFirmwareEncode();
    void txFirmwareDecode_data();
    void txFirmwareDecode();
    void txFirmwareEnable_data();
    void txFirmwareEnable();

    void identityEncode();
    void identityDecode_data();
    void identityDecode();
    void identityDecodeRejectsNegativeCount();
    void identityEnable_data();
    void identityEnable();
};

// Each row gives the reply text, the count handed to ReadDecode, and the code and caption the
// decoder must produce; the count decides how many characters are compared, so one text can land
// on different codes.
void tst_identity::firmwareDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");

    struct Row {
        const char* reply;
        int count;
        int code;
        const char* caption;
    };
    // Both edges of every band, a few inner versions, the rows of their own and near misses.
    const Row rows[] = {
        {"Vers_1.04", 9, 1, "V1.04"},
        {"Vers_1.06", 9, 3, "V1.06"},
        {"Vers_2.00", 9, 4, "V2.00"},
        {"Vers_2.05", 9, 9, "V2.05"},
        {"Vers_2.30", 9, 34, "V2.30"},
        {"Vers1.07S", 9, 35, "V1.07S"},
        {"Vers1.10S", 9, 38, "V1.10S"},
        {"Vers1.12S", 9, 40, "V1.12S"},
        {"Vers1.30S", 9, 58, "V1.30S"},
        {"Vers2.00S", 9, 59, "V2.00S"},
        {"Vers2.30S", 9, 89, "V2.30S"},
        {"Vers3.00S", 9, 90, "V3.00S"},
        {"Vers3.30S", 9, 120, "V3.30S"},
        {"Vers4.00S", 9, 121, "V4.00S"},
        {"Vers4.30S", 9, 151, "V4.30S"},
        {"Vers4.50S", 9, 152, "V4.50S"},
        {"Vers5.00S", 9, 153, "V5.00S"},
        {"Vers5.30S", 9, 183, "V5.30S"},
        {"Vers9.00S", 9, 184, "V9.00S"},
        {"Vers9.10S", 9, 194, "V9.10S"},
        {"Vers1.01P", 9, 195, "V1.01P"},
        {"Vers1.30P", 9, 224, "V1.30P"},
        {"Vers2.00P", 9, 225, "V2.00P"},
        {"Vers2.30P", 9, 255, "V2.30P"},
        {"Vers3.00P", 9, 256, "V3.00P"},
        {"Vers3.07P", 9, 263, "V3.07P"},
        {"Vers3.30P", 9, 286, "V3.30P"},
        {"Vers4.00P", 9, 287, "V4.00P"},
        {"Vers4.30P", 9, 317, "V4.30P"},
        {"Vers9.00P", 9, 318, "V9.00P"},
        {"Vers9.10P", 9, 328, "V9.10P"},
        {"Vers1.11S ", 10, 329, "V1.11D"},
        {"Vers1.12D", 9, 330, "V1.12D"},
        {"Vers1.30D", 9, 348, "V1.30D"},
        {"Vers2.00D", 9, 349, "V2.00D"},
        {"Vers2.30D", 9, 379, "V2.30D"},
        {"Vers1.00F", 9, 380, "V1.00F"},
        {"Vers1.30F", 9, 410, "V1.30F"},
        {"Vers2.00F", 9, 411, "V2.00F"},
        {"Vers2.05F", 9, 416, "V2.05F"},
        {"Vers2.30F", 9, 441, "V2.30F"},
        {"Vers9.00F", 9, 442, "V9.00F"},
        {"Vers9.10F", 9, 452, "V9.10F"},
        {"TestMode ", 9, 453, "Test Mode"},
        {"Vers1.11S", 9, 454, "Pending"},
        {"Vers1.11Ss", 10, 39, "V1.11S"},
        // the two 1.11 builds look alike in nine characters
        {"Vers1.11Ss", 9, 454, "Pending"},
        {"Vers1.11S ", 9, 454, "Pending"},
        // surplus characters are not looked at
        {"Vers2.05FXYZ", 9, 416, "V2.05F"},
        {"Vers_1.04??", 9, 1, "V1.04"},
        // outside the bands, wrong case, wrong form
        {"vers2.05f", 9, 0, "Unrecognised"},
        {"VERS2.05F", 9, 0, "Unrecognised"},
        {"Vers2.31F", 9, 0, "Unrecognised"},
        {"Vers0.99F", 9, 0, "Unrecognised"},
        {"Vers4.31S", 9, 0, "Unrecognised"},
        {"Vers4.49S", 9, 0, "Unrecognised"},
        {"Vers1.06S", 9, 0, "Unrecognised"},
        {"Vers1.00P", 9, 0, "Unrecognised"},
        {"Vers1.11D", 9, 0, "Unrecognised"},
        {"Vers9.11F", 9, 0, "Unrecognised"},
        {"Vers_1.03", 9, 0, "Unrecognised"},
        {"Vers1.04", 9, 0, "Unrecognised"},
        {"TestMode", 9, 0, "Unrecognised"},
        {"Vers2.05F", 10, 416, "V2.05F"},
        {"", 9, 0, "Unrecognised"},
        {"Vers2.05F", 0, 0, "Unrecognised"},
    };
    // The row name joins reply and count, so 'Vers1.11Ss/9' and 'Vers1.11Ss/10' stay separate
    // rows, and the empty reply gets the name '/9'.
    for (const Row& r : rows)
        QTest::addRow("%s/%d", r.reply, r.count)
            << QByteArray(r.reply) << r.count << r.code << QString::fromLatin1(r.caption);
}

// The code is seeded with 123 first, so a row expecting 0 shows the decoder overwrote it. Every
// row, recognised or not, must return 0, echo the raw reply as status text and queue no notice.
void tst_identity::firmwareDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(int, code);
    QFETCH(QString, caption);

    clsFirmware fw;
    fw.setFWVersion(123);
    QCOMPARE(fw.ReadDecode(reply, int16_t(count)), int16_t(0));
    QCOMPARE(fw.FWVersion(), int16_t(code));
    QCOMPARE(fw.Caption(), caption);
    QCOMPARE(fw.StatusBarText(), QString::fromLatin1(reply));
    QVERIFY(fw.TakeNotices().isEmpty());
}

// Nine characters cannot tell the two 1.11 builds apart, so the first read settles on the pending
// code 454; the later ten-character read of the same reply replaces it with 39, so a pending code
// does not stick.
void tst_identity::pendingVersionIsSettledByTenCharacterRead() {
    clsFirmware fw;
    const QByteArray fromTransponder("Vers1.11Ss");
    fw.ReadDecode(fromTransponder.left(9), 9);
    QCOMPARE(fw.FWVersion(), int16_t(454));
    QCOMPARE(fw.Caption(), QStringLiteral("Pending"));
    fw.ReadDecode(fromTransponder, 10);
    QCOMPARE(fw.FWVersion(), int16_t(39));
    QCOMPARE(fw.Caption(), QStringLiteral("V1.11S"));
}

// A first good read sets 416; the negative count must return 31, keep 416 instead of decoding
// 'Vers1.00F', and queue one error numbered 5 that names ReadDecode.
void tst_identity::firmwareDecodeRejectsNegativeCount() {
    clsFirmware fw;
    fw.ReadDecode("Vers2.05F", 9);
    QCOMPARE(fw.ReadDecode("Vers1.00F", -1), int16_t(31));
    QCOMPARE(fw.FWVersion(), int16_t(416));
    QCOMPARE(fw.TakeNotices(),
             QList<Notice>{Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                                         "ReadDecode (clsFirmware)")});
}

// The trace is the status-bar form of the command: '!V' kept as text, then every later byte as two
// hex digits, each followed by '|'.
void tst_identity::firmwareEncode_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("trace");
    QTest::newRow("nine") << 9 << QStringLiteral("!V|A0|00|00|09|00|00|00|00|00|00|00|00|00|");
    QTest::newRow("ten") << 10 << QStringLiteral("!V|A0|00|00|0A|00|00|00|00|00|00|00|00|00|00|");
}

// The frame is '!' (0x21), 'V' (0x56), 0xA0, two zero bytes, the count, then that many zero bytes,
// so a count of 10 gives 16 bytes. The reply length equals the count, and the same trace lands in
// both the object's status text and the returned command.
void tst_identity::firmwareEncode() {
    QFETCH(int, count);
    QFETCH(QString, trace);

    clsFirmware fw;
    const Encoded command = fw.ReadEncode(int16_t(count));
    QCOMPARE(command.frame, Frame({0x21, 0x56, 0xA0, 0, 0, count}) + QByteArray(count, '\0'));
    QCOMPARE(command.replyLength, int16_t(count));
    QCOMPARE(fw.StatusBarText(), trace);
    QCOMPARE(command.statusText, trace);
}

// Neither -1 nor 256 fits the single count byte; both give an empty frame and one notice. A fresh
// object per count keeps one count's notice out of the other's comparison.
void tst_identity::firmwareEncodeRefusesImpossibleCount() {
    for (int16_t count : {int16_t(-1), int16_t(256)}) {
        clsFirmware fw;
        const Encoded command = fw.ReadEncode(count);
        QVERIFY(command.frame.isEmpty());
        QCOMPARE(fw.TakeNotices(), QList<Notice>{Notice::error(
                                       5, QStringLiteral("Invalid procedure call or argument"),
                                       "ReadEncode (clsFirmware)")});
    }
}

// The Tx firmware read is '!A', three zero bytes, a count byte of 9 and nine zero bytes, while the
// reply length is 8, the length of the replies decoded below. Its status text separates bytes with
// spaces, not '|'.
void tst_identity::txFirmwareEncode() {
    clsFirmware fw;
    const Encoded command = fw.ReadEncodeTxFirmware();
    QCOMPARE(command.frame, Frame({0x21, 0x41, 0, 0, 0, 9}) + QByteArray(9, '\0'));
    QCOMPARE(command.replyLength, int16_t(8));
    QCOMPARE(fw.StatusBarText(), QStringLiteral("!A 00 00 00 09 00 00 00 00 00 00 00 00 00 "));
    QCOMPARE(command.statusText, fw.StatusBarText());
}

// Only the exact eight-character forms TxV2.00F to TxV2.10F are recognised, as codes 1 to 11
// counting up by hundredths (2.05 gives 6). A trailing space, a dropped letter, lower case or an
// empty reply all give 0 and 'Unrecognised'.
void tst_identity::txFirmwareDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first") << QByteArray("TxV2.00F") << 1 << QStringLiteral("Tx V2.00F");
    QTest::newRow("inner") << QByteArray("TxV2.05F") << 6 << QStringLiteral("Tx V2.05F");
    QTest::newRow("last") << QByteArray("TxV2.10F") << 11 << QStringLiteral("Tx V2.10F");
    QTest::newRow("past last") << QByteArray("TxV2.11F") << 0 << QStringLiteral("Unrecognised");
    QTest::newRow("before first") << QByteArray("TxV1.99F") << 0 << QStringLiteral("Unrecognised");
    QTest::newRow("extra char") << QByteArray("TxV2.00F ") << 0 << QStringLiteral("Unrecognised");
    QTest::newRow("short") << QByteArray("TxV2.00") << 0 << QStringLiteral("Unrecognised");
    QTest::newRow("lower case") << QByteArray("txv2.00f") << 0 << QStringLiteral("Unrecognised");
    QTest::newRow("empty") << QByteArray() << 0 << QStringLiteral("Unrecognised");
}

// The code is seeded with 5 so a row expecting 0 shows the decoder cleared it; the raw reply is
// echoed as status text whether or not it was recognised.
void tst_identity::txFirmwareDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, caption);

    clsFirmware fw;
    fw.setTxFWVersion(5);
    QCOMPARE(fw.TxFWReadDecode(reply), int16_t(0));
    QCOMPARE(fw.TxFWVersion(), int16_t(code));
    QCOMPARE(fw.TxCaption(), caption);
    QCOMPARE(fw.StatusBarText(), QString::fromLatin1(reply));
}

// Tx firmware reading is offered from 411 (V2.00F) through 453 (Test Mode); the neighbours 410 and
// 454 stay off, as do 0 and -1.
void tst_identity::txFirmwareEnable_data() {
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("enabled");
    for (int fw : {0, 380, 410, 454, -1})
        QTest::addRow("%d", fw) << fw << false;
    for (int fw : {411, 441, 452, 453})
        QTest::addRow("%d", fw) << fw << true;
}

void tst_identity::txFirmwareEnable() {
    QFETCH(int, fw);
    QFETCH(bool, enabled);
    clsFirmware firmware;
    firmware.setFWVersion(int16_t(fw));
    QCOMPARE(firmware.TxFWEnableOK(), enabled);
}

// Both identity reads are '!R' to bank 0xE0 at address 0x0A with sixteen data bytes, differing
// only in the second address byte: 0x00 for the type number, 0x20 for the serial. Unlike the
// firmware read, neither sets any status text.
void tst_identity::identityEncode() {
    clsGenStatus gs;
    const Encoded type = gs.ReadEncode_TypeNumber();
    QCOMPARE(type.frame, Frame({0x21, 0x52, 0xE0, 0x0A, 0x00, 16}) + QByteArray(16, '\0'));
    QCOMPARE(type.replyLength, int16_t(16));

    const Encoded serial = gs.ReadEncode_SerialNumber();
    QCOMPARE(serial.frame, Frame({0x21, 0x52, 0xE0, 0x0A, 0x20, 16}) + QByteArray(16, '\0'));
    QCOMPARE(serial.replyLength, int16_t(16));
    QCOMPARE(serial.statusText, QString());
    QCOMPARE(gs.StatusBarText(), QString());
}

// The decoder takes at most count bytes, then strips spaces from both ends: 'AB  CD' with count 4
// keeps 'AB  ' and trims it to 'AB'. A reply shorter than the count is taken whole, and a zero
// count gives an empty string.
void tst_identity::identityDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << QByteArray("5130-02-01      ") << 16 << QStringLiteral("5130-02-01");
    QTest::newRow("both ends") << QByteArray("  A 1  ") << 16 << QStringLiteral("A 1");
    QTest::newRow("surplus ignored")
        << QByteArray("ABCDEFGHIJKLMNOPQRS") << 16 << QStringLiteral("ABCDEFGHIJKLMNOP");
    QTest::newRow("count cuts spaces") << QByteArray("AB  CD") << 4 << QStringLiteral("AB");
    QTest::newRow("short reply") << QByteArray("AB") << 16 << QStringLiteral("AB");
    QTest::newRow("only spaces") << QByteArray(16, ' ') << 16 << QString();
    // only spaces are trimmed; control and high bytes are kept as read
    QTest::newRow("tab kept") << QByteArray("\t5130\t") << 16 << QStringLiteral("\t5130\t");
    // Bytes above 0x7F map one to one onto Latin-1 characters, so 0xE9 becomes U+00E9.
    QTest::newRow("high bytes") << QByteArray("\xE9\xFF") << 16 << QStringLiteral(u"\u00E9\u00FF");
    QTest::newRow("zero count") << QByteArray("5130") << 0 << QString();
}

// The same reply goes through both decoders in turn; checking that SerialNumber is still empty
// between them shows each decode writes only its own field.
void tst_identity::identityDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(QString, expected);

    clsGenStatus gs;
    QCOMPARE(gs.ReadDecode_TypeNumber(reply, int16_t(count)), int16_t(0));
    QCOMPARE(gs.TypeNumber(), expected);
    QCOMPARE(gs.SerialNumber(), QString());
    QCOMPARE(gs.ReadDecode_SerialNumber(reply, int16_t(count)), int16_t(0));
    QCOMPARE(gs.SerialNumber(), expected);
    QCOMPARE(gs.StatusBarText(), QString());
}

// After good reads of both fields, negative counts must return 31, keep 5130 and 0042, and queue
// one error per call, in call order, each naming its own method.
void tst_identity::identityDecodeRejectsNegativeCount() {
    clsGenStatus gs;
    gs.ReadDecode_TypeNumber("5130", 16);
    gs.ReadDecode_SerialNumber("0042", 16);
    QCOMPARE(gs.ReadDecode_TypeNumber("9999", -1), int16_t(31));
    QCOMPARE(gs.ReadDecode_SerialNumber("9999", -5), int16_t(31));
    QCOMPARE(gs.TypeNumber(), QStringLiteral("5130"));
    QCOMPARE(gs.SerialNumber(), QStringLiteral("0042"));
    const QString badCount = QStringLiteral("Invalid procedure call or argument");
    const QList<Notice> expected{
        Notice::error(5, badCount, "ReadDecode_TypeNumber (clsGenStatus)"),
        Notice::error(5, badCount, "ReadDecode_SerialNumber (clsGenStatus)"),
    };
    QCOMPARE(gs.TakeNotices(), expected);
}

// Identity reads are offered for codes 380 to 452, the F builds in the decode table; 379, 453
// (Test Mode), 454 (Pending) and -380 stay off.
void tst_identity::identityEnable_data() {
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("enabled");
    for (int fw : {0, 1, 379, 453, 454, -380})
        QTest::addRow("%d", fw) << fw << false;
    for (int fw : {380, 416, 452})
        QTest::addRow("%d", fw) << fw << true;
}

void tst_identity::identityEnable() {
    QFETCH(int, fw);
    QFETCH(bool, enabled);
    QCOMPARE(clsGenStatus().EnableOK(int16_t(fw)), enabled);
}

VUZ_TEST_APPLESS_MAIN(tst_identity)
#include "tst_identity.moc"
