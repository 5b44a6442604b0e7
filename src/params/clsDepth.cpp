/*
 * Decodes replies from, and builds read and write frames for, a transponder's depth telemetry
 * block, keeping each parameter's value alongside a pair of validity flags. ReadDecode chooses how
 * many reply bytes to use from the firmware code and status flag, then hands each byte to an
 * Assign step. Each Assign step stores the value, derives its dependants (sensor and HPR300 scale
 * from the HPR300 byte, HPR400 scale and HiPap gain from the two HPR400 bytes) and calls
 * ValidCheck. Operator edits go through ChangedParam, which recomputes the same dependants in the
 * other direction with the ByteFromScale and ScaleFromByte rules. Writers rebuild outgoing bytes
 * from the current values through WrittenByte and CapByte, and every encoder passes through
 * Framed. Range limits come from one table keyed by sensor code, shared by validation and
 * tooltips.
 */
#include "params/clsDepth.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

#include <cmath>

using FrameBytes::At;

namespace {

// Every frame built here carries kBank and kPage plus a sub-address: the block read and write use
// kBlockAddress, while the status and spanwave bytes have their own addresses in the same page.
constexpr uint8_t kBank = 0xA0;
constexpr uint8_t kPage = 0x04;
constexpr uint8_t kBlockAddress = 0x00;
constexpr uint8_t kStatusAddress = 0x09;
// The status byte at 0x09 is also index 9 of the ten-byte block read, which ReadDecode passes to
// AssignStatusByte.
constexpr uint8_t kSpanwaveAddress = 0x0A;

// The on and off bytes are used both for reply index 0 and for written position 1; kNoSensorByte
// is recognised only when reading, in AssignOnOff.
constexpr uint8_t kOnByte = 0xD2;
constexpr uint8_t kOffByte = 0x00;
constexpr uint8_t kNoSensorByte = 0xFF;
constexpr uint8_t kStatusOnByte = 0x53; // "S"

// A matched sensor row always yields this scale: byte300 is four times the sensor code, so byte300
// × 3125 × 0.00004 / sensor = 4 × 0.125 = 0.5.
constexpr float kScale300 = 0.5f;

// The valid ranges that depend on the sensor, and the HPR300 scale byte that selects it.
struct SensorRange {
    int16_t sensor;
    int32_t byte300;
    double scale400Min, scale400Max;
    double byte400Max; // Byte400 runs from 1
    double hiPapMin, hiPapMax;
    int16_t byte400HiMax;
};

// The columns are related: scale400Min is 0.125 / sensor (Byte400 at 1), scale400Max is byte400Max
// × 0.125 / sensor, and the HiPap limits are 0.3 times the scale limits. For sensor 6: 19.2 ×
// 0.125 / 6 = 0.4, and 0.4 × 0.3 = 0.12.
constexpr SensorRange kSensors[] = {
    {1, 4, 0.125, 2.4875, 19.9, 0.0375, 0.74625, 19},
    {2, 8, 0.0625, 1.24375, 19.9, 0.01875, 0.373125, 19},
    {4, 16, 0.03125, 1.0, 32.0, 0.009375, 0.3, 32},
    {6, 24, 0.0208333, 0.4, 19.2, 0.00625, 0.12, 19},
};

// Returns a pointer into the static table, or nullptr for any code other than 1, 2, 4 or 6 (for
// example 0, 255 or -1); callers treat nullptr as having no valid sensor.
const SensorRange* RangeOfSensor(int32_t sensor) {
    for (const auto& r : kSensors)
        if (r.sensor == sensor)
            return &r;
    return nullptr;
}

// Reverse lookup used while decoding: the HPR300 byte read from the block selects the sensor row.
const SensorRange* RangeOfByte300(int32_t byte300) {
    for (const auto& r : kSensors)
        if (r.byte300 == byte300)
            return &r;
    return nullptr;
}

// The limits are decimal figures while the values are derived in single precision: a value
// that lands a few units of the last place beyond a limit (0.4 x 0.3 for the 6000 m HiPap
// maximum) is on the limit, not outside it.
bool InRange(float value, double min, double max) {
    // The slack is relative, so with the positive limits used here it widens both ends; the
    // Byte400 minimum of 1.0, for example, admits 0.999999.
    constexpr double kSlack = 1e-6;
    return value >= min * (1.0 - kSlack) && value <= max * (1.0 + kSlack);
}

// The spanwave depth byte g for each HPR300 scale byte; any other scale byte gives 0.
struct SpanwaveGain {
    int32_t byte300;
    int32_t gain;
};
// The gain is half the HPR300 byte in each row; 12 has a gain but no sensor row.
constexpr SpanwaveGain kSpanwaveGains[] = {{4, 2}, {8, 4}, {12, 6}, {16, 8}, {24, 12}};

int32_t SpanwaveGainOf(int32_t byte300) {
    for (const auto& g : kSpanwaveGains)
        if (g.byte300 == byte300)
            return g.gain;
    return 0;
}

// The number of block bytes read: 10 with status telemetry, else by firmware.
int16_t BlockReadLength(int16_t code, bool statusEnabled) {
    // The status read takes ten bytes so that index 9 carries the status byte; block writes never
    // include it (see BlockWriteLength).
    if (statusEnabled)
        return 10;
    if (code == 1)
        return 1;
    if (code == 2)
        return 2;
    // Any other firmware code, including 0 and codes not listed, gets the full seven-byte block.
    return 7;
}

int16_t BlockWriteLength(int16_t code) {
    if (code == 1)
        return 1;
    if (code == 2)
        return 2;
    return 7;
}

// Scale400 from Byte400, in the order the transponder documentation gives it.
float ScaleOfByte(float byte400, int16_t sensor) {
    // Since 3125 × 0.00004 is 0.125, this is Byte400 × 0.125 / sensor; sensor 1 with Byte400 19.9
    // gives 2.4875, the table maximum.
    return byte400 * 3125.0f * 0.00004f / float(sensor);
}

QString LimitText(double value, const char* format) {
    return FormatNumber(value, QLatin1String(format));
}

const QString kSelectSensorFirst = QStringLiteral("A valid Depth Sensor should be selected first");

} // namespace

