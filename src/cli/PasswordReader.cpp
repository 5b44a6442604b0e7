#include "cli/PasswordReader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

std::optional<QString> ReadDownloadPassword(const QString& passwordFile) {
    return ReadPassword(passwordFile, QStringLiteral("Download password: "));
}

std::optional<QString> ReadPassword(const QString& passwordFile, const QString& prompt) {
    if (!passwordFile.isEmpty()) {
        const QFileInfo info(passwordFile);
        QFile file(passwordFile);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Only the first line counts; a password file is small.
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
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[1024];
    const bool got = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        Print(stderr, QStringLiteral("\n"));
    }
    if (!got)
        return std::nullopt;
    QString text = QString::fromLocal8Bit(buffer);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return text;
}
