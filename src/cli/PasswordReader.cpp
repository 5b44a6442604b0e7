#include "cli/PasswordReader.h"

#include "cli/ExitCode.h"
#include "cli/Interrupts.h"
#include "core/OutsideFile.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// How often a read of the terminal looks for Ctrl-C.
constexpr int kSliceMs = 50;

enum class LineResult { Read, End, Interrupted };

// One line from standard input, without its end. Read a byte at a time so that nothing past
// the line is taken from whoever reads standard input next; Ctrl-C ends the wait.
LineResult ReadLine(std::array<char, 1024>& buffer, size_t* length) {
    *length = 0;
    for (;;) {
        if (Interrupts::Requested())
            return LineResult::Interrupted;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, kSliceMs);
        if (ready < 0 && errno != EINTR)
            return LineResult::End;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return *length > 0 ? LineResult::Read : LineResult::End;
        if (c == '\n')
            return LineResult::Read;
        if (*length < buffer.size())
            buffer[(*length)++] = c;
    }
}
} // namespace

std::optional<QString> ReadDownloadPassword(const QString& passwordFile) {
    return ReadPassword(passwordFile, QStringLiteral("Download password: "));
}

std::optional<QString> ReadPassword(const QString& passwordFile, const QString& prompt) {
    if (!passwordFile.isEmpty()) {
        // Only the first line counts; a password file is small.
        QFile file;
        if (!OutsideFile::Open(file, passwordFile, 64 * 1024).ok())
            return std::nullopt;
        const QByteArray line = file.readLine(1024);
        QString text = QString::fromLocal8Bit(line);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    }
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        Print(stderr, prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Should a second Ctrl-C end the program at once, the echo comes back first.
        Interrupts::RestoreTerminalOnExit(&saved);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::array<char, 1024> buffer{};
    size_t length = 0;
    const LineResult result = ReadLine(buffer, &length);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        Interrupts::RestoreTerminalOnExit(nullptr);
        Print(stderr, QStringLiteral("\n"));
    }
    QString text = QString::fromLocal8Bit(buffer.data(), qsizetype(length));
    std::fill(buffer.begin(), buffer.end(), '\0');
    // Ctrl-C cancels the command, as it does everywhere else.
    if (result == LineResult::Interrupted)
        throw RunStopped{ExitCode::Interrupted};
    if (result == LineResult::End && length == 0)
        return std::nullopt;
    while (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}
