/*
 * Holds a transponder's three channel settings, builds their read and write frames, decodes the
 * replies, and turns operator channel text into numbers through the channel tables. ReadDecode
 * takes the channel byte from the reply, makes text of it and hands it to ValidCheck. ValidCheck
 * runs CheckChannel, which parses with GetChannelNumber, looks the channel up into m_Record,
 * stores the number in its setting and sets that setting's ReadOK and OKToWrite flags. Faults
 * raised as AppError are caught in ValidCheck or WriteEncode and become notices, while bad flag
 * indices are reported instead of thrown.
 */
#include "params/clsChannel.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/ParamHelpers.h"

using ParamHelpers::InRange;

namespace {

const QString kParameterErrorTitle = QStringLiteral("Channel Parameter Error");

// Uppercase hex with no leading zero: 0x12 gives "12", 0x05 gives "5" and 0xAB gives "AB". Because
// the byte holds decimal digits, its hex text reads as the decimal channel.
QString HexNoPadding(quint8 byte) {
    return QString::number(byte, 16).toUpper();
}

// Empty text is not digits, so a reply too short to hold a channel fails here.
bool AllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The transponder keeps a channel as two decimal digits in one byte (12 -> 0x12); a
// dual-mode channel that is not set is 0xFF.
char ChannelByte(int16_t channel, bool dualMode) {
    // 255 passes only for the dual-mode channel; for serial link it falls to the range check.
    if (dualMode && channel == 255)
        return char(0xFF);
    if (!InRange(channel, 0, 99))
        ParamHelpers::ThrowInvalidArgument();
    // 47 becomes 4 × 16 + 7 = 0x47.
    return char((channel / 10) * 16 + channel % 10);
}

// Two command letters, three address bytes, then the data byte count; the caller appends the data.
QByteArray FrameHeader(const char* letters, int b3, int b4, int b5, int count) {
    QByteArray frame(letters);
    frame.append(char(b3));
    frame.append(char(b4));
    frame.append(char(b5));
    frame.append(char(count));
    return frame;
}

struct ChannelLabel {
    int32_t freqType;
    const char* prefix;
    const char* name;
};

// FormatChannelLabel searches these rows by frequency type; two spaces stand in where a type has
// no letter.
constexpr ChannelLabel kLabels[] = {
    {FreqTypes::Illegal, "  ", "Illegal"},        {FreqTypes::DualMode, "D", "Dual Mode"},
    {FreqTypes::HPR300, "H", "HPR300"},           {FreqTypes::HPR400, "B", "HPR400"},
    {FreqTypes::Vendrakos, "V", "Vendrakos"},     {FreqTypes::Custom, "C", "Custom"},
    {FreqTypes::EndcapOnly, "  ", "Endcap only"}, {FreqTypes::Unknown, "  ", "Unknown"},
};

struct HPR300Name {
    int16_t channel;
    const char* name;
};

// Only these five HPR300 channels get a name.
constexpr HPR300Name kHPR300Names[] = {
    {11, " (Square)"}, {22, " (Circle)"}, {33, " (Delta)"}, {44, " (X)"}, {55, " (Y)"},
};

} // namespace

// Throws rather than reports; CheckChannel uses it, and ValidCheck catches the error.
int16_t clsChannel::CheckedIndex(int16_t i) {
    if (!InRange(i, 0, 3))
        throw AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return i;
}

void clsChannel::ReportBadIndex(const char* source) const {
    m_notices.error(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                    QLatin1String(source));
}

// A bad index is reported and answers false rather than reading outside the array.
bool clsChannel::GetFlag(const std::array<bool, 4>& flags, int16_t i, const char* source) const {
    if (!InRange(i, 0, 3)) {
        ReportBadIndex(source);
        return false;
    }
    return flags[size_t(i)];
}

void clsChannel::SetFlag(std::array<bool, 4>& flags, int16_t i, bool v, const char* source) {
    if (!InRange(i, 0, 3)) {
        ReportBadIndex(source);
        return;
    }
    flags[size_t(i)] = v;
}

