/*
 * Maps a channel number to its frequencies. A fixed table of one-pulse channels is checked first;
 * other two-digit numbers XY are worked out from their digits. Also decodes BCD channel bytes.
 */
#include "sim/ChannelPlan.h"

namespace sim {

namespace {

struct OnePulseChannel {
    int number;
    double interrogation;
    double reply1;
    double reply2;
};

// Entries 11 to 55 have equal digits, which the two-digit rule rejects, so they exist only through
// this table.
constexpr OnePulseChannel OnePulseChannels[] = {
    {1, 20492, 29762, 32468},  {2, 21552, 30488, 29762},  {3, 22124, 31250, 30488},
    {4, 22727, 31847, 31250},  {5, 23364, 32468, 31847},  {6, 24038, 27173, 29070},
    {7, 24510, 27777, 27173},  {8, 25000, 28409, 27777},  {9, 26042, 29070, 28409},
    {11, 21552, 27173, 32468}, {22, 22727, 28409, 27173}, {33, 23923, 29762, 28409},
    {44, 25126, 31250, 29762}, {55, 26455, 32468, 31250},
};

// Two-pulse channel XY: the reply pair by Y, for odd and for even X.
struct ReplyPair {
    double first;
    double second;
};
constexpr ReplyPair OddReplies[8] = {{28750, 29250}, {29250, 29750}, {29750, 30250},
                                     {30250, 28750}, {30750, 27250}, {27250, 27750},
                                     {27750, 28250}, {28250, 30750}};
constexpr ReplyPair EvenReplies[8] = {{28500, 29000}, {29000, 29500}, {29500, 30000},
                                      {30000, 28500}, {30500, 27000}, {27000, 27500},
                                      {27500, 28000}, {28000, 30500}};

double pulseFrequency(int digit) {
    // Digit 1 gives 21000 Hz and digit 8 gives 24500 Hz.
    return 21000.0 + 500.0 * (digit - 1);
}

} // namespace

ChannelFrequencies ChannelPlan::lookUp(int channel) {
    ChannelFrequencies f;
    for (const OnePulseChannel& c : OnePulseChannels) {
        if (c.number == channel) {
            f.valid = true;
            f.interrogation1 = c.interrogation;
            f.reply1 = c.reply1;
            f.reply2 = c.reply2;
            return f;
        }
    }
    const int x = channel / 10;
    const int y = channel % 10;
    // Numbers outside 10 to 99, digits of 0 or 9, and equal digits are refused with valid left
    // false.
    if (channel < 10 || channel > 99 || x < 1 || x > 8 || y < 1 || y > 8 || x == y)
        return f;
    // Example: channel 37 has x = 3 (odd) and y = 7, which gives OddReplies[6], so replies of
    // 27750 and 28250 Hz, and interrogations of 22000 and 24000 Hz.
    const ReplyPair& r = (x % 2 == 1 ? OddReplies : EvenReplies)[y - 1];
    f.valid = true;
    f.interrogation1 = pulseFrequency(x);
    f.interrogation2 = pulseFrequency(y);
    f.reply1 = r.first;
    f.reply2 = r.second;
    return f;
}

int ChannelPlan::fromBcd(unsigned char byte) {
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    // 0x12 gives 12; 0x1A gives -1.
    if (high > 9 || low > 9)
        return -1;
    return high * 10 + low;
}

} // namespace sim
