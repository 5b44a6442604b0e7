#pragma once

#include "params/clsBattery.h"
#include "params/clsChannel.h"
#include "params/clsDepth.h"
#include "params/clsFirmware.h"
#include "params/clsGenStatus.h"
#include "params/clsGeneral.h"
#include "params/clsMultiTAT.h"
#include "params/clsSpanwaveParams.h"

#include <cstdint>

// The parameter objects shared by every window for the life of the program, created by the
// main window at start-up. Where a group has two objects, the first holds the values last
// read from the transponder and the second ("Edit") the values the settings windows are about
// to write.
struct ProgramObjects {
    clsFirmware firmware;
    clsGenStatus genStatus;
    clsMultiTAT multiTAT;
    clsMultiTAT multiTATEdit;
    clsDepth depth;
    clsDepth depthEdit;
    clsGeneral general;
    clsGeneral generalEdit;
    // The main window's channel settings, the settings windows' copy, and the channel tests'
    // own lookups.
    clsChannel channel;
    clsChannel channelEdit;
    clsChannel channelTest;
    clsBattery battery;
    clsSpanwaveParams spanwave;
    // NavScheme after the last navigation read that succeeded.
    int16_t navSchemeRead = 0;
};
