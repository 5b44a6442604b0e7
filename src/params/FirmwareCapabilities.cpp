#include "params/FirmwareCapabilities.h"

#include <array>
#include <limits>

namespace {

// An empty band (first above last) matches no code, so unused slots stay out of the way.
struct Band {
    int16_t first = 1;
    int16_t last = 0;
};

constexpr int kMaxBands = 4;
constexpr int16_t kLowestCode = std::numeric_limits<int16_t>::min();
constexpr int16_t kHighestCode = std::numeric_limits<int16_t>::max();

struct CapabilityRow {
    Capability capability;
    std::array<Band, kMaxBands> bands;
};

// Firmware codes by family: 1..34 the oldest ("Vers_"), 35..194 the S family (39 = V1.11S,
// 152 = V4.50S), 195..328 the P family (318..328 = V9.xxP), 329 V1.11D, 330..379 the D
// family, 380..452 the F family (411..441 = V2.xxF, 442..452 = V9.xxF), 453 Test Mode,
// 454 "Pending" (read again before it is known).
constexpr CapabilityRow kCapabilities[] = {
    {Capability::TxFirmware, {{{411, 453}}}},
    {Capability::GeneralParams, {{{39, 60}, {63, 194}, {197, 329}, {380, 453}}}},
    {Capability::AddressCode, {{{39, 60}, {63, 194}, {197, 329}, {453, 453}}}},
    {Capability::RelayOnTime, {{{121, 194}, {329, 329}, {453, 453}}}},
    {Capability::ChannelCode, {{{122, 194}, {228, 329}, {453, 453}}}},
    {Capability::PowerLevel, {{{380, 453}}}},
    {Capability::TwoStepGain, {{{380, 453}}}},
    {Capability::VariableTAT, {{{152, 152}, {442, 453}}}},
    {Capability::WideVariableTAT, {{{442, 452}}}},
    {Capability::SpanwaveParams, {{{380, 452}}}},
    {Capability::NavSchemeChoice, {{{380, 453}}}},
    {Capability::DepthTelemetry, {{{1, 453}}}},
    {Capability::DepthZeroOffset, {{{2, 453}}}},
    {Capability::DepthSensor, {{{3, 453}}}},
    {Capability::StatusTelemetry, {{{201, 328}}}},
    {Capability::SpanwaveDepthBytes, {{{381, 441}}}},
    {Capability::NoSensorReply, {{{380, 452}}}},
    {Capability::BatteryVoltage, {{{4, 34}, {39, 194}, {197, 328}, {349, 453}}}},
    {Capability::BatteryType, {{{380, 452}}}},
    {Capability::BatteryLife, {{{4, 34}, {39, 194}, {349, 379}, {453, 453}}}},
    {Capability::Release, {{{197, 328}, {380, 453}}}},
    {Capability::ReleaseType, {{{380, 452}}}},
    {Capability::MultiTAT, {{{329, 379}, {453, 453}}}},
    {Capability::TimedRelease, {{{318, 318}}}},
    {Capability::IdentityBlock, {{{380, 452}}}},
    // Every code but 0 (not identified) and the F family: the endcap read is the one a
    // firmware outside the known families is still offered.
    {Capability::EndcapChannel, {{{kLowestCode, -1}, {1, 379}, {453, kHighestCode}}}},
    {Capability::DualModeChannel, {{{4, 34}, {38, 194}, {199, 379}, {453, 453}}}},
    {Capability::SerialLinkChannel, {{{4, 34}, {39, 194}, {199, 453}}}},
    {Capability::SmallChannelPlan, {{{329, 379}}}},
    {Capability::DualModeChannelPlan, {{{38, 194}, {199, 328}, {453, 453}}}},
    {Capability::VendrakosGapChannels, {{{90, 328}}}},
    {Capability::DecadeChannels, {{{380, 452}}}},
    {Capability::TankTest, {{{380, 452}}}},
    {Capability::TransceiverRange, {{{90, 194}, {453, 453}}}},
    {Capability::TransceiverStatus, {{{91, 194}, {453, 453}}}},
    {Capability::RemoteCommandsBandA, {{{91, 152}}}},
    {Capability::RemoteCommandsBandB, {{{153, 194}}}},
};

} // namespace

bool Supports(Capability capability, int16_t fwCode) {
    for (const CapabilityRow& row : kCapabilities) {
        if (row.capability != capability)
            continue;
        for (const Band& band : row.bands) {
            if (fwCode >= band.first && fwCode <= band.last)
                return true;
        }
        return false;
    }
    return false;
}
