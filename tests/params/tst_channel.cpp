/*
 * Exercises clsChannel through its public methods: channel lookup by number, table and firmware
 * code, choice of table and enable rules per firmware, building read and write command frames,
 * decoding replies into stored channels and read/write flags, parsing typed channel text, and
 * formatting labels. Most tests build a fresh clsChannel. Several first put a known record or a
 * success into it, so a later call is seen to overwrite or keep it. Errors are observed through
 * the notices TakeNotices returns and through StatusBarText, which the successful encodes and
 * decodes update.
 */
#include "NoticeCompare.h"
#include "params/clsChannel.h"
#include "support/Bytes.h"

#include <QtTest>

namespace {

// The four frequencies a lookup fills in, in ChannelRecord order Int1, Int2, Reply1, Reply2. They
// are grouped so each lookUp row reads as one brace list.
struct Freqs {
    int int1, int2, reply1, reply2;
};

} // namespace

Q_DECLARE_METATYPE(QVector<int16_t>)

class tst_channel : public QObject {
    Q_OBJECT

private slots:
    void mainTableKinds();
    void lookUp_data();
    void lookUp();
    void numberOutsideTableKeepsFrequencies();
    void tableChoice_data();
    void tableChoice();
    void enable_data();
    void enable();

    void readEncode_data();
    void readEncode();
    void encodeRejectsUnknownParameter();
    void readDecode_data();
    void readDecode();
    void readDecodeStatusText();
    void nonDecimalReplyChangesNothing();

    void writeEncode_data();
    void writeEncode();
    void writeEncodeRefusesUnwritableChannel_data();
    void writeEncodeRefusesUnwritableChannel();
    void writeDecode_data();
    void writeDecode();

    void getChannelNumber_data();
    void getChannelNumber();
    void validCheckNotSet();
    void validCheckReportsBadSetting();
    void isHPRChannel_data();
    void isHPRChannel();
    void mainWindowChannelList();
    void formatChannelLabel_data();
    void formatChannelLabel();
    void flagIndexOutOfRange();
    void testChannelListIsCopied();
};

// Every number of the main table against the documented channel lists.
void tst_channel::mainTableKinds() {
    // Fourteen HPR300 numbers: 1 to 9 and 11, 22, 33, 44, 55.
    const QList<int> hpr300 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 22, 33, 44, 55};
    // Seventeen listed numbers plus 88 to 99 make 29 illegal numbers. With 0 as endcap-only and
    // the 14 HPR300 numbers, that leaves 56 HPR400 numbers, which the final count checks.
    QList<int> illegal = {10, 19, 20, 29, 30, 39, 40, 49, 50, 59, 60, 66, 69, 70, 77, 79, 80};
    for (int n = 88; n <= 99; ++n)
        illegal.append(n);

    clsChannel ch;
    int hpr400 = 0;
    for (int n = 0; n <= 99; ++n) {
        // Firmware 0 lies outside the Vendrakos band 90 to 328 and the decade band 380 to 452
        // tested in lookUp, so each number shows its plain main-table kind.
        ch.LookUpChannel(int16_t(n), ChannelTable::Main, 0);
        const ChannelRecord& r = ch.Record();
        QCOMPARE(r.Number, int16_t(n));
        int32_t expected = FreqTypes::HPR400;
        if (n == 0)
            expected = FreqTypes::EndcapOnly;
        else if (hpr300.contains(n))
            expected = FreqTypes::HPR300;
        else if (illegal.contains(n))
            expected = FreqTypes::Illegal;
        QVERIFY2(r.FreqType == expected, qPrintable(QString::number(n)));
        // HPR400 entries need all four frequencies set. HPR300 entries are left out of the
        // frequency check because their Int2 is 0 (see the lookUp rows). Every other kind must
        // carry all zeros.
        if (expected == FreqTypes::HPR400) {
            ++hpr400;
            QVERIFY(r.Int1 > 0 && r.Int2 > 0 && r.Reply1 > 0 && r.Reply2 > 0);
        } else if (expected != FreqTypes::HPR300) {
            QCOMPARE(r.Int1 + r.Int2 + r.Reply1 + r.Reply2, 0);
        }
    }
    QCOMPARE(hpr400, 56);
}

