/*
 * Exercises clsSpanwaveParams, which builds and decodes a two-byte spanwave codeword and a 20-byte
 * parameter block for the interrogation and reply channels. Codeword tests fix the bit layout,
 * with the channel in bits 0-3, the address in 4-9, a type code in 10-11 and the band in 12-14,
 * and round-trip every valid combination. Block tests compare whole blocks for the tone, spanwave
 * and HPR schemes and check that decoding tells them apart. Further slots cover the
 * firmware-driven scheme choice, the address rules, the address text, the invalid marker -1 and
 * the channel names. Decoders report short replies as 31 with a notice, while encoders throw
 * AppError.
 */
#include "NoticeCompare.h"
#include "core/AppError.h"
#include "params/clsSpanwaveParams.h"

#include <QTest>

// Bytes from a hex text such as "21 77 80".
static QByteArray Hex(const char* text) {
    // fromHex skips characters that are not hex digits, so the tables can group bytes with spaces.
    return QByteArray::fromHex(QByteArray(text));
}

// Every slot builds its own clsSpanwaveParams, so rows never share state.
class TestSpanwave : public QObject {
    Q_OBJECT

private slots:
    void readFrames();
    void codewordEncode_data();
    void codewordEncode();
    void codewordEncodeRefusesCodesOutsideTheirFields();
    void codewordDecode_data();
    void codewordDecode();
    void codewordRoundTripsEveryValidAddress();
    void decodeOfShortReplyIsReportedAsFault_data();
    void decodeOfShortReplyIsReportedAsFault();
    void parameterBlockEncode_data();
    void parameterBlockEncode();
    void parameterBlockNeedsKnownChannels_data();
    void parameterBlockNeedsKnownChannels();
    void parameterBlockDecode_data();
    void parameterBlockDecode();
    void toneBlockRoundTripsEveryChannel();
    void writeDecode_data();
    void writeDecode();
    void defineNavSchemes_data();
    void defineNavSchemes();
    void cmdAddressRules_data();
    void cmdAddressRules();
    void cmdAddressStringWrite_data();
    void cmdAddressStringWrite();
    void invalidMarker();
    void channelNames_data();
    void channelNames();
};

void TestSpanwave::readFrames() {
    clsSpanwaveParams s;
    const Encoded codeword = s.ReadEncode_SpanwaveCodeWord();
    // 0x21 0x72 is '!' 'r'. The codeword read asks for two reply bytes, and the block read asks
    // for 0x14 = 20 bytes, padded with 20 zero bytes. Neither read leaves a status-bar trace.
    QCOMPARE(codeword.frame, Hex("21 72 80 00 00 02 00 00"));
    QCOMPARE(codeword.replyLength, int16_t(2));
    QCOMPARE(codeword.statusText, QString());

    const Encoded block = s.ReadEncode_SpanwaveParams();
    QCOMPARE(block.frame, Hex("21 72 00 00 00 14") + QByteArray(20, '\0'));
    QCOMPARE(block.replyLength, int16_t(20));
    QCOMPARE(block.statusText, QString());
    QCOMPARE(s.StatusBarText(), QString());
}

void TestSpanwave::codewordEncode_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("band");
    QTest::addColumn<QByteArray>("data");
    // Worked example: type 1, address 47, channel 1 and band 2 give 2<<12 | 0<<10 | 47<<4 | 1 =
    // 0x22F1. The type field holds a code, not the type: type 1 sends 0, type 2 sends 3 (0x2E05 =
    // 2<<12 | 3<<10 | 32<<4 | 5) and type 3 sends 2.
    QTest::newRow("IRS 4701 band 2") << 1 << 47 << 1 << 2 << Hex("22 F1");
    QTest::newRow("type 2 3205 band 2") << 2 << 32 << 5 << 2 << Hex("2E 05");
    QTest::newRow("type 3 0500 band 1") << 3 << 5 << 0 << 1 << Hex("18 50");
    QTest::newRow("band 5") << 1 << 1 << 14 << 5 << Hex("50 1E");
    // Bands outside 1-5 are sent as band 2, and an unknown type is sent with the IRS code 0.
    QTest::newRow("band 0 sent as 2") << 1 << 1 << 1 << 0 << Hex("20 11");
    QTest::newRow("band 6 sent as 2") << 1 << 1 << 1 << 6 << Hex("20 11");
    QTest::newRow("invalid type sent as IRS") << 0 << 1 << 1 << 2 << Hex("20 11");
}

