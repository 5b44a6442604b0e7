/*
 * Builds, encodes and decodes remote command telegrams for a transceiver, choosing texts and
 * layout by the band the firmware version supports. Capability checks map the version to band A,
 * band B or none, and a fixed table gives each command's texts, frame letters, types and code.
 * GetCommandString joins comma-separated hex words (channel word, band word, fixed words, and
 * words timed from the command code and address), and WriteEncode turns them into bytes and frames
 * them. GetCommandString also stores the address wait that AdditionalWait adds later. Full address
 * codes are parsed and composed here, and status delays and release counts are decoded to text.
 */
#include "transceiver/clsCommands.h"

#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "transceiver/TelegramFrame.h"

#include <array>
#include <cmath>

namespace {

enum class Band { None, A, B };

// Band A is tested first, so a version with both capabilities counts as band A.
Band BandOf(int16_t fw) {
    if (Supports(Capability::RemoteCommandsBandA, fw))
        return Band::A;
    if (Supports(Capability::RemoteCommandsBandB, fw))
        return Band::B;
    return Band::None;
}

enum class Layout { None, Short, Status, Release };

struct CommandRow {
    int16_t command;
    const char* text;  // band B's text where the bands differ
    const char* textA; // band A's text, or nullptr when it is the same
    // A letterA of 0 goes with typeA TypeNone: the status-type commands have no band A form.
    char letterA;      // 0: no frame in band A
    char letterB;
    int16_t typeA;
    int16_t typeB;
    int16_t code;
};

constexpr int16_t None = clsCommands::TypeNone;
constexpr std::array<CommandRow, 16> kCommands{{
    {2, "Enable", nullptr, 'c', 'c', 0, 0, 1},
    {3, "Disable", nullptr, 'c', 'c', 0, 0, 2},
    {4, "Secondary Release", "Actuate Burn-Wire", 'c', 'r', 0, 2, 19},
    {5, "Primary Release", "Release", 'c', 'r', 0, 2, 0},
    {6, "Instrument On", nullptr, 'c', 'c', 0, 0, 3},
    {7, "Get Status", nullptr, 0, 's', None, 1, 32},
    {8, "Start Data Recording", nullptr, 0, 's', None, 1, 62},
    {9, "Stop Data Recording", nullptr, 0, 's', None, 1, 61},
    {10, "Preset Time Delay 1", nullptr, 0, 's', None, 1, 53},
    {11, "Preset Time Delay 2", nullptr, 0, 's', None, 1, 54},
    {12, "Preset Time Delay 3", nullptr, 0, 's', None, 1, 55},
    {13, "Preset Time Delay 4", nullptr, 0, 's', None, 1, 56},
    {14, "Preset Time Delay 5", nullptr, 0, 's', None, 1, 57},
    {15, "Preset Time Delay 6", nullptr, 0, 's', None, 1, 58},
    {16, "Preset Time Delay 7", nullptr, 0, 's', None, 1, 59},
    {17, "Preset Time Delay 8", nullptr, 0, 's', None, 1, 60},
}};

// A linear search; an unknown command gives null, which the callers turn into empty text, letter 0
// or TypeNone.
const CommandRow* Row(int16_t command) {
    for (const CommandRow& r : kCommands)
        if (r.command == command)
            return &r;
    return nullptr;
}

// The ICF word by ICF channel 0 to 14.
constexpr std::array<const char*, 15> kICFWords{{
    "00,0B,02,C8,",
    "00,07,E0,69,",
    "00,08,20,7B,",
    "00,08,64,A3,",
    "00,08,AD,83,",
    "00,08,FB,6C,",
    "00,09,39,9A,",
    "00,09,7B,3E,",
    "00,09,C0,A9,",
    "00,0B,40,A6,",
    "00,0B,C5,15,",
    "00,0C,0B,F8,",
    "00,0C,56,50,",
    "00,0C,A4,53,",
    "00,0C,F6,38,",
}};
const char* const kFixedControl = "00,C8,00,99,";
const char* const kFixedStatus = "00,64,00,61,";
const char* const kBandLow = "00,0A,72,EA,";
const char* const kBandHigh = "00,0B,81,58,";
constexpr float kReleasePeriod = 0.00016f;
constexpr double kFinalWordMs = 4000.0;

// A channel outside the table gives an empty word, and GetCommandString then returns empty.
QString ICFWord(int16_t channel) {
    return channel >= 0 && channel < int16_t(kICFWords.size())
               ? QString::fromLatin1(kICFWords[size_t(channel)])
               : QString();
}

// Addresses 1 to 31 take the low word and 32 to 63 the high word; 0 and anything above 63 give
// empty.
QString BandWord(int16_t address) {
    if (address >= 1 && address <= 31)
        return QString::fromLatin1(kBandLow);
    if (address >= 32 && address <= 63)
        return QString::fromLatin1(kBandHigh);
    return QString();
}

// b of the address word: the address within its band of 32, or -1.
int AddressStep(int16_t address) {
    if (address >= 1 && address <= 31)
        return address;
    // For example, address 40 gives step 8.
    if (address >= 32 && address <= 63)
        return address - 32;
    return -1;
}

// Code 32 gives 32 × 62.5 + 129 = 2129 ms, and code 62 gives 26 × 62.5 + 160.25 = 1785.25 ms.
// Codes outside 0 to 71 give 0, which TimedWord turns into an empty word.
double CommandWordMs(int16_t code) {
    if (code >= 0 && code <= 35)
        return code * 62.5 + 125.0 + 4.0;
    if (code >= 36 && code <= 71)
        return (code - 36) * 62.5 + 156.25 + 4.0;
    return 0;
}

Layout LayoutOf(int16_t command, Band band) {
    if (band == Band::None)
        return Layout::None;
    if (command == 2 || command == 3 || command == 6)
        return Layout::Short;
    // Commands 4 and 5 use the short layout in band A and the release layout in band B; commands 7
    // to 17 have a layout only in band B.
    if (command == 4 || command == 5)
        return band == Band::A ? Layout::Short : Layout::Release;
    if (command >= 7 && command <= 17 && band == Band::B)
        return Layout::Status;
    return Layout::None;
}

} // namespace

