/*
 * Tests clsDownload's download steps one by one: which version numbers EnableOK accepts, the start
 * command and its reply, the fields of hex record lines, checksums, padding short records to 16
 * data bytes, the 22-byte frame each record goes out in and the reply that acknowledges it.
 * VerifyFile is run on files written to a temporary folder and VerifyRecords on an in-memory
 * buffer, checking which fault a bad file gives, on which line, and how many records passed before
 * it. The expected records are fixed strings whose checksums were worked out by hand, not by the
 * code under test.
 */
#include "download/clsDownload.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Records used below, checksums worked out by hand from the record layout.
namespace rec {
// A record is ":", byte count, four-digit address, type, data and a checksum that brings the byte
// sum to a multiple of 256; this one has 16 data bytes at 0x0200.
const QString Data16 = QStringLiteral(":10020000000102030405060708090A0B0C0D0E0F76");
// 04+02+00+00+DE+AD+BE+EF sums to 0x33E, so the checksum is 0x100 - 0x3E = 0xC2.
const QString Data4 = QStringLiteral(":04020000DEADBEEFC2");
// Padding to 16 bytes raises the count by 12 and adds twelve 0xFF bytes, each worth -1 modulo 256,
// so the checksum stays C2.
const QString Data4Padded = QStringLiteral(":10020000DEADBEEFFFFFFFFFFFFFFFFFFFFFFFFFC2");
const QString Eof = QStringLiteral(":00000001FF");
// Padded the same way, 16 + 1 + 16 x 255 = 4097 leaves the sum at 1 modulo 256, so the checksum is
// still FF.
const QString EofPadded = QStringLiteral(":10000001FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
const QString Segment = QStringLiteral(":020000021000EC");
const QString Linear = QStringLiteral(":020000040000FA");
// 20 data bytes, more than the 16 a frame carries.
const QString Data20 = QStringLiteral(":14021000111111111111111111111111111111111111111186");
// Types 3 and 5 lie outside the four the code accepts: 0, 1, 2 and 4.
const QString Type3 = QStringLiteral(":0102100300EA");
const QString Type5 = QStringLiteral(":0102100500E8");
const QString Data16b = QStringLiteral(":10021000A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A58E");
} // namespace rec

// Registered so VerifyFault can be a column in the data-driven tests.
Q_DECLARE_METATYPE(clsDownload::VerifyFault)

class tst_clsDownload : public QObject {
    Q_OBJECT

private slots:
    void enableOK_data();
    void enableOK();
    void downloadCommand();
    void downloadReply_data();
    void downloadReply();
    void recordType_data();
    void recordType();
    void recordFields_data();
    void recordFields();
    void checksum_data();
    void checksum();
    void formatRecord_data();
    void formatRecord();
    void recordFrame_data();
    void recordFrame();
    void recordAcknowledgement();
    void limitsAndDelays();
    void verifyFile_data();
    void verifyFile();
    void verifyMissingFile();
    void verifyLongLines_data();
    void verifyLongLines();

private:
    QTemporaryDir m_dir;
    QString writeFile(const QString& name, const QByteArray& contents);
};

// Ends the run with qFatal if the file cannot be made, since the verify cases depend on it.
QString tst_clsDownload::writeFile(const QString& name, const QByteArray& contents) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write test file");
    f.write(contents);
    return path;
}

void tst_clsDownload::enableOK_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("allowed");
    // Rows sit on the edges of what is accepted: 90 and 194 pass while 89 and 195 fail; 206 alone
    // passes between 205 and 207; 225 and 328 pass while 224 and 329 fail; 380 and 453 pass while
    // 379 and 454 fail; 0 and -1 fail.
    const QList<QPair<int, bool>> cases = {
        {0, false},   {89, false}, {90, true},   {120, true},  {121, true},  {152, true},
        {183, true},  {194, true}, {195, false}, {205, false}, {206, true},  {207, false},
        {224, false}, {225, true}, {286, true},  {328, true},  {329, false}, {379, false},
        {380, true},  {441, true}, {452, true},  {453, true},  {454, false}, {-1, false},
    };
    for (const auto& [v, ok] : cases)
        QTest::addRow("%d", v) << v << ok;
}

