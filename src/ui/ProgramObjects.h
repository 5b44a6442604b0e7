#pragma once

#include "params/clsFirmware.h"
#include "params/clsGenStatus.h"

// The parameter objects shared by every window for the life of the program, created by the
// main window at start-up.
struct ProgramObjects {
    clsFirmware firmware;
    clsGenStatus genStatus;
};
