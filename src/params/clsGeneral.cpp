/*
 * Converts the general parameters between engineering units and the bytes of device E0 using two
 * tables: read groups, each covering one or more parameters per frame, and a write layout giving
 * each parameter's address and byte count. ReadDecode stores a group's values and runs ValidCheck
 * on each, which sets ReadOK and OKToWrite. WriteEncode turns one value into a "!W" frame, and
 * WriteDecode records the acknowledgement in WriteOK. Bad indices become notices, while rounding
 * overflow and unfit write values are thrown to the caller.
 */
#include "params/clsGeneral.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "params/FirmwareCapabilities.h"

#include <cmath>

namespace {

// First address byte of every frame built here; the byte after it is always zero.
constexpr uint8_t kDevice = 0xE0;

// Conversion constants, held in single precision as the stored values are computed.
constexpr float kStep40us = 0.00004f;  // seconds per TAT / pulse width step
constexpr float kStep80us = 0.00008f;  // seconds per blocking period step
constexpr float kRelayStepMs = 524.3f; // milliseconds per relay-on step
// Worked example: 875 ms is 21875 steps of 40 us, stored as 21875 - 21 = 21854.
constexpr int kTATOffset = 21;         // TAT is stored in 40 us steps less 21
constexpr int kVariableTATOffset = 3;  // variable TAT in 40 us steps less 3
constexpr int kRelayMinSteps = 1;
constexpr int kRelayMaxSteps = 127;

// Limits of the validity check.
constexpr float kTATMin = 62.5f;
constexpr float kTATMax = 875.0f;
constexpr float kPulseWidthMin = 4.0f;
constexpr float kPulseWidthMax = 10.0f;
constexpr float kBlockMin = 0.5f;
constexpr float kBlockMax = 5.0f;
constexpr float kRelayMinMs = 500.0f;
// 127 × 524.3 = 66586.1, the top of the clamp used when writing.
constexpr float kRelayMaxMs = 66586.1f; // 127 steps
constexpr float kVariableTATMin = 10.0f;
constexpr float kVariableTATMax = 30.0f;
constexpr float kVariableTATMaxWide = 125.0f;
constexpr float kHalfSecond = 0.5f;

constexpr int16_t kAcknowledged = 0;
constexpr int16_t kNotAcknowledged = 21;
constexpr int32_t kBadArgument = 5;

// A group of 6 (index 2) spans the identity byte, the two TAT bytes, the pulse-width byte and the
// two block bytes, in that order.
struct ReadGroup {
    uint8_t address; // group 6 moves to 0x0B on the wide variable-TAT firmware
    int16_t count;
    int16_t firstParam;
    int16_t lastParam;
};

// Indexed by GenRWParam 0..6. Groups 5 and 6 both list 0x0A; VariableTATAddress gives group 6 its
// real address at run time.
constexpr ReadGroup kReadGroups[] = {
    {0x00, 1, 1, 1},   // Gain
    {0x01, 1, 2, 2},   // Address
    {0x02, 6, 3, 6},   // Identity, TAT, PulseWidth, Block
    {0x08, 1, 7, 7},   // RelayOnTime
    {0x09, 1, 8, 8},   // ChannelCode
    {0x0A, 1, 9, 9},   // PowerLevel
    {0x0A, 2, 10, 10}, // VariableTAT
};
constexpr int16_t kNumReadGroups = int16_t(sizeof kReadGroups / sizeof kReadGroups[0]);

struct WriteLayout {
    uint8_t address; // parameter 10 moves to 0x0B on the wide variable-TAT firmware
    int16_t count;
};

// Indexed by parameter 1..10.
constexpr WriteLayout kWriteLayout[] = {
    {0x00, 0}, // unused
    {0x00, 1}, // 1 Gain
    {0x01, 1}, // 2 Address
    {0x02, 1}, // 3 Identity
    {0x03, 2}, // 4 TAT
    {0x05, 1}, // 5 PulseWidth
    {0x06, 2}, // 6 Block
    {0x08, 1}, // 7 RelayOnTime
    {0x09, 1}, // 8 ChannelCode
    {0x0A, 1}, // 9 PowerLevel
    {0x0A, 2}, // 10 VariableTAT
};

// Nearest whole number, an exact half to the even neighbour.
int32_t RoundHalfEvenToInt(float value) {
    // std::nearbyint follows the current rounding mode, round-to-nearest-even by default, so 2.5
    // gives 2 and 3.5 gives 4. A NaN fails both comparisons and is thrown as Overflow too.
    const float r = std::nearbyint(value);
    if (!(r >= -2147483648.0f && r < 2147483648.0f))
        throw AppError(ErrNo::Overflow, QStringLiteral("Overflow"));
    return int32_t(r);
}

// Relay-on time in milliseconds snapped to the nearest whole number of relay steps.
float RelaySnappedMs(float seconds) {
    const float ms = seconds * 1000.0f;
    return RoundToStep(ms, kRelayStepMs);
}

// The cast through uint8_t makes bytes above 0x7F read as 128..255 rather than negative, which the
// word arithmetic (high × 256 + low) depends on.
int ByteAt(const QByteArray& bytes, int i) {
    return uint8_t(bytes.at(i));
}

} // namespace