QString clsDepth::HiPapCaption() const {
    return m_HiPapShow ? QStringLiteral("HiPap Gain") : QStringLiteral("HPR400 Scale Byte");
}

bool clsDepth::EnableOK(int16_t intFWVersion, int16_t intParam) const {
    // Numbers 1 to 13 are gated; 13 shares the sensor capability with 3 to 12, although ValidCheck
    // has no case for it.
    if (intParam < 1 || intParam > 13)
        return false;
    if (intParam == OnOffParam)
        return Supports(Capability::DepthTelemetry, intFWVersion);
    if (intParam == ZeroOffsetParam)
        return Supports(Capability::DepthZeroOffset, intFWVersion);
    return Supports(Capability::DepthSensor, intFWVersion);
}

bool clsDepth::EnableStatusOK(int16_t intFWVersion) const {
    return Supports(Capability::StatusTelemetry, intFWVersion);
}

bool clsDepth::EnableSpanwaveDepthBytes(int16_t intFWVersion) const {
    return Supports(Capability::SpanwaveDepthBytes, intFWVersion);
}

// ---- flags ------------------------------------------------------------------------------

bool clsDepth::FlagIndexOK(int16_t n, const char* procedure) const {
    // kFlagCount is 14, so n may be 0 to 13; ValidCheck never sets index 0 because parameters
    // start at 1.
    if (n >= 0 && n < kFlagCount)
        return true;
    // After this report the getters answer false and the setters leave the flag unchanged.
    m_notices.error(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                    QStringLiteral("%1 (clsDepth)").arg(QLatin1String(procedure)));
    return false;
}

