#pragma once

#include <QString>
#include <cstdint>

struct AppError;

// The single error-reporting path and the three decision procedures of the error policy.
// Messages go through services().prompter.

// Decision codes returned to the caller.
namespace Decision {
inline constexpr int16_t Retry = 1;        // execute the failing step again
inline constexpr int16_t Continue = 2;     // continue after the failing step
inline constexpr int16_t LeaveQuietly = 3; // the operator has been told; leave with a failure
inline constexpr int16_t Report = 4;       // not catalogued: ReportError, then leave
} // namespace Decision

// Warning "Error from <source> trapped in CatchAll Errors." titled
// "Error: <number>  <description>".
void ReportError(int32_t number, const QString& description, const QString& source);

int16_t FileErrorDecision(int32_t number, bool reportMissingFiles);
// cause: what happened to the port and what to do about it, shown after the catalogue's
// text. told: the operator has been shown this fault already (a lost device failing again
// before it is back), so nothing is shown and only the decision is returned.
int16_t CommsErrorDecision(int32_t number, const QString& cause = {}, bool told = false);
// The same for a trapped fault: its description is the cause.
int16_t CommsErrorDecision(const AppError& e);
int16_t GeneralErrorDecision(int32_t number);
