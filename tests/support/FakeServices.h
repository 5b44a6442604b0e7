#pragma once

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "core/Services.h"
#include "support/FakeClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingTraceSink.h"
#include "support/ScriptedPrompter.h"

// Saves services() and IOListActive on construction and puts them back on destruction.
class ServicesScope {
public:
    ServicesScope() : m_saved(services()), m_savedIOList(IOListActive) {}
    ~ServicesScope() {
        services() = m_saved;
        IOListActive = m_savedIOList;
    }
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    Services m_saved;
    bool m_savedIOList;
};

// A program session with fakes in place of the real parts, for the life of the object: a
// scripted prompter, a fake clock (noon), an open transponder port and a closed Tonebox port
// on that clock, default settings and a trace recorder (IOListActive stays false until a test
// sets it).
struct FakeServices {
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialPort tpdrPort{&clock};
    FakeSerialPort toneboxPort{&clock};
    RecordingTraceSink trace;
    // Last but one: it ends before the fakes it closes, and puts services() back.
    ProgramSession session;
    clsSettings& settings = session.settings();

    FakeServices() {
        session.setPrompter(&prompter);
        session.setClock(&clock);
        session.setPorts(&tpdrPort, &toneboxPort);
        services().trace = &trace;
        tpdrPort.open();
    }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;
};