void tst_channel::lookUp_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("freqType");
    QTest::addColumn<QList<int>>("freqs");

    struct Row {
        const char* name;
        int number, table, fw, freqType;
        Freqs f;
    };
    // Rows 12 and 21 swap the same Int1 and Int2 values, 21000 and 21500, and rows 78 and 87 swap
    // 24000 and 24500. Their reply values differ, so each row pins all four numbers.
    const Row rows[] = {
        {"endcap only", 0, 1, 0, 8, {0, 0, 0, 0}},
        {"HPR300 first", 1, 1, 0, 4, {20492, 0, 29762, 32468}},
        {"HPR300 9", 9, 1, 0, 4, {26042, 0, 29070, 28409}},
        {"HPR300 11", 11, 1, 0, 4, {21552, 0, 27173, 32468}},
        {"HPR300 55", 55, 1, 0, 4, {26455, 0, 32468, 31250}},
        {"HPR400 12 odd X", 12, 1, 0, 5, {21000, 21500, 29250, 29750}},
        {"HPR400 21 even X", 21, 1, 0, 5, {21500, 21000, 28500, 29000}},
        {"HPR400 15", 15, 1, 0, 5, {21000, 23000, 30750, 27250}},
        {"HPR400 78", 78, 1, 0, 5, {24000, 24500, 28250, 30750}},
        {"HPR400 87", 87, 1, 0, 5, {24500, 24000, 27500, 28000}},
        {"HPR400 84 dual table", 84, 2, 0, 5, {24500, 22500, 30000, 28500}},
        {"66 illegal", 66, 1, 0, 0, {0, 0, 0, 0}},
        // Vendrakos override, firmware 90 to 328, tables 1 and 2
        {"19 fw 89", 19, 1, 89, 0, {0, 0, 0, 0}},
        {"19 fw 90", 19, 1, 90, 6, {0, 0, 0, 0}},
        {"99 fw 328", 99, 2, 328, 6, {0, 0, 0, 0}},
        {"66 fw 200", 66, 1, 200, 6, {0, 0, 0, 0}},
        {"10 fw 329", 10, 1, 329, 0, {0, 0, 0, 0}},
        {"HPR400 untouched fw 200", 12, 1, 200, 5, {21000, 21500, 29250, 29750}},
        {"0 untouched fw 200", 0, 1, 200, 8, {0, 0, 0, 0}},
        // decade override, firmware 380 to 452, table 1 only
        {"10 fw 379", 10, 1, 379, 0, {0, 0, 0, 0}},
        {"10 fw 380", 10, 1, 380, 10, {0, 0, 0, 0}},
        {"90 fw 452", 90, 1, 452, 10, {0, 0, 0, 0}},
        {"20 fw 453", 20, 1, 453, 0, {0, 0, 0, 0}},
        {"20 fw 400 dual table", 20, 2, 400, 0, {0, 0, 0, 0}},
        {"19 fw 400", 19, 1, 400, 0, {0, 0, 0, 0}},
        {"0 fw 400", 0, 1, 400, 8, {0, 0, 0, 0}},
        // small table
        {"small 0", 0, 3, 0, 0, {0, 0, 0, 0}},
        {"small 3", 3, 3, 0, 4, {22124, 0, 31250, 30488}},
        {"small 1 fw 350", 1, 3, 350, 4, {20492, 0, 29762, 32468}},
        // no table: an unknown channel, not a leftover of the previous lookup
        {"no table", 12, 11, 20, 11, {0, 0, 0, 0}},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.number << r.table << r.fw << r.freqType
                              << QList<int>{r.f.int1, r.f.int2, r.f.reply1, r.f.reply2};
}

void tst_channel::lookUp() {
    QFETCH(int, number);
    QFETCH(int, table);
    QFETCH(int, fw);
    QFETCH(int, freqType);
    QFETCH(QList<int>, freqs);

    clsChannel ch;
    ch.LookUpChannel(55, ChannelTable::Main, 0); // leave something to overwrite
    ch.LookUpChannel(int16_t(number), int16_t(table), int16_t(fw));
    const ChannelRecord& r = ch.Record();
    QCOMPARE(r.Number, int16_t(number));
    QCOMPARE(r.FreqType, freqType);
    // ChanType must agree with the record's FreqType, so both report the kind found by the latest
    // lookup.
    QCOMPARE(ch.ChanType(), freqType);
    QCOMPARE((QList<int>{r.Int1, r.Int2, r.Reply1, r.Reply2}), freqs);
}

// Numbers beyond a table's range mark the record Illegal but keep the Number and frequencies of
// the earlier lookup of 12. The ranges are 100 or -1 in the main table, 4 or -1 in the small
// table, and 255 in table 2. The table-11 case in lookUp differs: it clears them.
void tst_channel::numberOutsideTableKeepsFrequencies() {
    const struct { int number, table; } cases[] = {{100, 1}, {-1, 1}, {4, 3}, {-1, 3}, {255, 2}};
    for (const auto& c : cases) {
        clsChannel ch;
        ch.LookUpChannel(12, ChannelTable::Main, 0);
        ch.LookUpChannel(int16_t(c.number), int16_t(c.table), 200);
        const ChannelRecord& r = ch.Record();
        QCOMPARE(r.FreqType, FreqTypes::Illegal);
        QCOMPARE(r.Number, int16_t(12));
        QCOMPARE(r.Int1, int16_t(21000));
        QCOMPARE(r.Reply2, int16_t(29750));
    }
}

