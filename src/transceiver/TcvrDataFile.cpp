/*
 * Reads the transceiver data file into key and field lines and looks up a channel's telegram
 * bytes. Load finds the file without regard to case, reads it under a size limit and hands the
 * bytes to FromText. ReadDataFile then picks lines by key and field count through Find. It turns
 * their hex fields into bytes through Bytes and flags any field that is no byte.
 */
#include "transceiver/TcvrDataFile.h"

#include "core/CommonProcs.h"
#include "core/OutsideFile.h"
#include "transceiver/clsTcvrStatus.h"
#include "transceiver/clsTransceiver.h"

#include <QDir>
#include <cerrno>

TcvrDataFile TcvrDataFile::FromText(const QByteArray& text) {
    TcvrDataFile file;
    qsizetype start = 0;
    // Only kept lines count toward MaxLines; lines skipped for length or for having no key do not.
    while (start < text.size() && file.m_lines.size() < MaxLines) {
        qsizetype end = text.indexOf('\n', start);
        // The last line needs no newline; it runs to the end of the text.
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        if (length <= MaxLineLength) {
            QString line = QString::fromLatin1(text.constData() + start, length);
            line.remove(QLatin1Char(' '));
            line.remove(QLatin1Char('\r'));
            line.remove(QLatin1Char('\t'));
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            // A line needs a comma with a non-empty key before it. "a10,crf,mf3," gives key "A10"
            // and fields "crf" and "mf3", while ",12" or a line with no comma is dropped. Fields
            // keep their case, and the lookups upper-case them where they are compared.
            if (comma > 0) {
                Line l;
                l.key = line.left(comma).toUpper();
                l.fields = line.mid(comma + 1).split(QLatin1Char(','));
                // Every field is followed by a comma: the text after the last one is none.
                if (!l.fields.isEmpty() && l.fields.last().isEmpty())
                    l.fields.removeLast();
                file.m_lines.append(l);
            }
        }
        start = end + 1;
    }
    return file;
}

QString TcvrDataFile::FindFile(const QString& folder, const QString& name) {
    // Only a bare file name is looked up; an empty name or one holding a slash finds nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    // The settings may name the file in another case than the file system holds it.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

TcvrDataFile TcvrDataFile::Load(const QString& folder, const QString& name, int* errnoValue) {
    *errnoValue = 0;
    const QString path = FindFile(folder, name);
    if (path.isEmpty()) {
        *errnoValue = ENOENT;
        return {};
    }
    // A telegram file is a few kilobytes: a larger one, or a pipe or device named in its place,
    // is refused before anything is read (a pipe would otherwise hold the open for ever).
    QByteArray bytes;
    // errno is cleared so that a value left over from an earlier call is not reported for this
    // read.
    errno = 0;
    const FileOutcome read = OutsideFile::Read(path, MaxFileBytes, &bytes);
    if (!read.ok()) {
        *errnoValue = read.refused ? EINVAL : (errno ? errno : EIO);
        return {};
    }
    return FromText(bytes);
}

const TcvrDataFile::Line* TcvrDataFile::Find(const QString& key,
                                             std::initializer_list<int> counts) const {
    for (const Line& l : m_lines) {
        // A line with the right key but another field count is passed over, and a later line with
        // the same key can still match.
        if (l.key != key)
            continue;
        for (int c : counts)
            if (l.fields.size() == c)
                return &l;
    }
    return nullptr;
}

bool TcvrDataFile::Bytes(const Line& line, int first, int count, QByteArray* out) {
    // The caller must see that the line has first + count fields. Find's field count check does so
    // for the 8-byte lines, and the type 2 and 3 case passes the line's own size.
    for (int i = first; i < first + count; ++i) {
        const QString field = line.fields.at(i).toUpper();
        if (!IsHexText(field, 2))
            return false;
        const int32_t value = HexToDecimal(field);
        // A bad field stops the loop at once, and bytes already appended stay in out.
        if (value < clsTransceiver::DataByteLimitMin || value > clsTransceiver::DataByteLimitMax)
            return false;
        out->append(char(uint8_t(value)));
    }
    return true;
}

TcvrDataFile::Telegrams TcvrDataFile::ReadDataFile(int16_t intChan1, int16_t intChan2,
                                                   int16_t command) const {
    Telegrams result;
    const int16_t type = clsTransceiver::GetChannelType(intChan1, intChan2);
    // One alternative from the first half of one 8-byte line and the second half of another.
    auto pair = [&](const QString& receiveKey, const QString& transmitKey) {
        const Line* rx = Find(receiveKey, {8});
        const Line* tx = Find(transmitKey, {8});
        if (!rx || !tx)
            return;
        QByteArray bytes;
        // The receive line gives bytes 0 to 3 and the transmit line bytes 4 to 7 of the 8-byte
        // alternative. When either key has no 8-field line, the alternative is skipped without
        // setting invalidByte.
        if (!Bytes(*rx, 0, 4, &bytes) || !Bytes(*tx, 4, 4, &bytes)) {
            result.invalidByte = true;
            return;
        }
        result.alternatives.append(bytes);
    };
    switch (type) {
    case 0:
        pair(clsTransceiver::QuorvatChanText(intChan1), clsTransceiver::QuorvatChanText(intChan2));
        break;
    case 1:
        // Letters are tried from A until the first missing one: with A10 and B10 present but no
        // C10, there are at most two alternatives. An alternative whose lines are missing or bad
        // is left out, but later letters are still read.
        for (int letter = 0; letter < MaxLetters; ++letter) {
            const QString key = QChar(QLatin1Char('A' + letter)) + QString::number(intChan1);
            const Line* l = Find(key, {2});
            if (!l)
                break;
            pair(l->fields.at(0).toUpper(), l->fields.at(1).toUpper());
        }
        break;
    case 2:
    case 3: {
        const int range = clsTransceiver::NumDataBytes(type, 0);
        const int status = clsTcvrStatus::NumDataBytes(type);
        // For command 1, only a line of the status length is accepted. For command 0, either
        // length is taken, and a status-length line is cut back to the range bytes by
        // left(wanted).
        const int wanted = command == 1 ? status : range;
        const Line* l = command == 1 ? Find(QString::number(intChan1), {status})
                                     : Find(QString::number(intChan1), {range, status});
        if (!l)
            break;
        // Every byte of the line is checked, even those this command leaves out.
        QByteArray bytes;
        if (!Bytes(*l, 0, int(l->fields.size()), &bytes)) {
            result.invalidByte = true;
            break;
        }
        result.alternatives.append(bytes.left(wanted));
        break;
    }
    default:
        break;
    }
    return result;
}
