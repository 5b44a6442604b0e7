#pragma once

#include "cli/ExitCode.h"

struct CliOptions;
struct Report;
class Interrupts;
class clsSettings;

// The ping command: the ping test's sequence on the console. The rate is PingRate unless
// --rate gives one (for this run only); the run ends once --count pings have gone out, when
// the port fails, or at Ctrl-C when no count was given. The report holds the pings sent and
// the rate. Returns the command's own code (a usage error for a bad --count or --rate).
ExitCode RunConsolePing(const CliOptions& options, clsSettings& settings, Report& report,
                        const Interrupts* interrupts);
