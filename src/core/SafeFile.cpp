/*
 * Writes and appends files so that only regular files are touched. On Unix a save creates a
 * uniquely named hidden temporary beside the resolved target, writes and fsyncs it, renames it
 * over the target and then syncs the folder. An append opens the file itself and checks it again
 * once it is open. Inspect and ResolvedTarget serve the Unix entry points, and a shared counter
 * together with the process id keeps temporary names apart. RemoveStale reads those names back
 * with the same pattern to delete leftovers of processes that have ended. Elsewhere QSaveFile and
 * QFile do the work after the same regular-file check.
 */
#include "core/SafeFile.h"

#include "core/AppError.h"
#include "core/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char* const kTempSuffix = ".vuztmp";

// Builds a failed outcome from an errno value: the policy's number for that error and path, with
// the system's own words for it.
FileOutcome Fault(int err, const QString& path) {
    return {FileErrorNumber(err, path), QString::fromLocal8Bit(std::strerror(err))};
}

QString NotRegularText(const QString& path) {
    return QStringLiteral("%1 is not a regular file (a device, a pipe or a folder); it was left "
                          "as it is")
        .arg(QDir::toNativeSeparators(path));
}

// Matches ".<name>.<digits>-<digits>.vuztmp" and captures the first run of digits, the process id.
// It is built once and shared by IsTemporaryName and RemoveStale. For example,
// ".data.ini.4711-3.vuztmp" captures 4711.
const QRegularExpression& TempPattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(\\d+)-\\d+\\.vuztmp$"));
    return pattern;
}

} // namespace

bool SafeFile::IsTemporaryName(const QString& fileName) {
    return TempPattern().match(fileName).hasMatch();
}

#ifdef Q_OS_UNIX