void TestSpanwave::codewordEncode() {
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(int, band);
    QFETCH(QByteArray, data);
    clsSpanwaveParams s;
    s.setSpanwaveType(type);
    s.setAddressCode(int16_t(address));
    s.setChannelCode(int16_t(channel));
    s.setSpanwaveBand(band);
    const Encoded command = s.WriteEncode_SWCodeword();
    // 0x21 0x77 is '!' 'w' with a two-byte payload, and a write expects a one-byte
    // acknowledgement.
    QCOMPARE(command.frame, Hex("21 77 80 00 00 02") + data);
    QCOMPARE(command.replyLength, int16_t(1));
}

void TestSpanwave::codewordEncodeRefusesCodesOutsideTheirFields() {
    // The invalid marker -1 would otherwise spill into the band and type bits.
    clsSpanwaveParams s;
    s.setSpanwaveType(1);
    s.setSpanwaveBand(2);
    // The address-text parser refuses "4a01" and sets address and channel to -1.
    s.setCmdAddressString(QStringLiteral("4a01"));
    try {
        s.WriteEncode_SWCodeword();
        QFAIL("an invalid address was encoded");
    } catch (const AppError& e) {
        QCOMPARE(e.number, 5);
    }
    // Address 64 needs seven bits, so it is refused as well.
    s.setAddressCode(64);
    s.setChannelCode(1);
    QVERIFY_THROWS_EXCEPTION(AppError, s.WriteEncode_SWCodeword());
}

void TestSpanwave::codewordDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    // The band starts at 4 in every row, so "unchanged" shows as 4.
    QTest::newRow("IRS 4701") << Hex("22 F1") << 2 << 1 << 47 << 1;
    QTest::newRow("type code 3 is type 2") << Hex("2E 05") << 2 << 2 << 32 << 5;
    QTest::newRow("type code 2 is type 3") << Hex("18 50") << 1 << 3 << 5 << 0;
    // 0x2411 holds band 2, type code 1, address 1 and channel 1, so the type becomes 0 while the
    // other fields still decode.
    QTest::newRow("type code 1 is invalid") << Hex("24 11") << 2 << 0 << 1 << 1;
    // Band fields 0 and 7 are not stored and force type 0, but address and channel are still taken
    // from the low bits.
    QTest::newRow("band 0 invalidates the type") << Hex("02 F1") << 4 << 0 << 47 << 1;
    QTest::newRow("band 7 invalidates the type") << Hex("72 F1") << 4 << 0 << 47 << 1;
    // Bit 15 plays no part, so 0xA2F1 decodes like 0x22F1.
    QTest::newRow("bit 15 ignored") << Hex("A2 F1") << 2 << 1 << 47 << 1;
    QTest::newRow("surplus bytes ignored") << Hex("22 F1 FF FF") << 2 << 1 << 47 << 1;
}

void TestSpanwave::codewordDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, band);
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(int, channel);
    clsSpanwaveParams s;
    s.setSpanwaveBand(4);
    QCOMPARE(s.ReadDecode_SpanwaveCodeWord(reply, 2), int16_t(0));
    QCOMPARE(s.SpanwaveBand(), band);
    QCOMPARE(s.SpanwaveType(), type);
    QCOMPARE(int(s.AddressCode()), address);
    QCOMPARE(int(s.ChannelCode()), channel);
    QVERIFY(s.TakeNotices().isEmpty());
}

