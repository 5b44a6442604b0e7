#pragma once

#include "core/LinkOutcome.h"

#include <cstdint>

// How a read or write procedure ended. A procedure answers 0, a link outcome (3 to 6) with
// the link's own number, a decode result of the class it used (passed on with the class's
// number, named here or not), or one of ours. A number without a name below is a decode
// result of the class, never a new meaning: the value keeps it and shows it.
enum class Result : int16_t {
    Ok = 0,
    LinkFaultShown = 3,    // a port fault, already shown by the link error policy
    LinkFaultReported = 4, // a fault reported through the error reporter (also the
                           // navigation read's trapped fault)
    LinkNoReply = 5,       // the reply wait ran out
    Cancelled = 6,         // the operator cancelled
    NotIdentified = 18,    // no firmware, or not supported by it
    NoWritePath = 19,      // no write path for the scheme
    ValidationShown = 20,  // a validation message was shown
    NothingDiffered = 28,  // nothing to write
    NothingSupported = 29, // the firmware holds none of it: nothing read, nothing to write
    DepthNotFitted = 30,
    FaultReported = 31, // a fault trapped and reported
};

constexpr int16_t code(Result result) {
    return static_cast<int16_t>(result);
}

// A procedure passes the link's outcome on unchanged: the numbers must agree.
static_assert(code(Result::Ok) == code(LinkOutcome::Complete) &&
              code(Result::LinkFaultShown) == code(LinkOutcome::FaultShown) &&
              code(Result::LinkFaultReported) == code(LinkOutcome::FaultReported) &&
              code(Result::LinkNoReply) == code(LinkOutcome::NoReply) &&
              code(Result::Cancelled) == code(LinkOutcome::Cancelled));

// The link's outcome as a procedure's result, with the same number.
constexpr Result ResultOf(LinkOutcome outcome) {
    return static_cast<Result>(code(outcome));
}

// A class's decode result as a procedure's result, with the same number.
constexpr Result DecodeResult(int16_t decoded) {
    return static_cast<Result>(decoded);
}