// Each row is kind, firmware, expected table and expected highest number. Kind 1 uses table 1
// except from 329 to 379, where it gets table 3 with numbers up to 3. Kind 3 uses table 3 at 350
// and table 1 at 400. Kind 2 gets table 2 only in the bands 38 to 194, 199 to 328 and at 453.
// Everything else, including kinds 0 and 4, falls to table 11 with a maximum of 0.
void tst_channel::tableChoice_data() {
    QTest::addColumn<int>("chanType");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("maxElement");
    const int rows[][4] = {
        {1, 0, 1, 99},   {1, 328, 1, 99}, {1, 329, 3, 3},  {1, 379, 3, 3},  {1, 380, 1, 99},
        {3, 350, 3, 3},  {3, 400, 1, 99}, {2, 37, 11, 0},  {2, 38, 2, 99},  {2, 194, 2, 99},
        {2, 195, 11, 0}, {2, 198, 11, 0}, {2, 199, 2, 99}, {2, 328, 2, 99}, {2, 329, 11, 0},
        {2, 452, 11, 0}, {2, 453, 2, 99}, {2, 20, 11, 0},  {0, 200, 11, 0}, {4, 200, 11, 0},
    };
    for (const auto& r : rows)
        QTest::addRow("kind %d fw %d", r[0], r[1]) << r[0] << r[1] << r[2] << r[3];
}

void tst_channel::tableChoice() {
    QFETCH(int, chanType);
    QFETCH(int, fw);
    QFETCH(int, table);
    QFETCH(int, maxElement);
    QCOMPARE(clsChannel::SelectChannelTable(int16_t(chanType), int16_t(fw)), int16_t(table));
    QCOMPARE(clsChannel::GetMaxElement(int16_t(chanType), int16_t(fw)), int16_t(maxElement));
}

// Columns give EnableOK for kinds 1, 2 and 3. They follow the EndcapChannel, DualModeChannel and
// SerialLinkChannel capability bands: firmware 380 allows only the serial link, 454 only the
// endcap, and 0 none.
void tst_channel::enable_data() {
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("endcap");
    QTest::addColumn<bool>("dual");
    QTest::addColumn<bool>("serial");
    struct Row {
        int fw;
        bool e, d, s;
    };
    const Row rows[] = {
        {0, false, false, false},  {1, true, false, false},   {3, true, false, false},
        {4, true, true, true},     {34, true, true, true},    {35, true, false, false},
        {37, true, false, false},  {38, true, true, false},   {39, true, true, true},
        {194, true, true, true},   {195, true, false, false}, {198, true, false, false},
        {199, true, true, true},   {379, true, true, true},   {380, false, false, true},
        {452, false, false, true}, {453, true, true, true},   {454, true, false, false},
        {-5, true, false, false},
    };
    for (const Row& r : rows)
        QTest::addRow("%d", r.fw) << r.fw << r.e << r.d << r.s;
}

void tst_channel::enable() {
    QFETCH(int, fw);
    QFETCH(bool, endcap);
    QFETCH(bool, dual);
    QFETCH(bool, serial);
    clsChannel ch;
    QCOMPARE(ch.EnableOK(int16_t(fw), 1), endcap);
    QCOMPARE(ch.EnableOK(int16_t(fw), 2), dual);
    QCOMPARE(ch.EnableOK(int16_t(fw), 3), serial);
    // Kinds outside 1 to 3 are never enabled, whatever the firmware.
    QCOMPARE(ch.EnableOK(int16_t(fw), 0), false);
    QCOMPARE(ch.EnableOK(int16_t(fw), 4), false);
}

// rx is the reply length the command expects: three bytes for the endcap read and one for the
// other two. The status text repeats the frame, first two bytes as characters, then each further
// byte as two upper-case hex digits and a space. The dual-mode and serial-link frames differ only
// in their fifth byte.
void tst_channel::readEncode_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("rx");
    QTest::addColumn<QString>("status");
    QTest::newRow("endcap") << 1 << Bytes({0x21, 0x50, 0, 0, 0, 3, 0, 0, 0}) << 3
                            << QStringLiteral("!P 00 00 00 03 00 00 00 ");
    QTest::newRow("dual mode") << 2 << Bytes({0x21, 0x52, 0xA0, 0x04, 0x07, 1, 0}) << 1
                               << QStringLiteral("!R A0 04 07 01 00 ");
    QTest::newRow("serial link") << 3 << Bytes({0x21, 0x52, 0xA0, 0x04, 0x08, 1, 0}) << 1
                                 << QStringLiteral("!R A0 04 08 01 00 ");
}

void tst_channel::readEncode() {
    QFETCH(int, param);
    QFETCH(QByteArray, frame);
    QFETCH(int, rx);
    QFETCH(QString, status);
    clsChannel ch;
    const Encoded command = ch.ReadEncode(int16_t(param));
    QCOMPARE(command.frame, frame);
    QCOMPARE(command.replyLength, int16_t(rx));
    QCOMPARE(ch.StatusBarText(), status);
    QCOMPARE(command.statusText, status);
    // A valid parameter raises no notice.
    QVERIFY(ch.TakeNotices().isEmpty());
}

