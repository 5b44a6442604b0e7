#include "download/HexLineReader.h"

#include <QIODevice>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
} // namespace

HexLineReader::HexLineReader(QIODevice& device) : m_device(device) {}

bool HexLineReader::fill() {
    if (m_atEnd || m_failed)
        return false;
    m_buffer = m_device.read(ChunkSize);
    m_pos = 0;
    if (m_buffer.isEmpty()) {
        // An empty read short of the end means the device failed.
        if (!m_device.atEnd())
            m_failed = true;
        m_atEnd = true;
        return false;
    }
    return true;
}

bool HexLineReader::next(Line& line) {
    line = Line{};
    QByteArray head;
    qint64 length = 0;
    qint64 restNotHex = 0; // characters beyond the kept head that are not upper-case hex
    char last = 0;
    bool any = false;

    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            break;
        any = true;
        const char* data = m_buffer.constData();
        const qsizetype end = m_buffer.size();
        qsizetype i = m_pos;
        while (i < end && data[i] != '\n')
            ++i;
        // Bytes m_pos .. i-1 belong to this line.
        for (qsizetype k = m_pos; k < i; ++k) {
            const char c = data[k];
            if (head.size() < MaxKept)
                head.append(c);
            else if (!isUpperHex(c))
                ++restNotHex;
            last = c;
            ++length;
        }
        if (i < end) {
            m_pos = i + 1; // past the LF
            break;
        }
        m_pos = end;
    }
    if (!any)
        return false;

    if (length > 0 && last == '\r') {
        // The CR of a CR LF pair is not part of the line.
        if (length > MaxKept)
            --restNotHex;
        else
            head.chop(1);
        --length;
    }
    line.text = QString::fromLatin1(head);
    line.length = length;
    line.restIsUpperHex = restNotHex == 0;
    return true;
}
