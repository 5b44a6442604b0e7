#pragma once

#include "core/ResultCodes.h"

#include <cstdint>

// How a transceiver run ended.
enum class TcvrResult : int16_t {
    Ok = 0,
    Cancelled = code(Result::Cancelled), // the operator cancelled, as at the link
    Firmware = 18,                       // the firmware could not be read
    Invalid = 19,                        // a check failed, no or a wrong acknowledgement
    NoReply = 27,                        // the target did not answer
};

constexpr int16_t code(TcvrResult result) {
    return static_cast<int16_t>(result);
}
