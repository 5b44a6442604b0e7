#pragma once

#include <cstdint>

// How an exchange ended. The numbers are the documented outcome codes.
enum class LinkOutcome : int16_t {
    Complete = 0,      // at least the awaited number of bytes arrived in time
    FaultShown = 3,    // a port fault, already shown by the link error policy
    FaultReported = 4, // a fault reported through the error reporter
    NoReply = 5,       // the reply wait ran out
    Cancelled = 6,     // the operator cancelled
};

constexpr int16_t code(LinkOutcome outcome) {
    return static_cast<int16_t>(outcome);
}
