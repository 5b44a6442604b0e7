#pragma once

#include <optional>

class CommandSequence;
struct ProgramObjects;

// The unit's timing an interrogation rate must leave room for: after each reply the unit is
// deaf for its blocking period, so the next interrogation must come later than the reply (its
// turn-around time) plus that period, or the interrogations it misses fail.
struct UnitTiming {
    float tatMs = 0.0f;
    float blockSeconds = 0.0f;
    // The shortest interrogation period (s) that every interrogation is heard at.
    float ShortestRate() const { return blockSeconds + tatMs / 1000.0f; }
    bool Allows(double rateSeconds) const { return rateSeconds >= ShortestRate(); }
};

// Where the unit's timing comes from: what the program last read (the general settings), that
// or else a read, or a read of the unit on the bench now.
enum class TimingFrom { Known, KnownElseRead, Unit };

// The unit's timing; a read is one quiet read through seq of the group that holds both (a
// unit that does not answer is not told about here). Nothing when the firmware does not hold
// a blocking period or it could not be had.
std::optional<UnitTiming> UnitTimingOf(CommandSequence& seq, const ProgramObjects& objects,
                                       TimingFrom from);