void tst_clsDownload::enableOK() {
    QFETCH(int, version);
    QFETCH(bool, allowed);
    QCOMPARE(clsDownload().EnableOK(static_cast<int16_t>(version)), allowed);
}

void tst_clsDownload::downloadCommand() {
    clsDownload dl;
    const Encoded command = dl.DownloadEncode();
    // The start command is "!E" and five bytes; the explicit length keeps the NUL bytes in the
    // array.
    QCOMPARE(command.frame, QByteArray("!E\x00\x00\x00\x01\x00", 7));
    QCOMPARE(command.replyLength, int16_t(2));
    // The status text is the two command characters, then each remaining byte as two hex digits,
    // each followed by a space.
    QCOMPARE(dl.StatusBarText(), QStringLiteral("!E 00 00 00 01 00 "));
    QCOMPARE(command.statusText, dl.StatusBarText());
}

void tst_clsDownload::downloadReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    // The reply is accepted when "?E" is its last two bytes in that order and case; one byte
    // before it, even NUL, does not matter.
    QTest::newRow("exact") << QByteArray("?E") << true;
    QTest::newRow("byte before") << QByteArray("\x05?E", 3) << true;
    QTest::newRow("NUL before") << QByteArray("\0?E", 3) << true;
    QTest::newRow("reversed") << QByteArray("E?") << false;
    QTest::newRow("lower case") << QByteArray("?e") << false;
    QTest::newRow("question only") << QByteArray("?") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_clsDownload::downloadReply() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    clsDownload dl;
    dl.DownloadEncode();
    QCOMPARE(dl.DownloadDecodeOK(reply), accepted);
    // DownloadDecodeOK puts the reply, as Latin-1, in the status text whether or not it is
    // accepted.
    QCOMPARE(dl.StatusBarText(), QString::fromLatin1(reply));
}

void tst_clsDownload::recordType_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("type");
    // GetRecordType gives 3 for all it does not accept: types other than 0, 1, 2 and 4, lines
    // shorter than the 11 characters of the shortest record, and lines not starting with ":".
    QTest::newRow("data") << rec::Data16 << 0;
    QTest::newRow("end of file") << rec::Eof << 1;
    QTest::newRow("segment") << rec::Segment << 2;
    QTest::newRow("linear") << rec::Linear << 4;
    QTest::newRow("type 3") << rec::Type3 << 3;
    QTest::newRow("type 5") << rec::Type5 << 3;
    QTest::newRow("type FF") << QStringLiteral(":000000FF01") << 3;
    QTest::newRow("10 characters") << QStringLiteral(":000000010") << 3;
    QTest::newRow("no colon") << QStringLiteral("000000000100") << 3;
    QTest::newRow("leading space") << (QLatin1Char(' ') + rec::Data16) << 3;
    QTest::newRow("empty") << QString() << 3;
}

void tst_clsDownload::recordType() {
    QFETCH(QString, line);
    QFETCH(int, type);
    QCOMPARE(int(clsDownload().GetRecordType(line)), type);
}

void tst_clsDownload::recordFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("hexOnly");
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("nibbles");
    // nibbles is the length minus 11 (colon, eight header digits, two checksum digits): 43 - 11 =
    // 32 for Data16, 20 - 11 = 9 with a trailing space, and 1 - 11 = -10 for a lone colon, which
    // is not clamped.
    QTest::newRow("data 16") << rec::Data16 << true << 16 << 0x0200 << 32;
    QTest::newRow("data 4") << rec::Data4 << true << 4 << 0x0200 << 8;
    QTest::newRow("eof") << rec::Eof << true << 0 << 0 << 0;
    // HexCharCheck fails on a space and on lower-case digits, while the count and address fields
    // still parse.
    QTest::newRow("trailing space") << (rec::Data4 + ' ') << false << 4 << 0x0200 << 9;
    QTest::newRow("lower case") << QStringLiteral(":04020000deadbeefC2") << false << 4 << 0x0200
                                << 8;
    QTest::newRow("colon only") << QStringLiteral(":") << false << 0 << 0 << -10;
}