// ReadEncode accepts only 1 to 3, and WriteEncode rejects 1 as well as 4. Each rejected call
// returns an empty frame with reply length 0 and one warning, so three reads and two writes give
// five notices in call order. The status text stays empty because no frame was built.
void tst_channel::encodeRejectsUnknownParameter() {
    clsChannel ch;
    for (int16_t param : {int16_t(0), int16_t(4), int16_t(-1)}) {
        const Encoded command = ch.ReadEncode(param);
        QVERIFY(command.frame.isEmpty());
        QCOMPARE(command.replyLength, int16_t(0));
    }
    for (int16_t param : {int16_t(1), int16_t(4)}) {
        const Encoded command = ch.WriteEncode(param, true);
        QVERIFY(command.frame.isEmpty());
        QCOMPARE(command.replyLength, int16_t(0));
    }
    const QString title = QStringLiteral("Channel Parameter Error");
    const Notice read = Notice::message(
        title, QStringLiteral("Invalid Parameter in clsChannel's Sub ReadEncode()."),
        MsgIcon::Warning);
    const Notice write = Notice::message(
        title, QStringLiteral("Invalid Parameter in clsChannels's Sub WriteEncode()."),
        MsgIcon::Warning);
    QCOMPARE(ch.TakeNotices(), (QList<Notice>{read, read, read, write, write}));
    QCOMPARE(ch.StatusBarText(), QString());
}

// Rows give reply, kind, firmware, expected return code, stored channel and resulting kind. Each
// reply byte is read as two decimal digits, so 0x12 stores 12; 0xFF on a dual-mode channel stores
// 255, its not-set value. The endcap reply uses its third byte. A nonzero code still stores the
// number: 16 comes with kind 0, and 17 rejects channel 0 on the serial link while dual mode
// accepts it.
void tst_channel::readDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("chanType");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("freqType");

    struct Row {
        const char* name;
        QByteArray reply;
        int chanType, fw, code, channel, freqType;
    };
    const Row rows[] = {
        {"dual FF not set", Bytes({0xFF}), 2, 200, 0, 255, 9},
        {"dual 0x12", Bytes({0x12}), 2, 200, 0, 12, 5},
        {"dual 0x05", Bytes({0x05}), 2, 200, 0, 5, 4},
        {"dual 0x19 fw 200", Bytes({0x19}), 2, 200, 0, 19, 6},
        {"dual 0x66 fw 40", Bytes({0x66}), 2, 40, 16, 66, 0},
        {"dual 0x00 endcap kind", Bytes({0x00}), 2, 200, 0, 0, 8},
        {"dual without table", Bytes({0x12}), 2, 20, 0, 12, 11},
        {"serial 00 main table", Bytes({0x00}), 3, 400, 17, 0, 8},
        {"serial 00 fw 200", Bytes({0x00}), 3, 200, 17, 0, 8},
        {"serial 00 small table", Bytes({0x00}), 3, 350, 16, 0, 0},
        {"serial 03 small table", Bytes({0x03}), 3, 329, 0, 3, 4},
        {"serial 04 small table", Bytes({0x04}), 3, 379, 16, 4, 0},
        {"serial 19 fw 400", Bytes({0x19}), 3, 400, 16, 19, 0},
        {"serial 19 fw 200", Bytes({0x19}), 3, 200, 0, 19, 6},
        {"serial 20 fw 400", Bytes({0x20}), 3, 400, 0, 20, 10},
        {"serial 20 fw 200", Bytes({0x20}), 3, 200, 0, 20, 6},
        {"serial 0x12 surplus", Bytes({0x12, 0x99}), 3, 400, 0, 12, 5},
        {"endcap last of three", Bytes({0x44, 0x1A, 0x55}), 1, 200, 0, 55, 4},
        {"endcap 0", Bytes({0x00, 0x00, 0x00}), 1, 200, 0, 0, 8},
        {"endcap 0x99 fw 0", Bytes({0x00, 0x00, 0x99}), 1, 0, 16, 99, 0},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.reply << r.chanType << r.fw << r.code << r.channel << r.freqType;
}

void tst_channel::readDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, chanType);
    QFETCH(int, fw);
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(int, freqType);

    clsChannel ch;
    // Each flag starts at the opposite of the expected result, true when the code should fail, so
    // the comparisons below only pass if ReadDecode changed it.
    ch.setReadOK(int16_t(chanType), code != 0); // the decode must set both flags itself
    ch.setOKToWrite(int16_t(chanType), code != 0);
    QCOMPARE(ch.ReadDecode(reply, int16_t(chanType), int16_t(fw)), int16_t(code));
    // Each kind has its own stored channel: 1 the endcap, 2 dual mode, 3 the serial link.
    const int16_t stored = chanType == 1   ? ch.EndcapChan()
                           : chanType == 2 ? ch.DualModeChan()
                                           : ch.RS232Chan();
    QCOMPARE(stored, int16_t(channel));
    QCOMPARE(ch.ChanType(), freqType);
    QCOMPARE(ch.ReadOK(int16_t(chanType)), code == 0);
    QCOMPARE(ch.OKToWrite(int16_t(chanType)), code == 0);
    QVERIFY(ch.TakeNotices().isEmpty());
}

// The status text lists only the bytes the kind consumes, as hex pairs with spaces: three for the
// endcap and one for the serial link. The trailing 0x77 and 0x12 never appear.
void tst_channel::readDecodeStatusText() {
    clsChannel ch;
    ch.ReadDecode(Bytes({0x0A, 0x1B, 0x12, 0x77}), 1, 200);
    QCOMPARE(ch.StatusBarText(), QStringLiteral("0A 1B 12 "));
    ch.ReadDecode(Bytes({0x07, 0x12}), 3, 200);
    QCOMPARE(ch.StatusBarText(), QStringLiteral("07 "));
}

