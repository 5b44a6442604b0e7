/*
 * Checks firmware codes against the ranges that take a download, builds the frame that primes the
 * transponder, and validates, pads, encodes and acknowledges the records of a ":LLAAAATT…CC" hex
 * file. VerifyFile opens the chosen file and hands it to VerifyRecords, which reads it line by
 * line through HexLineReader and runs each line through GetRecordType, HexCharCheck, the
 * byte-count and length checks, and ChecksumOK. When a record is sent, FormatRecord pads it,
 * RecordEncode turns it into bytes, and RecordReplyOK looks for the acknowledgement that
 * RecordAcknowledgement derives from the record's checksum.
 */
#include "download/clsDownload.h"

#include "core/CommonProcs.h"
#include "core/OutsideFile.h"
#include "download/HexLineReader.h"

#include <QFile>
#include <array>

namespace {

// Firmware codes that accept a download, as inclusive ranges.
struct VersionRange {
    int16_t first;
    int16_t last;
};
// The ranges leave gaps, so 152 and 206 are accepted while 195 to 205, and anything above 453, are
// refused.
constexpr std::array<VersionRange, 13> DownloadVersions{{
    {90, 120},
    {121, 151},
    {152, 152},
    {153, 183},
    {184, 194},
    {206, 206},
    {225, 255},
    {256, 286},
    {287, 317},
    {318, 328},
    {380, 410},
    {411, 441},
    {442, 453},
}};

struct DelayLevel {
    float seconds;
    const char* name;
};
// Indexed by the operator's delay level, from 0 (no pause) to 4 (five seconds).
constexpr std::array<DelayLevel, 5> DelayLevels{{
    {0.0f, "Minimum"},
    {0.05f, "Very Short"},
    {0.5f, "Short"},
    {1.0f, "Medium"},
    {5.0f, "Long"},
}};

// Record fields, 0-based positions in the record text.
constexpr qsizetype ByteCountPos = 1;
constexpr qsizetype AddressPos = 3;
constexpr qsizetype TypePos = 7;
constexpr qsizetype DataPos = 9;
// ":" LL AAAA TT CC: the characters of a record around its data digits.
constexpr qsizetype RecordOverhead = 11;

// The checksum of a run of hex digit pairs: the low byte of the two's complement of
// their sum.
int checksumOfPairs(const QString& digits) {
    int64_t sum = 0;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        sum += HexToDecimal(digits.mid(i, 2));
    // The inner % 256 keeps the result in 0..255; for the end-of-file body "00000001" the sum is
    // 1, so the checksum is 255, "FF".
    return static_cast<int>((256 - sum % 256) % 256);
}

bool isUpperHexChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
}

} // namespace

bool clsDownload::EnableOK(int16_t firmwareVersion) const {
    for (const VersionRange& r : DownloadVersions) {
        if (firmwareVersion >= r.first && firmwareVersion <= r.last)
            return true;
    }
    return false;
}

Encoded clsDownload::DownloadEncode() {
    QByteArray frame(DownloadFrameLength, '\0');
    // Bytes not set here stay zero, so the frame is '!', 'E', three zero bytes, then 0x01 and a
    // zero data byte, padded out to DownloadFrameLength.
    frame[0] = '!';
    frame[1] = 'E';
    // bytes 3..5: location 0; byte 6: one data byte follows; byte 7: that byte, 0
    frame[5] = 0x01;
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, ReplyLength, m_StatusBarText};
}

bool clsDownload::DownloadDecodeOK(const QByteArray& strReply) {
    m_StatusBarText = QString::fromLatin1(strReply);
    // The transponder's "?E" may appear anywhere in the reply, so leading or trailing bytes do not
    // make it fail; the raw reply is kept as the status text either way.
    return strReply.contains("?E");
}

int16_t clsDownload::GetRecordType(const QString& strRecord) const {
    // Eleven characters is the smallest possible record (":" LL AAAA TT CC with no data), so
    // anything shorter or without the colon is refused before the type digits at 7..8 are read.
    if (strRecord.size() <= 10 || !strRecord.startsWith(QLatin1Char(':')))
        return InvalidRecord;
    switch (HexToDecimal(strRecord.mid(TypePos, 2))) {
    case DataRecord:
        return DataRecord;
    case EndOfFileRecord:
        return EndOfFileRecord;
    case ExtSegmentAddressRecord:
        return ExtSegmentAddressRecord;
    case ExtLinearAddressRecord:
        return ExtLinearAddressRecord;
    default:
        return InvalidRecord;
    }
}

