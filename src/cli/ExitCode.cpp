/*
 * Ranks exit codes by severity, picks the worse of two, maps a sequence's Result to an exit code,
 * and gives each code a printable name.
 */
#include "cli/ExitCode.h"

// The rank is not the numeric code: Interrupted (130) ranks highest at 8 and Usage (2) at 6, so
// WorseOf(Usage, Interrupted) gives Interrupted.
int ExitSeverity(ExitCode code) {
    switch (code) {
    case ExitCode::Success:
        return 0;
    case ExitCode::Differs:
        return 1;
    case ExitCode::Declined:
        return 2;
    case ExitCode::Validation:
        return 3;
    case ExitCode::RejectedReply:
        return 4;
    case ExitCode::LinkFailure:
        return 5;
    case ExitCode::Usage:
        return 6;
    case ExitCode::Unanswered:
        return 7;
    case ExitCode::Interrupted:
        return 8;
    }
    return 0;
}

// Ties keep a. For example, WorseOf(LinkFailure, Validation) compares 5 with 3 and returns
// LinkFailure.
ExitCode WorseOf(ExitCode a, ExitCode b) {
    return ExitSeverity(b) > ExitSeverity(a) ? b : a;
}

ExitCode ExitCodeOf(Result result) {
    switch (result) {
    case Result::Ok:
        return ExitCode::Success;
    case Result::Cancelled:
        return ExitCode::Interrupted;
    case Result::ValidationShown:
        return ExitCode::Validation;
    case Result::LinkFaultShown:
    case Result::LinkFaultReported:
    case Result::LinkNoReply:
        return ExitCode::LinkFailure;
    // Every other Result counts as a rejected reply.
    default:
        return ExitCode::RejectedReply;
    }
}

const char* ExitCodeName(ExitCode code) {
    switch (code) {
    case ExitCode::Success:
        return "success";
    case ExitCode::Usage:
        return "usage error";
    case ExitCode::LinkFailure:
        return "link failure";
    case ExitCode::RejectedReply:
        return "rejected reply";
    case ExitCode::Validation:
        return "validation message";
    case ExitCode::Unanswered:
        return "unanswered question";
    case ExitCode::Declined:
        return "declined";
    case ExitCode::Differs:
        return "differs";
    case ExitCode::Interrupted:
        return "interrupted";
    }
    return "";
}