// A reply that is not two decimal digits returns 19 and leaves everything as the earlier good
// decode set it. Examples are 0x1A, 0x0B, 0xFF outside dual mode, an empty reply, or an endcap
// reply too short or ending in 0xA0. Unlike codes 16 and 17, a 19 keeps ReadOK true.
void tst_channel::nonDecimalReplyChangesNothing() {
    const struct {
        QByteArray reply;
        int chanType;
    } cases[] = {
        {Bytes({0x1A}), 3},       {Bytes({0xFF}), 3},
        {Bytes({0xFF}), 1},       {Bytes({0x0B}), 2},
        {QByteArray(), 3},        {QByteArray(), 2},
        {Bytes({0x12, 0x12}), 1}, {Bytes({0x12, 0x12, 0xA0}), 1},
    };
    for (const auto& c : cases) {
        clsChannel ch;
        QCOMPARE(ch.ReadDecode(Bytes({0x05, 0x05, 0x05}), int16_t(c.chanType), 200), int16_t(0));
        const QString status = ch.StatusBarText();
        QCOMPARE(ch.ReadDecode(c.reply, int16_t(c.chanType), 200), int16_t(19));
        // Only the tested kind's channel was set to 5 and the others stay 0, so a sum of 5 shows
        // the failed decode stored nothing.
        QCOMPARE(ch.EndcapChan() + ch.DualModeChan() + ch.RS232Chan(), 5);
        QVERIFY(ch.ReadOK(int16_t(c.chanType)));
        QCOMPARE(ch.ChanType(), FreqTypes::HPR300);
        QCOMPARE(ch.StatusBarText(), status);
    }
}

// The value byte carries the channel as two decimal digits, as the decoder reads it: 12 goes out
// as 0x12, 99 as 0x99, and dual-mode 255, its not-set value, as 0xFF.
void tst_channel::writeEncode_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("serial 7") << 3 << 7 << Bytes({0x21, 0x46, 0, 0, 0, 1, 0x07});
    QTest::newRow("serial 12") << 3 << 12 << Bytes({0x21, 0x46, 0, 0, 0, 1, 0x12});
    QTest::newRow("serial 0") << 3 << 0 << Bytes({0x21, 0x46, 0, 0, 0, 1, 0x00});
    QTest::newRow("serial 99") << 3 << 99 << Bytes({0x21, 0x46, 0, 0, 0, 1, 0x99});
    QTest::newRow("dual 255") << 2 << 255 << Bytes({0x21, 0x57, 0xA0, 0x04, 0x07, 1, 0xFF});
    QTest::newRow("dual 87") << 2 << 87 << Bytes({0x21, 0x57, 0xA0, 0x04, 0x07, 1, 0x87});
    QTest::newRow("dual 5") << 2 << 5 << Bytes({0x21, 0x57, 0xA0, 0x04, 0x07, 1, 0x05});
}

void tst_channel::writeEncode() {
    QFETCH(int, param);
    QFETCH(int, value);
    QFETCH(QByteArray, frame);
    // For these channels toEEPROM changes nothing in the frame; both values must give the same
    // bytes.
    for (bool toEEPROM : {true, false}) {
        clsChannel ch;
        // Only the channel named by param takes the row's value; the other holds 1, a plain valid
        // number.
        ch.setRS232Chan(param == 3 ? int16_t(value) : 1);
        ch.setDualModeChan(param == 2 ? int16_t(value) : 1);
        const Encoded command = ch.WriteEncode(int16_t(param), toEEPROM);
        QCOMPARE(command.frame, frame);
        QCOMPARE(command.replyLength, int16_t(1));
        // The expected text is the two header bytes as characters, a space, then the remaining
        // bytes in upper-case hex, each followed by a space. For serial 7 that is "!F 00 00 00 01
        // 07 ".
        const QString status =
            QStringLiteral("%1 %2 ").arg(QString::fromLatin1(frame.left(2)),
                                         QString::fromLatin1(frame.mid(2).toHex(' ').toUpper()));
        QCOMPARE(ch.StatusBarText(), status);
        QCOMPARE(command.statusText, status);
    }
}

// -1 is the windows' "not read"; it must never go out as channel 0.
void tst_channel::writeEncodeRefusesUnwritableChannel_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("value");
    // Serial-link numbers above 99 are refused. Dual mode refuses 254 but accepts 255 (see
    // writeEncode).
    QTest::newRow("serial not read") << 3 << -1;
    QTest::newRow("serial 100") << 3 << 100;
    QTest::newRow("serial 255") << 3 << 255;
    QTest::newRow("dual not read") << 2 << -1;
    QTest::newRow("dual 254") << 2 << 254;
}