void TestSpanwave::codewordRoundTripsEveryValidAddress() {
    // All 15360 combinations of type 1-3, band 1-5, address 0-63 and channel 0-15 are encoded and
    // then decoded by a fresh object. This pins the type-code mapping and bit positions as exact
    // inverses.
    for (int type = 1; type <= 3; ++type) {
        for (int band = 1; band <= 5; ++band) {
            for (int address = 0; address <= 63; ++address) {
                for (int channel = 0; channel <= 15; ++channel) {
                    clsSpanwaveParams out;
                    out.setSpanwaveType(type);
                    out.setSpanwaveBand(band);
                    out.setAddressCode(int16_t(address));
                    out.setChannelCode(int16_t(channel));
                    const QByteArray frame = out.WriteEncode_SWCodeword().frame;
                    clsSpanwaveParams in;
                    // The first six frame bytes are the command header, so mid(6) hands the
                    // decoder just the two data bytes.
                    QCOMPARE(in.ReadDecode_SpanwaveCodeWord(frame.mid(6), 2), int16_t(0));
                    // The fields are compared by hand so that a failure names the exact
                    // combination.
                    if (in.SpanwaveType() != type || in.SpanwaveBand() != band ||
                        in.AddressCode() != address || in.ChannelCode() != channel)
                        QFAIL(qPrintable(QStringLiteral("type %1 band %2 address %3 channel %4")
                                             .arg(type)
                                             .arg(band)
                                             .arg(address)
                                             .arg(channel)));
                }
            }
        }
    }
}

void TestSpanwave::decodeOfShortReplyIsReportedAsFault_data() {
    QTest::addColumn<bool>("block");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("source");
    const QString cw = QStringLiteral("ReadDecode_SpanwaveCodeWord (clsSpanwaveParams)");
    const QString pb = QStringLiteral("ReadDecode_SpanwaveParams (clsSpanwaveParams)");
    // A codeword fails if either the reply or the count is below two, and a negative count counts
    // as short. A block fails below 20 of either.
    QTest::newRow("codeword: one byte") << false << Hex("22") << 2 << cw;
    QTest::newRow("codeword: count 1") << false << Hex("22 F1") << 1 << cw;
    QTest::newRow("codeword: empty") << false << QByteArray() << 2 << cw;
    QTest::newRow("codeword: negative count") << false << Hex("22 F1") << -1 << cw;
    QTest::newRow("block: 19 bytes") << true << QByteArray(19, char(0xFF)) << 20 << pb;
    QTest::newRow("block: count 19") << true << QByteArray(20, char(0xFF)) << 19 << pb;
}

void TestSpanwave::decodeOfShortReplyIsReportedAsFault() {
    QFETCH(bool, block);
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(QString, source);
    clsSpanwaveParams s;
    // Known values are set first, so the checks below can show that a failed decode changes
    // nothing.
    s.setSpanwaveType(1);
    s.setAddressCode(4);
    s.setVendrakosIntChan(7);
    const int16_t result = block ? s.ReadDecode_SpanwaveParams(reply, int16_t(count))
                                 : s.ReadDecode_SpanwaveCodeWord(reply, int16_t(count));
    // A short reply gives 31 and an error 5 notice naming the decoding method.
    QCOMPARE(result, int16_t(31));
    QCOMPARE(s.TakeNotices(),
             QList<Notice>{
                 Notice::error(5, QStringLiteral("Invalid procedure call or argument"), source)});
    // Nothing half-decoded is left behind.
    QCOMPARE(s.SpanwaveType(), 1);
    QCOMPARE(s.AddressCode(), int16_t(4));
    QCOMPARE(s.VendrakosIntChan(), 7);
}