bool clsDepth::ReadOK(int16_t n) const {
    return FlagIndexOK(n, "ReadOK") && m_ReadOK[size_t(n)];
}

void clsDepth::setReadOK(int16_t n, bool v) {
    if (FlagIndexOK(n, "ReadOK"))
        m_ReadOK[size_t(n)] = v;
}

bool clsDepth::OKToWrite(int16_t n) const {
    return FlagIndexOK(n, "OKToWrite") && m_OKToWrite[size_t(n)];
}

void clsDepth::setOKToWrite(int16_t n, bool v) {
    if (FlagIndexOK(n, "OKToWrite"))
        m_OKToWrite[size_t(n)] = v;
}

void clsDepth::ShowParamError(const char* procedure) const {
    m_notices.message(QStringLiteral("Depth Parameter Error"),
                      QStringLiteral("Invalid Depth Parameter in clsDepth's Sub ") +
                          QLatin1String(procedure),
                      MsgIcon::Warning);
}

// Indexes without a check; only ValidCheck calls it, with n already matched to a parameter from 1
// to 12.
void clsDepth::SetValid(int16_t n, bool valid) {
    m_ReadOK[size_t(n)] = valid;
    m_OKToWrite[size_t(n)] = valid;
}

void clsDepth::ValidCheck(int16_t n, bool statusCheck) {
    // With no sensor row, every range-dependent check below fails, so a bad sensor code
    // invalidates Scale400, Byte400, HiPap and Byte400Hi together.
    const SensorRange* range = RangeOfSensor(m_Sensor);
    bool valid = false;
    switch (n) {
    case OnOffParam:
        // OnOff 3 (status telemetry) is valid only when the caller passes statusCheck; 0 is never
        // valid.
        valid = m_OnOff == 1 || m_OnOff == 2 || m_OnOff == 4 || (m_OnOff == 3 && statusCheck);
        break;
    case ZeroOffsetParam:
        valid = m_ZeroOffset >= ZeroOffsetMin && m_ZeroOffset <= ZeroOffsetMax;
        break;
    case SensorParam:
        valid = range != nullptr;
        break;
    case Scale300Param:
        // Compared exactly with 0.5; any other value, including the 0 stored for an unknown HPR300
        // byte, is invalid.
        valid = m_Scale300 == kScale300;
        break;
    case Scale400Param:
        valid = range && InRange(m_Scale400, range->scale400Min, range->scale400Max);
        break;
    case Byte400Param:
        valid = range && InRange(m_Byte400, 1.0, range->byte400Max);
        break;
    case HiPapParam:
        valid = range && InRange(m_HiPap, range->hiPapMin, range->hiPapMax);
        break;
    case Byte300Param:
        valid = RangeOfByte300(m_Byte300) != nullptr;
        break;
    case Offset300Param:
        // Offset300 must equal ZeroOffset × Byte300 exactly: a zero offset of 5 with byte 16
        // requires 80. Both sides are widened to 64 bits so the product cannot overflow.
        valid = int64_t(m_Offset300) == int64_t(m_ZeroOffset) * m_Byte300;
        break;
    case Offset400Param:
        // Offset400 must equal the rounded product: a zero offset of 3 with Byte400 19.9 gives
        // 59.7, so 60 is required.
        valid = m_Offset400 == std::nearbyint(float(m_ZeroOffset) * m_Byte400);
        break;
    case Byte400HiParam:
        // Byte400Hi runs from 1 to the row's byte400HiMax (19 or 32); Byte400Lo is the tenths
        // digit, 0 to 9.
        valid = range && m_Byte400Hi >= 1 && m_Byte400Hi <= range->byte400HiMax;
        break;
    case Byte400LoParam:
        valid = m_Byte400Lo >= 0 && m_Byte400Lo <= 9;
        break;
    // Parameter 13 and any unknown number raise a warning and leave both flags untouched.
    default:
        ShowParamError("ValidCheck().");
        return;
    }
    SetValid(n, valid);
}