void tst_clsDownload::recordFields() {
    QFETCH(QString, line);
    QFETCH(bool, hexOnly);
    QFETCH(int, byteCount);
    QFETCH(int, address);
    QFETCH(int, nibbles);
    clsDownload dl;
    QCOMPARE(dl.HexCharCheck(line), hexOnly);
    QCOMPARE(int(dl.GetDataByteField(line)), byteCount);
    QCOMPARE(dl.GetAddress(line), address);
    QCOMPARE(dl.GetNumOfDataNibbles(line), nibbles);
}

void tst_clsDownload::checksum_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("computed");
    QTest::newRow("data 16") << rec::Data16 << true << "76";
    QTest::newRow("end of file") << rec::Eof << true << "FF";
    // 01+02+FD = 0x100, so 0x100 minus the sum is 0x100 and only its low byte, 00, is kept.
    QTest::newRow("sum multiple of 256") << QStringLiteral(":0102FD000000") << true << "00";
    // On a mismatch the computed checksum, C2, is still handed back in out.
    QTest::newRow("wrong") << QStringLiteral(":04020000DEADBEEFC3") << false << "C2";
    // Lower-case ff is not taken as equal to the computed FF.
    QTest::newRow("lower-case digits") << QStringLiteral(":00000001ff") << false << "FF";
    QTest::newRow("extra character") << (rec::Eof + ' ') << false << "F0";
}

void tst_clsDownload::checksum() {
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, computed);
    // out starts as junk so every row shows ChecksumOK overwrites it.
    QString out = QStringLiteral("junk");
    QCOMPARE(clsDownload().ChecksumOK(line, out), ok);
    QCOMPARE(out, computed);
}

void tst_clsDownload::formatRecord_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("16 bytes unchanged") << rec::Data16 << rec::Data16;
    QTest::newRow("4 bytes padded") << rec::Data4 << rec::Data4Padded;
    QTest::newRow("end of file padded") << rec::Eof << rec::EofPadded;
    // A data record with no bytes gets sixteen 0xFF: the count rising by 16 and sixteen bytes
    // worth -1 each leave the sum at 3, so FD stays.
    QTest::newRow("no data padded")
        << QStringLiteral(":00030000FD")
        << QStringLiteral(":10030000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD");
    // Records other than data and end-of-file, records over 16 bytes and invalid ones come back as
    // they are.
    QTest::newRow("segment unchanged") << rec::Segment << rec::Segment;
    QTest::newRow("linear unchanged") << rec::Linear << rec::Linear;
    QTest::newRow("20 bytes unchanged") << rec::Data20 << rec::Data20;
    QTest::newRow("invalid unchanged") << rec::Type5 << rec::Type5;
}

void tst_clsDownload::formatRecord() {
    QFETCH(QString, line);
    QFETCH(QString, formatted);
    clsDownload dl;
    const QString out = dl.FormatRecord(line);
    QCOMPARE(out, formatted);
    QString computed;
    // Every output, padded or not, must still carry a valid checksum.
    QVERIFY(dl.ChecksumOK(out, computed));
}

void tst_clsDownload::recordFrame_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("frame");
    // A frame is ":" followed by the record's bytes, not its hex text.
    QTest::newRow("padded data") << rec::Data4Padded
                                 << QByteArray::fromHex(
                                        "3A10020000DEADBEEFFFFFFFFFFFFFFFFFFFFFFFFFC2");
    QTest::newRow("end of file") << rec::EofPadded
                                 << QByteArray::fromHex(
                                        "3A10000001FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    // A segment record is short: the bytes past its end go as 0.
    QTest::newRow("segment") << rec::Segment
                             << QByteArray::fromHex("3A020000021000EC" + QByteArray(28, '0'));
}