void TestSpanwave::parameterBlockEncode_data() {
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("intChan");
    QTest::addColumn<int>("replyChan");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("secondChannel");
    QTest::addColumn<int>("secondReply");

    // Spanwave replies: 19000 + 250 n Hz as a 24-bit word, then the code table row.
    QTest::newRow("IRS 4701: steps 58 and 56, rows 16 and 1")
        << 4 << 1 << 47 << 1 << 9 << 0
        << Hex("00 C8 00 D3  00 0D B8 BB  5B 09 99 10  00 0D 84 4D  19 50 68 AA") << 2 << 1;
    // The second channel is one past the first: IRS channel 1 gives 2, and channel 14 wraps back
    // to 1.
    QTest::newRow("IRS channel 14 wraps to 1")
        << 4 << 1 << 1 << 14 << 1 << 0
        << Hex("00 C8 00 BB  00 0B 0F 28  AA B3 1D A2  00 0D B8 BB  D6 DD BC 8E") << 1 << 1;
    QTest::newRow("type 2 0000: step 17 then 3, row 1 twice")
        << 4 << 2 << 0 << 0 << 0 << 0
        << Hex("00 C8 00 CB  00 09 85 F0  19 50 68 AA  00 08 16 F0  19 50 68 AA") << 1 << 1;
    // Type 2 with channel 14 gives second channel 0, which is sent as 00 07 C8 4B with an all-zero
    // code row, the same pair the invalid-type row uses.
    QTest::newRow("type 2 3214: second channel 0 has no step")
        << 4 << 2 << 32 << 14 << 0 << 0
        << Hex("00 C8 00 CB  00 0A F4 F1  9D E3 8B DE  00 07 C8 4B  00 00 00 00") << 0 << 1;
    // Type 3 repeats one word and row in both halves, and the address picks the row: 0 gives row
    // 22 and 5 gives row 6.
    QTest::newRow("type 3 address 0: row 22")
        << 4 << 3 << 0 << 0 << 0 << 0
        << Hex("00 C8 00 CB  00 09 85 F0  DF 5A 7A 64  00 09 85 F0  DF 5A 7A 64") << 0 << 1;
    QTest::newRow("type 3 address 5: row 6")
        << 4 << 3 << 5 << 0 << 0 << 0
        << Hex("00 C8 00 CB  00 09 85 F0  65 3E C9 86  00 09 85 F0  65 3E C9 86") << 0 << 1;
    QTest::newRow("invalid type: step 0, row 0")
        << 4 << 0 << 5 << 0 << 0 << 0
        << Hex("00 C8 00 CB  00 07 C8 4B  00 00 00 00  00 07 C8 4B  00 00 00 00") << 0 << 1;

    // Tone replies: two rows of the reply tone table, no spanwave codes.
    QTest::newRow("tone: reply channel 14 wraps to 0")
        << 3 << 1 << 4 << 1 << 0 << 14
        << Hex("00 C8 00 CB  00 0C F6 38  FF FF FF FF  00 0B 02 C8  FF FF FF FF") << 2 << 0;
    QTest::newRow("tone: reply channel 5, second 6")
        << 3 << 1 << 4 << 1 << 16 << 5
        << Hex("00 9A 00 65  00 08 FB 6C  FF FF FF FF  00 09 39 9A  FF FF FF FF") << 2 << 6;
    // The HPR scheme sends reply 18 as an all-zero word and uses second reply 0.
    QTest::newRow("HPR scheme: last rows")
        << 2 << 1 << 4 << 1 << 18 << 18
        << Hex("00 C8 00 89  00 00 00 00  FF FF FF FF  00 0B 02 C8  FF FF FF FF") << 2 << 0;
}

void TestSpanwave::parameterBlockEncode() {
    QFETCH(int, scheme);
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(int, intChan);
    QFETCH(int, replyChan);
    QFETCH(QByteArray, block);
    QFETCH(int, secondChannel);
    QFETCH(int, secondReply);
    clsSpanwaveParams s;
    s.setNavScheme(scheme);
    s.setSpanwaveType(type);
    s.setAddressCode(int16_t(address));
    s.setChannelCode(int16_t(channel));
    s.setVendrakosIntChan(intChan);
    s.setVendrakosReplyChan(replyChan);
    const Encoded command = s.WriteEncode_SWParams();
    // Header and body are compared separately, and comparing the body as hex text shows the
    // differing byte in a failure message.
    QCOMPARE(command.frame.left(6), Hex("21 77 00 00 00 14"));
    QCOMPARE(command.frame.mid(6).toHex(' '), block.toHex(' '));
    QCOMPARE(command.replyLength, int16_t(1));
    // Encoding also stores the second channel and second reply channel it derived, and they are
    // read back here.
    QCOMPARE(int(s.SecondChannelCode()), secondChannel);
    QCOMPARE(s.SecondReplyChan(), secondReply);
    QCOMPARE(s.StatusBarText(), QString());
}

