#pragma once

#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/Services.h"
#include "link/SystemSerialPort.h"

#include <QString>
#include <QStringList>
#include <memory>

class LoggedPrompter;
class UnitRecords;
struct RecordsLocation;
class Prompter;
class SessionLog;
class TraceSink;
namespace sim {
class BenchSimulator;
}

// The start-up wiring of every way the program runs: the window, the console front end,
// the benches and the end-to-end tests. It installs the transponder and Tonebox ports, the
// clock, the settings, the prompter and the trace into services() for its lifetime, maps
// port numbers to devices for this run, and can start the bench simulator in this process.
// When it ends it closes its own ports, stops the simulator, forgets the port mapping and puts
// services() back as it found them.
class ProgramSession {
public:
    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // COMn is served by device for this run (the command line's --port).
    void mapPort(int number, const QString& device);
    // Starts the bench simulator and maps COM1 (transponder) and COM2 (Tonebox) to it, with
    // the kind of unit named (empty: the simulator's own). False with the reason when it
    // cannot start or the name is not a kind of unit.
    bool startSimulator(QString* error, const QString& unit = {});
    // The running simulator, or null.
    sim::BenchSimulator* simulator() { return m_simulator.get(); }
    // "Bench simulator: transponder on COM1 (device), Tonebox on COM2 (device)".
    QString simulatorBanner() const;

    // Removes what saves cut short by a crash or a kill left in the folders the program writes
    // to (the settings folder, the per-user store's, the session log's); the number removed.
    static int removeStaleSaves(const QStringList& folders);

    void setPrompter(Prompter* prompter);
    // Keeps the operator's record of the session in daily files in folder, for keepDays days:
    // every command through the main window's sequence and every message shown.
    SessionLog* startSessionLog(const QString& folder, int keepDays);
    // Keeps the unit records of this run at location: every operation the sequences record
    // goes there (through a disk queue while the database is away). Null with *error when
    // the location cannot be used at all; recording then only reaches the session log.
    UnitRecords* startRecords(const RecordsLocation& location, QString* error = nullptr);
    UnitRecords* records() { return m_records.get(); }

    // A trace sink switches the command and reply trace on; null switches it off.
    void setTrace(TraceSink* trace);
    // Tests and benches put their own clock or ports in place of the real ones.
    void setClock(Clock* clock);
    void setPorts(SerialPort* tpdr, SerialPort* tonebox);

    clsSettings& settings() { return m_settings; }
    SerialPort& tpdrPort() { return *services().tpdrPort; }
    SerialPort& toneboxPort() { return *services().toneboxPort; }

    // Opens the transponder port with the normal link settings, as start-up does: 0, or the
    // exchange's 3 / 4 after the fault was shown.
    int16_t openTpdrPort();

private:
    Services m_saved;
    bool m_savedIOList;
    SystemSerialPort m_tpdrPort;
    SystemSerialPort m_toneboxPort;
    SystemClock m_clock;
    clsSettings m_settings;
    std::unique_ptr<sim::BenchSimulator> m_simulator;
    Prompter* m_prompter = nullptr;
    std::unique_ptr<SessionLog> m_log;
    std::unique_ptr<LoggedPrompter> m_logPrompter;
    std::unique_ptr<UnitRecords> m_records;
    bool m_mapped = false;
};
