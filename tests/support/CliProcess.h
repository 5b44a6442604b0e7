#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The console program run as a separate process, and the settings it is given.

struct CliResult {
    int exitCode = -1; // -1: it crashed or was stopped after two minutes
    QByteArray out;
    QByteArray err;
    QJsonObject json() const;
};

// The shipped settings file made quick: no pause between commands, 9600 baud.
QByteArray QuickSettingsIni();

// Writes a file for a test, or ends the test program saying which file it could not write.
void WriteTestFile(const QString& path, const QByteArray& bytes);

// Runs the built vuzedurivez-cli with args, input on its standard input, to its end (two
// minutes at most). This thread's events are served meanwhile, so a simulator owned here keeps
// answering.
CliResult RunCliProgram(const QStringList& args, const QByteArray& input = {});
