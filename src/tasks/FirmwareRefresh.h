#pragma once

#include "core/ResultCodes.h"

#include <cstdint>

class CommandSequence;
struct ProgramObjects;

// The firmware read every task window starts its Get with, on the window's own sequence so its
// Cancel and status bar serve it: nine characters, ten when nine cannot tell the version, then
// the groups the firmware does not hold forget that they were read. Returns the link or decode
// result (Result::Ok when the firmware answered).
Result RefreshFirmware(CommandSequence& seq, ProgramObjects& objects);

// After a firmware read: the general copies take the version, and the groups this firmware
// does not hold forget that they were read.
void ForgetUnsupportedReads(ProgramObjects& objects);