// ---- reading ----------------------------------------------------------------------------

int16_t clsDepth::AssignOnOff(uint8_t value, int16_t intFWVersion, bool useCode) {
    int16_t result = DecodeOK;
    if (value == kOffByte) {
        m_OnOff = 2;
    } else if (value == kOnByte) {
        m_OnOff = 1;
    } else if (useCode && Supports(Capability::NoSensorReply, intFWVersion) &&
               value == kNoSensorByte) {
        m_OnOff = 4;
        result = NoSensorFitted;
    } else {
        m_OnOff = 0;
        result = InvalidOnOff;
    }
    ValidCheck(OnOffParam);
    return result;
}

void clsDepth::AssignZeroOffset(uint8_t value, int16_t intFWVersion) {
    // Code 1 reads only the on/off byte, so the stored zero offset is left as it was.
    if (intFWVersion == 1)
        return;
    // On code 2 the byte 0x50 (low nibble 0, at least 16) becomes 5, and WrittenByte multiplies it
    // by 16 again; a byte such as 5 is taken as it stands.
    if (intFWVersion == 2 && (value & 0x0F) == 0 && value >= 16)
        m_ZeroOffset = int16_t(value >> 4); // this firmware keeps the offset in the high digit
    else
        m_ZeroOffset = value;
    ValidCheck(ZeroOffsetParam);
}

// The sensor must be set here before AssignByte400 derives the HPR400 scale from it.
void clsDepth::AssignByte300(uint8_t value) {
    m_Byte300 = value;
    ValidCheck(Byte300Param);
    const SensorRange* range = RangeOfByte300(m_Byte300);
    // 255 marks an unknown HPR300 byte; it fails the sensor check and every later range check.
    m_Sensor = range ? range->sensor : 255;
    ValidCheck(SensorParam);
    m_Scale300 = range ? float(m_Byte300 * 3125) * 0.00004f / float(m_Sensor) : 0.0f;
    ValidCheck(Scale300Param);
}

void clsDepth::AssignByte400(uint8_t hi, uint8_t lo) {
    m_Byte400Hi = hi;
    ValidCheck(Byte400HiParam);
    m_Byte400Lo = lo;
    ValidCheck(Byte400LoParam);
    // Hi 19 with lo 9 gives 19.9; with sensor 1 the scale is 2.4875 and HiPap 0.74625, both at
    // their limits, which InRange's slack admits.
    m_Byte400 = FrameBytes::RoundOneDecimal(float(m_Byte400Lo) / 10.0f + float(m_Byte400Hi));
    ValidCheck(Byte400Param);
    m_Scale400 = RangeOfSensor(m_Sensor) ? ScaleOfByte(m_Byte400, m_Sensor) : 0.0f;
    ValidCheck(Scale400Param);
    m_HiPap = m_Scale400 * 0.3f;
    ValidCheck(HiPapParam);
}

void clsDepth::AssignStatusByte(uint8_t value) {
    // A status byte only upgrades a plain on (1) to 3; with telemetry off, or any other byte,
    // OnOff stays as decoded.
    if (value == kStatusOnByte && m_OnOff == 1) {
        m_OnOff = 3;
        ValidCheck(OnOffParam, true);
    }
}