void TestSpanwave::parameterBlockNeedsKnownChannels_data() {
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("intChan");
    QTest::addColumn<int>("replyChan");
    // Channels past the tables make the encoder throw AppError 9 instead of building a block.
    // Examples are interrogation 19, a negative interrogation channel, reply 19 and a negative
    // address row. The spanwave scheme still looks up the reply row, so reply 40 fails there too.
    QTest::newRow("interrogation not recognised") << 3 << 4 << 19 << 0;
    QTest::newRow("interrogation negative") << 4 << 4 << -1 << 0;
    QTest::newRow("reply not recognised") << 3 << 4 << 0 << 19;
    QTest::newRow("spanwave still needs the reply row") << 4 << 4 << 0 << 40;
    QTest::newRow("spanwave code row negative") << 4 << -5 << 0 << 0;
}

void TestSpanwave::parameterBlockNeedsKnownChannels() {
    QFETCH(int, scheme);
    QFETCH(int, address);
    QFETCH(int, intChan);
    QFETCH(int, replyChan);
    clsSpanwaveParams s;
    s.setNavScheme(scheme);
    s.setSpanwaveType(1);
    s.setAddressCode(int16_t(address));
    s.setChannelCode(1);
    s.setVendrakosIntChan(intChan);
    s.setVendrakosReplyChan(replyChan);
    try {
        s.WriteEncode_SWParams();
        QFAIL("a block was built for an unknown row");
    } catch (const AppError& e) {
        QCOMPARE(e.number, 9);
        QCOMPARE(e.description, QStringLiteral("Subscript out of range"));
    }
}

void TestSpanwave::parameterBlockDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("intChan");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<int>("replyChan");
    // The reply channel starts at 3 in every row, so "left alone" shows as 3.
    QTest::newRow("tone MF9 / MF14")
        << Hex("00 C8 00 D3  00 0C F6 38  FF FF FF FF  00 0B 02 C8  FF FF FF FF") << 9 << 1 << 14;
    QTest::newRow("tone, unknown codes")
        << Hex("00 C8 00 CC  00 0C F6 39  FF FF FF FF  00 00 00 00  FF FF FF FF") << 19 << 1 << 18;
    QTest::newRow("tone, zero word is the last row")
        << Hex("00 9E 00 65  00 00 00 00  FF FF FF FF  00 00 00 00  FF FF FF FF") << 17 << 1 << 18;
    // A single non-FF byte in either code group selects spanwave. ReplyType becomes 2 and the
    // reply channel keeps its preset 3.
    QTest::newRow("spanwave: bytes 9-12 not all FF")
        << Hex("00 C8 00 BB  00 0D B8 BB  FF FF FF FE  00 0D 84 4D  FF FF FF FF") << 1 << 2 << 3;
    QTest::newRow("spanwave: bytes 17-20 not all FF")
        << Hex("00 C8 00 BB  00 0D B8 BB  FF FF FF FF  00 0D 84 4D  FF FF 00 FF") << 1 << 2 << 3;
    // Bytes after the first 20 are not read.
    QTest::newRow("surplus bytes ignored")
        << Hex("00 64 00 6D  00 07 E0 69  FF FF FF FF  00 08 20 7B  FF FF FF FF  00 00") << 8 << 1
        << 1;
}

void TestSpanwave::parameterBlockDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, intChan);
    QFETCH(int, replyType);
    QFETCH(int, replyChan);
    clsSpanwaveParams s;
    s.setVendrakosReplyChan(3);
    QCOMPARE(s.ReadDecode_SpanwaveParams(reply, 20), int16_t(0));
    QCOMPARE(s.VendrakosIntChan(), intChan);
    QCOMPARE(s.ReplyType(), replyType);
    QCOMPARE(s.VendrakosReplyChan(), replyChan);
    QVERIFY(s.TakeNotices().isEmpty());
}