void tst_channel::writeEncodeRefusesUnwritableChannel() {
    QFETCH(int, param);
    QFETCH(int, value);
    clsChannel ch;
    // Both channels get the value, so whichever param is encoded sees it.
    ch.setRS232Chan(int16_t(value));
    ch.setDualModeChan(int16_t(value));
    const Encoded command = ch.WriteEncode(int16_t(param), true);
    QVERIFY(!command.valid());
    QCOMPARE(command.replyLength, int16_t(0));
    QCOMPARE(ch.TakeNotices(),
             QList<Notice>{Notice::error(5, QStringLiteral("Invalid procedure call or argument"),
                                         "WriteEncode (clsChannel)")});
}

// count is how many reply bytes WriteDecode looks at. Success needs exactly "?" once spaces are
// trimmed, so "?X" passes with count 1 and fails with count 2, and a tab is not trimmed. On
// failure the status shows the first byte in hex without a leading zero, even when count is 0. An
// empty reply leaves the status empty.
void tst_channel::writeDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    QTest::newRow("ack") << QByteArray("?") << 1 << 0 << QStringLiteral("?");
    QTest::newRow("ack with spaces") << QByteArray(" ? ") << 3 << 0 << QStringLiteral("?");
    QTest::newRow("surplus ignored") << QByteArray("?X") << 1 << 0 << QStringLiteral("?");
    QTest::newRow("surplus counted") << QByteArray("?X") << 2 << 21 << QStringLiteral("3F");
    QTest::newRow("wrong") << QByteArray("X") << 1 << 21 << QStringLiteral("58");
    QTest::newRow("no padding") << Bytes({0x05}) << 1 << 21 << QStringLiteral("5");
    QTest::newRow("tab not trimmed") << QByteArray("\t?") << 2 << 21 << QStringLiteral("9");
    QTest::newRow("empty") << QByteArray() << 1 << 21 << QString();
    QTest::newRow("zero count") << QByteArray("?") << 0 << 21 << QStringLiteral("3F");
}

void tst_channel::writeDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(int, code);
    QFETCH(QString, status);
    clsChannel ch;
    if (code != 0)
        ch.WriteDecode("?", 1); // a previous success must not linger
    QCOMPARE(ch.WriteDecode(reply, int16_t(count)), int16_t(code));
    // WriteOK follows the result of the latest WriteDecode.
    QCOMPARE(ch.WriteOK(), code == 0);
    QCOMPARE(ch.StatusBarText(), status);
}

void tst_channel::getChannelNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chanType");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("freqType");
    QTest::addColumn<QList<int>>("freqs");

    const QList<int> b12 = {21000, 21500, 29250, 29750};
    const QList<int> untouched = {-1, -1, -1, -1};
    // A single leading B (either case), H or V is accepted, and surrounding spaces are trimmed.
    QTest::newRow("B12") << "B12" << 3 << 0 << 0 << 12 << 5 << b12;
    QTest::newRow("b12") << "b12" << 3 << 0 << 0 << 12 << 5 << b12;
    QTest::newRow("spaces") << "  12 " << 3 << 0 << 0 << 12 << 5 << b12;
    QTest::newRow("H05") << "H05" << 3 << 0 << 0 << 5 << 4 << QList<int>{23364, 0, 32468, 31847};
    // At most four digits are read. 1234 lies outside the table, so the record stays Illegal but
    // keeps the frequencies of the earlier lookup of 12, and those are what come out.
    QTest::newRow("four digits") << "12345" << 3 << 0 << 0 << 1234 << 0 << b12;
    // Scanning stops at the first non-digit, so "1B2" gives 1 and "12.5" gives 12.
    QTest::newRow("letter ends") << "1B2" << 3 << 0 << 0 << 1 << 4
                                 << QList<int>{20492, 0, 29762, 32468};
    QTest::newRow("point ends") << "12.5" << 3 << 0 << 0 << 12 << 5 << b12;
    // A failed scan returns 15 and writes none of the outputs.
    QTest::newRow("two letters") << "BB12" << 3 << 0 << 15 << -1 << -1 << untouched;
    QTest::newRow("other letter") << "x12" << 3 << 0 << 15 << -1 << -1 << untouched;
    QTest::newRow("empty") << "" << 3 << 0 << 15 << -1 << -1 << untouched;
    QTest::newRow("letter only") << "V" << 3 << 0 << 15 << -1 << -1 << untouched;
    // Dual-mode 255 is its not-set value: the number comes back, but the kind and frequencies stay
    // untouched.
    QTest::newRow("dual 255") << "255" << 2 << 200 << 0 << 255 << -1 << untouched;
    QTest::newRow("dual 255 spaced") << " 255 " << 2 << 200 << 0 << 255 << -1 << untouched;
    QTest::newRow("V19 fw 200") << "V19" << 3 << 200 << 0 << 19 << 6 << QList<int>{0, 0, 0, 0};
    QTest::newRow("small table") << "B3" << 3 << 350 << 0 << 3 << 4
                                 << QList<int>{22124, 0, 31250, 30488};
}

