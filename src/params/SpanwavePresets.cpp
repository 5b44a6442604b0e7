/*
 * Holds nine fixed quick-set presets for a spanwave transponder: Fill copies them from a constant
 * table into the array, Preset looks one up by a 1-based index, and MatchCurrent compares them
 * with the current settings. Caption, ToolTip and IntChanText all go through Preset, so each of
 * them reports a bad index through the mutable notice list. MatchCurrent answers 0 until Fill has
 * run. spanwavePresets() hands out the single table the whole program shares.
 */
#include "params/SpanwavePresets.h"

#include "core/AppError.h"
#include "params/clsGeneral.h"
#include "params/clsSpanwaveParams.h"

namespace {

// Same fields in the same order as SpanwavePreset, so Fill can copy each field straight across.
struct PresetRow {
    const char* name;
    int16_t intChan;
    int32_t fullAddress;
    float tat;
    float pulseWidth;
    float block;
    int16_t gain;
    int16_t powerLevel;
};

// Row i is preset index i + 1. Each letter shares one interrogation channel, and the digit steps
// TAT through 250, 375 and 500 ms. FullAddress follows the address × 100 + channel rule: 4701 is
// address 47, channel 1.
constexpr PresetRow kPresetTable[SpanwavePresets::Count] = {
    {"A1", 9, 4701, 250.0f, 8.0f, 0.5f, 1, 0},  {"A2", 9, 4703, 375.0f, 8.0f, 0.5f, 1, 0},
    {"A3", 9, 4705, 500.0f, 8.0f, 0.5f, 1, 0},  {"B1", 10, 4601, 250.0f, 8.0f, 0.5f, 1, 0},
    {"B2", 10, 4603, 375.0f, 8.0f, 0.5f, 1, 0}, {"B3", 10, 4605, 500.0f, 8.0f, 0.5f, 1, 0},
    {"C1", 0, 4501, 250.0f, 8.0f, 0.5f, 1, 0},  {"C2", 0, 4503, 375.0f, 8.0f, 0.5f, 1, 0},
    {"C3", 0, 4505, 500.0f, 8.0f, 0.5f, 1, 0},
};

// MatchCurrent compares channels as text, so this must spell a channel the same way as
// clsSpanwaveParams::VendrakosIntChanString.
QString ChannelText(int16_t intChan) {
    return QStringLiteral("MF") + QString::number(intChan);
}

} // namespace

void SpanwavePresets::Fill() {
    for (int16_t i = 0; i < Count; ++i) {
        const PresetRow& r = kPresetTable[i];
        m_presets[size_t(i)] = SpanwavePreset{QString::fromLatin1(r.name),
                                              r.intChan,
                                              r.fullAddress,
                                              r.tat,
                                              r.pulseWidth,
                                              r.block,
                                              r.gain,
                                              r.powerLevel};
    }
    m_filled = true;
}

// Index 1..9 maps to array slot index - 1; for example, index 4 is slot 3, "B1".
SpanwavePreset SpanwavePresets::Preset(int16_t index) const {
    if (index < 1 || index > Count) {
        m_notices.error(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                        QStringLiteral("Preset (SpanwavePresets)"));
        return SpanwavePreset{};
    }
    return m_presets[size_t(index - 1)];
}

QString SpanwavePresets::ToolTip(int16_t index) const {
    return QStringLiteral("Click to select ") + Preset(index).Name;
}

QString SpanwavePresets::IntChanText(int16_t index) const {
    return ChannelText(Preset(index).IntChan);
}

int16_t SpanwavePresets::MatchCurrent(const clsSpanwaveParams& spanwave,
                                      const clsGeneral& general) const {
    // With no interrogation channel set, no preset can match.
    if (spanwave.VendrakosIntChan() == clsSpanwaveParams::IntChanNone)
        return 0;
    const QString channel = clsSpanwaveParams::VendrakosIntChanString(spanwave.VendrakosIntChan());
    // Built the same way as the table's FullAddress: address code 47 and channel code 3 give 4703,
    // which is preset A2.
    const int32_t fullAddress =
        int32_t(spanwave.AddressCode(false)) * 100 + int32_t(spanwave.ChannelCode(false));
    if (fullAddress <= 0)
        return 0;
    const float tat = general.TAT();
    // Written as !(tat > 0), so a NaN TAT is rejected as well as zero or a negative one.
    if (!(tat > 0.0f))
        return 0;
    const float pulseWidth = general.PulseWidth();
    if (!m_filled)
        return 0;
    // The floats are compared with ==, so only exact values match, and the first matching row in
    // table order wins.
    for (int16_t i = 0; i < Count; ++i) {
        const SpanwavePreset& p = m_presets[size_t(i)];
        if (channel == ChannelText(p.IntChan) && fullAddress == p.FullAddress && tat == p.TAT &&
            pulseWidth == p.PulseWidth)
            return int16_t(i + 1);
    }
    return 0;
}

// Function-local static, built on the first call and then shared.
SpanwavePresets& spanwavePresets() {
    static SpanwavePresets table;
    return table;
}
