#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The outcome of a file operation: 0, or a file error number of the error policy (see
// FileErrors.h) with the cause in words.
struct FileOutcome {
    int32_t number = 0;
    QString description;
    // Refused by the program's own checks (no regular file, too large), not by the system.
    bool refused = false;
    bool ok() const { return number == 0; }
};

// Every file the program writes goes through here. A save writes a temporary file beside the
// target, syncs it to the disk and renames it over the target, so an interrupted save leaves
// the old file whole. Only regular files are written: a target that exists and is a device, a
// pipe, a socket or a folder (or a link to one) is refused and left as it is.
//
// Temporary files are named ".<target>.<process>-<n>.vuztmp"; a save that was killed leaves
// one behind, and RemoveStale clears those of processes no longer running.
class SafeFile {
public:
    enum class Access {
        Shared,    // a new file gets the usual permissions; a replaced file keeps its own
        OwnerOnly, // readable and writable by its owner only, new or replaced
    };

    static FileOutcome Write(const QString& path, const QByteArray& bytes,
                             Access access = Access::Shared);
    // Adds bytes at the end of a log file, creating it when missing; the same refusal of
    // anything but a regular file.
    static FileOutcome Append(const QString& path, const QByteArray& bytes,
                              Access access = Access::Shared);
    // Refusal without writing: an empty outcome when path is missing or a regular file.
    static FileOutcome CheckTarget(const QString& path);

    // Removes the temporary files left in folder by interrupted saves; the number removed.
    static int RemoveStale(const QString& folder);
    static bool IsTemporaryName(const QString& fileName);
};
