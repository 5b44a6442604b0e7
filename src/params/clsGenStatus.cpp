#include "params/clsGenStatus.h"

#include "core/AppError.h"
#include "core/ErrorHandler.h"
#include "params/ParamHelpers.h"

namespace {

constexpr char kIdentityBank = char(0xE0);
constexpr char kIdentityPage = 0x0A;
constexpr char kTypeNumberAddress = 0x00;
constexpr char kSerialNumberAddress = 0x20;
constexpr int16_t kIdentityLength = 16;

// "!R", bank, address high, address low, count, then count zero bytes.
void BuildIdentityRead(char address, QByteArray& frame, int16_t& txBytes, int16_t& rxBytes) {
    frame = QByteArray("!R");
    frame.append(kIdentityBank);
    frame.append(kIdentityPage);
    frame.append(address);
    frame.append(char(kIdentityLength));
    frame.append(QByteArray(kIdentityLength, '\0'));
    txBytes = int16_t(frame.size());
    rxBytes = kIdentityLength;
}

QString LeadingText(const QByteArray& reply, int16_t count) {
    if (count < 0)
        ParamHelpers::ThrowInvalidArgument();
    return QString::fromLatin1(reply.left(count));
}

} // namespace

bool clsGenStatus::EnableOK(int16_t intFWVersion) const {
    return intFWVersion >= 380 && intFWVersion <= 452;
}

void clsGenStatus::ReadEncode_TypeNumber(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                                         int16_t& intNumOfRxBytes) {
    BuildIdentityRead(kTypeNumberAddress, strByteArray, intNumOfTxBytes, intNumOfRxBytes);
}

void clsGenStatus::ReadEncode_SerialNumber(QByteArray& strByteArray, int16_t& intNumOfTxBytes,
                                           int16_t& intNumOfRxBytes) {
    BuildIdentityRead(kSerialNumberAddress, strByteArray, intNumOfTxBytes, intNumOfRxBytes);
}

int16_t clsGenStatus::ReadDecode_TypeNumber(const QByteArray& strReply, int16_t intNumOfRxBytes) {
    try {
        m_TypeNumber = ParamHelpers::TrimSpaces(LeadingText(strReply, intNumOfRxBytes));
        return 0;
    } catch (const AppError& e) {
        ReportError(e.number, e.description,
                    QStringLiteral("ReadDecode_TypeNumber (clsGenStatus)"));
        return 31;
    }
}

int16_t clsGenStatus::ReadDecode_SerialNumber(const QByteArray& strReply, int16_t intNumOfRxBytes) {
    try {
        m_SerialNumber = ParamHelpers::TrimSpaces(LeadingText(strReply, intNumOfRxBytes));
        return 0;
    } catch (const AppError& e) {
        ReportError(e.number, e.description,
                    QStringLiteral("ReadDecode_SerialNumber (clsGenStatus)"));
        return 31;
    }
}
