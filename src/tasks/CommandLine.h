#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the command line asks of this run.
struct StartupOptions {
    QString settingsDir;              // folder that holds VUZedurivez.INI
    QList<QPair<int, QString>> ports; // --port COMn=DEVICE, in the order given
    bool simulate = false;            // run on the built-in bench simulator
    QString simUnit;                  // the kind of simulated unit, empty for the default
    QString records;                  // --records URL: the unit records for this run
    QString operatorName;             // --operator NAME: who the records name
    bool help = false;                // print the usage and end
    QString error;                    // non-empty when the command line is unusable
};

// Parses the program's arguments (args[0] is the program). defaultSettingsDir is used when
// --settings-dir is absent (the program's own folder).
StartupOptions ParseCommandLine(const QStringList& args, const QString& defaultSettingsDir);

// The usage text printed by --help and after a bad command line.
QString UsageText(const QString& programName);
