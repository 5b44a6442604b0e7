#pragma once

// Download files for the tests, and the record frames a transponder should receive for
// them, worked out here from the record layout rather than by the program's own code.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace hexfile {

inline quint8 checksumOf(const QByteArray& bytes) {
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    return quint8(0x100 - sum);
}

// ":" LL AAAA TT data CC in upper-case hex.
inline QString record(int address, int type, const QByteArray& data) {
    QByteArray body;
    body.append(char(data.size()));
    body.append(char((address >> 8) & 0xFF));
    body.append(char(address & 0xFF));
    body.append(char(type));
    body.append(data);
    body.append(char(checksumOf(body)));
    return QLatin1Char(':') + QString::fromLatin1(body.toHex().toUpper());
}

// A data record of `count` bytes whose values follow from the address.
inline QString data(int address, int count = 16) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char((address * 7 + i * 13) & 0xFF));
    return record(address, 0, bytes);
}

inline QString endOfFile() {
    return record(0, 1, {});
}
inline QString linearAddress() {
    return record(0, 4, QByteArray::fromHex("0000"));
}
inline QString segmentAddress() {
    return record(0, 2, QByteArray::fromHex("1000"));
}

// The 22-byte frame a record goes out as: data and end-of-file records shorter than 16 bytes
// are padded with 0xFF to 16 and get a new checksum; other records go as they are, cut or
// filled with zeros to 21 bytes after the ":".
inline QByteArray frameFor(const QString& text) {
    QByteArray bytes = QByteArray::fromHex(text.mid(1).toLatin1());
    const int count = quint8(bytes.at(0));
    const int type = quint8(bytes.at(3));
    if ((type == 0 || type == 1) && count < 16) {
        QByteArray body = bytes.left(4 + count);
        body[0] = char(16);
        body.append(QByteArray(16 - count, char(0xFF)));
        body.append(char(checksumOf(body)));
        bytes = body;
    }
    QByteArray frame(1, ':');
    frame.append(bytes.left(21));
    frame.append(QByteArray(22 - frame.size(), '\0'));
    return frame;
}

// The record text as it is sent: the frame's bytes as hex for a padded record, otherwise the
// record as it stands.
inline QString shaped(const QString& text) {
    const QByteArray frame = frameFor(text);
    const int type = quint8(frame.at(4));
    if ((type == 0 || type == 1) && text.size() < 43)
        return QLatin1Char(':') + QString::fromLatin1(frame.mid(1).toHex().toUpper());
    return text;
}

inline bool write(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines)
        f.write(line.toLatin1() + "\r\n");
    return true;
}

} // namespace hexfile