void TestSpanwave::toneBlockRoundTripsEveryChannel() {
    // Every table row is distinct, so what is written reads back as the same channels.
    for (int intChan = 0; intChan <= 18; ++intChan) {
        for (int replyChan = 0; replyChan <= 17; ++replyChan) {
            clsSpanwaveParams out;
            // Scheme 3 is the tone scheme, whose blocks decode with ReplyType 1.
            out.setNavScheme(3);
            out.setVendrakosIntChan(intChan);
            out.setVendrakosReplyChan(replyChan);
            const QByteArray frame = out.WriteEncode_SWParams().frame;
            clsSpanwaveParams in;
            QCOMPARE(in.ReadDecode_SpanwaveParams(frame.mid(6), 20), int16_t(0));
            QCOMPARE(in.VendrakosIntChan(), intChan);
            QCOMPARE(in.VendrakosReplyChan(), replyChan);
            QCOMPARE(in.ReplyType(), 1);
        }
    }
}

void TestSpanwave::writeDecode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("result");
    // Only the first count bytes are looked at, and spaces around the '?' are allowed, so " ? "
    // with count 3 acknowledges, as does "?X" with count 1. A count of 0, an empty reply or any
    // other byte fails with 21, and no trace is written.
    QTest::newRow("acknowledged") << QByteArray("?") << 1 << 0;
    QTest::newRow("spaces around") << QByteArray(" ? ") << 3 << 0;
    QTest::newRow("only the first byte counts") << QByteArray("?X") << 1 << 0;
    QTest::newRow("other byte") << QByteArray("!") << 1 << 21;
    QTest::newRow("empty") << QByteArray() << 1 << 21;
    QTest::newRow("count 0") << QByteArray("?") << 0 << 21;
}

void TestSpanwave::writeDecode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(int, result);
    clsSpanwaveParams s;
    QCOMPARE(int(s.WriteDecode(reply, int16_t(count))), result);
    QCOMPARE(s.StatusBarText(), QString());
}

void TestSpanwave::defineNavSchemes_data() {
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("chanType");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<int>("nav"); // expected
    QTest::addColumn<int>("chanOut");
    QTest::addColumn<int>("replyOut");
    QTest::addColumn<int>("typeOut");
    // NavScheme and SpanwaveType start at 9 and 1, so "no change" shows as 9 and 1.
    QTest::newRow("fw 0 clears all") << 0 << 1 << 2 << 0 << 0 << 0 << 0;
    QTest::newRow("fw 300: no spanwave") << 300 << 1 << 2 << 1 << 0 << 0 << 0;
    QTest::newRow("fw 454: no spanwave") << 454 << 2 << 1 << 1 << 0 << 0 << 0;
    // Inside 380-452, channel type 0 gives scheme 0 and clears the other fields. With channel type
    // 1, reply type 1 gives scheme 3 (tone), 2 gives 4 (spanwave), and 0 gives 0 and clears the
    // spanwave type. Reply or channel types outside these leave the scheme unchanged.
    QTest::newRow("no channel scheme") << 380 << 0 << 2 << 0 << 0 << 0 << 0;
    QTest::newRow("Vendrakos, no reply type") << 400 << 1 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("Vendrakos tone") << 411 << 1 << 1 << 3 << 1 << 1 << 1;
    QTest::newRow("Vendrakos spanwave") << 452 << 1 << 2 << 4 << 1 << 2 << 1;
    QTest::newRow("Vendrakos, odd reply type") << 452 << 1 << 5 << 9 << 1 << 5 << 1;
    // Firmware 453 with channel type 2 gives HPR scheme 2 and forces the reply type to 1, although
    // EnableOK is false for 453.
    QTest::newRow("HPR on test mode") << 453 << 2 << 2 << 2 << 2 << 1 << 1;
    QTest::newRow("odd channel scheme") << 400 << 7 << 2 << 9 << 7 << 2 << 1;
}

