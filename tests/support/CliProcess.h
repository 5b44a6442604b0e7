#pragma once

#include "sim/BenchSimulator.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// The bench simulator started with a unit of this kind, and a settings folder holding the quick
// settings file (and extraIni after it), for a test of the console program.
struct CliBench {
    sim::BenchSimulator simulator;
    QTemporaryDir dir;

    explicit CliBench(const sim::TransponderProfile& profile = {}, const QByteArray& extraIni = {});
    QString File(const QString& name) const { return dir.filePath(name); }
    // --settings-dir and the transponder's and the Tonebox's ports.
    QStringList Args() const;
};
