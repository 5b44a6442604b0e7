#pragma once

#include <cstdint>
#include <functional>

class SerialPort;
class Clock;
class Prompter;
class TraceSink;
class clsSettings;
class SessionLog;

// The program-wide objects that the link, the error policy and the windows reach: the two
// serial ports, the clock, the prompter, the settings and the trace window. The program
// fills them at start-up; tests fill them with fakes.
struct Services {
    SerialPort* tpdrPort = nullptr;    // comTpdr
    SerialPort* toneboxPort = nullptr; // comTonebox
    Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    clsSettings* settings = nullptr;
    TraceSink* trace = nullptr;       // the trace window while it is open
    SessionLog* sessionLog = nullptr; // the operator's record of the session, when kept
    // (Re)opens the transponder port with the normal (0) or download settings; 0 on success,
    // 3 or 4 on a fault. The link provides it; the settings window calls it.
    std::function<int16_t(int16_t mode)> openTpdrPort;
};

Services& services();

// True while the command and reply trace window is open.
extern bool IOListActive;
