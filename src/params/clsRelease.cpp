/*
 * Builds the frames that release or close the mechanism and that read its release type, and
 * decodes the type reply. Each encode passes a letter and location bytes to FrameBytes::Frame,
 * keeps the frame's status text in m_StatusBarText and returns it with the expected reply length.
 * Faults go to m_notices for TakeNotices rather than being thrown, and ReleaseFittedOK works from
 * the type-number text alone.
 */
#include "params/clsRelease.h"

#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/FrameBytes.h"

bool clsRelease::EnableOK(int16_t intFWVersion) const {
    return Supports(Capability::Release, intFWVersion);
}

bool clsRelease::EnableOK_ReleaseType(int16_t intFWVersion) const {
    return Supports(Capability::ReleaseType, intFWVersion);
}

Encoded clsRelease::WriteEncode(int16_t intCommand) {
    char letter = 0;
    if (intCommand == ReleaseCommand)
        letter = 'O';
    else if (intCommand == CloseCommand)
        letter = 'L';
    // Any selector other than ReleaseCommand or CloseCommand leaves letter at 0, so a warning is
    // reported and an empty Encoded comes back for the caller to skip.
    if (!letter) {
        m_notices.message(QStringLiteral("General Parameter Error"),
                          QStringLiteral("Invalid Parameter in clsRelease's Sub WriteEncode()."),
                          MsgIcon::Warning);
        return Encoded{};
    }
    const QByteArray frame = FrameBytes::Frame(letter, 0x00, 0x00, 0x00, QByteArray(1, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 0, m_StatusBarText}; // the transponder does not answer these
}

Encoded clsRelease::ReadEncode_ReleaseType() {
    const QByteArray frame = FrameBytes::Frame('R', 0xE0, 0x0A, 0x81, QByteArray(1, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    return Encoded{frame, 1, m_StatusBarText};
}

int16_t clsRelease::ReadDecode_ReleaseType(const QByteArray& strRS232Reply) {
    m_StatusBarText = FrameBytes::ReplyTrace(strRS232Reply, 1);
    // Cleared before any check, so an empty reply or a first byte other than 1 or 2 leaves 0
    // rather than the type from an earlier read.
    m_ReleaseType = 0;
    if (strRS232Reply.isEmpty()) {
        m_notices.error(5, FrameBytes::ShortReplyDescription(),
                        QStringLiteral("ReadDecode_ReleaseType (clsRelease)"));
        return DecodeFault;
    }
    const uint8_t type = FrameBytes::At(strRS232Reply, 0);
    if (type == 1 || type == 2)
        m_ReleaseType = type;
    return DecodeOK;
}

bool clsRelease::ReleaseFittedOK(const QString& strTypeNumber) {
    // model "-" field "-" option "-" rest; positions count from 1.
    const qsizetype first = strTypeNumber.indexOf(QLatin1Char('-'));
    // indexOf gives -1 when there is no dash, making first + 1 zero, and the model before the
    // first dash needs at least four characters. For "5120-ABC-04-X", first is 4, rest is
    // "ABC-04-X", second is 3, and tail "04-X" has its dash at index 2, so option is "04" and the
    // row 5120/04 matches.
    if (first + 1 < 5)
        return false;
    const QString model = strTypeNumber.left(first);
    const QString rest = strTypeNumber.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('-'));
    if (second + 1 < 4)
        return false;
    const QString tail = rest.mid(second + 1);
    if (tail.indexOf(QLatin1Char('-')) + 1 != 3)
        return false;
    const QString option = tail.left(2);

    struct Fitted {
        const char* model;
        const char* option;
    };
    static const Fitted kWithRelease[] = {
        {"5120", "04"},
        {"5121", "04"},
        {"5130", "05"},
        {"5130", "06"},
    };
    for (const auto& row : kWithRelease)
        if (model == QLatin1String(row.model) && option == QLatin1String(row.option))
            return true;
    return false;
}
