#pragma once

namespace sim {

// The acoustic channels a transponder answers on: the frequencies of the main channel plan
// (0 to 99), as the unit itself knows them.
struct ChannelFrequencies {
    bool valid = false;
    double interrogation1 = 0; // Hz
    double interrogation2 = 0; // Hz, 0 for a one-pulse (HPR300) channel
    double reply1 = 0;         // Hz, the range reply
    double reply2 = 0;         // Hz, the depth telemetry reply

    bool twoPulse() const { return interrogation2 > 0; }
};

class ChannelPlan {
public:
    static ChannelFrequencies lookUp(int channel);
    // A channel byte as the unit stores it, in binary-coded decimal (0x12 is channel 12); -1
    // when a digit is not decimal.
    static int fromBcd(unsigned char byte);
};

} // namespace sim
