#pragma once

#include <cstdint>

// Result codes of the read and write procedures. A procedure answers 0, a link outcome
// (3 to 6), a decode result of the class it used, or one of these.
namespace Result {
inline constexpr int16_t Ok = 0;
inline constexpr int16_t NavFault = 4;          // a fault trapped in a navigation procedure
inline constexpr int16_t NotIdentified = 18;    // no firmware, or not supported by it
inline constexpr int16_t NoWritePath = 19;      // no write path for the scheme
inline constexpr int16_t ValidationShown = 20;  // a validation message was shown
inline constexpr int16_t NothingDiffered = 28;  // nothing to write
inline constexpr int16_t NothingRead = 29;      // nothing this firmware holds was read
inline constexpr int16_t NothingSupported = 29; // nothing to write is supported
inline constexpr int16_t DepthNotFitted = 30;
inline constexpr int16_t FaultReported = 31; // a fault trapped and reported
} // namespace Result