namespace {

// The file a save replaces: a link is followed to the file it names, so the link stays.
QString ResolvedTarget(const QString& path) {
    // Only a link whose target exists is resolved. A dangling link or a plain path comes back
    // unchanged, and Inspect then refuses the dangling link.
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

// A target that exists must be a regular file; *mode receives its permissions.
FileOutcome Inspect(const QString& path, bool* exists, mode_t* mode) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    *exists = false;
    // stat follows links, so a link to a folder or a device is judged by what it points at.
    if (::stat(name.constData(), &st) != 0) {
        // A missing target is no error: *exists stays false and *mode keeps the caller's default.
        if (errno == ENOENT) {
            struct stat link {};
            // A link to nothing would be replaced by a file where the link was.
            if (::lstat(name.constData(), &link) == 0)
                return {ErrNo::PathFileAccessError, NotRegularText(path), true};
            return {};
        }
        // Any other stat failure, such as EACCES, becomes a system fault.
        return Fault(errno, path);
    }
    if (!S_ISREG(st.st_mode))
        return {ErrNo::PathFileAccessError, NotRegularText(path), true};
    *exists = true;
    *mode = st.st_mode & 07777;
    return {};
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked. The loop advances by what was taken and repeats a
        // call interrupted by a signal.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes nothing would loop forever, so it is reported as a full disk to give
        // the caller a meaningful errno.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool ProcessRunning(qint64 pid) {
    // Zero and negative numbers address process groups for kill, and values above the 32-bit
    // signed range would not survive the cast, so all of these read as not running.
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    // Signal 0 only probes. Success, or EPERM (the process exists but belongs to another user),
    // means the process is alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

FileOutcome SafeFile::CheckTarget(const QString& path) {
    bool exists = false;
    mode_t mode = 0;
    // The existence flag and permissions are not needed here; only a refusal or fault matters.
    return Inspect(ResolvedTarget(path), &exists, &mode);
}

FileOutcome SafeFile::Write(const QString& path, const QByteArray& bytes, Access access) {
    if (path.isEmpty())
        return {ErrNo::BadFileName, QStringLiteral("No file name")};
    const QString target = ResolvedTarget(path);
    bool exists = false;
    // This is the mode for a new file; Inspect overwrites it with the existing file's bits when
    // the target exists.
    mode_t mode = 0666;
    FileOutcome checked = Inspect(target, &exists, &mode);
    if (!checked.ok())
        return checked;
    if (access == Access::OwnerOnly)
        mode = 0600;

    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // Shared by every call, so two saves of one target in one process never pick the same name.
    // With the pid and O_EXCL, the temporary cannot take over another file.
    static std::atomic<int> counter{0};
    const QString temp = QDir(folder).filePath(QStringLiteral(".%1.%2-%3%4")
                                                   .arg(info.fileName())
                                                   .arg(::getpid())
                                                   .arg(counter++)
                                                   .arg(QLatin1String(kTempSuffix)));
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd =
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return Fault(errno, target);
    // The mask of a new file applies to new files only; a replaced one keeps its permissions.
    bool ok = (!exists && access == Access::Shared) || ::fchmod(fd, mode) == 0;
    // fsync comes before the rename so that the renamed file already holds its data on disk.
    // Short-circuiting stops at the first failure, leaving its errno in place.
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can change it.
    int err = ok ? 0 : errno;
    // A close failure counts only when nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // rename replaces the target in one step only within one file system, which is why the
    // temporary is made in the target's own folder.
    if (ok && ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        // The temporary is always removed on failure. When no errno was recorded, EIO is reported.
        return Fault(err ? err : EIO, target);
    }
    // Syncing the folder makes the rename itself durable; the result of this sync is not reported.
    SyncFolder(folder);
    return {};
}

FileOutcome SafeFile::Append(const QString& path, const QByteArray& bytes, Access access) {
    if (path.isEmpty())
        return {ErrNo::BadFileName, QStringLiteral("No file name")};
    bool exists = false;
    mode_t mode = 0666;
    // Unlike Write, Append inspects the path as given, without resolving a link first.
    FileOutcome checked = Inspect(path, &exists, &mode);
    if (!checked.ok())
        return checked;
    // This mode applies only when the open creates the file.
    const mode_t wanted = access == Access::OwnerOnly ? 0600 : 0666;
    // O_NONBLOCK: should a pipe take the file's place after the check, the open does not wait.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, wanted);
    if (fd < 0)
        return Fault(errno, path);
    struct stat st {};
    // Checks the opened descriptor itself, so a file swapped in between Inspect and open is still
    // refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ErrNo::PathFileAccessError, NotRegularText(path), true};
    }
    // An existing log that group or others can read is narrowed to owner-only.
    if (access == Access::OwnerOnly && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    bool ok = WriteAll(fd, bytes);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok ? FileOutcome{} : Fault(err ? err : EIO, path);
}

int SafeFile::RemoveStale(const QString& folder) {
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    // The wildcard only narrows the listing; the exact pattern below skips names that merely share
    // the prefix and suffix.
    const QStringList names = dir.entryList({QStringLiteral(".*") + QLatin1String(kTempSuffix)},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = TempPattern().match(name);
        if (!m.hasMatch())
            continue;
        // The pattern guarantees digits. A value too large to convert gives 0, which
        // ProcessRunning reads as not running.
        const qint64 pid = m.captured(1).toLongLong();
        // A save in progress in this or another running program is not stale.
        if (pid == ::getpid() || ProcessRunning(pid))
            continue;
        struct stat st {};
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        // lstat rather than stat, so only a regular file under that name is unlinked, never a link
        // or a folder. Only successful unlinks are counted.
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::unlink(file.constData()) == 0)
            ++removed;
    }
    return removed;
}

#else // not Unix: Qt's own save file, with the regular-file check made beforehand

// Here links are not resolved first; QFileInfo::isFile follows them.
FileOutcome SafeFile::CheckTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {ErrNo::PathFileAccessError, NotRegularText(path), true};
    return {};
}

FileOutcome SafeFile::Write(const QString& path, const QByteArray& bytes, Access) {
    FileOutcome checked = CheckTarget(path);
    if (!checked.ok())
        return checked;
    QSaveFile file(path);
    // A short write counts as a failure, and cancelWriting discards the pending data so that the
    // target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return {FileErrorNumber(file.error(), 0), file.errorString()};
    }
    // The target is replaced only at commit.
    if (!file.commit())
        return {FileErrorNumber(file.error(), 0), file.errorString()};
    return {};
}

FileOutcome SafeFile::Append(const QString& path, const QByteArray& bytes, Access) {
    FileOutcome checked = CheckTarget(path);
    if (!checked.ok())
        return checked;
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
        return {FileErrorNumber(file.error(), 0), file.errorString()};
    return {};
}

// Saves here make no temporaries of their own, so nothing is ever removed.
int SafeFile::RemoveStale(const QString&) {
    return 0;
}

#endif
