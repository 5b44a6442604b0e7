/*
 * Installs and removes the shared services for one run. The constructor saves services() and
 * IOListActive, points services at the session's own ports, clock and settings, and switches
 * prompting and tracing off; the destructor puts both back. mapPort and startSimulator redirect
 * COM numbers through PortMap overrides, startSessionLog wraps the prompter in a LoggedPrompter
 * and sends every recording event to the log, and startRecords makes a UnitRecords the recording
 * sink. The prompter has to go through setPrompter so that the logging wrapper stays in front of
 * it while a log runs.
 */
#include "app/ProgramSession.h"

#include "config/PortMap.h"
#include "core/LoggedPrompter.h"
#include "core/SafeFile.h"
#include "core/SessionLog.h"
#include "link/LinkProcs.h"
#include "records/Recording.h"
#include "records/UnitRecords.h"
#include "sim/BenchSimulator.h"

// m_saved copies services() before any field is touched, so the destructor restores exactly what
// was there; IOListActive goes false to match the null trace.
ProgramSession::ProgramSession() : m_saved(services()), m_savedIOList(IOListActive) {
    Services& s = services();
    s.tpdrPort = &m_tpdrPort;
    s.toneboxPort = &m_toneboxPort;
    s.clock = &m_clock;
    s.settings = &m_settings;
    s.prompter = nullptr;
    s.trace = nullptr;
    s.openTpdrPort = OpenTpdrCommPort;
    IOListActive = false;
}

ProgramSession::~ProgramSession() {
    // The session's own ports close with it; parts put in by a caller belong to the caller.
    for (SystemSerialPort* port : {&m_tpdrPort, &m_toneboxPort}) {
        if (port->isOpen())
            port->close();
    }
    if (m_simulator)
        m_simulator->stop();
    if (m_mapped)
        PortMap::instance().clearOverrides();
    services() = m_saved;
    // The listener holds a raw SessionLog pointer, so it is cleared before m_log is reset below.
    recording::SetListener({});
    if (m_records) {
        // The records are uninstalled before the flush and reset, so recording never reaches a
        // destroyed object.
        recording::Install(nullptr);
        // One last send; whatever the database did not take stays queued on disk.
        m_records->flush();
        m_records.reset();
    }
    recording::ForgetUnit();
    m_logPrompter.reset();
    m_log.reset();
    IOListActive = m_savedIOList;
}

void ProgramSession::mapPort(int number, const QString& device) {
    PortMap::instance().setOverride(number, device);
    m_mapped = true;
}

bool ProgramSession::startSimulator(QString* error, const QString& unit) {
    std::optional<sim::TransponderProfile> profile;
    if (!unit.isEmpty()) {
        profile = sim::TransponderProfile::named(unit);
        if (!profile) {
            if (error)
                *error = QStringLiteral("no simulated unit \"%1\" (one of: %2)")
                             .arg(unit, sim::TransponderProfile::unitNames().join(", "));
            return false;
        }
    }
    auto simulator = std::make_unique<sim::BenchSimulator>();
    if (!simulator->start(error))
        return false;
    m_simulator = std::move(simulator);
    if (profile)
        m_simulator->setProfile(*profile);
    // COM1 is the transponder and COM2 the Tonebox, matching simulatorBanner.
    mapPort(1, m_simulator->transponderDevice());
    mapPort(2, m_simulator->toneboxDevice());
    return true;
}

QString ProgramSession::simulatorBanner() const {
    if (!m_simulator)
        return {};
    return QStringLiteral("Bench simulator: transponder on COM1 (%1), Tonebox on COM2 (%2)")
        .arg(m_simulator->transponderDevice(), m_simulator->toneboxDevice());
}

int ProgramSession::removeStaleSaves(const QStringList& folders) {
    int removed = 0;
    for (const QString& folder : folders)
        removed += SafeFile::RemoveStale(folder);
    return removed;
}

void ProgramSession::setPrompter(Prompter* prompter) {
    m_prompter = prompter;
    // While a log runs, the wrapper forwards to the new prompter and stands in services(); a null
    // prompter bypasses the wrapper, leaving services().prompter null.
    if (m_logPrompter && prompter) {
        m_logPrompter->setInner(prompter);
        services().prompter = m_logPrompter.get();
    } else {
        services().prompter = prompter;
    }
}

SessionLog* ProgramSession::startSessionLog(const QString& folder, int keepDays) {
    m_log = std::make_unique<SessionLog>(folder, keepDays);
    m_log->Prune();
    // The wrapper starts on the current prompter, and setPrompter then installs the wrapper in
    // services().
    m_logPrompter = std::make_unique<LoggedPrompter>(m_prompter, m_log.get());
    services().sessionLog = m_log.get();
    setPrompter(m_prompter);
    // Every recorded operation is a line of the session log, whichever window or command did it.
    SessionLog* log = m_log.get();
    recording::SetListener(
        [log](const UnitEvent& event) { log->Note(recording::EventLine(event)); });
    return m_log.get();
}

UnitRecords* ProgramSession::startRecords(const RecordsLocation& location, QString* error) {
    // The old records are dropped first, so after the error return below no records are installed
    // at all.
    if (m_records) {
        recording::Install(nullptr);
        m_records.reset();
    }
    if (location.kind == RecordsLocation::Kind::SQLite && location.file.isEmpty()) {
        if (error)
            *error = QStringLiteral("no records database file");
        return nullptr;
    }
    m_records = std::make_unique<UnitRecords>(location);
    recording::Install(m_records.get());
    return m_records.get();
}

void ProgramSession::setTrace(TraceSink* trace) {
    services().trace = trace;
    // The trace flag follows the sink: on for any sink, off for null.
    IOListActive = trace != nullptr;
}

void ProgramSession::setClock(Clock* clock) {
    services().clock = clock;
}

void ProgramSession::setPorts(SerialPort* tpdr, SerialPort* tonebox) {
    services().tpdrPort = tpdr;
    services().toneboxPort = tonebox;
}

int16_t ProgramSession::openTpdrPort() {
    return OpenTpdrCommPort(0);
}
