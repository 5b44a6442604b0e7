/*
 * Opens a file for reading only once it is known to be a regular file within the caller's size
 * cap, and reads it whole under the same cap. A failure returns a FileOutcome with a file error
 * number and a text. The not-regular and too-large cases also set a third field to true. Success
 * returns an empty outcome. On Unix the checks run on the descriptor that is then read; elsewhere
 * a QFileInfo lookup precedes the open.
 */
#include "core/OutsideFile.h"

#include "core/AppError.h"
#include "core/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString NotRegularText(const QString& path) {
    return QStringLiteral("%1 is not a regular file (a device, a pipe or a folder)")
        .arg(QDir::toNativeSeparators(path));
}

QString TooLargeText(const QString& path, qint64 maxBytes) {
    return QStringLiteral("%1 is larger than this kind of file can be (%2 bytes at most)")
        .arg(QDir::toNativeSeparators(path))
        .arg(maxBytes);
}

} // namespace

FileOutcome OutsideFile::Open(QFile& file, const QString& path, qint64 maxBytes) {
    if (path.isEmpty())
        return {ErrNo::FileNotFound, QStringLiteral("No file name")};
#ifdef Q_OS_UNIX
    // Opened without waiting, so a pipe named in place of a file cannot hold the program.
    errno = 0;
    // O_CLOEXEC keeps the descriptor out of any process the program starts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return {FileErrorNumber(err, path), QString::fromLocal8Bit(std::strerror(err))};
    }
    struct stat st {};
    // fstat inspects the descriptor already opened rather than the path, so the type and size
    // checked belong to the file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ErrNo::PathFileAccessError, NotRegularText(path), true};
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return {ErrNo::PathFileAccessError, TooLargeText(path, maxBytes), true};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle, QFile takes the descriptor and closes it with the file; if the open
    // fails, it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {FileErrorNumber(file.error(), 0), file.errorString()};
    }
    return {};
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {ErrNo::PathFileAccessError, NotRegularText(path), true};
    if (info.size() > maxBytes)
        return {ErrNo::PathFileAccessError, TooLargeText(path, maxBytes), true};
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileErrorNumber(file.error(), 0), file.errorString()};
    return {};
#endif
}

FileOutcome OutsideFile::Read(const QString& path, qint64 maxBytes, QByteArray* bytes) {
    bytes->clear();
    QFile file;
    FileOutcome opened = Open(file, path, maxBytes);
    if (!opened.ok())
        return opened;
    // The file may have grown since it was measured: one byte past the cap shows it.
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        // errno is captured at once, before later calls can overwrite it, to refine Qt's error
        // number.
        const int err = errno;
        bytes->clear();
        return {FileErrorNumber(file.error(), err), file.errorString()};
    }
    // A file of exactly maxBytes passes; reading maxBytes + 1 bytes means the file outgrew the
    // cap.
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return {ErrNo::PathFileAccessError, TooLargeText(path, maxBytes), true};
    }
    return {};
}