bool clsCommands::EnableOK(int16_t intFWVersion, int16_t TcvrCommand) {
    // A version of 0 is never enabled; 453 is enabled for every command, whatever its band.
    if (intFWVersion == 0)
        return false;
    if (intFWVersion == 453)
        return true;
    const Band band = BandOf(intFWVersion);
    if (TcvrCommand >= 2 && TcvrCommand <= 6)
        return band != Band::None;
    if (TcvrCommand >= 7 && TcvrCommand <= 17)
        return band == Band::B;
    return false;
}

QString clsCommands::GetCommandText(int16_t TcvrCommand, int16_t intFWVersion) {
    const CommandRow* r = Row(TcvrCommand);
    if (!r)
        return QString();
    // Rows without a band A text return their text even when the firmware has no band; rows with
    // one return empty then.
    if (!r->textA)
        return QString::fromLatin1(r->text);
    switch (BandOf(intFWVersion)) {
    case Band::A:
        return QString::fromLatin1(r->textA);
    case Band::B:
        return QString::fromLatin1(r->text);
    default:
        return QString();
    }
}

// A result of 0 means no frame, and WriteEncode then returns an empty Encoded.
char clsCommands::FrameLetter(int16_t TcvrCommand, int16_t intFWVersion) {
    const CommandRow* r = Row(TcvrCommand);
    if (!r)
        return 0;
    switch (BandOf(intFWVersion)) {
    case Band::A:
        return r->letterA;
    case Band::B:
        return r->letterB;
    default:
        return 0;
    }
}

int16_t clsCommands::TypeOfCommand(int16_t TcvrCommand, int16_t intFWVersion) {
    const CommandRow* r = Row(TcvrCommand);
    if (!r)
        return TypeNone;
    switch (BandOf(intFWVersion)) {
    case Band::A:
        return r->typeA;
    case Band::B:
        return r->typeB;
    default:
        return TypeNone;
    }
}

