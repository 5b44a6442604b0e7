#pragma once

#include "core/ResultCodes.h"

// The console front end's exit codes. Each failure kind has its own code so a script can
// tell them apart; the worst kind seen during a run decides the code.
enum class ExitCode : int {
    Success = 0,
    Usage = 2,         // bad command line, settings folder without VUZedurivez.INI
    LinkFailure = 3,   // no reply, port fault, a fault reported by the error policy
    RejectedReply = 4, // the transponder answered, but not acceptably (or a read failed)
    Validation = 5,    // a value was refused before anything was written
    Unanswered = 6,    // a question came up and --answer was not given
    Declined = 7,      // --answer no declined a step, so part of the command was not done
    Differs = 8,       // config diff: the unit does not hold the configuration file
    Interrupted = 130, // stopped by Ctrl-C or SIGTERM (the command was cancelled or aborted)
};

// Thrown by the console prompter when a question cannot be answered. It is deliberately not
// a std::exception, so the sequences' own fault traps let it pass; it is caught by the
// command runner and never leaves an event-loop callback.
struct RunStopped {
    ExitCode code;
};

// Severity order for combining: a link failure outweighs a rejected reply, which outweighs a
// validation message.
int ExitSeverity(ExitCode code);
ExitCode WorseOf(ExitCode a, ExitCode b);
// The code of a sequence's outcome: the link's faults, a refusal already shown, a cancel; any
// other failure is a reply the program refused.
ExitCode ExitCodeOf(Result result);
const char* ExitCodeName(ExitCode code);
