#include "params/clsChannel.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "params/ParamHelpers.h"

using ParamHelpers::InRange;
using ParamHelpers::TrimSpaces;

namespace {

const QString kParameterErrorTitle = QStringLiteral("Channel Parameter Error");

void ShowWarning(const QString& title, const QString& text) {
    if (Prompter* prompter = services().prompter)
        prompter->message(title, text, MsgButtons::Ok, MsgIcon::Warning);
}

QString HexNoPadding(quint8 byte) {
    return QString::number(byte, 16).toUpper();
}

// "12 00 3A ": two hex digits and a blank for each byte.
QString HexPairs(const QByteArray& bytes) {
    QString text;
    for (char c : bytes)
        text += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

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
    if (dualMode && channel == 255)
        return char(0xFF);
    if (!InRange(channel, 0, 99))
        ParamHelpers::ThrowInvalidArgument();
    return char((channel / 10) * 16 + channel % 10);
}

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

constexpr HPR300Name kHPR300Names[] = {
    {11, " (Square)"}, {22, " (Circle)"}, {33, " (Delta)"}, {44, " (X)"}, {55, " (Y)"},
};

} // namespace

int16_t clsChannel::CheckedIndex(int16_t i) {
    if (!InRange(i, 0, 3))
        throw AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return i;
}

namespace {

void ReportBadIndex(const char* source) {
    ReportError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                QLatin1String(source));
}

bool GetFlag(const std::array<bool, 4>& flags, int16_t i, const char* source) {
    if (!InRange(i, 0, 3)) {
        ReportBadIndex(source);
        return false;
    }
    return flags[size_t(i)];
}

void SetFlag(std::array<bool, 4>& flags, int16_t i, bool v, const char* source) {
    if (!InRange(i, 0, 3)) {
        ReportBadIndex(source);
        return;
    }
    flags[size_t(i)] = v;
}

} // namespace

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

bool clsChannel::EnableOK(int16_t intFWVersion, int16_t intParam) const {
    if (!InRange(intParam, Endcap, SerialLink) || intFWVersion == 0)
        return false;
    const int fw = intFWVersion;
    if (InRange(fw, 4, 34) || InRange(fw, 39, 194) || InRange(fw, 199, 379) || fw == 453)
        return true;
    if (fw == 38)
        return intParam != SerialLink;
    if (InRange(fw, 380, 452))
        return intParam == SerialLink;
    return intParam == Endcap;
}

void clsChannel::ReadEncode(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                            int16_t& intNumOfRxBytes, int16_t intParam) {
    QByteArray frame;
    switch (intParam) {
    case Endcap:
        frame = FrameHeader("!P", 0, 0, 0, 3) + QByteArray(3, '\0');
        intNumOfRxBytes = 3;
        break;
    case DualMode:
        frame = FrameHeader("!R", 0xA0, 0x04, 0x07, 1) + QByteArray(1, '\0');
        intNumOfRxBytes = 1;
        break;
    case SerialLink:
        frame = FrameHeader("!R", 0xA0, 0x04, 0x08, 1) + QByteArray(1, '\0');
        intNumOfRxBytes = 1;
        break;
    default:
        strByteArray.clear();
        intNumOfTxBytes = 0;
        intNumOfRxBytes = 0;
        ShowWarning(kParameterErrorTitle,
                    QStringLiteral("Invalid Parameter in clsChannel's Sub ReadEncode()."));
        return;
    }
    strByteArray = frame;
    intNumOfTxBytes = int16_t(frame.size());
    m_StatusBarText = FrameStatusText(frame);
}

int16_t clsChannel::ReadDecode(const QByteArray& strRS232Reply, int16_t intChanType,
                               int16_t intFWVersion) {
    // The endcap read answers three bytes with the channel last; the others answer one.
    const qsizetype channelPos = intChanType == Endcap ? 2 : 0;
    QString text;
    if (strRS232Reply.size() > channelPos) {
        const quint8 byte = quint8(strRS232Reply.at(channelPos));
        text =
            (intChanType == DualMode && byte == 0xFF) ? QStringLiteral("255") : HexNoPadding(byte);
    }
    if (!AllDigits(text))
        return ReplyNotDecimal;

    const int16_t code = ValidCheck(text, intChanType, intFWVersion);
    m_StatusBarText = HexPairs(strRS232Reply.left(channelPos + 1));
    return code;
}

