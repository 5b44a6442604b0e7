// Feeds arbitrary file contents to the download file check, the line reader and the record
// reshaping, and checks what a sent record relies on.
//
// The download classes are compiled into this target directly so that the fuzzer's
// coverage instrumentation reaches them.
#include "download/HexLineReader.cpp"
#include "download/clsDownload.cpp"

#include <QBuffer>
#include <QByteArrayList>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The lines of the data as a plain split would give them.
QByteArrayList referenceLines(const QByteArray& data) {
    QByteArrayList lines = data.split('\n');
    if (!data.isEmpty() && data.endsWith('\n'))
        lines.removeLast();
    if (data.isEmpty())
        lines.clear();
    for (QByteArray& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

void checkRecord(const clsDownload& dl, const QString& line) {
    const QString formatted = dl.FormatRecord(line);
    const int16_t type = dl.GetRecordType(line);
    const Encoded command = dl.RecordEncode(formatted);
    check(command.txCount() == 22 && command.replyLength == 2 && command.frame[0] == ':');
    check(dl.RecordAcknowledgement(formatted).size() == 2);
    QString checksum;
    const bool lineOK = dl.HexCharCheck(line) &&
                        2 * dl.GetDataByteField(line) == dl.GetNumOfDataNibbles(line) &&
                        dl.ChecksumOK(line, checksum);
    if (lineOK && (type == clsDownload::DataRecord || type == clsDownload::EndOfFileRecord) &&
        dl.GetDataByteField(line) < 16) {
        // A short record becomes a full one that still checks, at the same address and type.
        check(formatted.size() == 43);
        check(dl.GetDataByteField(formatted) == 16);
        check(dl.GetAddress(formatted) == dl.GetAddress(line));
        check(dl.GetRecordType(formatted) == type);
        check(dl.ChecksumOK(formatted, checksum));
        check(dl.RecordReplyOK(formatted, QByteArray("x") + dl.RecordAcknowledgement(formatted)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    clsDownload dl;

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const clsDownload::VerifyResult result = dl.VerifyRecords(buffer);
    check(result.valid == (result.fault == clsDownload::VerifyFault::None));

    const QByteArrayList lines = referenceLines(data);
    // The reader must give the same lines as a plain split (none is long enough to cut).
    if (data.size() < HexLineReader::MaxKept) {
        QBuffer again(&data);
        again.open(QIODevice::ReadOnly);
        HexLineReader reader(again);
        HexLineReader::Line line;
        qsizetype n = 0;
        while (reader.next(line)) {
            check(n < lines.size());
            check(line.text == QString::fromLatin1(lines[n]) && !line.truncated());
            ++n;
        }
        check(n == lines.size());
    }
    if (result.valid) {
        check(result.recordsPassed == lines.size() && result.recordsPassed > 1);
        check(result.endOfFileRecords == 1);
    } else if (result.lineNumber > 0) {
        check(result.recordsPassed == result.lineNumber - 1);
    }

    for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
        if (lines[i].size() <= HexLineReader::MaxKept)
            checkRecord(dl, QString::fromLatin1(lines[i]));
    }
    return 0;
}