void TestSpanwave::defineNavSchemes() {
    QFETCH(int, fw);
    QFETCH(int, chanType);
    QFETCH(int, replyType);
    QFETCH(int, nav);
    QFETCH(int, chanOut);
    QFETCH(int, replyOut);
    QFETCH(int, typeOut);
    clsSpanwaveParams s;
    s.setNavScheme(9);
    s.setSpanwaveType(1);
    s.setChanType(chanType);
    s.setReplyType(replyType);
    s.DefineNavSchemes(int16_t(fw));
    QCOMPARE(s.NavScheme(), nav);
    QCOMPARE(s.ChanType(), chanOut);
    QCOMPARE(s.ReplyType(), replyOut);
    QCOMPARE(s.SpanwaveType(), typeOut);
    QCOMPARE(s.EnableOK(int16_t(fw)), fw >= 380 && fw <= 452);
}

void TestSpanwave::cmdAddressRules_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text"); // "Invalid" when the address is not OK
    // IRS (type 1) takes addresses 1-15 and 33-47 with channels 1-14. Type 2 takes address 0 or 32
    // with channels 0-14. Type 3 takes addresses 0-15 with channel 0 only, and type 0 is invalid.
    QTest::newRow("IRS 0401") << 1 << 4 << 1 << "0401";
    QTest::newRow("IRS 1514") << 1 << 15 << 14 << "1514";
    QTest::newRow("IRS 3301") << 1 << 33 << 1 << "3301";
    QTest::newRow("IRS 4714") << 1 << 47 << 14 << "4714";
    QTest::newRow("IRS address 0") << 1 << 0 << 1 << "Invalid";
    QTest::newRow("IRS address 16") << 1 << 16 << 1 << "Invalid";
    QTest::newRow("IRS address 32") << 1 << 32 << 1 << "Invalid";
    QTest::newRow("IRS address 48") << 1 << 48 << 1 << "Invalid";
    QTest::newRow("IRS channel 0") << 1 << 4 << 0 << "Invalid";
    QTest::newRow("IRS channel 15") << 1 << 4 << 15 << "Invalid";
    QTest::newRow("type 2 0000") << 2 << 0 << 0 << "0000";
    QTest::newRow("type 2 3214") << 2 << 32 << 14 << "3214";
    QTest::newRow("type 2 address 1") << 2 << 1 << 0 << "Invalid";
    QTest::newRow("type 2 channel 15") << 2 << 32 << 15 << "Invalid";
    QTest::newRow("type 3 1500") << 3 << 15 << 0 << "1500";
    QTest::newRow("type 3 address 16") << 3 << 16 << 0 << "Invalid";
    QTest::newRow("type 3 channel 1") << 3 << 0 << 1 << "Invalid";
    QTest::newRow("type 0") << 0 << 4 << 1 << "Invalid";
    QTest::newRow("invalid marker") << 1 << -1 << -1 << "Invalid";
}

void TestSpanwave::cmdAddressRules() {
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(QString, text);
    clsSpanwaveParams s;
    s.setSpanwaveType(type);
    s.setAddressCode(int16_t(address));
    s.setChannelCode(int16_t(channel));
    const bool ok = text != QLatin1String("Invalid");
    QCOMPARE(s.CmdAddressIsOK(), ok);
    // A valid address shows as a two-digit address followed by a two-digit channel, so address 4
    // and channel 1 give "0401".
    QCOMPARE(s.CmdAddressString(), text);
    QCOMPARE(s.CmdAddressColor(), ok ? 0xFFFFFF : 255);
}

void TestSpanwave::cmdAddressStringWrite_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    // After trimming, the text must be three or four decimal digits. The last two are the channel
    // and the rest the address, so "401" is address 4, channel 1. Anything else stores -1 in both,
    // which reads back as "Invalid".
    QTest::newRow("three digits") << "401" << 4 << 1;
    QTest::newRow("four digits") << "4701" << 47 << 1;
    QTest::newRow("leading zero") << "0014" << 0 << 14;
    QTest::newRow("spaces trimmed") << "  3205 " << 32 << 5;
    QTest::newRow("five digits") << "12345" << -1 << -1;
    QTest::newRow("two digits") << "12" << -1 << -1;
    QTest::newRow("hex letter") << "4a01" << -1 << -1;
    QTest::newRow("sign") << "-401" << -1 << -1;
    QTest::newRow("inner space") << "4 01" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
    QTest::newRow("blank") << "   " << -1 << -1;
}