bool clsChannel::HasBeenRead(int16_t i) const {
    return GetFlag(m_HasBeenRead, i, "HasBeenRead (clsChannel)");
}
void clsChannel::setHasBeenRead(int16_t i, bool v) {
    SetFlag(m_HasBeenRead, i, v, "HasBeenRead (clsChannel)");
}
bool clsChannel::ReadOK(int16_t i) const {
    return GetFlag(m_ReadOK, i, "ReadOK (clsChannel)");
}
void clsChannel::setReadOK(int16_t i, bool v) {
    SetFlag(m_ReadOK, i, v, "ReadOK (clsChannel)");
}
bool clsChannel::OKToWrite(int16_t i) const {
    return GetFlag(m_OKToWrite, i, "OKToWrite (clsChannel)");
}
void clsChannel::setOKToWrite(int16_t i, bool v) {
    SetFlag(m_OKToWrite, i, v, "OKToWrite (clsChannel)");
}

// An unknown parameter is never enabled.
bool clsChannel::EnableOK(int16_t intFWVersion, int16_t intParam) const {
    switch (intParam) {
    case Endcap:
        return Supports(Capability::EndcapChannel, intFWVersion);
    case DualMode:
        return Supports(Capability::DualModeChannel, intFWVersion);
    case SerialLink:
        return Supports(Capability::SerialLinkChannel, intFWVersion);
    default:
        return false;
    }
}

Encoded clsChannel::ReadEncode(int16_t intParam) {
    QByteArray frame;
    int16_t replyLength = 0;
    switch (intParam) {
    case Endcap:
        // The endcap read asks for three bytes, and the channel is the third.
        frame = FrameHeader("!P", 0, 0, 0, 3) + QByteArray(3, '\0');
        replyLength = 3;
        break;
    case DualMode:
        frame = FrameHeader("!R", 0xA0, 0x04, 0x07, 1) + QByteArray(1, '\0');
        replyLength = 1;
        break;
    case SerialLink:
        frame = FrameHeader("!R", 0xA0, 0x04, 0x08, 1) + QByteArray(1, '\0');
        replyLength = 1;
        break;
    default:
        m_notices.message(kParameterErrorTitle,
                          QStringLiteral("Invalid Parameter in clsChannel's Sub ReadEncode()."),
                          MsgIcon::Warning);
        return Encoded{};
    }
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, replyLength, m_StatusBarText};
}

int16_t clsChannel::ReadDecode(const QByteArray& strRS232Reply, int16_t intChanType,
                               int16_t intFWVersion) {
    // The endcap read answers three bytes with the channel last; the others answer one.
    const qsizetype channelPos = intChanType == Endcap ? 2 : 0;
    QString text;
    // A reply too short leaves text empty, which gives ReplyNotDecimal (19).
    if (strRS232Reply.size() > channelPos) {
        const quint8 byte = quint8(strRS232Reply.at(channelPos));
        text =
            (intChanType == DualMode && byte == 0xFF) ? QStringLiteral("255") : HexNoPadding(byte);
    }
    // Returns before the status text is set, so the previous status text stays.
    if (!AllDigits(text))
        return ReplyNotDecimal;

    const int16_t code = ValidCheck(text, intChanType, intFWVersion);
    // The status shows the reply bytes up to and including the channel byte.
    m_StatusBarText = HexPairs(strRS232Reply.left(channelPos + 1));
    return code;
}

Encoded clsChannel::WriteEncode(int16_t intParam, bool blnWriteToEEPROM) {
    Q_UNUSED(blnWriteToEEPROM);
    try {
        QByteArray frame;
        switch (intParam) {
        case DualMode:
            frame = FrameHeader("!W", 0xA0, 0x04, 0x07, 1);
            // An unset dual-mode channel (255) goes out as 0xFF.
            frame.append(ChannelByte(m_DualModeChan, true));
            break;
        case SerialLink:
            frame = FrameHeader("!F", 0, 0, 0, 1);
            frame.append(ChannelByte(m_RS232Chan, false));
            break;
        default:
            m_notices.message(
                kParameterErrorTitle,
                QStringLiteral("Invalid Parameter in clsChannels's Sub WriteEncode()."),
                MsgIcon::Warning);
            return Encoded{};
        }
        m_StatusBarText = FrameStatusText(frame);
        return Encoded{frame, 1, m_StatusBarText};
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description, QStringLiteral("WriteEncode (clsChannel)"));
        return Encoded{};
    }
}

