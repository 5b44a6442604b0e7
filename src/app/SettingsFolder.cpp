/*
 * Picks the folder holding the settings file. The program folder wins when it has the file and may
 * be written; otherwise a per-user folder that has the file is used; otherwise a per-user folder
 * is filled from the first shipped folder that has the file; failing all of these, the program
 * folder. DefaultSettingsFolder gathers these places for a real run, and ChooseSettingsFolder only
 * decides among the places it is given.
 */
#include "app/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const kIniName = "VUZedurivez.INI";

bool HasIni(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kIniName)).isFile();
}

// Copies the shipped files the user folder lacks; false when the settings file could not be
// put in place.
bool SeedUserFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::Readable)) {
        // Executables are not copied into the user folder.
        if (file.isExecutable())
            continue;
        const QString target = QDir(to).filePath(file.fileName());
        // A file already in the user folder is kept, so seeding never overwrites the user's own
        // copy.
        if (QFileInfo::exists(target))
            continue;
        if (QFile::copy(file.absoluteFilePath(), target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
    }
    // Success depends only on the settings file being there; other files that failed to copy don't
    // count.
    return HasIni(to);
}

} // namespace

QString ProgramFolder(const QString& argv0) {
    // The running executable's link resolves symlinks where it exists; otherwise argv0's folder is
    // used.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QFileInfo(argv0).absolutePath();
}

QString ChooseSettingsFolder(const SettingsFolderPlaces& places) {
    if (HasIni(places.programFolder) && places.programFolderWritable)
        return places.programFolder;
    if (HasIni(places.userFolder))
        return places.userFolder;
    if (!places.userFolder.isEmpty()) {
        for (const QString& shipped : places.shippedFolders) {
            if (HasIni(shipped) && SeedUserFolder(shipped, places.userFolder))
                return places.userFolder;
        }
    }
    return places.programFolder;
}

QString DefaultSettingsFolder(const QString& programFolder) {
    SettingsFolderPlaces places;
    places.programFolder = programFolder;
    const QFileInfo folder(programFolder);
    const QFileInfo ini(QDir(programFolder).filePath(kIniName));
    // Writable needs both a writable folder and a settings file that is absent or writable.
    places.programFolderWritable = folder.isWritable() && (!ini.exists() || ini.isWritable());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        places.userFolder = QDir(config).filePath(QStringLiteral("VUZedurivez"));
    // The shared data folder is tried before the program folder as the source of shipped files.
    places.shippedFolders = {QDir(programFolder).filePath(QStringLiteral("../share/vuzedurivez")),
                             programFolder};
    return ChooseSettingsFolder(places);
}
