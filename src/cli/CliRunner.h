#pragma once

#include <QString>
#include <QStringList>

// Starts the built-in bench simulator for --simulate; the program supplies it (the simulator
// is not part of the program's libraries).
class SimulatorStarter {
public:
    virtual ~SimulatorStarter() = default;
    // False with a reason when it cannot start; otherwise the devices of COM1 and COM2.
    virtual bool Start(QString* error, QString* transponderDevice, QString* toneboxDevice) = 0;
};

// Runs one console command from start to end: the program's start-up (settings, port map,
// optional simulator, the transponder port), the command's sequence, the report on standard
// output and the exit code. Needs a QCoreApplication.
int RunCli(const QStringList& args, const QString& defaultSettingsDir, SimulatorStarter* simulator);
