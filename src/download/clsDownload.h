#pragma once

#include "core/Encoded.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;

// What the firmware download knows about its data and its wire format: which firmware
// versions take a download, the Intel HEX record text of the download file (upper-case
// hexadecimal only), how a record is checked and reshaped to 16 data bytes, the download
// command and record frames with the replies that acknowledge them, and the limits and
// defaults of the download timing settings. No port I/O and no widgets here.
class clsDownload {
public:
    // Record type codes returned by GetRecordType.
    enum RecordType : int16_t {
        DataRecord = 0,
        EndOfFileRecord = 1,
        ExtSegmentAddressRecord = 2,
        InvalidRecord = 3,
        ExtLinearAddressRecord = 4,
    };

    // Why a file was refused by VerifyFile (None when it is valid).
    enum class VerifyFault {
        None,
        CannotOpen,        // the file could not be opened or read
        InvalidType,       // not a record, or a record type other than 0, 1, 2, 4
        NotUpperHex,       // a character after the colon is not "0".."9" / "A".."F"
        LengthMismatch,    // byte count and number of data digits disagree
        BadChecksum,       // checksum digits differ from the computed checksum
        TooManyDataBytes,  // more data bytes than one record frame carries
        NoEndOfFile,       // no end-of-file record
        SeveralEndOfFiles, // more than one end-of-file record
        TooFewRecords,     // a file of one record or none
    };

    struct VerifyResult {
        bool valid = false;
        VerifyFault fault = VerifyFault::None;
        int32_t lineNumber = 0; // 1-based line of a record fault, else 0
        int32_t recordsPassed = 0;
        int32_t endOfFileRecords = 0;
    };

    using LogFn = std::function<void(const QString&)>;

    // Most data bytes a record may carry: the record frame holds exactly 16.
    static constexpr int32_t MaxDataBytes = 16;
    // Far beyond any transponder's program as hex records; a larger file is not one.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
    // Length of a record frame and of the download command, and the reply each awaits.
    static constexpr int16_t RecordFrameLength = 22;
    static constexpr int16_t DownloadFrameLength = 7;
    static constexpr int16_t ReplyLength = 2;
    // The single byte that tells the transponder a started download has been abandoned.
    static constexpr char AbortByte = 'A';

    bool EnableOK(int16_t firmwareVersion) const;
    int32_t StartAddress() const { return 512; }

    bool Password() const { return m_Password; }
    void setPassword(bool v) { m_Password = v; }
    QString HexPathAndFile() const { return m_HexPathAndFile; }
    void setHexPathAndFile(const QString& v) { m_HexPathAndFile = v; }
    int32_t NumOfRecords() const { return m_NumOfRecords; }
    void setNumOfRecords(int32_t v) { m_NumOfRecords = v; }

    // The 7-byte download command; 2 reply bytes to await.
    Encoded DownloadEncode();
    // Keeps the reply as the status text; true when it holds "?E" anywhere.
    bool DownloadDecodeOK(const QByteArray& strReply);
    QString ReadyForDownload() const { return QStringLiteral("Downl"); }
    QString StatusBarText() const { return m_StatusBarText; }

    int16_t GetRecordType(const QString& strRecord) const;
    bool HexCharCheck(const QString& strRecord) const;
    int16_t GetDataByteField(const QString& strRecord) const;
    int32_t GetAddress(const QString& strRecord) const;
    int32_t GetNumOfDataNibbles(const QString& strRecord) const;
    // strChecksum receives the computed checksum as two upper-case hex digits.
    bool ChecksumOK(const QString& strRecord, QString& strChecksum) const;
    QString FormatRecord(const QString& strRecord) const;

    int16_t DownloadWaitMin() const { return 1; }
    int16_t DownloadWaitMax() const { return 10; }
    int16_t DownloadWaitDefault() const { return 1; }
    int32_t RecordDelayDefault() const { return 0; }
    int16_t RecordAttemptsMin() const { return 1; }
    int16_t RecordAttemptsMax() const { return 5; }
    int16_t RecordAttemptsDefault() const { return 3; }
    // 1: short records are padded with 0xFF.
    int16_t Padding() const { return 1; }

    // The 22-byte record frame of a reshaped record: ":" and then the byte values of the
    // hex digit pairs from the record's 2nd character to its 43rd (missing pairs send 0).
    // 2 reply bytes to await. The status text is left alone, so the value carries none.
    Encoded RecordEncode(const QString& strRecord) const;
    // The acknowledgement of a record: "?" followed by the byte of its computed checksum.
    QByteArray RecordAcknowledgement(const QString& strRecord) const;
    bool RecordReplyOK(const QString& strRecord, const QByteArray& strReply) const;

    // Pause before each record frame for a RecordDelay level (0 "Minimum" .. 4 "Long");
    // an unknown level pauses as "Minimum" and has an empty name.
    static float RecordDelaySeconds(int32_t level);
    static QString RecordDelayName(int32_t level);

    // Checks the file HexPathAndFile names, line by line, and stops at the first line
    // that fails. Sets NumOfRecords to the lines that passed and empties HexPathAndFile
    // when the file is refused. Each problem found is passed to log (when given).
    VerifyResult VerifyFile(const LogFn& log = {});
    // The same rule applied to an open device (no properties changed).
    VerifyResult VerifyRecords(QIODevice& device, const LogFn& log = {}) const;

private:
    bool m_Password = false;
    QString m_HexPathAndFile;
    int32_t m_NumOfRecords = 0;
    QString m_StatusBarText;
};