// A warning message, not an error number, unlike SubscriptError.
void clsGeneral::ParameterError(const char* operation) const {
    m_notices.message(
        QStringLiteral("General Parameter Error"),
        QStringLiteral("Invalid Parameter in clsGeneral's %1.").arg(QLatin1String(operation)),
        MsgIcon::Warning);
}

void clsGeneral::SubscriptError(const char* property) const {
    m_notices.error(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                    QStringLiteral("%1 (clsGeneral)").arg(QLatin1String(property)));
}

// Bounds come from each array's own size, so ReadOK and OKToWrite accept 0..11 and WriteOK 0..10;
// the five accessors below repeat this pattern.
bool clsGeneral::ReadOK(int16_t i) const {
    if (i < 0 || i >= int16_t(m_ReadOK.size())) {
        SubscriptError("ReadOK");
        return false;
    }
    return m_ReadOK[size_t(i)];
}

void clsGeneral::setReadOK(int16_t i, bool v) {
    if (i < 0 || i >= int16_t(m_ReadOK.size())) {
        SubscriptError("ReadOK");
        return;
    }
    m_ReadOK[size_t(i)] = v;
}

bool clsGeneral::OKToWrite(int16_t i) const {
    if (i < 0 || i >= int16_t(m_OKToWrite.size())) {
        SubscriptError("OKToWrite");
        return false;
    }
    return m_OKToWrite[size_t(i)];
}

void clsGeneral::setOKToWrite(int16_t i, bool v) {
    if (i < 0 || i >= int16_t(m_OKToWrite.size())) {
        SubscriptError("OKToWrite");
        return;
    }
    m_OKToWrite[size_t(i)] = v;
}

bool clsGeneral::WriteOK(int16_t i) const {
    if (i < 0 || i >= int16_t(m_WriteOK.size())) {
        SubscriptError("WriteOK");
        return false;
    }
    return m_WriteOK[size_t(i)];
}

void clsGeneral::setWriteOK(int16_t i, bool v) {
    if (i < 0 || i >= int16_t(m_WriteOK.size())) {
        SubscriptError("WriteOK");
        return;
    }
    m_WriteOK[size_t(i)] = v;
}

bool clsGeneral::IsWideVariableTATFirmware() const {
    return Supports(Capability::WideVariableTAT, m_FWVersion);
}

int clsGeneral::VariableTATAddress() const {
    return IsWideVariableTATFirmware() ? 0x0B : 0x0A;
}

// The minimum is 10 ms on every firmware; only the maximum widens, from 30 to 125 ms.
float clsGeneral::VariableTATLimit(bool blnGetMin) const {
    if (blnGetMin)
        return kVariableTATMin;
    return IsWideVariableTATFirmware() ? kVariableTATMaxWide : kVariableTATMax;
}

// Parameter 11 shares the GeneralParams gate with 1 and 3..6; any index outside 1..12 is disabled.
bool clsGeneral::EnableOK(int16_t intFWVersion, int16_t intGenParam) const {
    switch (intGenParam) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
        return Supports(Capability::GeneralParams, intFWVersion);
    case 2:
        return Supports(Capability::AddressCode, intFWVersion);
    case 7:
        return Supports(Capability::RelayOnTime, intFWVersion);
    case 8:
        return Supports(Capability::ChannelCode, intFWVersion);
    case 9:
        return Supports(Capability::PowerLevel, intFWVersion);
    case 10:
        return Supports(Capability::VariableTAT, intFWVersion);
    case 12:
        return Supports(Capability::TwoStepGain, intFWVersion);
    default:
        return false;
    }
}

