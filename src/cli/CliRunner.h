#pragma once

#include <QString>
#include <QStringList>

// Runs one console command from start to end: the program's start-up (settings, port map,
// optional simulator, the transponder port) in a program session, the command's sequence,
// the report on standard output and the exit code. Needs a QCoreApplication.
int RunCli(const QStringList& args, const QString& defaultSettingsDir);