void tst_channel::getChannelNumber() {
    QFETCH(QString, text);
    QFETCH(int, chanType);
    QFETCH(int, fw);
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(int, freqType);
    QFETCH(QList<int>, freqs);

    clsChannel ch;
    ch.LookUpChannel(12, ChannelTable::Main, 0); // the record a failed scan leaves behind
    // Outputs start at -1 so each row can tell untouched outputs from written ones. The
    // frequencies come back as float and are truncated to int for the comparison.
    int16_t outNumber = -1, outType = -1;
    float i1 = -1, i2 = -1, r1 = -1, r2 = -1;
    QCOMPARE(ch.GetChannelNumber(text, int16_t(chanType), int16_t(fw), outNumber, outType, i1, i2,
                                 r1, r2, 0),
             int16_t(code));
    QCOMPARE(outNumber, int16_t(number));
    QCOMPARE(outType, int16_t(freqType));
    QCOMPARE((QList<int>{int(i1), int(i2), int(r1), int(r2)}), freqs);
}

void tst_channel::validCheckNotSet() {
    clsChannel ch;
    // Dual mode accepts "Not Set" with surrounding spaces, even at firmware 20 where it has no
    // table. It stores 255 and the DualModeNotSet kind and sets both flags.
    QCOMPARE(ch.ValidCheck(" Not Set ", 2, 20), int16_t(0));
    QCOMPARE(ch.DualModeChan(), int16_t(255));
    QCOMPARE(ch.ChanType(), FreqTypes::DualModeNotSet);
    QVERIFY(ch.ReadOK(2) && ch.OKToWrite(2));

    // Only the dual-mode channel has a "not set" value.
    QCOMPARE(ch.ValidCheck("Not Set", 3, 200), int16_t(16));
    QCOMPARE(ch.ValidCheck("255", 3, 200), int16_t(16));
    // The refused 255 is still stored for the serial link, while both of its flags end false.
    QCOMPARE(ch.RS232Chan(), int16_t(255));
    QVERIFY(!ch.ReadOK(3) && !ch.OKToWrite(3));
    QCOMPARE(ch.ValidCheck("255", 1, 200), int16_t(16));
}

void tst_channel::validCheckReportsBadSetting() {
    clsChannel ch;
    // Kinds outside 0 to 3 return FaultReported and raise one subscript notice each.
    QCOMPARE(ch.ValidCheck("12", 4, 200), clsChannel::FaultReported);
    QCOMPARE(ch.ValidCheck("12", -1, 200), clsChannel::FaultReported);
    const Notice fault = SubscriptNotice("ValidCheckErrorHandler (clsChannel)");
    QCOMPARE(ch.TakeNotices(), (QList<Notice>{fault, fault}));
    // index 0 exists though no setting uses it
    QCOMPARE(ch.ValidCheck("12", 0, 200), int16_t(0));
    QVERIFY(ch.ReadOK(0));
    // Index 0 gets its ReadOK flag, but no stored channel changes; all three start at 0.
    QCOMPARE(ch.EndcapChan() + ch.DualModeChan() + ch.RS232Chan(), 0);
}

void tst_channel::isHPRChannel_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("vendrakos");
    QTest::addColumn<int>("fw");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("hpr300Id");
    QTest::addColumn<QString>("postfix");
    // IsHPRChannel writes only the outputs it has a value for, so "unchanged" marks outputs left
    // alone. Channel 0 passes with no prefix. HPR300 and HPR400 numbers get B, and only 11 to 55
    // get an HPR300 name. 19 passes only at firmware 200 with the Vendrakos flag, getting V and a
    // postfix.
    const QString u = QStringLiteral("unchanged");
    QTest::newRow("11") << 11 << false << 0 << true << "B"
                        << " (Square)" << u;
    QTest::newRow("22") << 22 << false << 0 << true << "B"
                        << " (Circle)" << u;
    QTest::newRow("33") << 33 << false << 0 << true << "B"
                        << " (Delta)" << u;
    QTest::newRow("44") << 44 << false << 0 << true << "B"
                        << " (X)" << u;
    QTest::newRow("55") << 55 << false << 0 << true << "B"
                        << " (Y)" << u;
    QTest::newRow("1") << 1 << false << 0 << true << "B" << u << u;
    QTest::newRow("12") << 12 << false << 0 << true << "B" << u << u;
    QTest::newRow("0") << 0 << false << 0 << true << u << u << u;
    QTest::newRow("66") << 66 << false << 0 << false << u << u << u;
    QTest::newRow("19 fw 200") << 19 << false << 200 << false << u << u << u;
    QTest::newRow("19 fw 200 with V") << 19 << true << 200 << true << "V" << u << "  V'kos";
    QTest::newRow("19 fw 0 with V") << 19 << true << 0 << false << u << u << u;
    QTest::newRow("20 fw 400") << 20 << true << 400 << false << u << u << u;
    QTest::newRow("100") << 100 << true << 200 << false << u << u << u;
}

void tst_channel::isHPRChannel() {
    QFETCH(int, number);
    QFETCH(bool, vendrakos);
    QFETCH(int, fw);
    QFETCH(bool, result);
    QFETCH(QString, prefix);
    QFETCH(QString, hpr300Id);
    QFETCH(QString, postfix);
    clsChannel ch;
    QString p = "unchanged", id = "unchanged", post = "unchanged";
    QCOMPARE(ch.IsHPRChannel(int16_t(number), p, id, vendrakos, int16_t(fw), post), result);
    QCOMPARE(p, prefix);
    QCOMPARE(id, hpr300Id);
    QCOMPARE(post, postfix);
}