int16_t clsChannel::WriteDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes) {
    // Cleared first, so any reply other than an acknowledgement leaves it false.
    m_WriteOK = false;
    if (intNumOfRxBytes < 0) {
        m_notices.error(5, QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("WriteDecode (clsChannel)"));
        return FaultReported;
    }
    // Only the first intNumOfRxBytes bytes count, trimmed; a lone "?" is the acknowledgement.
    const QString used = TrimSpaces(QString::fromLatin1(strRS232Reply.left(intNumOfRxBytes)));
    if (used == QLatin1String("?")) {
        m_WriteOK = true;
        m_StatusBarText = QStringLiteral("?");
        return 0;
    }
    m_StatusBarText =
        strRS232Reply.isEmpty() ? QString() : HexNoPadding(quint8(strRS232Reply.at(0)));
    return WriteNotAcknowledged;
}

int16_t clsChannel::SelectChannelTable(int16_t intChanType, int16_t intFWVersion) {
    switch (intChanType) {
    // The endcap and serial-link settings share one table choice. Dual mode gets no table unless
    // the firmware supports its plan.
    case Endcap:
    case SerialLink:
        return Supports(Capability::SmallChannelPlan, intFWVersion) ? ChannelTable::Small
                                                                    : ChannelTable::Main;
    case DualMode:
        return Supports(Capability::DualModeChannelPlan, intFWVersion) ? ChannelTable::DualMode
                                                                       : ChannelTable::None;
    default:
        return ChannelTable::None;
    }
}

void clsChannel::LookUpChannel(int16_t number, int16_t tableChoice, int16_t intFWVersion) {
    LookUpChannelTable(m_Record, number, tableChoice, intFWVersion);
}

int16_t clsChannel::GetChannelNumber(const QString& strChannel, int16_t intChanType,
                                     int16_t intFWVersion, int16_t& intChannelNumber,
                                     int16_t& intFreqType, float& sngInt1, float& sngInt2,
                                     float& sngReply1, float& sngReply2,
                                     int32_t lngUnrecognizedErrNum) {
    Q_UNUSED(lngUnrecognizedErrNum);
    const QString text = TrimSpaces(strChannel);
    // "255" for dual mode skips the lookup, so intFreqType and the four frequencies are left as
    // the caller passed them.
    if (text == QLatin1String("255") && intChanType == DualMode) {
        intChannelNumber = 255;
        return 0;
    }
    const int16_t table = SelectChannelTable(intChanType, intFWVersion);

    // A type letter may lead the number ("B12"); at most four characters are looked at.
    const QString upper = text.left(4).toUpper();
    QString digits;
    // A type letter is skipped only in first place; anywhere else it ends the digits, as any
    // non-digit does. "B12" gives 12, "12B" gives 12, "BB12" gives no digits (15), and "H1234" is
    // cut to "H123", giving 123.
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper.at(i);
        if (QStringLiteral("HBVDC").contains(c)) {
            if (i == 0)
                continue;
            break;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits += c;
    }
    if (digits.isEmpty())
        return NoChannelDigits;

    intChannelNumber = int16_t(digits.toInt());
    // The lookup fills m_Record, which is then copied into the output arguments.
    LookUpChannel(intChannelNumber, table, intFWVersion);
    sngInt1 = m_Record.Int1;
    sngInt2 = m_Record.Int2;
    sngReply1 = m_Record.Reply1;
    sngReply2 = m_Record.Reply2;
    intFreqType = int16_t(m_Record.FreqType);
    return 0;
}

int16_t clsChannel::ValidCheck(const QString& strChannel, int16_t intChanType,
                               int16_t intFWVersion) {
    try {
        return CheckChannel(strChannel, intChanType, intFWVersion);
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description,
                        QStringLiteral("ValidCheckErrorHandler (clsChannel)"));
        return FaultReported;
    }
}