int16_t clsCommands::NumOfResultBytes(int16_t TcvrCommand, int16_t intFWVersion) {
    // Only status commands take 2 result bytes; every other type, TypeNone included, takes 1.
    return TypeOfCommand(TcvrCommand, intFWVersion) == TypeStatus ? 2 : 1;
}

// Together with the maximum, this gives the valid ranges: a reply exactly 170, a status 1 to 255,
// a release 1 to 3, anything else 0 to 255.
int32_t clsCommands::TargetTpdrValidReplyMin(int16_t CommandType_3Pulse) {
    switch (CommandType_3Pulse) {
    case TypeReply:
        return 170;
    case TypeStatus:
    case TypeRelease:
        return 1;
    default:
        return 0;
    }
}

int32_t clsCommands::TargetTpdrValidReplyMax(int16_t CommandType_3Pulse) {
    switch (CommandType_3Pulse) {
    case TypeReply:
        return 170;
    case TypeRelease:
        return 3;
    default:
        return 255;
    }
}

QString clsCommands::TimedWord(double ms, float period) {
    if (ms == 0)
        return QString();
    // The time in double against the single-precision period: with it the counts land a hair
    // above t x 12.5, as the units expect ("Get Status" is 26613, not 26612).
    const double counts = std::nearbyint(ms / 1000.0 / double(period));
    // Negative counts or counts above 0xFFFF give an empty word rather than a truncated one.
    if (!(counts >= 0 && counts <= 0xFFFF))
        return QString();
    // 26613 counts become "67F5", then "67,F5,", in the same format as the fixed words.
    const QString digits = PadZeros(QString::number(int(counts), 16).toUpper(), 4);
    return digits.left(2) + QLatin1Char(',') + digits.mid(2, 2) + QLatin1Char(',');
}

QString clsCommands::GetCommandString(int16_t intAddressCode, int16_t intICFChannel,
                                      int16_t TcvrCommand, int16_t intFWVersion) {
    const int b = AddressStep(intAddressCode);
    // The wait is stored before the command is checked, so even a rejected command updates it; an
    // invalid address uses step 31. Address 5 gives (312.5 + 2508) / 1000 = 2.8205 s.
    m_addressWait = float(((b < 0 ? 31 : b) * 62.5 + 2500.0 + 8.0) / 1000.0);
    const CommandRow* r = Row(TcvrCommand);
    const Layout layout = r ? LayoutOf(TcvrCommand, BandOf(intFWVersion)) : Layout::None;
    if (layout == Layout::None)
        return QString();
    const QString icf = ICFWord(intICFChannel);
    const QString band = BandWord(intAddressCode);
    const QString command = TimedWord(CommandWordMs(r->code), StatusClockPeriod);
    const QString address =
        b < 0 ? QString() : TimedWord(b * 62.5 + 2500.0 + 4.0, StatusClockPeriod);
    QStringList words{icf, band};
    switch (layout) {
    case Layout::Short:
        words << QString::fromLatin1(kFixedControl) << command << address;
        break;
    case Layout::Status:
        words << QString::fromLatin1(kFixedControl) << QString::fromLatin1(kFixedStatus) << command
              << address;
        break;
    case Layout::Release:
        words << QString::fromLatin1(kFixedStatus) << command << address
              << TimedWord(kFinalWordMs, kReleasePeriod);
        break;
    case Layout::None:
        break;
    }
    // Any empty word (bad channel, bad address or an out-of-range time) makes the whole command
    // empty.
    for (const QString& w : words)
        if (w.isEmpty())
            return QString();
    return words.join(QString());
}

