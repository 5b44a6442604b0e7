#pragma once

#include <QString>
#include <cstdint>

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
int16_t CommsErrorDecision(int32_t number);
int16_t GeneralErrorDecision(int32_t number);
