// Feeds arbitrary text to what the console does to a line before it reaches the terminal:
// the control-byte escaping, and the trace's command/reply lines written to a stream. Aborts
// when a control character other than the line end would reach the terminal, or when the
// escaping loses a character.
//
// The sources are compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches them.
#include "cli/ConsoleProgress.cpp"
#include "cli/ConsoleTrace.cpp"
#include "cli/TerminalText.cpp"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool HasControl(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

// Undoes the escaping: every "\xNN" that stands for a control character.
QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 3 < text.size() &&
            text.at(i + 1) == QLatin1Char('x')) {
            bool ok = false;
            const uint value = text.mid(i + 2, 2).toUInt(&ok, 16);
            if (ok && (value < 0x20 || (value >= 0x7F && value <= 0x9F))) {
                out += QChar(static_cast<char16_t>(value));
                i += 3;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Device text arrives as Latin-1 bytes; messages and settings as UTF-8.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& text : {QString::fromLatin1(bytes), QString::fromUtf8(bytes)}) {
        const QString shown = TerminalText(text);
        check(!HasControl(shown));
        check(shown.size() >= text.size());
        if (!text.contains(QLatin1String("\\x")))
            check(Unescape(shown) == text);
        check(TerminalText(shown) == shown);
    }

    // The trace: the input split in two, a command and its reply, on one written line.
    char* written = nullptr;
    size_t writtenSize = 0;
    FILE* stream = open_memstream(&written, &writtenSize);
    check(stream != nullptr);
    {
        const QString text = QString::fromLatin1(bytes);
        ConsoleTrace trace(nullptr, stream);
        trace.IO_Command(text.left(text.size() / 2));
        trace.IO_Reply(text.mid(text.size() / 2));
        trace.IO_Command(text);
    }
    std::fclose(stream);
    const QByteArray lines(written, static_cast<qsizetype>(writtenSize));
    std::free(written);
    check(lines.count('\n') == 2 && lines.endsWith('\n'));
    for (const char c : lines)
        check(c == '\n' || !(static_cast<unsigned char>(c) < 0x20 || c == 0x7F));
    return 0;
}