void tst_clsDownload::recordFrame() {
    QFETCH(QString, line);
    QFETCH(QByteArray, frame);
    const Encoded command = clsDownload().RecordEncode(line);
    // A padded record fills exactly 22 bytes: colon, count, two address bytes, type, 16 data bytes
    // and the checksum.
    QCOMPARE(command.frame.size(), 22);
    QCOMPARE(command.frame, frame);
    // Each record frame waits for a 2-byte reply, like the start command.
    QCOMPARE(command.replyLength, int16_t(2));
    // The record frames leave the status text alone.
    QCOMPARE(command.statusText, QString());
}

void tst_clsDownload::recordAcknowledgement() {
    clsDownload dl;
    // The acknowledgement is "?" followed by the record's checksum as one byte.
    QCOMPARE(dl.RecordAcknowledgement(rec::Data4Padded), QByteArray("?\xC2"));
    QCOMPARE(dl.RecordAcknowledgement(rec::EofPadded), QByteArray("?\xFF"));
    QCOMPARE(dl.RecordAcknowledgement(QStringLiteral(":0102FD000000")), QByteArray("?\0", 2));
    QVERIFY(dl.RecordReplyOK(rec::Data4Padded, QByteArray("?\xC2")));
    // One byte before the acknowledgement is accepted, as with the start reply; reversed, wrong
    // checksum or empty are not.
    QVERIFY(dl.RecordReplyOK(rec::Data4Padded, QByteArray("x?\xC2")));
    QVERIFY(!dl.RecordReplyOK(rec::Data4Padded, QByteArray("\xC2?")));
    QVERIFY(!dl.RecordReplyOK(rec::Data4Padded, QByteArray("?\xC3")));
    QVERIFY(!dl.RecordReplyOK(rec::Data4Padded, QByteArray()));
}

void tst_clsDownload::limitsAndDelays() {
    clsDownload dl;
    // 512 is 0x0200, the address the test records start at.
    QCOMPARE(dl.StartAddress(), 512);
    QCOMPARE(dl.ReadyForDownload(), QStringLiteral("Downl"));
    QCOMPARE(dl.Padding(), int16_t(1));
    QVERIFY(!dl.Password());
    QCOMPARE(dl.DownloadWaitMin(), int16_t(1));
    QCOMPARE(dl.DownloadWaitMax(), int16_t(10));
    QCOMPARE(dl.DownloadWaitDefault(), int16_t(1));
    QCOMPARE(dl.RecordDelayDefault(), 0);
    QCOMPARE(dl.RecordAttemptsMin(), int16_t(1));
    QCOMPARE(dl.RecordAttemptsMax(), int16_t(5));
    QCOMPARE(dl.RecordAttemptsDefault(), int16_t(3));

    // Delay levels 0 to 4 map to names and seconds by index; level 5 has no name and level -1
    // gives 0 seconds.
    const QStringList names = {"Minimum", "Very Short", "Short", "Medium", "Long"};
    const QList<float> seconds = {0.0f, 0.05f, 0.5f, 1.0f, 5.0f};
    for (int level = 0; level < 5; ++level) {
        QCOMPARE(clsDownload::RecordDelayName(level), names[level]);
        QCOMPARE(clsDownload::RecordDelaySeconds(level), seconds[level]);
    }
    QCOMPARE(clsDownload::RecordDelayName(5), QString());
    QCOMPARE(clsDownload::RecordDelaySeconds(-1), 0.0f);
}

