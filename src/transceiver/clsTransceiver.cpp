/*
 * Classifies a channel number, holds the turn-around-time (TAT) table and turns a reply count into
 * a range. SingleOrDouble and TwoDifferentDigits sort a channel into a type. The type fixes how
 * many telegram bytes each data phase carries and which TAT choice applies. WriteEncode frames the
 * telegram as "T" and WriteDecode records the acknowledgement. ComputeRange converts the count to
 * milliseconds, rejects a time below the chosen TAT and gives metres or milliseconds.
 */
#include "transceiver/clsTransceiver.h"

#include "core/NumberFormat.h"
#include "params/FirmwareCapabilities.h"
#include "transceiver/TelegramFrame.h"

#include <array>

namespace {
// One turn-around time in milliseconds with the label the list shows. TAT and TATText read the
// same index into kTATs.
struct TATOption {
    float ms;
    const char* text;
};
// 62.5 ms reads "62.6ms", and 315.5 and 565.5 are what the units use.
constexpr std::array<TATOption, clsTransceiver::TATCount> kTATs{{
    {30.0f, "HPR300"},
    {60.0f, "HPR400"},
    {62.5f, "62.6ms"},
    {125.0f, "125.0ms"},
    {187.5f, "187.5ms"},
    {250.0f, "250.0ms"},
    {315.5f, "315.5ms"},
    {375.0f, "375.0ms"},
    {437.5f, "437.5ms"},
    {500.0f, "500.0ms"},
    {565.5f, "565.5ms"},
    {625.0f, "625.0ms"},
    {687.5f, "687.5ms"},
    {750.0f, "750.0ms"},
    {812.5f, "812.5ms"},
    {875.0f, "875.0ms"},
}};

// True for channels 1 to 9 and for 11, 22, 33, 44 and 55. So 66 is not a double here: it also
// fails TwoDifferentDigits and ends as type 1.
bool SingleOrDouble(int16_t c) {
    return (c >= 1 && c <= 9) || c == 11 || c == 22 || c == 33 || c == 44 || c == 55;
}

// Digits must differ and both lie in 1 to 8. So 12 and 87 qualify, but 19 (units 9) and 20 (units
// 0) do not.
bool TwoDifferentDigits(int16_t c) {
    if (c < 12 || c > 87)
        return false;
    const int tens = c / 10, units = c % 10;
    return tens != units && tens >= 1 && tens <= 8 && units >= 1 && units <= 8;
}
} // namespace

bool clsTransceiver::EnableOK(int16_t intFWVersion) {
    return Supports(Capability::TransceiverRange, intFWVersion);
}

// Any second channel other than -1 means a Quorvat pair, type 0, whatever the first is. For a
// single channel, 5 gives 2, 37 gives 3 and 90 gives 1.
int16_t clsTransceiver::GetChannelType(int16_t intChan1, int16_t intChan2) {
    if (intChan2 != -1)
        return 0;
    if (SingleOrDouble(intChan1))
        return 2;
    if (TwoDifferentDigits(intChan1))
        return 3;
    return 1;
}

// Types 0 and 1 share one phase table, except that phase 0 gives 2 bytes only to type 1; type 0
// gets 0 there. Types 2 and 3 ignore the phase.
int16_t clsTransceiver::NumDataBytes(int16_t TcvrChannelType, int16_t DataPhase) {
    switch (TcvrChannelType) {
    case 0:
    case 1:
        if (TcvrChannelType == 1 && DataPhase == 0)
            return 2;
        if (DataPhase == 1 || DataPhase == 2)
            return 8;
        if (DataPhase == 3 || DataPhase == 4)
            return 4;
        return 0;
    case 2:
        return 8;
    case 3:
        return 12;
    default:
        return 0;
    }
}

// Runs the same tests as GetChannelType: a type-2 channel answers 0 and a type-3 channel answers
// 1. Every other channel answers TATCount, for which TAT returns 0 ms.
int16_t clsTransceiver::TATCombo(int16_t intChannel) {
    if (SingleOrDouble(intChannel))
        return 0;
    if (TwoDifferentDigits(intChannel))
        return 1;
    return TATCount;
}

float clsTransceiver::TAT(int32_t index) {
    return index >= 0 && index < TATCount ? kTATs[size_t(index)].ms : 0.0f;
}

QString clsTransceiver::TATText(int32_t index) {
    return index >= 0 && index < TATCount ? QString::fromLatin1(kTATs[size_t(index)].text)
                                          : QString();
}

// Index 0 is CRF and 1 is CIF; 2 to 16 are MF0 to MF14. Anything else gives an empty string.
QString clsTransceiver::QuorvatChanText(int32_t QuorvatChannel) {
    if (QuorvatChannel == 0)
        return QStringLiteral("CRF");
    if (QuorvatChannel == 1)
        return QStringLiteral("CIF");
    if (QuorvatChannel >= 2 && QuorvatChannel < QuorvatCount)
        return QStringLiteral("MF%1").arg(QuorvatChannel - 2);
    return QString();
}

// A single channel must lie in 1 to 99. A pair allows 0 to 16 in each half.
bool clsTransceiver::ChannelIsInLimits(int16_t intChan1, int16_t intChan2) {
    if (intChan2 == -1)
        return intChan1 >= MinChannel && intChan1 <= MaxChannel;
    return intChan1 >= 0 && intChan1 < QuorvatCount && intChan2 >= 0 && intChan2 < QuorvatCount;
}

Encoded clsTransceiver::WriteEncode(const QByteArray& dataBytes) {
    Encoded e = TelegramFrame::Encode('T', dataBytes);
    m_StatusBarText = e.statusText;
    return e;
}

void clsTransceiver::WriteDecode(const QByteArray& strRS232Reply) {
    m_WriteOK = TelegramFrame::DecodeAck(strRS232Reply, &m_DecodedText);
    m_StatusBarText = m_DecodedText;
}

QString RangeResult::rangeText() const {
    return FormatNumber(range, QStringLiteral("######0.0"));
}

QString RangeResult::line() const {
    return metres ? QStringLiteral(":   1-way Range = ") + rangeText() + QStringLiteral(" metres")
                  : QStringLiteral(":   2-way Range = ") + rangeText() + QStringLiteral(" mSec");
}

RangeResult ComputeRange(int32_t count, int32_t tatIndex, bool subtractTAT, bool displayMetres,
                         float speedOfSound) {
    RangeResult r;
    r.metres = displayMetres;
    // No reply leaves kind NoReply, twoWayMs 0 and range 0.
    if (count == clsTransceiver::TargetTpdrNoReply)
        return r;
    // In double, then kept as a single: a count of exactly the TAT must not fall below it.
    float t = float(double(count) * clsTransceiver::CountSeconds * 1000.0);
    r.twoWayMs = t;
    // For example, count 12500 is 12500 x 0.00004 s = 500 ms. With TAT index 9 (500 ms) it is not
    // below the TAT, and subtracting the TAT leaves 0.
    const float tat = clsTransceiver::TAT(tatIndex);
    if (t < tat) {
        r.kind = RangeResult::Kind::BelowTAT;
        return r;
    }
    if (subtractTAT)
        t -= tat;
    r.kind = RangeResult::Kind::Range;
    // One way in metres is half the two-way seconds times the speed of sound: 1000 ms at 1410 m/s
    // gives 705 m.
    r.range = displayMetres ? t / 1000.0f * speedOfSound / 2.0f : t;
    return r;
}
