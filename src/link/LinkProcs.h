#pragma once

#include <cstdint>

// The link's module procedures: opening the transponder port, the initialise command and
// the event-serving pause between commands.

// Return 0 on success, or 3 / 4 as the exchange does.
int16_t OpenTpdrCommPort(int16_t mode);
void InitialiseTpdr();
void Delay(float seconds);
