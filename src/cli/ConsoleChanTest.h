#pragma once

#include "cli/ExitCode.h"

#include <functional>

struct CliOptions;
struct ProgramObjects;
struct Report;
class Interrupts;
class clsSettings;

// The chantest command: the channel test's sequence on the console. The list comes from
// --list (read and tidied as the list editor reads it), --kind and --depth choose the test,
// and --count interrogations are made on each channel, once round the list (--loop: round
// and round until Ctrl-C). A line is printed per result; the report holds the results and the
// per-channel summary, and --csv saves the results log. Ctrl-C stops as the window's Stop
// does: the running timing sequence finishes and nothing more is sent. Any interrogation that
// did not pass makes the code non-zero. cancel is set to the run's stop for Ctrl-C.
ExitCode RunConsoleChanTest(const CliOptions& options, clsSettings& settings,
                            ProgramObjects& objects, Report& report, std::function<void()>& cancel);
