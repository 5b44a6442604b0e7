#pragma once

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "sim/BenchSimulator.h"
#include "support/FakeServices.h"
#include "support/ScriptedPrompter.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The program's real link (SystemSerialPort, SystemClock) talking to the bench simulator on
// a pseudo-terminal mapped to COM1. Installs its objects into services() for its lifetime
// and opens the port as the program does at start-up. Settings keep the test quick: no
// pause between commands, a one-second reply wait, 9600 baud.
class SimLink {
public:
    SimLink();
    ~SimLink();
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    // False (see error()) when the simulator or the port could not be started.
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

    sim::BenchSimulator& simulator() { return *m_session.simulator(); }
    ScriptedPrompter& prompter() { return m_prompter; }
    clsSettings& settings() { return m_settings; }

    // Puts a fresh unit of this kind on the bench and forgets the frames of the last one.
    void setProfile(const sim::TransponderProfile& profile);

    // One command as the windows send it: Delay(DelayBetweenCmds), then SendAndReceive with
    // TpdrTelemWait and a tenth of it as the progress period. Returns the link outcome and
    // the reply.
    int16_t exchange(const QByteArray& frame, int16_t intNumOfTxBytes, int16_t intNumOfRxBytes,
                     QByteArray* reply);

private:
    ScriptedPrompter m_prompter;
    ProgramSession m_session;
    clsSettings& m_settings = m_session.settings();
    bool m_ready = false;
    QString m_error;
};
