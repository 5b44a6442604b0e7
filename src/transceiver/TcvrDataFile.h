#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The transceiver data file: the acoustic telegram bytes of each channel. Each line is a key,
// then comma-separated fields; blanks anywhere are ignored and the key is compared
// upper-cased. A channel number keys the telegram of a channel of type 2 or 3, a Quorvat
// channel text ("CRF", "MF3") an 8-byte telegram, and a letter with a channel number (A10,
// B10, ...) an alternative for a channel of type 1 made of two 8-byte lines.
class TcvrDataFile {
public:
    struct Line {
        QString key;
        QStringList fields;
    };

    // What the lookup of a channel's telegrams found.
    struct Telegrams {
        // One byte list per alternative, in the order they are to be tried.
        QList<QByteArray> alternatives;
        // A line that was used holds a field that is no byte (0 to 255 in hexadecimal).
        bool invalidByte = false;
        bool found() const { return !alternatives.isEmpty() && !invalidByte; }
    };

    // Lines longer than this are no telegram and are passed over unread.
    static constexpr int MaxLineLength = 4096;
    // The file is small; what lies beyond this is not read.
    static constexpr int MaxLines = 10000;
    static constexpr qint64 MaxFileBytes = 1 << 20;
    // Letters A to Z: at most 26 alternatives for a channel of type 1.
    static constexpr int MaxLetters = 26;

    static TcvrDataFile FromText(const QByteArray& text);
    // The file named name in folder, found without regard to the case of its name. Sets
    // *errnoValue (ENOENT when there is no such file) and returns an empty file on failure.
    static TcvrDataFile Load(const QString& folder, const QString& name, int* errnoValue);
    // The path of name in folder, matched without regard to case; empty when there is none.
    static QString FindFile(const QString& folder, const QString& name);

    // The telegram alternatives for intChan1 (intChan2 = -1) or the Quorvat pair
    // (receive intChan1, transmit intChan2); command 0 is the range test, 1 the status
    // request (its channel lines carry four more bytes).
    Telegrams ReadDataFile(int16_t intChan1, int16_t intChan2, int16_t command) const;

    const QList<Line>& lines() const { return m_lines; }

private:
    // The first line with this key and one of the field counts; nullptr when none.
    const Line* Find(const QString& key, std::initializer_list<int> counts) const;
    // The line's first count fields as bytes; false when one is no byte.
    static bool Bytes(const Line& line, int first, int count, QByteArray* out);

    QList<Line> m_lines;
};