int16_t clsDepth::ReadDecode(const QByteArray& strRS232Reply, int16_t intFWVersion,
                             bool blnStatusEnabled) {
    // n must match the ReadEncode built with the same code and flag; the trace is taken before the
    // length check so that a short reply still appears in the status bar.
    const int16_t n = BlockReadLength(intFWVersion, blnStatusEnabled);
    m_StatusBarText = FrameBytes::ReplyTrace(strRS232Reply, n);
    if (strRS232Reply.size() < n) {
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode (clsDepth)"));
        return DecodeFault;
    }
    const QByteArray& r = strRS232Reply;
    int16_t result = DecodeOK;
    if (blnStatusEnabled) {
        // With status telemetry, kNoSensorByte is not recognised (useCode is false) and the whole
        // block is decoded.
        result = AssignOnOff(At(r, 0), intFWVersion, false);
    } else if (intFWVersion == 1) {
        // Code 1 has only the on/off byte, so its result is returned at once.
        return AssignOnOff(At(r, 0), intFWVersion, true);
    } else if (intFWVersion == 2) {
        result = AssignOnOff(At(r, 0), intFWVersion, false);
        AssignZeroOffset(At(r, 1), intFWVersion);
        return result;
    } else {
        // For other codes, kNoSensorByte counts as no sensor only when the firmware supports the
        // depth sensor.
        const bool known = Supports(Capability::DepthSensor, intFWVersion);
        result = AssignOnOff(At(r, 0), intFWVersion, known);
    }
    // The zero offset and both scale bytes are assigned before the offsets because the offset
    // checks compare against ZeroOffset, Byte300 and Byte400.
    AssignZeroOffset(At(r, 1), intFWVersion);
    AssignByte300(At(r, 4));
    AssignByte400(At(r, 5), At(r, 6));
    m_Offset300 = At(r, 2);
    ValidCheck(Offset300Param);
    m_Offset400 = At(r, 3);
    ValidCheck(Offset400Param);
    if (blnStatusEnabled)
        AssignStatusByte(At(r, 9));
    // Only the on/off result is returned; failures of other parameters show only in their flags.
    return result;
}

int16_t clsDepth::ReadDecode_OnOff(const QByteArray& strRS232Reply, int16_t intFWVersion) {
    // Any nonempty reply is enough, since only its first byte is used.
    if (strRS232Reply.isEmpty()) {
        m_StatusBarText.clear();
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode_OnOff (clsDepth)"));
        return DecodeFault;
    }
    m_StatusBarText = Hex2(At(strRS232Reply, 0));
    return AssignOnOff(At(strRS232Reply, 0), intFWVersion, true);
}

// ---- writing ----------------------------------------------------------------------------

uint8_t clsDepth::CapByte(double value) {
    // ZeroOffset 15 × Byte300 24 = 360 gives this notice and 255. Other values are truncated
    // toward zero (59.7 becomes 59), which is why position 4 rounds before calling.
    if (value > 255) {
        m_notices.message(QStringLiteral("ASCII Code Greater Than 255"),
                          QStringLiteral("About to cap a Depth Parameter at 255."),
                          MsgIcon::Information);
        return 255;
    }
    // A negative value (an unset offset) cannot be sent; it goes out as 0.
    return value >= 0 ? uint8_t(value) : 0;
}

uint8_t clsDepth::WrittenByte(int position, int16_t intFWVersion) {
    // Position p is the byte at reply index p - 1 of the block read. The offsets are recomputed
    // from ZeroOffset here, not taken from Offset300 and Offset400.
    switch (position) {
    case 1:
        // OnOff 3 is written as plain on; the status byte is sent separately through
        // WriteEncodeStatus.
        return (m_OnOff == 1 || m_OnOff == 3) ? kOnByte : kOffByte;
    case 2:
        // Code 2 keeps the zero offset in the high digit, mirroring AssignZeroOffset, so 5 is
        // written as 80.
        return CapByte(intFWVersion == 2 ? m_ZeroOffset * 16.0 : m_ZeroOffset);
    case 3:
        return CapByte(double(m_ZeroOffset) * m_Byte300);
    case 4:
        return CapByte(std::nearbyint(float(m_ZeroOffset) * m_Byte400));
    case 5:
        return CapByte(m_Byte300);
    case 6:
        return CapByte(m_Byte400Hi);
    case 7:
        return CapByte(m_Byte400Lo);
    default:
        ShowParamError("EncodeWriteParams().");
        return 0;
    }
}

Encoded clsDepth::Framed(const QByteArray& frame, int16_t replyLength) {
    // Every encoder passes through here, so StatusBarText always describes the frame built last.
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, replyLength, m_StatusBarText};
}