void clsChannel::WriteEncode(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                             int16_t& intNumOfRxBytes, int16_t intParam, bool blnWriteToEEPROM) {
    Q_UNUSED(blnWriteToEEPROM);
    strByteArray.clear();
    intNumOfTxBytes = 0;
    intNumOfRxBytes = 0;
    try {
        QByteArray frame;
        switch (intParam) {
        case DualMode:
            frame = FrameHeader("!W", 0xA0, 0x04, 0x07, 1);
            frame.append(ChannelByte(m_DualModeChan, true));
            break;
        case SerialLink:
            frame = FrameHeader("!F", 0, 0, 0, 1);
            frame.append(ChannelByte(m_RS232Chan, false));
            break;
        default:
            ShowWarning(kParameterErrorTitle,
                        QStringLiteral("Invalid Parameter in clsChannels's Sub WriteEncode()."));
            return;
        }
        strByteArray = frame;
        intNumOfTxBytes = int16_t(frame.size());
        intNumOfRxBytes = 1;
        m_StatusBarText = FrameStatusText(frame);
    } catch (const AppError& e) {
        ReportError(e.number, e.description, QStringLiteral("WriteEncode (clsChannel)"));
    }
}

int16_t clsChannel::WriteDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes) {
    m_WriteOK = false;
    if (intNumOfRxBytes < 0) {
        ReportError(5, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("WriteDecode (clsChannel)"));
        return FaultReported;
    }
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
    const int fw = intFWVersion;
    switch (intChanType) {
    case Endcap:
    case SerialLink:
        return InRange(fw, 329, 379) ? ChannelTable::Small : ChannelTable::Main;
    case DualMode:
        return (InRange(fw, 38, 194) || InRange(fw, 199, 328) || fw == 453) ? ChannelTable::DualMode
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
    if (text == QLatin1String("255") && intChanType == DualMode) {
        intChannelNumber = 255;
        return 0;
    }
    const int16_t table = SelectChannelTable(intChanType, intFWVersion);

    // A type letter may lead the number ("B12"); at most four characters are looked at.
    const QString upper = text.left(4).toUpper();
    QString digits;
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
        ReportError(e.number, e.description, QStringLiteral("ValidCheckErrorHandler (clsChannel)"));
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
    if (text == QLatin1String("Not Set") && intChanType == DualMode)
        number = 255;
    else
        code = GetChannelNumber(text, intChanType, intFWVersion, number, freqType, int1, int2,
                                reply1, reply2);

    // 255 means "not set" only for the dual-mode channel; elsewhere it is no channel.
    if (number == 255 && intChanType == DualMode) {
        freqType = FreqTypes::DualModeNotSet;
        m_Record.Number = number;
        m_Record.FreqType = freqType;
    }
    if (freqType == FreqTypes::EndcapOnly && intChanType == SerialLink)
        code = ZeroAsSerialLink;
    if (freqType == FreqTypes::Illegal)
        code = NotAChannel;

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
    const int16_t i = CheckedIndex(intChanType);
    m_ReadOK[i] = code == 0;
    m_OKToWrite[i] = code == 0;
    return code;
}

bool clsChannel::IsHPRChannel(int16_t intChanToCheck, QString& strPrefix, QString& strHPR300ID,
                              bool blnLookForVendrakosAlso, int16_t intFWVersion,
                              QString& strPostfix) {
    LookUpChannel(intChanToCheck, ChannelTable::Main, intFWVersion);
    switch (m_Record.FreqType) {
    case FreqTypes::HPR300:
        strPrefix = QStringLiteral("B");
        for (const HPR300Name& n : kHPR300Names) {
            if (n.channel == intChanToCheck)
                strHPR300ID = QLatin1String(n.name);
        }
        return true;
    case FreqTypes::HPR400:
        strPrefix = QStringLiteral("B");
        return true;
    case FreqTypes::Vendrakos:
        if (!blnLookForVendrakosAlso)
            return false;
        strPrefix = QStringLiteral("V");
        strPostfix = QStringLiteral("  V'kos");
        return true;
    case FreqTypes::EndcapOnly:
        return true;
    default:
        return false;
    }
}

int16_t clsChannel::GetMaxElement(int16_t intChanType, int16_t intFWVersion) {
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
    m_TestChans = TestChanArray.isEmpty() ? QVector<int16_t>{-1} : TestChanArray;
}
