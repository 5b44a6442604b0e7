#include "params/ChannelTables.h"

#include "params/FirmwareCapabilities.h"
#include "params/ParamHelpers.h"

#include <array>

using ParamHelpers::InRange;

namespace {

struct ChannelFrequencies {
    int16_t Int1 = 0;
    int16_t Int2 = 0;
    int16_t Reply1 = 0;
    int16_t Reply2 = 0;
    int32_t FreqType = FreqTypes::Illegal;
};

struct HPR300Row {
    int16_t number;
    int16_t int1;
    int16_t reply1;
    int16_t reply2;
};

constexpr HPR300Row kHPR300[] = {
    {1, 20492, 29762, 32468},  {2, 21552, 30488, 29762},  {3, 22124, 31250, 30488},
    {4, 22727, 31847, 31250},  {5, 23364, 32468, 31847},  {6, 24038, 27173, 29070},
    {7, 24510, 27777, 27173},  {8, 25000, 28409, 27777},  {9, 26042, 29070, 28409},
    {11, 21552, 27173, 32468}, {22, 22727, 28409, 27173}, {33, 23923, 29762, 28409},
    {44, 25126, 31250, 29762}, {55, 26455, 32468, 31250},
};

// HPR400 reply pairs, by the second digit Y (1 to 8) of the channel number and by whether
// the first digit X is odd or even.
struct ReplyPair {
    int16_t reply1;
    int16_t reply2;
};
constexpr ReplyPair kHPR400RepliesXOdd[8] = {
    {28750, 29250}, {29250, 29750}, {29750, 30250}, {30250, 28750},
    {30750, 27250}, {27250, 27750}, {27750, 28250}, {28250, 30750},
};
constexpr ReplyPair kHPR400RepliesXEven[8] = {
    {28500, 29000}, {29000, 29500}, {29500, 30000}, {30000, 28500},
    {30500, 27000}, {27000, 27500}, {27500, 28000}, {28000, 30500},
};

// HPR400 interrogation frequency of a digit 1 to 8.
constexpr int16_t HPR400Interrogation(int digit) {
    return int16_t(21000 + 500 * (digit - 1));
}

constexpr int16_t kMainLast = 99;
constexpr int16_t kSmallLast = 3;

// Channels 0 to 99. What is not filled in stays illegal: numbers with a digit 0 or 9 and
// 66, 77, 88.
const std::array<ChannelFrequencies, kMainLast + 1>& MainTable() {
    static const auto table = [] {
        std::array<ChannelFrequencies, kMainLast + 1> t{};
        t[0].FreqType = FreqTypes::EndcapOnly;
        for (int x = 1; x <= 8; ++x) {
            for (int y = 1; y <= 8; ++y) {
                if (x == y)
                    continue;
                const ReplyPair& r =
                    (x % 2 == 1) ? kHPR400RepliesXOdd[y - 1] : kHPR400RepliesXEven[y - 1];
                t[x * 10 + y] = {HPR400Interrogation(x), HPR400Interrogation(y), r.reply1, r.reply2,
                                 FreqTypes::HPR400};
            }
        }
        for (const HPR300Row& row : kHPR300)
            t[row.number] = {row.int1, 0, row.reply1, row.reply2, FreqTypes::HPR300};
        return t;
    }();
    return table;
}

void Assign(ChannelRecord& record, int16_t number, const ChannelFrequencies& f) {
    record.Number = number;
    record.Int1 = f.Int1;
    record.Int2 = f.Int2;
    record.Reply1 = f.Reply1;
    record.Reply2 = f.Reply2;
    record.FreqType = f.FreqType;
}

} // namespace

void LookUpChannelTable(ChannelRecord& record, int16_t number, int16_t tableChoice,
                        int16_t fwVersion) {
    const bool mainTable =
        tableChoice == ChannelTable::Main || tableChoice == ChannelTable::DualMode;
    if (mainTable) {
        if (InRange(number, 0, kMainLast))
            Assign(record, number, MainTable()[number]);
        else
            record.FreqType = FreqTypes::Illegal;
    } else if (tableChoice == ChannelTable::Small) {
        if (InRange(number, 1, kSmallLast))
            Assign(record, number, MainTable()[number]);
        else if (number == 0)
            Assign(record, number, ChannelFrequencies{});
        else
            record.FreqType = FreqTypes::Illegal;
    } else {
        // No table applies (a dual-mode channel on firmware without a dual-mode plan): the
        // number is reported as an unknown channel rather than as a leftover of the
        // previous lookup.
        Assign(record, number, ChannelFrequencies{0, 0, 0, 0, FreqTypes::Unknown});
        return;
    }

    if (!mainTable || !InRange(number, 0, kMainLast))
        return;
    // Firmware 90 to 328 uses the main table's gaps as Vendrakos channels.
    if (Supports(Capability::VendrakosGapChannels, fwVersion) &&
        record.FreqType == FreqTypes::Illegal)
        record.FreqType = FreqTypes::Vendrakos;
    // Firmware 380 to 452 offers the decade channels on the endcap and serial-link plan.
    if (Supports(Capability::DecadeChannels, fwVersion) && tableChoice == ChannelTable::Main &&
        number % 10 == 0 && number >= 10 && number <= 90)
        record.FreqType = FreqTypes::Decade;
}