Encoded clsDepth::ReadEncode(int16_t intFWVersion, bool blnStatusEnabled) {
    const int16_t n = BlockReadLength(intFWVersion, blnStatusEnabled);
    // n zero bytes follow the address, and n is also the expected reply length.
    return Framed(FrameBytes::Frame('R', kBank, kPage, kBlockAddress, QByteArray(n, '\0')), n);
}

Encoded clsDepth::ReadEncode_OnOff() {
    return Framed(FrameBytes::Frame('R', kBank, kPage, kBlockAddress, QByteArray(1, '\0')), 1);
}

Encoded clsDepth::WriteEncode(int16_t intFWVersion) {
    const int16_t n = BlockWriteLength(intFWVersion);
    QByteArray data;
    // Code 1 writes only position 1, code 2 positions 1 and 2, and any other code all seven; the
    // expected reply is a single byte.
    for (int position = 1; position <= n; ++position)
        data.append(char(WrittenByte(position, intFWVersion)));
    return Framed(FrameBytes::Frame('W', kBank, kPage, kBlockAddress, data), 1);
}

Encoded clsDepth::WriteEncodeSpanwave(int16_t /*intFWVersion*/) {
    // Byte300 16 gives gain 8, so a ZeroOffset of 5 makes the first byte 40 and the second 8. An
    // HPR300 byte with no gain writes two zeros.
    const int32_t gain = SpanwaveGainOf(m_Byte300);
    QByteArray data;
    data.append(char(CapByte(double(gain) * m_ZeroOffset)));
    data.append(char(uint8_t(gain)));
    return Framed(FrameBytes::Frame('W', kBank, kPage, kSpanwaveAddress, data), 1);
}

Encoded clsDepth::WriteEncodeStatus(int16_t /*intFWVersion*/) {
    // Only OnOff 3 sends the status byte; every other state clears it.
    const uint8_t status = m_OnOff == 3 ? kStatusOnByte : 0x00;
    return Framed(FrameBytes::Frame('W', kBank, kPage, kStatusAddress, QByteArray(1, char(status))),
                  1);
}

int16_t clsDepth::WriteDecode(const QByteArray& strRS232Reply) {
    // The acknowledgement check also refreshes the status bar text.
    m_WriteOK = DecodeWriteAck(strRS232Reply, &m_StatusBarText);
    return m_WriteOK ? DecodeOK : WriteNotAcknowledged;
}

// ---- operator changes -------------------------------------------------------------------

// Rule B: the HPR400 scale byte for the sensor scale, one decimal place. The two large
// sensors have a ceiling the byte takes instead of a value above 19.9.
void clsDepth::ByteFromScale() {
    // Sensor 6 at scale 0.4 gives 6 × 0.4 / 0.125 = 19.2. Sensor 4 at 0.9 gives 28.8, which is
    // above 19.9 and takes the ceiling 32.0; sensor 6 at 0.5 gives 24, which drops to 19.2.
    // Sensors 1 and 2 keep a value above 19.9, and it then fails the check.
    m_Byte400 = FrameBytes::RoundOneDecimal(float(m_Sensor) * m_Scale400 / 0.125f);
    if (m_Sensor == 4 && m_Byte400 > 19.9f)
        m_Byte400 = 32.0f;
    else if (m_Sensor == 6 && m_Byte400 > 19.9f)
        m_Byte400 = 19.2f;
    ValidCheck(Byte400Param);
}

// Rule S6: the sensor scale for the HPR400 scale byte; 0 without a valid sensor.
void clsDepth::ScaleFromByte() {
    // Relies on the sensor flag left by the last ValidCheck(SensorParam) to stand for a valid row,
    // so ScaleOfByte divides only by a known sensor code.
    m_Scale400 = m_OKToWrite[SensorParam] ? ScaleOfByte(m_Byte400, m_Sensor) : 0.0f;
    ValidCheck(Scale400Param);
}

