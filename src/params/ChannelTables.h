#pragma once

#include <cstdint>

// The acoustic channel plan: channel numbers, their interrogation and reply frequencies
// (hertz) and their frequency type.

namespace FreqTypes {
inline constexpr int32_t Illegal = 0;
inline constexpr int32_t DualMode = 2;
inline constexpr int32_t HPR300 = 4;
inline constexpr int32_t HPR400 = 5;
inline constexpr int32_t Vendrakos = 6;
inline constexpr int32_t Custom = 7;
inline constexpr int32_t EndcapOnly = 8;
inline constexpr int32_t DualModeNotSet = 9;
inline constexpr int32_t Decade = 10;
inline constexpr int32_t Unknown = 11;
} // namespace FreqTypes

// Table choices of the lookup.
namespace ChannelTable {
inline constexpr int16_t Main = 1;
inline constexpr int16_t DualMode = 2; // the main table under another name
inline constexpr int16_t Small = 3;    // channels 0 to 3
inline constexpr int16_t None = 11;
} // namespace ChannelTable

struct ChannelRecord {
    int16_t Number = 0;
    int16_t Int1 = 0;
    int16_t Int2 = 0; // 0 for single-frequency channels
    int16_t Reply1 = 0;
    int16_t Reply2 = 0;
    int32_t FreqType = 0;
};

// Looks number up in the given table and applies the firmware overrides. A number outside
// the table sets only FreqType (Illegal). Table choice None describes no channels: the
// record becomes the number with no frequencies and FreqType Unknown.
void LookUpChannelTable(ChannelRecord& record, int16_t number, int16_t tableChoice,
                        int16_t fwVersion);