int16_t clsChannel::CheckChannel(const QString& strChannel, int16_t intChanType,
                                 int16_t intFWVersion) {
    const QString text = TrimSpaces(strChannel);
    int16_t number = 0;
    int16_t freqType = FreqTypes::Illegal;
    float int1 = 0, int2 = 0, reply1 = 0, reply2 = 0;
    int16_t code = 0;
    // "Not Set" stands for 255 on the dual-mode setting, with no lookup, so freqType stays Illegal
    // until the next block.
    if (text == QLatin1String("Not Set") && intChanType == DualMode)
        number = 255;
    else
        code = GetChannelNumber(text, intChanType, intFWVersion, number, freqType, int1, int2,
                                reply1, reply2);

    // 255 means "not set" only for the dual-mode channel; elsewhere it is no channel.
    if (number == 255 && intChanType == DualMode) {
        // Set by hand because no table lookup ran for 255.
        freqType = FreqTypes::DualModeNotSet;
        m_Record.Number = number;
        m_Record.FreqType = freqType;
    }
    if (freqType == FreqTypes::EndcapOnly && intChanType == SerialLink)
        code = ZeroAsSerialLink;
    // Checked last, so it overrides earlier codes. Text with no digits returns 15 but leaves
    // freqType Illegal, so the result becomes 16. Dual-mode 255 escapes this because it was just
    // set to DualModeNotSet.
    if (freqType == FreqTypes::Illegal)
        code = NotAChannel;

    // The number is stored even when the check fails.
    switch (intChanType) {
    case Endcap:
        m_EndcapChan = number;
        break;
    case DualMode:
        m_DualModeChan = number;
        break;
    case SerialLink:
        m_RS232Chan = number;
        break;
    default:
        break;
    }
    // Setting types outside 0..3 throw here; ValidCheck turns that into FaultReported (31).
    const int16_t i = CheckedIndex(intChanType);
    m_ReadOK[i] = code == 0;
    m_OKToWrite[i] = code == 0;
    return code;
}

bool clsChannel::IsHPRChannel(int16_t intChanToCheck, QString& strPrefix, QString& strHPR300ID,
                              bool blnLookForVendrakosAlso, int16_t intFWVersion,
                              QString& strPostfix) {
    // Always looks in the main table, whatever the firmware's channel plan.
    LookUpChannel(intChanToCheck, ChannelTable::Main, intFWVersion);
    switch (m_Record.FreqType) {
    case FreqTypes::HPR300:
        strPrefix = QStringLiteral("B");
        // Every name is scanned; strHPR300ID is left unchanged for channels without one.
        for (const HPR300Name& n : kHPR300Names) {
            if (n.channel == intChanToCheck)
                strHPR300ID = QLatin1String(n.name);
        }
        return true;
    case FreqTypes::HPR400:
        strPrefix = QStringLiteral("B");
        return true;
    case FreqTypes::Vendrakos:
        // Vendrakos channels count only when the caller asks for them.
        if (!blnLookForVendrakosAlso)
            return false;
        strPrefix = QStringLiteral("V");
        strPostfix = QStringLiteral("  V'kos");
        return true;
    // Endcap-only channels count, but without a prefix.
    case FreqTypes::EndcapOnly:
        return true;
    default:
        return false;
    }
}

int16_t clsChannel::GetMaxElement(int16_t intChanType, int16_t intFWVersion) {
    // 99 for the main and dual-mode tables, 3 for the small table, 0 when there is no table.
    switch (SelectChannelTable(intChanType, intFWVersion)) {
    case ChannelTable::Main:
    case ChannelTable::DualMode:
        return 99;
    case ChannelTable::Small:
        return 3;
    default:
        return 0;
    }
}

QString clsChannel::FormatChannelLabel(int16_t number, int32_t FreqType) {
    for (const ChannelLabel& label : kLabels) {
        if (label.freqType != FreqType)
            continue;
        // At least two digits, the sign before them ("-01").
        QString digits = QString::number(qAbs(int(number))).rightJustified(2, QLatin1Char('0'));
        if (number < 0)
            digits.prepend(QLatin1Char('-'));
        return QLatin1String(label.prefix) + digits + QStringLiteral("   ") +
               QLatin1String(label.name);
    }
    return QString();
}

void clsChannel::TestChanArrayRead(QVector<int16_t>& TestChanArray) const {
    TestChanArray = m_TestChans;
}

void clsChannel::TestChanArrayWrite(const QVector<int16_t>& TestChanArray) {
    // An empty list is stored as {-1}, the same as the initial value.
    m_TestChans = TestChanArray.isEmpty() ? QVector<int16_t>{-1} : TestChanArray;
}