void clsDepth::UpdateByte400Tail() {
    // Splits Byte400 into digits: 19.2 gives Hi 19 and Lo 2. Rounding the tenths absorbs the
    // single-precision error in 19.2 - 19.
    const float whole = std::trunc(m_Byte400);
    m_Byte400Hi = FrameBytes::SaturateInt16(whole);
    ValidCheck(Byte400HiParam);
    m_Byte400Lo = FrameBytes::SaturateInt16(std::nearbyint((m_Byte400 - whole) * 10.0f));
    ValidCheck(Byte400LoParam);
    // Offset400 and the scale are rederived from the new Byte400, and HiPap from the scale, so all
    // four follow the same byte.
    m_Offset400 = float(m_ZeroOffset) * m_Byte400;
    ValidCheck(Offset400Param);
    ScaleFromByte();
    m_HiPap = m_Scale400 * 0.3f;
    ValidCheck(HiPapParam);
}

void clsDepth::UpdateOffset300() {
    // Saturated to the int16 range so that a large product cannot wrap.
    m_Offset300 = FrameBytes::SaturateInt16(double(m_ZeroOffset) * double(m_Byte300));
    ValidCheck(Offset300Param);
}

void clsDepth::ChangedParam(int16_t n, bool blnStatusEnabled) {
    switch (n) {
    case OnOffParam:
        // The no-sensor state is not cycled by the button; OnOff stays 4 and is only rechecked
        // after the switch.
        if (m_OnOff == 4)
            break;
        // With status telemetry the button cycles on → status on → off → on; without it, it
        // toggles on ↔ off. Any other state becomes 0.
        if (blnStatusEnabled)
            m_OnOff = m_OnOff == 1 ? 3 : m_OnOff == 3 ? 2 : m_OnOff == 2 ? 1 : 0;
        else
            m_OnOff = m_OnOff == 1 ? 2 : m_OnOff == 2 ? 1 : 0;
        break;
    case ZeroOffsetParam:
        ValidCheck(ZeroOffsetParam);
        UpdateOffset300();
        m_Offset400 = float(m_ZeroOffset) * m_Byte400;
        ValidCheck(Offset400Param);
        break;
    case SensorParam: {
        // A sensor change resets the HPR300 byte to its row and the HPR300 scale to the fixed 0.5,
        // then recomputes Byte400 from the HPR400 scale already held. An unknown sensor sets
        // Byte300 to 0, which is invalid.
        ValidCheck(SensorParam);
        const SensorRange* range = RangeOfSensor(m_Sensor);
        m_Byte300 = range ? range->byte300 : 0;
        ValidCheck(Byte300Param);
        m_Scale300 = kScale300;
        ValidCheck(Scale300Param);
        UpdateOffset300();
        ByteFromScale();
        UpdateByte400Tail();
        break;
    }
    case Scale300Param: {
        const SensorRange* range = RangeOfSensor(m_Sensor);
        m_Byte300 = range ? range->byte300 : 0;
        ValidCheck(Byte300Param);
        UpdateOffset300();
        break;
    }
    case Scale400Param:
        ByteFromScale();
        UpdateByte400Tail();
        break;
    case Byte400Param:
        // The scale is taken from the typed byte, and the byte is then taken back from the scale,
        // so the ceiling rule and one-decimal rounding apply to what the operator typed.
        ScaleFromByte();
        ByteFromScale();
        UpdateByte400Tail();
        break;
    case HiPapParam:
        // HiPap 0.12 gives scale 0.4, and then Byte400 19.2 for sensor 6.
        m_Scale400 = m_HiPap / 0.3f;
        ValidCheck(Scale400Param);
        ByteFromScale();
        UpdateByte400Tail();
        break;
    // Parameters 8 to 12 are derived and have no operator change, so they raise a warning here.
    default:
        ShowParamError("ChangedParam().");
        return;
    }
    // Only the on/off change validates after the switch, with the status flag deciding whether 3
    // is allowed.
    if (n == OnOffParam)
        ValidCheck(OnOffParam, blnStatusEnabled);
}