// The main window's list: every number 0 to 99 the check accepts, as prefix, two digits
// and HPR300 name.
void tst_channel::mainWindowChannelList() {
    clsChannel ch;
    QStringList entries;
    for (int16_t n = 0; n <= 99; ++n) {
        QString prefix, id, postfix;
        if (ch.IsHPRChannel(n, prefix, id, false, 0, postfix))
            entries << prefix + QString::number(n).rightJustified(2, '0') + id;
    }
    // 71 is channel 0 plus the 14 HPR300 and 56 HPR400 numbers counted in mainTableKinds. Firmware
    // 0 and a false flag let no override add more.
    QCOMPARE(entries.size(), 71);
    QCOMPARE(entries.first(), QStringLiteral("00"));
    QVERIFY(entries.contains(QStringLiteral("B11 (Square)")));
    QVERIFY(entries.contains(QStringLiteral("B12")));
    QCOMPARE(entries.last(), QStringLiteral("B87"));
}

// Named kinds give a letter, the number padded to two digits, three spaces and a name. Endcap,
// illegal and unknown use two spaces instead of a letter. 255 keeps all its digits, and -1 pads to
// "-01".
void tst_channel::formatChannelLabel_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("freqType");
    QTest::addColumn<QString>("label");
    QTest::newRow("HPR400") << 12 << 5 << "B12   HPR400";
    QTest::newRow("HPR300") << 5 << 4 << "H05   HPR300";
    QTest::newRow("endcap") << 0 << 8 << "  00   Endcap only";
    QTest::newRow("illegal") << 66 << 0 << "  66   Illegal";
    QTest::newRow("dual") << 7 << 2 << "D07   Dual Mode";
    QTest::newRow("vendrakos") << 19 << 6 << "V19   Vendrakos";
    QTest::newRow("custom") << 3 << 7 << "C03   Custom";
    QTest::newRow("unknown") << 12 << 11 << "  12   Unknown";
    QTest::newRow("three digits") << 255 << 11 << "  255   Unknown";
    QTest::newRow("negative") << -1 << 11 << "  -01   Unknown";
    // Kinds with no label, including -1 and 12, give an empty string.
    for (int t : {1, 3, 9, 10, -1, 12})
        QTest::addRow("no name %d", t) << 12 << t << QString();
}

void tst_channel::formatChannelLabel() {
    QFETCH(int, number);
    QFETCH(int, freqType);
    QFETCH(QString, label);
    QCOMPARE(clsChannel::FormatChannelLabel(int16_t(number), freqType), label);
}

// Flag indices 0 to 3 work for every flag without notices.
void tst_channel::flagIndexOutOfRange() {
    clsChannel ch;
    for (int16_t i = 0; i <= 3; ++i) {
        ch.setHasBeenRead(i, true);
        ch.setReadOK(i, true);
        ch.setOKToWrite(i, true);
        QVERIFY(ch.HasBeenRead(i) && ch.ReadOK(i) && ch.OKToWrite(i));
    }
    QVERIFY(ch.TakeNotices().isEmpty());

    // Any other index raises a subscript notice naming the property, whether set or read, and a
    // read then returns false. The four notices come in call order.
    ch.setHasBeenRead(4, true);
    QVERIFY(!ch.ReadOK(4));
    QVERIFY(!ch.OKToWrite(-1));
    QVERIFY(!ch.HasBeenRead(32767));
    const QList<Notice> expected{
        SubscriptNotice("HasBeenRead (clsChannel)"),
        SubscriptNotice("ReadOK (clsChannel)"),
        SubscriptNotice("OKToWrite (clsChannel)"),
        SubscriptNotice("HasBeenRead (clsChannel)"),
    };
    QCOMPARE(ch.TakeNotices(), expected);
}

// With no list stored, a read yields {-1}; that covers a new object and one given an empty list.
// Writes and reads copy, so later edits to either vector do not reach the stored list, and each
// object keeps its own list.
void tst_channel::testChannelListIsCopied() {
    clsChannel ch;
    QVector<int16_t> list;
    ch.TestChanArrayRead(list);
    QCOMPARE(list, QVector<int16_t>{-1});

    QVector<int16_t> mine{12, 5, 87};
    ch.TestChanArrayWrite(mine);
    mine[0] = 99;
    ch.TestChanArrayRead(list);
    QCOMPARE(list, (QVector<int16_t>{12, 5, 87}));
    list[1] = 0;
    QVector<int16_t> again;
    ch.TestChanArrayRead(again);
    QCOMPARE(again, (QVector<int16_t>{12, 5, 87}));

    ch.TestChanArrayWrite({});
    ch.TestChanArrayRead(list);
    QCOMPARE(list, QVector<int16_t>{-1});

    clsChannel other;
    other.TestChanArrayRead(list);
    QCOMPARE(list, QVector<int16_t>{-1});
}

VUZ_TEST_APPLESS_MAIN(tst_channel)
#include "tst_channel.moc"
