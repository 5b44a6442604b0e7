/*
 * Encodes and decodes the two spanwave records kept in transponder memory, a two-byte codeword and
 * a 20-byte parameter block, and holds the navigation settings they map to. Write encodes turn the
 * current fields into bytes through Codeword and ParameterBlock, which use fixed code tables and
 * computed reply frequency words. Read decodes go the other way, splitting bit fields and matching
 * reply bytes back to table rows. Faults while building a frame are thrown as AppError to the
 * caller, while decodes catch them, report them in m_notices and return 31.
 */
#include "params/clsSpanwaveParams.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"

#include <array>
#include <cmath>

namespace {

using Row = std::array<uint8_t, 4>;

// Interrogation codes, one row per Vendrakos interrogation channel.
constexpr std::array<Row, 19> kInterrogationCodeTable{{
    {0x00, 0xC8, 0x00, 0xCB}, // 0  CIF
    {0x00, 0xC8, 0x00, 0xBB}, // 1  MF0
    {0x00, 0x64, 0x00, 0x83}, // 2
    {0x00, 0x64, 0x00, 0x7F}, // 3
    {0x00, 0x64, 0x00, 0x7B}, // 4
    {0x00, 0x64, 0x00, 0x77}, // 5
    {0x00, 0x64, 0x00, 0x73}, // 6
    {0x00, 0xC8, 0x00, 0xDF}, // 7
    {0x00, 0x64, 0x00, 0x6D}, // 8
    {0x00, 0xC8, 0x00, 0xD3}, // 9
    {0x00, 0xC8, 0x00, 0xB7}, // 10
    {0x00, 0xC8, 0x00, 0xAF}, // 11
    {0x00, 0xC8, 0x00, 0xAB}, // 12
    {0x00, 0xC8, 0x00, 0xA7}, // 13
    {0x00, 0xC8, 0x00, 0xA3}, // 14
    {0x00, 0xC8, 0x00, 0x9F}, // 15 MF14
    {0x00, 0x9A, 0x00, 0x65}, // 16 AODC ChA
    {0x00, 0x9E, 0x00, 0x65}, // 17 AODC ChB
    {0x00, 0xC8, 0x00, 0x89}, // 18
}};

// Tone reply frequency words (frequency x 2^28 / 10 MHz, big-endian); row 18 is no tone.
constexpr std::array<Row, 19> kReplyToneTable{{
    {0x00, 0x0B, 0x02, 0xC8}, // 0  MF0
    {0x00, 0x07, 0xE0, 0x69}, // 1
    {0x00, 0x08, 0x20, 0x7B}, // 2
    {0x00, 0x08, 0x64, 0xA3}, // 3
    {0x00, 0x08, 0xAD, 0x83}, // 4
    {0x00, 0x08, 0xFB, 0x6C}, // 5
    {0x00, 0x09, 0x39, 0x9A}, // 6
    {0x00, 0x09, 0x7B, 0x3E}, // 7
    {0x00, 0x09, 0xC0, 0xA9}, // 8
    {0x00, 0x0B, 0x40, 0xA6}, // 9
    {0x00, 0x0B, 0xC5, 0x15}, // 10
    {0x00, 0x0C, 0x0B, 0xF8}, // 11
    {0x00, 0x0C, 0x56, 0x50}, // 12
    {0x00, 0x0C, 0xA4, 0x53}, // 13
    {0x00, 0x0C, 0xF6, 0x38}, // 14 MF14
    {0x00, 0x0A, 0xAA, 0xB3}, // 15 CRF
    {0x00, 0x0A, 0x23, 0x6E}, // 16 CIF
    {0x00, 0x0F, 0x5C, 0x29}, // 17 AODC Reply
    {0x00, 0x00, 0x00, 0x00}, // 18
}};

// Spanwave reply codes.
constexpr std::array<Row, 23> kSpanwaveCodeTable{{
    {0x00, 0x00, 0x00, 0x00}, // 0
    {0x19, 0x50, 0x68, 0xAA}, // 1
    {0xD6, 0xDD, 0xBC, 0x8E}, // 2
    {0xE8, 0xEA, 0xEC, 0x18}, // 3
    {0xF3, 0x42, 0xA7, 0x26}, // 4
    {0x27, 0x67, 0x38, 0x3C}, // 5
    {0x65, 0x3E, 0xC9, 0x86}, // 6
    {0x94, 0x84, 0x4D, 0x34}, // 7
    {0x77, 0xF1, 0x44, 0x52}, // 8
    {0xCD, 0x75, 0xF7, 0xB0}, // 9
    {0x6C, 0x59, 0x0F, 0x6C}, // 10
    {0xC4, 0x12, 0x31, 0x5A}, // 11
    {0xB8, 0x7C, 0x90, 0x76}, // 12
    {0x40, 0xA1, 0xD2, 0x2E}, // 13
    {0x9D, 0xE3, 0x8B, 0xDE}, // 14
    {0xAA, 0xB3, 0x1D, 0xA2}, // 15
    {0x5B, 0x09, 0x99, 0x10}, // 16
    {0x49, 0xC6, 0x14, 0xC4}, // 17
    {0x00, 0x00, 0x00, 0x00}, // 18
    {0x00, 0x00, 0x00, 0x00}, // 19
    {0x00, 0x00, 0x00, 0x00}, // 20
    {0x00, 0x00, 0x00, 0x00}, // 21
    {0xDF, 0x5A, 0x7A, 0x64}, // 22
}};

// Filler for the code slots of a tone-reply block; ReadDecode_SpanwaveParams takes 0xFF in all
// eight of those bytes as the sign of a tone reply.
constexpr Row kNoSpanwaveCode{0xFF, 0xFF, 0xFF, 0xFF};

// Memory locations of the two records ("r"/"w" commands).
constexpr uint8_t kCodewordBank = 0x80;
constexpr uint8_t kParamsBank = 0x00;
// Each length serves as the frame's count byte, as the size of the data sent and as the number of
// reply bytes expected by a read.
constexpr int16_t kCodewordLength = 2;
constexpr int16_t kBlockLength = 20;

constexpr int16_t kResultOK = 0;
constexpr int16_t kResultWriteNotAcknowledged = 21;
constexpr int16_t kResultFault = 31;

constexpr int32_t kInvalidProcedureCall = 5;

AppError SubscriptOutOfRange() {
    return AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

AppError InvalidArgument() {
    return AppError(kInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

// Bounds-checked row lookup: an index outside the table, such as IntChanNone (19) in the 19-row
// interrogation table or a negative row from CodeRowFor, throws subscript out of range instead of
// reading past the array.
template <size_t N> const Row& TableRow(const std::array<Row, N>& table, int32_t row) {
    if (row < 0 || row >= int32_t(N))
        throw SubscriptOutOfRange();
    return table[size_t(row)];
}

void AppendRow(QByteArray& out, const Row& row) {
    for (uint8_t b : row)
        out.append(char(b));
}

// "!", the letter, three location bytes, the count, then the data.
QByteArray Frame(char letter, uint8_t bank, int16_t count, const QByteArray& data) {
    // The header is six bytes, so a codeword read is '!', 'r', 0x80, 0, 0, 2 followed by two zero
    // bytes, eight bytes in all.
    QByteArray frame;
    frame.reserve(6 + data.size());
    frame.append('!');
    frame.append(letter);
    frame.append(char(bank));
    frame.append('\0');
    frame.append('\0');
    // The count goes out as a single byte; both record lengths, 2 and 20, fit.
    frame.append(char(count));
    frame.append(data);
    return frame;
}

// The first count bytes of a reply; a reply too short for the record is a fault.
QByteArray LeadingBytes(const QByteArray& reply, int16_t count, int16_t needed) {
    // Both the caller's received count and the real reply length must reach the record size: a
    // count of 20 with a 19-byte reply throws error 5. Bytes past the record are dropped.
    if (count < needed || reply.size() < needed)
        throw InvalidArgument();
    return reply.left(needed);
}

int Byte(const QByteArray& bytes, int i) {
    // at() returns a signed char; going through uint8_t makes 0xFF read as 255, so comparisons
    // with table bytes and with 0xFF hold.
    return uint8_t(bytes.at(i));
}

// Index of the first table row equal to the four bytes from offset, or notFound.
template <size_t N>
int32_t MatchRow(const std::array<Row, N>& table, const QByteArray& bytes, int offset,
                 int32_t notFound) {
    // Rows are tried in order and the first full four-byte match wins; offset + 3 must lie inside
    // bytes, which the 20-byte block meets for offsets 0 and 4.
    for (size_t r = 0; r < N; ++r) {
        bool same = true;
        for (int k = 0; k < 4 && same; ++k)
            same = Byte(bytes, offset + k) == table[r][size_t(k)];
        if (same)
            return int32_t(r);
    }
    return notFound;
}

// The four bytes of a reply frequency of 19000 + 250 n hertz: 00 and the 24-bit word
// frequency x 2^28 / 10 MHz, rounded half to even.
Row FrequencyWord(int32_t n) {
    const double hertz = 19000.0 + 250.0 * double(n);
    // For n = 0: 19000 x 2^28 / 10^7 = 510027.37, rounded to 510027, giving the row 00 07 C8 4B.
    // nearbyint follows the current rounding mode, half to even by default.
    const double word = std::nearbyint(hertz * 268435456.0 / 10000000.0);
    // A negative frequency (n below -76) or a word wider than 24 bits throws error 5, since the
    // first byte of the row is always 00.
    if (word < 0.0 || word > double(0xFFFFFF))
        throw InvalidArgument();
    const auto w = uint32_t(word);
    return Row{0x00, uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
}

} // namespace

bool clsSpanwaveParams::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::SpanwaveParams, intFWVersion);
}

void clsSpanwaveParams::DefineNavSchemes(int16_t intFWVersion) {
    // Firmware version 0 clears the scheme and all three types.
    if (intFWVersion == 0) {
        m_NavScheme = 0;
        m_ChanType = 0;
        m_ReplyType = 0;
        m_SpanwaveType = 0;
        return;
    }
    // With a choice of scheme it follows the channel type: HPR forces a tone reply and scheme 2,
    // and an interrogation channel gives scheme 3 for a tone reply, 4 for a spanwave reply, and
    // clears the spanwave type for none. Channel or reply types outside these cases leave every
    // field unchanged, so ChanType and ReplyType must be set before this call.
    if (Supports(Capability::NavSchemeChoice, intFWVersion)) {
        switch (m_ChanType) {
        case 0:
            m_NavScheme = 0;
            m_ReplyType = 0;
            m_SpanwaveType = 0;
            break;
        case 1:
            switch (m_ReplyType) {
            case 0:
                m_NavScheme = 0;
                m_SpanwaveType = 0;
                break;
            case 1:
                m_NavScheme = 3;
                break;
            case 2:
                m_NavScheme = 4;
                break;
            default:
                break;
            }
            break;
        case 2:
            m_NavScheme = 2;
            m_ReplyType = 1;
            break;
        default:
            break;
        }
        return;
    }
    // Firmware without the choice gets scheme 1 and cleared types, whatever was selected.
    m_NavScheme = 1;
    m_ChanType = 0;
    m_ReplyType = 0;
    m_SpanwaveType = 0;
}

bool clsSpanwaveParams::AddressCodeIsOK() const {
    const int a = m_AddressCode;
    // Spanwave type 0 or an unknown type rejects every address, so CmdAddressIsOK fails and
    // CmdAddressString reads "Invalid"; the -1 stored by setCmdAddressString fails in every case.
    switch (m_SpanwaveType) {
    case 1:
        return (a >= 1 && a <= 15) || (a >= 33 && a <= 47);
    case 2:
        return a == 0 || a == 32;
    case 3:
        return a >= 0 && a <= 15;
    default:
        return false;
    }
}

bool clsSpanwaveParams::ChannelCodeIsOK() const {
    const int c = m_ChannelCode;
    switch (m_SpanwaveType) {
    case 1:
        return c >= 1 && c <= 14;
    case 2:
        return c >= 0 && c <= 14;
    case 3:
        return c == 0;
    default:
        return false;
    }
}

bool clsSpanwaveParams::CmdAddressIsOK() const {
    return AddressCodeIsOK() && ChannelCodeIsOK();
}

int32_t clsSpanwaveParams::CmdAddressColor() const {
    return CmdAddressIsOK() ? AddressColorOK : AddressColorBad;
}

QString clsSpanwaveParams::CmdAddressToolTip() const {
    switch (m_SpanwaveType) {
    case 1:
        return QStringLiteral(" Left 2 digits = Address Code (1-15) and (33-47). Right 2 digits "
                              "= Channel (01-14) ");
    case 2:
        return QStringLiteral(
            " Left 2 digits = Address Code (00 or 32). Right 2 digits = Channel (00-14) ");
    case 3:
        return QStringLiteral(
            " Left 2 digits = Address Code (00-15). Right 2 digits = Channel (00 only) ");
    default:
        return QString();
    }
}

QString clsSpanwaveParams::CmdAddressString() const {
    if (!CmdAddressIsOK())
        return QStringLiteral("Invalid");
    return QStringLiteral("%1%2")
        .arg(int(m_AddressCode), 2, 10, QLatin1Char('0'))
        .arg(int(m_ChannelCode), 2, 10, QLatin1Char('0'));
}

void clsSpanwaveParams::setCmdAddressString(const QString& text) {
    const QString t = TrimSpaces(text);
    // Three digits allow a one-digit address: "401" gives address 4 and channel 1, "1205" address
    // 12 and channel 5. Any other text stores -1 in both codes, which AddressCodeIsOK and
    // ChannelCodeIsOK reject for every spanwave type.
    if (!IsDigits(t) || (t.size() != 3 && t.size() != 4)) {
        m_AddressCode = -1;
        m_ChannelCode = -1;
        return;
    }
    m_ChannelCode = int16_t(t.right(2).toInt());
    m_AddressCode = int16_t(t.left(t.size() - 2).toInt());
}

QString clsSpanwaveParams::VendrakosIntChanString(int32_t ChanRef) {
    if (ChanRef == 0)
        return QStringLiteral("CIF");
    // Rows are one ahead of the MF number: row 1 is MF0 and row 15 is MF14. Row 18 and anything
    // outside 0..17 give an empty string.
    if (ChanRef >= 1 && ChanRef <= 15)
        return QStringLiteral("MF") + QString::number(ChanRef - 1);
    if (ChanRef == 16)
        return QStringLiteral("AODC ChA");
    if (ChanRef == 17)
        return QStringLiteral("AODC ChB");
    return QString();
}

QString clsSpanwaveParams::VendrakosReplyChanString(int32_t ChanRef) {
    // Reply rows map straight to MF0..MF14; row 18 (no tone) and rows out of range give an empty
    // string.
    if (ChanRef >= 0 && ChanRef <= 14)
        return QStringLiteral("MF") + QString::number(ChanRef);
    if (ChanRef == 15)
        return QStringLiteral("CRF");
    if (ChanRef == 16)
        return QStringLiteral("CIF");
    if (ChanRef == 17)
        return QStringLiteral("AODC Reply");
    return QString();
}

uint16_t clsSpanwaveParams::Codeword() const {
    // The fields are not masked; a code outside its field would corrupt its neighbours
    // (and -1, the invalid marker, would spill into the band), so it is refused.
    if (m_AddressCode < 0 || m_AddressCode > 63 || m_ChannelCode < 0 || m_ChannelCode > 15)
        throw InvalidArgument();
    // A band outside 1..5, including the initial 0, is written as band 2.
    const int band = (m_SpanwaveBand >= 1 && m_SpanwaveBand <= 5) ? m_SpanwaveBand : 2;
    int typeCode = 0;
    // The type field codes 1 as 0, 2 as 3 and 3 as 2; ReadDecode_SpanwaveCodeWord applies the
    // inverse, so the two switches must change together.
    switch (m_SpanwaveType) {
    case 2:
        typeCode = 3;
        break;
    case 3:
        typeCode = 2;
        break;
    default: // IRS and anything else
        typeCode = 0;
        break;
    }
    // Bits 12-14 hold the band, 10-11 the type, 4-9 the address and 0-3 the channel: band 2, type
    // 1, address 4, channel 1 gives 8192 + 0 + 64 + 1 = 8257, or 0x2041.
    return uint16_t(band * 4096 + typeCode * 1024 + m_AddressCode * 16 + m_ChannelCode);
}

int32_t clsSpanwaveParams::CodeRowFor(int32_t c) const {
    // % truncates toward zero, so a negative sum gives a negative row (out of range).
    switch (m_SpanwaveType) {
    case 1:
        // Type 1 wraps address + c over 16 into rows 1..16: address 15 with c = 2 gives (16 % 16)
        // + 1 = 1.
        return ((m_AddressCode + c - 1) % 16) + 1;
    case 2:
        // Type 2 uses c % 16 directly, except address 0 with channel 0, which takes row 1; type 3
        // ignores c and takes row 22 for address 0, otherwise address % 16 + 1.
        return (m_AddressCode == 0 && c == 0) ? 1 : c % 16;
    case 3:
        return m_AddressCode == 0 ? 22 : (m_AddressCode % 16) + 1;
    default:
        return 0;
    }
}

// The result is the step n of FrequencyWord. Type 1 counts down from 60 by two per channel, so c =
// 1 gives 58, or 33500 Hz; type 2 pairs not listed and unknown types give 0, the 19000 Hz base;
// type 3 is always 17, or 23250 Hz.
int32_t clsSpanwaveParams::FrequencyStepFor(int32_t c) const {
    switch (m_SpanwaveType) {
    case 1:
        return 60 - 2 * c;
    case 2:
        if (m_AddressCode == 0) {
            if (c == 0)
                return 17;
            if (c >= 1 && c <= 14)
                return c + 2;
        } else if (m_AddressCode == 32 && c >= 1 && c <= 14) {
            return c + 17;
        }
        return 0;
    case 3:
        return 17;
    default:
        return 0;
    }
}

QByteArray clsSpanwaveParams::ParameterBlock() {
    // Both rows are looked up before the second-reply fields change, so an out-of-range channel
    // throws and leaves those fields as they were.
    const Row& interrogation = TableRow(kInterrogationCodeTable, m_VendrakosIntChan);
    const Row& firstTone = TableRow(kReplyToneTable, m_VendrakosReplyChan);

    // The second tone is the next row up; from row 14 (MF14) on it wraps to row 0.
    m_SecondReplyChan = m_VendrakosReplyChan < 14 ? m_VendrakosReplyChan + 1 : 0;
    // The second channel code wraps within each type's channel range: 14 becomes 1 for type 1 and
    // 0 for type 2. Other types keep the previous value, which scheme 4 then uses.
    if (m_SpanwaveType == 1)
        m_SecondChannelCode = m_ChannelCode < 14 ? int16_t(m_ChannelCode + 1) : int16_t(1);
    else if (m_SpanwaveType == 2)
        m_SecondChannelCode = m_ChannelCode < 14 ? int16_t(m_ChannelCode + 1) : int16_t(0);

    QByteArray block;
    block.reserve(kBlockLength);
    AppendRow(block, interrogation);
    // Layout: four interrogation bytes, then two eight-byte replies, each a four-byte frequency or
    // tone word followed by a four-byte code, 20 bytes in all. Only scheme 4 computes spanwave
    // replies; every other scheme, 0 included, writes two tones with 0xFF codes.
    if (m_NavScheme == 4) {
        for (const int32_t c : {int32_t(m_ChannelCode), int32_t(m_SecondChannelCode)}) {
            AppendRow(block, FrequencyWord(FrequencyStepFor(c)));
            AppendRow(block, TableRow(kSpanwaveCodeTable, CodeRowFor(c)));
        }
    } else {
        AppendRow(block, firstTone);
        AppendRow(block, kNoSpanwaveCode);
        AppendRow(block, TableRow(kReplyToneTable, m_SecondReplyChan));
        AppendRow(block, kNoSpanwaveCode);
    }
    return block;
}

// This class leaves the status bar alone, so its frames carry no status text.
Encoded clsSpanwaveParams::ReadEncode_SpanwaveCodeWord() {
    return Encoded{Frame('r', kCodewordBank, kCodewordLength, QByteArray(kCodewordLength, '\0')),
                   kCodewordLength, QString()};
}

Encoded clsSpanwaveParams::ReadEncode_SpanwaveParams() {
    return Encoded{Frame('r', kParamsBank, kBlockLength, QByteArray(kBlockLength, '\0')),
                   kBlockLength, QString()};
}

Encoded clsSpanwaveParams::WriteEncode_SWCodeword() {
    // Codeword may throw before any frame exists; the word goes out high byte first, so 0x2041 is
    // sent as 0x20, 0x41. One reply byte is expected.
    const uint16_t word = Codeword();
    QByteArray data;
    data.append(char(word >> 8));
    data.append(char(word & 0xFF));
    return Encoded{Frame('w', kCodewordBank, kCodewordLength, data), 1, QString()};
}

Encoded clsSpanwaveParams::WriteEncode_SWParams() {
    return Encoded{Frame('w', kParamsBank, kBlockLength, ParameterBlock()), 1, QString()};
}

int16_t clsSpanwaveParams::ReadDecode_SpanwaveCodeWord(const QByteArray& strReply,
                                                       int16_t intNumOfRxBytes) {
    try {
        // A short reply throws here and is caught below, reported and answered with 31, leaving
        // every field unchanged.
        const QByteArray bytes = LeadingBytes(strReply, intNumOfRxBytes, kCodewordLength);
        const int word = Byte(bytes, 0) * 256 + Byte(bytes, 1); // bit 15 is not used
        // Bits 10-11 code the type; the value 1 matches no type and gives 0.
        switch ((word >> 10) & 0x3) {
        case 0:
            m_SpanwaveType = 1;
            break;
        case 3:
            m_SpanwaveType = 2;
            break;
        case 2:
            m_SpanwaveType = 3;
            break;
        default:
            m_SpanwaveType = 0;
            break;
        }
        // Six address bits and four channel bits: 0x2041 decodes to address 4, channel 1, type 1
        // and band 2.
        m_AddressCode = int16_t((word >> 4) & 0x3F);
        m_ChannelCode = int16_t(word & 0xF);
        const int band = (word >> 12) & 0x7;
        // A band outside 1..5 keeps the previous band and marks the spanwave type invalid instead.
        if (band >= 1 && band <= 5)
            m_SpanwaveBand = band;
        else
            m_SpanwaveType = 0;
        return kResultOK;
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description,
                        QStringLiteral("ReadDecode_SpanwaveCodeWord (clsSpanwaveParams)"));
        return kResultFault;
    }
}

int16_t clsSpanwaveParams::ReadDecode_SpanwaveParams(const QByteArray& strReply,
                                                     int16_t intNumOfRxBytes) {
    try {
        const QByteArray bytes = LeadingBytes(strReply, intNumOfRxBytes, kBlockLength);
        // A block whose first four bytes match no row stores IntChanNone (19), which a later
        // ParameterBlock refuses.
        m_VendrakosIntChan = MatchRow(kInterrogationCodeTable, bytes, 0, IntChanNone);
        // Block bytes 9-12 and 17-20 (0-based 8 and 16) carry no spanwave code in a tone reply.
        bool tone = true;
        for (int i : {8, 9, 10, 11, 16, 17, 18, 19})
            tone = tone && Byte(bytes, i) == 0xFF;
        // Only the first tone is matched back, at offset 4; the second is not checked. A spanwave
        // reply changes ReplyType alone, and the reply channel keeps its value.
        if (tone) {
            m_ReplyType = 1;
            m_VendrakosReplyChan = MatchRow(kReplyToneTable, bytes, 4, ReplyChanNone);
        } else {
            m_ReplyType = 2;
        }
        return kResultOK;
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description,
                        QStringLiteral("ReadDecode_SpanwaveParams (clsSpanwaveParams)"));
        return kResultFault;
    }
}

int16_t clsSpanwaveParams::WriteDecode(const QByteArray& strReply, int16_t intNumOfRxBytes) {
    // Only the bytes the caller counted as received reach DecodeWriteAck; a negative count becomes
    // 0, giving an empty head.
    const QByteArray head = strReply.left(intNumOfRxBytes < 0 ? 0 : intNumOfRxBytes);
    return DecodeWriteAck(head, nullptr) ? kResultOK : kResultWriteNotAcknowledged;
}