bool clsDownload::HexCharCheck(const QString& strRecord) const {
    if (strRecord.size() < 2)
        return false;
    // Position 0 is the colon and is skipped, so only the digits after it have to be upper-case
    // hex.
    for (qsizetype i = 1; i < strRecord.size(); ++i) {
        if (!isUpperHexChar(strRecord.at(i)))
            return false;
    }
    return true;
}

int16_t clsDownload::GetDataByteField(const QString& strRecord) const {
    return static_cast<int16_t>(HexToDecimal(strRecord.mid(ByteCountPos, 2)));
}

int32_t clsDownload::GetAddress(const QString& strRecord) const {
    return HexToDecimal(strRecord.mid(AddressPos, 4));
}

int32_t clsDownload::GetNumOfDataNibbles(const QString& strRecord) const {
    // A 16-byte record such as ":10" + 40 more digits has 43 characters, which leaves 32 data
    // nibbles.
    return static_cast<int32_t>(strRecord.size() - RecordOverhead);
}

bool clsDownload::ChecksumOK(const QString& strRecord, QString& strChecksum) const {
    // The body runs from after the colon to just before the two checksum digits: for ":00000001FF"
    // it is "00000001". A record of three characters or fewer gives an empty body and the checksum
    // "00".
    const QString body = strRecord.size() > 3 ? strRecord.mid(1, strRecord.size() - 3) : QString();
    strChecksum = Hex2(checksumOfPairs(body));
    return strChecksum == strRecord.right(2);
}

QString clsDownload::FormatRecord(const QString& strRecord) const {
    const int16_t type = GetRecordType(strRecord);
    // Address records are sent unchanged; only data and end-of-file records are padded.
    if (type != DataRecord && type != EndOfFileRecord)
        return strRecord;
    const int16_t count = GetDataByteField(strRecord);
    if (count >= MaxDataBytes)
        return strRecord;

    // Pad the data with 0xFF bytes up to a full record of 16 and recount the checksum.
    QString data = strRecord.mid(DataPos, 2 * count);
    // A 4-byte record keeps its 8 data digits and gains 24 'F' digits, giving 16 bytes with the
    // same address and type. The end-of-file record becomes sixteen 0xFF bytes whose checksum is
    // still FF.
    data += QString(2 * (MaxDataBytes - count), QLatin1Char('F'));
    const QString body =
        Hex2(MaxDataBytes) + strRecord.mid(AddressPos, 4) + strRecord.mid(TypePos, 2) + data;
    return QLatin1Char(':') + body + Hex2(checksumOfPairs(body));
}

Encoded clsDownload::RecordEncode(const QString& strRecord) const {
    QByteArray frame(RecordFrameLength, '\0');
    frame[0] = ':';
    // Frame byte i comes from the hex pair that starts at character 2i−1, so byte 1 is the byte
    // count, bytes 2 and 3 are the address, and so on. This relies on FormatRecord having already
    // filled the record to full length.
    for (int i = 1; i < RecordFrameLength; ++i)
        frame[i] = static_cast<char>(HexToDecimal(strRecord.mid(2 * i - 1, 2)) & 0xFF);
    return Encoded{frame, ReplyLength, QString()};
}

QByteArray clsDownload::RecordAcknowledgement(const QString& strRecord) const {
    QString checksum;
    // The acknowledgement uses the computed checksum, not the record's own digits, and the two
    // match only for records that passed VerifyRecords.
    ChecksumOK(strRecord, checksum);
    QByteArray ack("?");
    // The checksum goes out as a single raw byte, so ":00000001FF" is acknowledged by '?' followed
    // by 0xFF.
    ack.append(static_cast<char>(HexToDecimal(checksum)));
    return ack;
}

bool clsDownload::RecordReplyOK(const QString& strRecord, const QByteArray& strReply) const {
    return strReply.contains(RecordAcknowledgement(strRecord));
}

float clsDownload::RecordDelaySeconds(int32_t level) {
    // An unknown level gives no pause, the same as "Minimum"; RecordDelayName gives an empty name
    // for it.
    if (level < 0 || level >= static_cast<int32_t>(DelayLevels.size()))
        return 0.0f;
    return DelayLevels[static_cast<size_t>(level)].seconds;
}

