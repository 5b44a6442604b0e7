/*
 * Builds the read frames for the transponder's identity block and stores the type and serial
 * number texts decoded from the replies. Both reads share one frame builder that differs only in
 * the memory address, and both decoders share one text extraction, so a caller sends one
 * ReadEncode_ frame and passes its reply to the matching ReadDecode_. Faults become notices and
 * the return code 31, not exceptions.
 */
#include "params/clsGenStatus.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/ParamHelpers.h"

namespace {

constexpr char kIdentityBank = char(0xE0);
constexpr char kIdentityPage = 0x0A;
constexpr char kTypeNumberAddress = 0x00;
constexpr char kSerialNumberAddress = 0x20;
constexpr int16_t kIdentityLength = 16;

// "!R", bank, address high, address low, count, then count zero bytes. The class leaves the
// status bar alone, so the frame carries no status text.
Encoded IdentityRead(char address) {
    // Sixteen zero bytes pad the frame to the length being read, and the expected reply count is
    // the same 16.
    QByteArray frame("!R");
    frame.append(kIdentityBank);
    frame.append(kIdentityPage);
    frame.append(address);
    frame.append(char(kIdentityLength));
    frame.append(QByteArray(kIdentityLength, '\0'));
    return Encoded{frame, kIdentityLength, QString()};
}

// A negative count raises through ParamHelpers and ends in the caller's catch; a count beyond the
// reply's length just takes the whole reply, because QByteArray::left does so.
QString LeadingText(const QByteArray& reply, int16_t count) {
    if (count < 0)
        ParamHelpers::ThrowInvalidArgument();
    return QString::fromLatin1(reply.left(count));
}

} // namespace

bool clsGenStatus::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::IdentityBlock, intFWVersion);
}

Encoded clsGenStatus::ReadEncode_TypeNumber() const {
    return IdentityRead(kTypeNumberAddress);
}

Encoded clsGenStatus::ReadEncode_SerialNumber() const {
    return IdentityRead(kSerialNumberAddress);
}

// On a fault m_TypeNumber keeps its previous text; only a successful extraction replaces it.
int16_t clsGenStatus::ReadDecode_TypeNumber(const QByteArray& strReply, int16_t intNumOfRxBytes) {
    try {
        m_TypeNumber = TrimSpaces(LeadingText(strReply, intNumOfRxBytes));
        return 0;
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description,
                        QStringLiteral("ReadDecode_TypeNumber (clsGenStatus)"));
        return 31;
    }
}

int16_t clsGenStatus::ReadDecode_SerialNumber(const QByteArray& strReply, int16_t intNumOfRxBytes) {
    try {
        m_SerialNumber = TrimSpaces(LeadingText(strReply, intNumOfRxBytes));
        return 0;
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description,
                        QStringLiteral("ReadDecode_SerialNumber (clsGenStatus)"));
        return 31;
    }
}
