#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

// Reads the lines of a download file without trusting it: lines end at LF (a CR before
// it is dropped), bytes are taken one character each, and a line longer than MaxKept
// keeps only its first MaxKept characters while the rest is counted and scanned, so an
// enormous or binary file cannot exhaust memory.
class HexLineReader {
public:
    // Far beyond the longest well-formed record (255 data bytes: 521 characters).
    static constexpr qsizetype MaxKept = 4096;

    struct Line {
        QString text;               // the line, or its first MaxKept characters
        qint64 length = 0;          // full length of the line
        bool restIsUpperHex = true; // every character beyond text is 0-9 or A-F
        bool truncated() const { return length > text.size(); }
    };

    explicit HexLineReader(QIODevice& device);

    // False at the end of the data or when the device fails (see failed()).
    bool next(Line& line);
    bool failed() const { return m_failed; }

private:
    bool fill();

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_failed = false;
    bool m_atEnd = false;
};