QString clsDownload::RecordDelayName(int32_t level) {
    if (level < 0 || level >= static_cast<int32_t>(DelayLevels.size()))
        return QString();
    return QString::fromLatin1(DelayLevels[static_cast<size_t>(level)].name);
}

clsDownload::VerifyResult clsDownload::VerifyFile(const LogFn& log) {
    VerifyResult result;
    QFile file;
    const FileOutcome opened = OutsideFile::Open(file, m_HexPathAndFile, MaxFileBytes);
    if (!opened.ok()) {
        result.fault = VerifyFault::CannotOpen;
        if (log)
            log(QStringLiteral("Cannot open ") + m_HexPathAndFile + QStringLiteral(": ") +
                opened.description);
    } else {
        result = VerifyRecords(file, log);
    }
    // On a refusal this still holds the count of records that passed before the faulty line.
    m_NumOfRecords = result.recordsPassed;
    // Clearing the path means a refused file is no longer the chosen file, so another one has to
    // be chosen before a download.
    if (!result.valid)
        m_HexPathAndFile.clear();
    return result;
}

clsDownload::VerifyResult clsDownload::VerifyRecords(QIODevice& device, const LogFn& log) const {
    VerifyResult result;
    auto refuse = [&](VerifyFault fault, int32_t lineNumber, const QString& text) {
        result.fault = fault;
        result.lineNumber = lineNumber;
        if (log)
            log(lineNumber > 0 ? QStringLiteral("Line %1: %2").arg(lineNumber).arg(text) : text);
        // It returns a copy whose valid flag is still false; lineNumber 0 marks a fault with the
        // whole file, which is logged without a "Line" prefix.
        return result;
    };

    HexLineReader reader(device);
    HexLineReader::Line line;
    int32_t lineNumber = 0;
    while (reader.next(line)) {
        ++lineNumber;
        const QString& record = line.text;
        const int16_t type = GetRecordType(record);
        if (type == InvalidRecord)
            return refuse(VerifyFault::InvalidType, lineNumber,
                          QStringLiteral("not a valid record (record type invalid)"));
        // restIsUpperHex covers the characters the reader scanned but did not keep, beyond
        // MaxKept.
        if (!HexCharCheck(record) || !line.restIsUpperHex)
            return refuse(VerifyFault::NotUpperHex, lineNumber,
                          QStringLiteral("characters other than 0-9 and A-F after the colon"));
        const int32_t count = GetDataByteField(record);
        // The type and hex checks above come first, so the byte count read here is always parsed
        // from valid hex digits.
        if (line.truncated() || 2 * count != GetNumOfDataNibbles(record))
            return refuse(
                VerifyFault::LengthMismatch, lineNumber,
                QStringLiteral("record length does not match its byte count %1").arg(count));
        QString computed;
        if (!ChecksumOK(record, computed))
            return refuse(VerifyFault::BadChecksum, lineNumber,
                          QStringLiteral("checksum %1 does not match the computed checksum %2")
                              .arg(record.right(2), computed));
        if (count > MaxDataBytes)
            return refuse(VerifyFault::TooManyDataBytes, lineNumber,
                          QStringLiteral("%1 data bytes in one record; at most %2 can be sent")
                              .arg(count)
                              .arg(MaxDataBytes));
        ++result.recordsPassed;
        if (type == EndOfFileRecord)
            ++result.endOfFileRecords;
    }
    // A failed read is refused even if every line read so far passed.
    if (reader.failed())
        return refuse(VerifyFault::CannotOpen, 0, QStringLiteral("The file could not be read"));
    if (lineNumber == 0)
        return refuse(VerifyFault::TooFewRecords, 0, QStringLiteral("The file is empty"));
    if (result.endOfFileRecords == 0)
        return refuse(VerifyFault::NoEndOfFile, 0, QStringLiteral("No end-of-file record"));
    if (result.endOfFileRecords > 1)
        return refuse(VerifyFault::SeveralEndOfFiles, 0,
                      QStringLiteral("%1 end-of-file records; a file must have exactly one")
                          .arg(result.endOfFileRecords));
    // A valid file needs exactly one end-of-file record plus at least one other record.
    if (result.recordsPassed < 2)
        return refuse(VerifyFault::TooFewRecords, 0,
                      QStringLiteral("The file holds only one record"));
    result.valid = true;
    return result;
}
