#pragma once

#include "params/FieldTable.h"
#include "params/clsTimedRelease.h"

// The timed-release window's fields: the hours set, whether the timed release is enabled, and
// the time left (read only).
const FieldTable<clsTimedRelease>& TimedReleaseFields();

namespace TimedReleaseParam {
inline constexpr int16_t Hours = 1;
inline constexpr int16_t Enabled = 2;
inline constexpr int16_t TimeLeft = 3;
} // namespace TimedReleaseParam