void tst_clsDownload::verifyFile_data() {
    using F = clsDownload::VerifyFault;
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<clsDownload::VerifyFault>("fault");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<int>("records");

    // Joins records with the given line ending and ends the last one with it too.
    auto lines = [](const QStringList& l, const char* eol = "\n") {
        return (l.join(QLatin1String(eol)) + QLatin1String(eol)).toLatin1();
    };
    const QByteArray good = lines({rec::Linear, rec::Data16, rec::Data4, rec::Eof});

    // Columns after contents: the fault, the line where it was found or 0 for a fault of the whole
    // file, and NumOfRecords afterwards.
    QTest::newRow("valid") << good << F::None << 0 << 4;
    QTest::newRow("valid CR LF") << lines({rec::Segment, rec::Data16, rec::Eof}, "\r\n") << F::None
                                 << 0 << 3;
    // A missing final line feed still ends the last record.
    QTest::newRow("valid, no final line feed") << QByteArray(good).chopped(1) << F::None << 0 << 4;
    QTest::newRow("two records") << lines({rec::Data16, rec::Eof}) << F::None << 0 << 2;
    QTest::newRow("16 data bytes at 0x0200 passes")
        << lines({rec::Data16b, rec::Eof}) << F::None << 0 << 2;

    QTest::newRow("empty") << QByteArray() << F::TooFewRecords << 0 << 0;
    QTest::newRow("end-of-file record only") << lines({rec::Eof}) << F::TooFewRecords << 0 << 1;
    QTest::newRow("no end-of-file") << lines({rec::Data16, rec::Data4}) << F::NoEndOfFile << 0 << 2;
    QTest::newRow("two end-of-file")
        << lines({rec::Data16, rec::Eof, rec::Eof}) << F::SeveralEndOfFiles << 0 << 3;
    QTest::newRow("lower-case hex")
        << lines({rec::Data16, QStringLiteral(":04020000deadbeefC2"), rec::Eof}) << F::NotUpperHex
        << 2 << 1;
    QTest::newRow("bad checksum") << lines({rec::Data16, QStringLiteral(":04020000DEADBEEFC3"),
                                            rec::Eof})
                                  << F::BadChecksum << 2 << 1;
    // A space fails the character check before the length is looked at, while an extra hex digit
    // passes it and fails on length.
    QTest::newRow("space after checksum")
        << lines({rec::Data16, rec::Data4 + ' ', rec::Eof}) << F::NotUpperHex << 2 << 1;
    QTest::newRow("hex digit after checksum")
        << lines({rec::Data16, rec::Data4 + "0", rec::Eof}) << F::LengthMismatch << 2 << 1;
    QTest::newRow("digits missing")
        << lines({rec::Data16, QStringLiteral(":04020000DEADBEC2"), rec::Eof}) << F::LengthMismatch
        << 2 << 1;
    QTest::newRow("type 3") << lines({rec::Data16, rec::Type3, rec::Eof}) << F::InvalidType << 2
                            << 1;
    QTest::newRow("type 5") << lines({rec::Type5, rec::Data16, rec::Eof}) << F::InvalidType << 1
                            << 0;
    // A blank line is taken as an invalid type, not skipped.
    QTest::newRow("blank line") << lines({rec::Data16, QString(), rec::Eof}) << F::InvalidType << 2
                                << 1;
    QTest::newRow("more than 16 data bytes")
        << lines({rec::Data16, rec::Data20, rec::Eof}) << F::TooManyDataBytes << 2 << 1;
    // Lines after the end-of-file record are still checked: garbage on the third line fails after
    // two records passed.
    QTest::newRow("error after end-of-file")
        << lines({rec::Data16, rec::Eof, QStringLiteral("garbage")}) << F::InvalidType << 3 << 2;
    // Binary bytes, with their NULs kept by the explicit length of 20, fail on the first line as
    // an invalid type.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                          20)
                            << F::InvalidType << 1 << 0;
    // A NUL after the header fails the hex-character check rather than cutting the line short.
    QTest::newRow("NUL inside a record") << (QByteArray(":10020000") + QByteArray(1, '\0') +
                                             QByteArray("0102\n") + rec::Eof.toLatin1())
                                         << F::NotUpperHex << 1 << 0;
    // A UTF-8 byte order mark before the first colon makes the first line an invalid type.
    QTest::newRow("byte order mark")
        << (QByteArray("\xEF\xBB\xBF") + good) << F::InvalidType << 1 << 0;
}