QString clsDepth::ToolTip(int16_t n, bool blnStatusEnabled) {
    // Tooltip ranges come from the selected sensor's row, so they change with the sensor.
    const SensorRange* range = RangeOfSensor(m_Sensor);
    switch (n) {
    case OnOffParam:
        return blnStatusEnabled
                   ? QStringLiteral("Click button to turn Depth or Status Telemetry ON or OFF")
                   : QStringLiteral("Click button to turn Depth Telemetry ON or OFF");
    case ZeroOffsetParam:
        return QStringLiteral("Zero Depth Offset (0 - 15)  Note: This is factory set!  Units "
                              "are NOT meters.");
    case SensorParam:
        return QStringLiteral("Select Depth Sensor");
    case Scale300Param:
        if (m_Sensor == -1)
            return kSelectSensorFirst;
        return QStringLiteral("HPR300 Scale (fixed at ") + LimitText(kScale300, "######0.0") +
               QStringLiteral("mSec/m)");
    case Scale400Param:
        if (!range)
            return kSelectSensorFirst;
        return QStringLiteral("HPR400 Sensor Scale (") +
               LimitText(range->scale400Min, "######0.000") + QStringLiteral(" - ") +
               LimitText(range->scale400Max, "######0.000") + QStringLiteral("mSec/m)");
    case Byte400Param:
        if (!range)
            return kSelectSensorFirst;
        return QStringLiteral("HPR400 Scale Byte (") + LimitText(1.0, "######0.000") +
               QStringLiteral(" - ") + LimitText(range->byte400Max, "######0.000") +
               QStringLiteral(")");
    case HiPapParam:
        if (!range)
            return kSelectSensorFirst;
        return QStringLiteral("HiPap Gain (") + LimitText(range->hiPapMin, "######0.000") +
               QStringLiteral(" - ") + LimitText(range->hiPapMax, "######0.000") +
               QStringLiteral(")");
    // Derived parameters 8 to 12 have no tooltip; they raise a warning and return an empty string.
    default:
        ShowParamError("ToolTip().");
        return QString();
    }
}

// ---- type number ------------------------------------------------------------------------

bool clsDepth::FittedOK(const QString& strTypeNumber) {
    // model "-" field "-" option "-" rest; positions count from 1.
    const qsizetype first = strTypeNumber.indexOf(QLatin1Char('-'));
    // first + 1 is the 1-based position of the first dash, or 0 when there is none; a number with
    // no dash, or a model shorter than four characters, is taken as fitted.
    if (first + 1 < 5)
        return true;
    const QString model = strTypeNumber.left(first);
    const QString rest = strTypeNumber.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('-'));
    // Likewise the second field must be at least three characters and the option at least two; any
    // shorter number counts as fitted.
    if (second + 1 < 4)
        return true;
    const QString tail = rest.mid(second + 1);
    const qsizetype third = tail.indexOf(QLatin1Char('-'));
    if (third + 1 < 3)
        return true;
    const QString option = tail.left(third);

    struct NotFitted {
        const char* model;
        const char* options[4];
    };
    // Unused option entries are null pointers, which the loop below skips.
    static const NotFitted kWithoutSensor[] = {
        {"5130", {"05", "06"}},
        {"5133", {"07", "08"}},
        {"5120", {"02", "04", "07", "08"}},
        {"5121", {"02", "04", "07", "08"}},
    };
    // Only a listed model with a listed option reports no sensor: "5130-ABC-05-1" gives model 5130
    // and option 05, so the result is false.
    for (const auto& row : kWithoutSensor) {
        if (model != QLatin1String(row.model))
            continue;
        for (const char* o : row.options)
            if (o && option == QLatin1String(o))
                return false;
    }
    return true;
}
