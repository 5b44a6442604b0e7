#pragma once

#include <QString>
#include <QStringList>

// Where VUZedurivez.INI lives. A build folder or a copy of the program in a folder of its own
// keeps its settings beside the program, as the start-up check expects; an installed program
// whose folder the user cannot write keeps them in the user's configuration folder, seeded on
// first start from the copies installed with it.

// The folder of the running program (argv0 only when /proc is missing).
QString ProgramFolder(const QString& argv0);

struct SettingsFolderPlaces {
    QString programFolder;
    bool programFolderWritable = false;
    QString userFolder;         // ~/.config/VUZedurivez
    QStringList shippedFolders; // where the installed default files are, in order
};

// The settings folder for these places. When the user folder is chosen and has no settings file
// yet, the first shipped folder that has one gives its files (the settings file and the sample
// files, never a program) to the user folder. When nothing usable is found the program folder
// is returned, and the start-up check says what is missing.
QString ChooseSettingsFolder(const SettingsFolderPlaces& places);

// ChooseSettingsFolder for the real file system around programFolder.
QString DefaultSettingsFolder(const QString& programFolder);