// Example: group 2 builds "!R" E0 00 02 06 followed by six zero bytes, and six reply bytes are
// expected.
Encoded clsGeneral::ReadEncode(int16_t GenRWParam) {
    if (GenRWParam < 0 || GenRWParam >= kNumReadGroups) {
        ParameterError("Sub ReadEncode()");
        return Encoded{};
    }
    const ReadGroup& g = kReadGroups[GenRWParam];
    // Group 6's address depends on m_FWVersion, so setFWVersion must come before reading the
    // variable TAT.
    const int address = GenRWParam == 6 ? VariableTATAddress() : g.address;
    QByteArray frame("!R");
    frame.append(char(kDevice));
    frame.append('\0');
    frame.append(char(address));
    frame.append(char(g.count));
    frame.append(QByteArray(g.count, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, g.count, m_StatusBarText};
}

// Does no bounds check; its only caller has already validated GenRWParam.
void clsGeneral::ClearGroupFlags(int16_t GenRWParam) {
    const ReadGroup& g = kReadGroups[GenRWParam];
    for (int16_t i = g.firstParam; i <= g.lastParam; ++i) {
        m_ReadOK[size_t(i)] = false;
        m_OKToWrite[size_t(i)] = false;
    }
}

void clsGeneral::ReadDecode(const QByteArray& strRS232Reply, int16_t GenRWParam,
                            bool blnIsFSMGain) {
    if (GenRWParam < 0 || GenRWParam >= kNumReadGroups) {
        ParameterError("Sub ReadDecode()");
        return;
    }
    // The trace is taken before the length check, so a short reply still shows on the status bar.
    m_StatusBarText = HexPairs(strRS232Reply);
    const ReadGroup& g = kReadGroups[GenRWParam];
    // After this check every ByteAt below is within the reply; group 2, for example, needs six
    // bytes.
    if (strRS232Reply.size() < g.count) {
        ClearGroupFlags(GenRWParam);
        m_notices.error(kBadArgument, QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("ReadDecode (clsGeneral)"));
        return;
    }
    const QByteArray& r = strRS232Reply;
    switch (GenRWParam) {
    case 0:
        // Two-step gain stores 0xFF for High and 0x00 for Low. The four-step codes are not in list
        // order: 0x08 is Low (1) and 0x09 Very Low (0).
        if (blnIsFSMGain) {
            switch (ByteAt(r, 0)) {
            case 0xFF:
                m_Gain = 1;
                break;
            case 0x00:
                m_Gain = 0;
                break;
            default:
                m_Gain = -1;
                break;
            }
        } else {
            switch (ByteAt(r, 0)) {
            case 0x08:
                m_Gain = 1;
                break;
            case 0x09:
                m_Gain = 0;
                break;
            case 0x0A:
                m_Gain = 2;
                break;
            case 0x0B:
                m_Gain = 3;
                break;
            default:
                m_Gain = -1;
                break;
            }
        }
        break;
    case 1:
        m_Address = int16_t(ByteAt(r, 0));
        break;
    case 2:
        // The identity byte is compared as an ASCII letter, so it needs no unsigned conversion.
        switch (r.at(0)) {
        case 'D':
            m_Identity = 0;
            break;
        case 'O':
            m_Identity = 1;
            break;
        case 'R':
            m_Identity = 2;
            break;
        default:
            m_Identity = -1;
            break;
        }
        // Example: bytes 55 5E give (21854 + 21) × 0.04 = 875 ms. A pulse-width byte of 100 gives
        // 4.0 ms, and a block word of 6250 gives 0.5 s. Each is computed in double and then
        // narrowed to float.
        m_TAT = float((ByteAt(r, 1) * 256 + ByteAt(r, 2) + kTATOffset) * 0.04);
        m_PulseWidth = float(ByteAt(r, 3) * 0.04);
        m_Block = float((ByteAt(r, 4) * 256 + ByteAt(r, 5)) * 0.00008);
        break;
    case 3:
        // The relay time is stored in seconds: byte 1 gives 0.5243.
        m_RelayOnTime = float(ByteAt(r, 0) * 524.3 / 1000.0);
        break;
    case 4:
        m_ChannelCode = int16_t(ByteAt(r, 0));
        break;
    case 5:
        m_PowerLevel = ByteAt(r, 0) == 0x00 ? 0 : ByteAt(r, 0) == 0xFF ? 1 : -1;
        break;
    case 6:
        // Example: word 247 gives (247 + 3) × 0.04 = 10 ms, the list minimum.
        m_VariableTAT = float((ByteAt(r, 0) * 256 + ByteAt(r, 1) + kVariableTATOffset) * 0.04);
        break;
    }
    // Each parameter in the group is checked on its own; group 2 sets the flags of parameters 3 to
    // 6.
    for (int16_t i = g.firstParam; i <= g.lastParam; ++i)
        ValidCheck(i);
}

// The inverse of ReadDecode. An invalid or unexpected enumerated value (for example a gain of -1)
// falls to a default code rather than failing: 0x08 for four-step gain, 0x00 for two-step gain and
// power level, 'O' for identity.
int32_t clsGeneral::EncodeWriteParams(int16_t intGenParam, bool blnIsFSMGain) {
    switch (intGenParam) {
    case 1:
        if (blnIsFSMGain)
            return m_Gain == 1 ? 0xFF : 0x00;
        switch (m_Gain) {
        case 0:
            return 0x09;
        case 2:
            return 0x0A;
        case 3:
            return 0x0B;
        default:
            return 0x08;
        }
    case 2:
        return m_Address;
    case 3:
        return m_Identity == 0 ? 'D' : m_Identity == 2 ? 'R' : 'O';
    case 4: {
        // Example: 875 ms → 0.875 s → 21875 steps → 21854 (0x555E), which matches the read
        // example.
        const float seconds = m_TAT / 1000.0f;
        const float steps = seconds / kStep40us;
        return RoundHalfEvenToInt(steps - float(kTATOffset));
    }
    case 5: {
        const float seconds = m_PulseWidth / 1000.0f;
        return RoundHalfEvenToInt(seconds / kStep40us);
    }
    case 6:
        // Block is already in seconds: 0.5 s gives 6250 steps of 80 us.
        return RoundHalfEvenToInt(m_Block / kStep80us);
    case 7: {
        // Clamped to 1..127 steps, so a relay time of 0 is written as one step (524.3 ms).
        const float snapped = RelaySnappedMs(m_RelayOnTime);
        const int32_t steps = RoundHalfEvenToInt(snapped / kRelayStepMs);
        return steps < kRelayMinSteps   ? kRelayMinSteps
               : steps > kRelayMaxSteps ? kRelayMaxSteps
                                        : steps;
    }
    case 8:
        return m_ChannelCode;
    case 9:
        return m_PowerLevel == 1 ? 0xFF : 0x00;
    case 10: {
        // Example: 10 ms → 250 steps → 247 stored.
        const float seconds = m_VariableTAT / 1000.0f;
        const float steps = seconds / kStep40us;
        return RoundHalfEvenToInt(steps - float(kVariableTATOffset));
    }
    // Unreachable from WriteEncode, which accepts only 1..10.
    default:
        ParameterError("Function EncodeWriteParams()");
        return 0;
    }
}

Encoded clsGeneral::WriteEncode(int16_t intGenParam, bool blnIsFSMGain) {
    if (intGenParam < 1 || intGenParam > 10) {
        ParameterError("Sub WriteEncode()");
        return Encoded{};
    }
    const WriteLayout& w = kWriteLayout[intGenParam];
    // As in ReadEncode, parameter 10's address follows m_FWVersion.
    const int address = intGenParam == 10 ? VariableTATAddress() : w.address;
    // An Overflow from RoundHalfEvenToInt is not caught here; it propagates to the caller, as the
    // range error below does.
    const int32_t value = EncodeWriteParams(intGenParam, blnIsFSMGain);
    // The stored value must fit its bytes; a wider one would be cut into wrong bytes.
    const int32_t limit = w.count == 1 ? 0xFF : 0xFFFF;
    // Example: a TAT of 0.5 ms gives 12.5 steps, then -8.5, rounded to -8, and is rejected here.
    if (value < 0 || value > limit)
        throw AppError(kBadArgument, QStringLiteral("Invalid procedure call or argument"));

    QByteArray frame("!W");
    frame.append(char(kDevice));
    frame.append('\0');
    frame.append(char(address));
    frame.append(char(w.count));
    // Two-byte values go high byte first: 21854 is sent as 55 then 5E.
    if (w.count == 2)
        frame.append(char(value >> 8));
    frame.append(char(value & 0xFF));
    m_StatusBarText = FrameStatusText(frame);
    // Writes expect a single acknowledgement byte.
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsGeneral::WriteDecode(const QByteArray& strRS232Reply, int16_t intGenParam,
                                int16_t intNumOfRxBytes) {
    // A negative count is treated as zero, which leaves the head empty.
    const QByteArray head = strRS232Reply.left(intNumOfRxBytes < 0 ? 0 : intNumOfRxBytes);
    const bool ok = DecodeWriteAck(head, &m_StatusBarText);
    // setWriteOK bounds-checks the index and reports a subscript error if needed, but the return
    // code still reflects the acknowledgement.
    setWriteOK(intGenParam, ok);
    return ok ? kAcknowledged : kNotAcknowledged;
}

// Only parameters 1..10 are checked; the flags at indices 0 and 11 are never set here, and an
// unknown index leaves all flags unchanged.
void clsGeneral::ValidCheck(int16_t intGenParam) {
    bool ok = false;
    switch (intGenParam) {
    case 1:
        ok = m_Gain != -1;
        break;
    case 2:
        ok = m_Address >= 1 && m_Address <= 63;
        break;
    case 3:
        ok = m_Identity != -1;
        break;
    case 4:
        ok = m_TAT >= kTATMin && m_TAT <= kTATMax;
        break;
    case 5:
        ok = m_PulseWidth >= kPulseWidthMin && m_PulseWidth <= kPulseWidthMax;
        break;
    case 6:
        ok = m_Block >= kBlockMin && m_Block <= kBlockMax;
        break;
    case 7: {
        // Validated after snapping to whole steps, so the limits match what EncodeWriteParams
        // would write.
        const float snapped = RelaySnappedMs(m_RelayOnTime);
        ok = snapped >= kRelayMinMs && snapped <= kRelayMaxMs;
        break;
    }
    case 8:
        ok = m_ChannelCode >= 0 && m_ChannelCode <= 14;
        break;
    case 9:
        ok = m_PowerLevel != -1;
        break;
    case 10:
        // Both limits depend on m_FWVersion, so a firmware change can turn a stored value invalid.
        ok = m_VariableTAT >= VariableTATLimit(true) && m_VariableTAT <= VariableTATLimit(false);
        break;
    default:
        ParameterError("Sub ValidCheck()");
        return;
    }
    m_ReadOK[size_t(intGenParam)] = ok;
    m_OKToWrite[size_t(intGenParam)] = ok;
}

void clsGeneral::ChangedParam(int16_t intGenParam) {
    if (intGenParam < 1 || intGenParam > 10) {
        ParameterError("Sub ChangedParam()");
        return;
    }
    // Block is snapped only if it already passes the check, so an out-of-range entry is left as
    // typed. The final ValidCheck re-evaluates the snapped value.
    if (intGenParam == 6) {
        ValidCheck(6);
        if (m_OKToWrite[6])
            m_Block = RoundToStep(m_Block, kHalfSecond);
    } else if (intGenParam == 7) {
        // The relay time is snapped to half seconds unconditionally, before its check.
        m_RelayOnTime = RoundToStep(m_RelayOnTime, kHalfSecond);
    }
    ValidCheck(intGenParam);
}

QString clsGeneral::ToolTip(int16_t intGenParam, int16_t intFWVersion) const {
    const auto num = [](double v) { return FormatNumber(v, QStringLiteral("######0.0")); };
    switch (intGenParam) {
    case 1:
        return QStringLiteral("Select Receiver Gain");
    case 2:
        // When the firmware has a channel code, the tip describes the combined entry that
        // ComposeFullAddressCode produces.
        if (EnableOK(intFWVersion, 8))
            return QStringLiteral("Left 1 or 2 digits = Address Code (1-63). Right 2 digits = "
                                  "Channel (00-14)");
        return QStringLiteral("Address (1 - 63)");
    case 3:
        return QStringLiteral("Select Transponder's Transducer configuration");
    case 4:
        return QStringLiteral("Turn-Around-Time (%1 - %2mSec)").arg(num(kTATMin), num(kTATMax));
    case 5:
        return QStringLiteral("Reply Pulse Width (%1 - %2mSec)")
            .arg(num(kPulseWidthMin), num(kPulseWidthMax));
    case 6:
        return QStringLiteral("Blocking Period (%1 - %2Secs)").arg(num(kBlockMin), num(kBlockMax));
    case 7: {
        // The relay limits are whole relay steps, shown to the nearest half second.
        const float lower = RoundToStep(kRelayStepMs, 500.0f) / 1000.0f;
        const float upper = RoundToStep(kRelayMaxMs, 500.0f) / 1000.0f;
        return QStringLiteral("Relay-On Time (%1 - %2 Seconds)").arg(num(lower), num(upper));
    }
    case 8:
        return QStringLiteral("Select Channel Code");
    case 9:
        return QStringLiteral("Select Power Level");
    case 10:
        return QStringLiteral("Select Variable Turn-Around-Time (TAT), in mSec");
    default:
        ParameterError("Function ToolTip()");
        return QString();
    }
}

// Example: address 5 and channel 3 give "0503"; widths are minimums, so an address of 100 gives
// "10003".
QString clsGeneral::ComposeFullAddressCode(int16_t intAddressCode, int16_t intChanCode) {
    return QStringLiteral("%1%2")
        .arg(int(intAddressCode), 2, 10, QLatin1Char('0'))
        .arg(int(intChanCode), 2, 10, QLatin1Char('0'));
}
