#pragma once

#include "config/clsSettings.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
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

// A full set of fakes installed into services() for the life of the object: a scripted
// prompter, a fake clock (noon), an open transponder port and a closed Tonebox port on that
// clock, default settings and a trace recorder (IOListActive stays false until a test sets
// it).
struct FakeServices : ServicesScope {
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialPort tpdrPort{&clock};
    FakeSerialPort toneboxPort{&clock};
    clsSettings settings;
    RecordingTraceSink trace;

    FakeServices() {
        Services& s = services();
        s.prompter = &prompter;
        s.clock = &clock;
        s.tpdrPort = &tpdrPort;
        s.toneboxPort = &toneboxPort;
        s.settings = &settings;
        s.trace = &trace;
        s.openTpdrPort = OpenTpdrCommPort;
        IOListActive = false;
        tpdrPort.open();
    }
};
