/*
 * Maps a failed file operation to the error policy's file numbers from three kinds of input: an
 * errno value, a Qt file error optionally refined by errno, or a std::error_code. Whenever an
 * errno-like value is known, the result comes from the errno switch. A Qt error on its own goes
 * through its own small table, and a no-error input gives 0.
 */
#include "core/FileErrors.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

// Any errno not listed, 0 included, falls to the general access error.
int32_t FileErrorNumber(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return ErrNo::FileNotFound;
    case ENOTDIR:
        return ErrNo::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrNo::PermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ErrNo::DiskFull;
    case EIO:
        return ErrNo::DeviceIOError;
    case EEXIST:
        return ErrNo::FileAlreadyExists;
    case ENAMETOOLONG:
    case EINVAL:
#ifdef EILSEQ
    case EILSEQ:
#endif
        return ErrNo::BadFileName;
    case EMFILE:
    case ENFILE:
        return 67; // Too many files
    default:
        return ErrNo::PathFileAccessError;
    }
}

int32_t FileErrorNumber(int errnoValue, const QString& path) {
    // ENOENT alone cannot tell a missing file from a missing folder. Checking the parent folder
    // turns a name under a nonexistent folder into path not found (76) instead of file not found
    // (53).
    if (errnoValue == ENOENT && !path.isEmpty()) {
        const QDir folder = QFileInfo(path).absoluteDir();
        if (!folder.exists())
            return ErrNo::PathNotFound;
    }
    return FileErrorNumber(errnoValue);
}

int32_t FileErrorNumber(QFileDevice::FileError error, int errnoValue) {
    if (error == QFileDevice::NoError)
        return 0;
    if (errnoValue != 0)
        return FileErrorNumber(errnoValue);
    switch (error) {
    case QFileDevice::PermissionsError:
        return ErrNo::PermissionDenied;
    case QFileDevice::ResourceError: // Qt reports a full disk this way
        return ErrNo::DiskFull;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return ErrNo::DeviceIOError;
    default:
        return ErrNo::PathFileAccessError;
    }
}

int32_t FileErrorNumber(const std::error_code& code) {
    if (!code)
        return 0;
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return FileErrorNumber(code.value());
    return ErrNo::PathFileAccessError;
}