Encoded clsCommands::WriteEncode(int16_t TcvrCommand, int16_t intFWVersion) {
    // The address and channel are the ones CheckFullAddressCode last stored.
    const QString text = GetCommandString(m_Address, m_ICFChannel, TcvrCommand, intFWVersion);
    const char letter = FrameLetter(TcvrCommand, intFWVersion);
    QByteArray data;
    // Each comma-separated pair of hex digits becomes one byte, and the trailing empty piece is
    // skipped.
    for (const QString& byte : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        data.append(char(uint8_t(HexToDecimal(byte))));
    Encoded e = letter ? TelegramFrame::Encode(letter, data) : Encoded{};
    m_StatusBarText = e.statusText;
    return e;
}

void clsCommands::WriteDecode(const QByteArray& strRS232Reply) {
    // The acknowledgement's decoded text also becomes the status bar text.
    m_WriteOK = TelegramFrame::DecodeAck(strRS232Reply, &m_DecodedText);
    m_StatusBarText = m_DecodedText;
}

float clsCommands::AdditionalWait(int16_t TcvrCommand, int16_t intFWVersion) const {
    const Band band = BandOf(intFWVersion);
    float base = 0;
    // A reply command waits 1 s more, a band B release 4 s more and a band B status command 2 s
    // more. Each then adds the address wait from the last GetCommandString.
    if (TypeOfCommand(TcvrCommand, intFWVersion) == TypeReply)
        base = 1.0f;
    else if ((TcvrCommand == 4 || TcvrCommand == 5) && band == Band::B)
        base = 4.0f;
    else if (TcvrCommand >= 7 && TcvrCommand <= 17 && band == Band::B)
        base = 2.0f;
    return base + m_addressWait;
}

QString clsCommands::ComposeFullAddressCode(int16_t intAddressCode, int16_t intICFChannel) {
    if (intAddressCode < AddressMin || intAddressCode > AddressMax || intICFChannel < ICFMin ||
        intICFChannel > ICFMax)
        return QString();
    // Address 7 with channel 3 gives "0703"; either value out of its range gives empty.
    return PadZeros(QString::number(intAddressCode), 2) +
           PadZeros(QString::number(intICFChannel), 2);
}

TcvrResult clsCommands::CheckFullAddressCode(const QString& strFullAddrCode) {
    const QString text = TrimSpaces(strFullAddrCode);
    if (text.size() != 3 && text.size() != 4)
        return TcvrResult::Invalid;
    // Digits only: a sign, a point or a blank is no part of an address.
    const QString channel = text.right(2);
    // The last two characters are the channel and the rest is the address, so "703" gives channel
    // 3 and address 7. The channel is stored before the address is checked.
    if (!IsDigits(channel) || channel.toInt() > ICFMax)
        return TcvrResult::Invalid;
    m_ICFChannel = int16_t(channel.toInt());
    const QString address = text.left(text.size() - 2);
    if (!IsDigits(address) || address.toInt() < AddressMin || address.toInt() > AddressMax)
        return TcvrResult::Invalid;
    m_Address = int16_t(address.toInt());
    return TcvrResult::Ok;
}

QString clsCommands::FullAddressToolTip() {
    return QStringLiteral("Left 1 or 2 digits = Address Code (") + QString::number(AddressMin) +
           QLatin1Char('-') + QString::number(AddressMax) + QStringLiteral(").") +
           QStringLiteral(" Right 2 digits = Channel (") + QStringLiteral("00") + QLatin1Char('-') +
           QString::number(ICFMax) + QStringLiteral(")");
}

QString clsCommands::StatusTimeDecode(float sngStatusDelay) {
    // The delay is offset by 200, then matched against windows of ±2 around 0, 10 and 20 + 10k for
    // k from 0 to 63. A delay of 249 gives x = 49, which falls in k = 3. Values between the
    // windows give empty.
    const float x = sngStatusDelay - 200.0f;
    if (x >= -2.0f && x <= 2.0f)
        return QStringLiteral("Status Message - No Data");
    if (x >= 8.0f && x <= 12.0f)
        return QStringLiteral("Status Message - Invalid Data");
    for (int k = 0; k <= 63; ++k)
        if (x >= 18.0f + 10.0f * k && x <= 22.0f + 10.0f * k)
            return QStringLiteral("Status Message ") + QString::number(k);
    return QString();
}

QString clsCommands::ReleaseByteDecode(int32_t intReleaseByte) {
    // Only 1 to 3 pulses have text, the same range TargetTpdrValidReplyMax allows for a release.
    switch (intReleaseByte) {
    case 1:
        return QStringLiteral("1 Release Pulse detected");
    case 2:
        return QStringLiteral("2 Release Pulses detected");
    case 3:
        return QStringLiteral("3 Release Pulses detected");
    default:
        return QString();
    }
}
