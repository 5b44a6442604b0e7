/*
 * Holds the single program-wide Services, created on first use, and the flag for the open trace
 * window.
 */
#include "core/Services.h"

bool IOListActive = false;

Services& services() {
    static Services s;
    return s;
}