void tst_clsDownload::verifyFile() {
    QFETCH(QByteArray, contents);
    QFETCH(clsDownload::VerifyFault, fault);
    QFETCH(int, lineNumber);
    QFETCH(int, records);

    const QString path = writeFile(QStringLiteral("case.DLD"), contents);
    clsDownload dl;
    dl.setHexPathAndFile(path);
    // -5 shows that VerifyFile sets the count itself in every case.
    dl.setNumOfRecords(-5);
    QStringList log;
    const auto result = dl.VerifyFile([&](const QString& s) { log << s; });

    QCOMPARE(result.fault, fault);
    QCOMPARE(result.valid, fault == clsDownload::VerifyFault::None);
    QCOMPARE(result.lineNumber, lineNumber);
    QCOMPARE(dl.NumOfRecords(), records);
    if (result.valid) {
        QCOMPARE(dl.HexPathAndFile(), path);
        QVERIFY2(log.isEmpty(), qPrintable(log.join('|')));
    } else {
        // A failed file is forgotten: the path is cleared and exactly one message is logged,
        // starting "Line n: " when a line is known.
        QCOMPARE(dl.HexPathAndFile(), QString());
        QCOMPARE(log.size(), 1);
        if (lineNumber > 0)
            QVERIFY2(log[0].startsWith(QStringLiteral("Line %1: ").arg(lineNumber)),
                     qPrintable(log[0]));
    }
}

void tst_clsDownload::verifyMissingFile() {
    // A missing file, a folder and an empty path each give CannotOpen and clear the path.
    for (const QString& path :
         {m_dir.filePath(QStringLiteral("absent.DLD")), m_dir.path(), QString()}) {
        clsDownload dl;
        dl.setHexPathAndFile(path);
        QStringList log;
        const auto result = dl.VerifyFile([&](const QString& s) { log << s; });
        QVERIFY(!result.valid);
        QCOMPARE(result.fault, clsDownload::VerifyFault::CannotOpen);
        QCOMPARE(dl.HexPathAndFile(), QString());
        QCOMPARE(dl.NumOfRecords(), 0);
        QCOMPARE(log.size(), 1);
    }
}

// Lines far beyond any record, crossing the reader's kept length and its read chunks: the
// fault must be the one the whole line would give, and CR LF must not count as content.
void tst_clsDownload::verifyLongLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<clsDownload::VerifyFault>("fault");
    // Nine header characters plus 200000 hex digits: every character is valid hex, so only the
    // length can be wrong.
    const QByteArray hex(200000, 'A');
    QTest::newRow("hex") << (":10020000" + hex) << clsDownload::VerifyFault::LengthMismatch;
    // The "\r" before the line feed added below must not count toward the length or the character
    // check.
    QTest::newRow("hex, CR LF") << (":10020000" + hex + "\r")
                                << clsDownload::VerifyFault::LengthMismatch;
    QTest::newRow("non-hex at the far end")
        << (":10020000" + hex + "g") << clsDownload::VerifyFault::NotUpperHex;
    // Without a colon the fault is the type, however long the line.
    QTest::newRow("no colon") << hex << clsDownload::VerifyFault::InvalidType;
    // 9 header characters and 4087 digits make 4096, with the CR the 4097th; dropping the CR must
    // still leave the length fault the whole line gives.
    QTest::newRow("just past the kept length, CR LF")
        << (":10020000" + QByteArray(4096 - 9, 'A') + "\r")
        << clsDownload::VerifyFault::LengthMismatch;
}

void tst_clsDownload::verifyLongLines() {
    QFETCH(QByteArray, line);
    QFETCH(clsDownload::VerifyFault, fault);
    // The long line sits between a good record and the end-of-file record, so its fault is on the
    // second line with one record passed before it.
    QByteArray contents = rec::Data16.toLatin1() + "\n" + line + "\n" + rec::Eof.toLatin1();
    QBuffer buffer(&contents);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // VerifyRecords reads the open buffer directly, so no file has to be written.
    const auto result = clsDownload().VerifyRecords(buffer);
    QCOMPARE(result.fault, fault);
    QCOMPARE(result.lineNumber, 2);
    QCOMPARE(result.recordsPassed, 1);
}

VUZ_TEST_GUILESS_MAIN(tst_clsDownload)
#include "tst_clsDownload.moc"