void TestSpanwave::cmdAddressStringWrite() {
    QFETCH(QString, text);
    QFETCH(int, address);
    QFETCH(int, channel);
    clsSpanwaveParams s;
    s.setSpanwaveType(1);
    // Address and channel start at 9, so a rejected text is seen to overwrite them with -1.
    s.setAddressCode(9);
    s.setChannelCode(9);
    s.setCmdAddressString(text);
    QCOMPARE(int(s.AddressCode()), address);
    QCOMPARE(int(s.ChannelCode()), channel);
    if (address < 0)
        QCOMPARE(s.CmdAddressString(), QStringLiteral("Invalid"));
}

void TestSpanwave::invalidMarker() {
    clsSpanwaveParams s;
    s.setAddressCode(4);
    s.setChannelCode(1);
    // Passing true to a getter returns the invalid marker -1 whatever is stored, and the stored 4
    // is still there when false is passed.
    QCOMPARE(s.AddressCode(true), int16_t(-1));
    QCOMPARE(s.ChannelCode(true), int16_t(-1));
    QCOMPARE(s.AddressCode(false), int16_t(4));
    // Passing true to a setter stores -1 instead of the given value.
    s.setAddressCode(12, true);
    s.setChannelCode(3, true);
    QCOMPARE(s.AddressCode(), int16_t(-1));
    QCOMPARE(s.ChannelCode(), int16_t(-1));
    QCOMPARE(s.HPRChan_MakeVendrakosToneOrSW(), int16_t(10));

    // The tool tip follows the spanwave type.
    s.setSpanwaveType(1);
    QCOMPARE(s.CmdAddressToolTip(),
             QStringLiteral(" Left 2 digits = Address Code (1-15) and (33-47). Right 2 digits = "
                            "Channel (01-14) "));
    s.setSpanwaveType(2);
    QCOMPARE(s.CmdAddressToolTip(),
             QStringLiteral(
                 " Left 2 digits = Address Code (00 or 32). Right 2 digits = Channel (00-14) "));
    s.setSpanwaveType(3);
    QCOMPARE(s.CmdAddressToolTip(),
             QStringLiteral(
                 " Left 2 digits = Address Code (00-15). Right 2 digits = Channel (00 only) "));
    // Type 4 has no address rule and so gets an empty tool tip.
    s.setSpanwaveType(4);
    QCOMPARE(s.CmdAddressToolTip(), QString());
}

void TestSpanwave::channelNames_data() {
    QTest::addColumn<int>("ref");
    QTest::addColumn<QString>("interrogation");
    QTest::addColumn<QString>("reply");
    // Interrogation names are CIF for 0, MF0-MF14 for 1-15, and AODC ChA and ChB for 16 and 17.
    // Reply names are MF0-MF14 for 0-14, then CRF, CIF and AODC Reply for 15-17. References 18 and
    // -1 give empty text in both.
    QTest::newRow("0") << 0 << "CIF"
                       << "MF0";
    QTest::newRow("1") << 1 << "MF0"
                       << "MF1";
    QTest::newRow("10") << 10 << "MF9"
                        << "MF10";
    QTest::newRow("14") << 14 << "MF13"
                        << "MF14";
    QTest::newRow("15") << 15 << "MF14"
                        << "CRF";
    QTest::newRow("16") << 16 << "AODC ChA"
                        << "CIF";
    QTest::newRow("17") << 17 << "AODC ChB"
                        << "AODC Reply";
    QTest::newRow("18") << 18 << ""
                        << "";
    QTest::newRow("-1") << -1 << ""
                        << "";
}

void TestSpanwave::channelNames() {
    QFETCH(int, ref);
    QFETCH(QString, interrogation);
    QFETCH(QString, reply);
    // Both name lookups are static, so no object is needed.
    QCOMPARE(clsSpanwaveParams::VendrakosIntChanString(ref), interrogation);
    QCOMPARE(clsSpanwaveParams::VendrakosReplyChanString(ref), reply);
}

// Q_OBJECT in a .cpp file needs the moc output included at the end of that file.
VUZ_TEST_GUILESS_MAIN(TestSpanwave)
#include "tst_spanwave.moc"
