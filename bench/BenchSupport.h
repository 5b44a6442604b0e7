#pragma once

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "support/ScriptedPrompter.h"

#include <QString>
#include <cstdio>
#include <ctime>

// Processor time of the calling thread, in seconds.
inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The built-in bench in the session, default settings, questions answered by prompter.
// False after saying why on standard error.
inline bool startBench(ProgramSession& session, ScriptedPrompter& prompter) {
    QString error;
    if (!session.startSimulator(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return false;
    }
    session.setPrompter(&prompter);
    session.settings().Defaults();
    return true;
}
