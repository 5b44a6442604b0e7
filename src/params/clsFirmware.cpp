#include "params/clsFirmware.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "params/FirmwareCapabilities.h"
#include "params/ParamHelpers.h"

#include <vector>

namespace {

const QString kUnrecognised = QStringLiteral("Unrecognised");

// A family of consecutive firmware versions: the code rises by one for every 0.01 of the
// version number. Versions are held in hundredths (104 = 1.04).
struct FirmwareBand {
    int16_t firstCode;
    const char* replyPrefix; // "Vers_" for the oldest family, "Vers" for the others
    int16_t firstVersion;
    int16_t lastVersion;
    const char* family;    // letter after the version number, empty for the oldest family
    int16_t ownRowVersion; // a version of the band that has a row of its own, or 0
};

// Texts that do not follow the band pattern.
struct FirmwareRow {
    int16_t code;
    const char* replyText;
    const char* caption;
};

// In the order the replies are matched.
constexpr FirmwareBand kBands[] = {
    {1, "Vers_", 104, 106, "", 0},    {4, "Vers_", 200, 230, "", 0},
    {35, "Vers", 107, 130, "S", 111}, {59, "Vers", 200, 230, "S", 0},
    {90, "Vers", 300, 330, "S", 0},   {121, "Vers", 400, 430, "S", 0},
    {152, "Vers", 450, 450, "S", 0},  {153, "Vers", 500, 530, "S", 0},
    {184, "Vers", 900, 910, "S", 0},  {195, "Vers", 101, 130, "P", 0},
    {225, "Vers", 200, 230, "P", 0},  {256, "Vers", 300, 330, "P", 0},
    {287, "Vers", 400, 430, "P", 0},  {318, "Vers", 900, 910, "P", 0},
    {330, "Vers", 112, 130, "D", 0},  {349, "Vers", 200, 230, "D", 0},
    {380, "Vers", 100, 130, "F", 0},  {411, "Vers", 200, 230, "F", 0},
    {442, "Vers", 900, 910, "F", 0},
};

// Version 1.11 of the S family exists in two builds whose nine-character texts are equal:
// "Pending" asks for a second, ten-character read that tells them apart.
constexpr FirmwareRow kOwnRows[] = {
    {329, "Vers1.11S ", "V1.11D"},
    {453, "TestMode ", "Test Mode"},
    {454, "Vers1.11S", "Pending"},
    {39, "Vers1.11Ss", "V1.11S"},
};

constexpr int16_t kFirstTxVersion = 200;
constexpr int16_t kLastTxVersion = 210;

QString VersionNumberText(int16_t hundredths) {
    return QStringLiteral("%1.%2")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

struct FirmwareEntry {
    QByteArray replyText;
    int16_t code;
    QString caption;
};

const std::vector<FirmwareEntry>& FirmwareTable() {
    static const std::vector<FirmwareEntry> table = [] {
        std::vector<FirmwareEntry> rows;
        for (const FirmwareBand& band : kBands) {
            for (int16_t v = band.firstVersion; v <= band.lastVersion; ++v) {
                if (v == band.ownRowVersion)
                    continue;
                const QString number = VersionNumberText(v) + QLatin1String(band.family);
                rows.push_back({QByteArray(band.replyPrefix) + number.toLatin1(),
                                int16_t(band.firstCode + (v - band.firstVersion)),
                                QLatin1Char('V') + number});
            }
        }
        for (const FirmwareRow& row : kOwnRows)
            rows.push_back({QByteArray(row.replyText), row.code, QLatin1String(row.caption)});
        return rows;
    }();
    return table;
}

} // namespace

bool clsFirmware::TxFWEnableOK() const {
    return Supports(Capability::TxFirmware, m_FWVersion);
}

int16_t clsFirmware::LookUpVersion(const QByteArray& text, QString* caption) {
    for (const FirmwareEntry& entry : FirmwareTable()) {
        if (entry.replyText == text) {
            if (caption)
                *caption = entry.caption;
            return entry.code;
        }
    }
    if (caption)
        *caption = kUnrecognised;
    return 0;
}

Encoded clsFirmware::ReadEncode(int16_t intNumOfRxBytes) {
    try {
        if (intNumOfRxBytes < 0 || intNumOfRxBytes > 255)
            ParamHelpers::ThrowInvalidArgument();
        QByteArray frame("!V");
        frame.append(char(0xA0));
        frame.append('\0');
        frame.append('\0');
        frame.append(char(intNumOfRxBytes));
        frame.append(QByteArray(intNumOfRxBytes, '\0'));
        m_StatusBarText = BarTrace(frame, frame.size());
        return Encoded{frame, intNumOfRxBytes, m_StatusBarText};
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description, QStringLiteral("ReadEncode (clsFirmware)"));
        // The count asked for stays the reply length, as the caller gave it.
        return Encoded{QByteArray(), intNumOfRxBytes, QString()};
    }
}

int16_t clsFirmware::ReadDecode(const QByteArray& strRS232Reply, int16_t intNumOfRxBytes) {
    try {
        if (intNumOfRxBytes < 0)
            ParamHelpers::ThrowInvalidArgument();
        m_FWVersion = LookUpVersion(strRS232Reply.left(intNumOfRxBytes), &m_Caption);
        m_StatusBarText = QString::fromLatin1(strRS232Reply);
        return 0;
    } catch (const AppError& e) {
        m_notices.error(e.number, e.description, QStringLiteral("ReadDecode (clsFirmware)"));
        return 31;
    }
}

Encoded clsFirmware::ReadEncodeTxFirmware() {
    constexpr int16_t requested = 9;
    QByteArray frame("!A");
    frame.append(QByteArray(3, '\0'));
    frame.append(char(requested));
    frame.append(QByteArray(requested, '\0'));
    m_StatusBarText = FrameStatusText(frame);
    // The synthesiser answers one byte fewer than it is asked for.
    return Encoded{frame, int16_t(requested - 1), m_StatusBarText};
}

int16_t clsFirmware::TxFWReadDecode(const QByteArray& strRS232Reply) {
    m_TxFWVersion = 0;
    m_TxCaption = kUnrecognised;
    for (int16_t v = kFirstTxVersion; v <= kLastTxVersion; ++v) {
        const QString number = VersionNumberText(v) + QLatin1Char('F');
        if (strRS232Reply == QByteArray("TxV") + number.toLatin1()) {
            m_TxFWVersion = int16_t(v - kFirstTxVersion + 1);
            m_TxCaption = QStringLiteral("Tx V") + number;
            break;
        }
    }
    m_StatusBarText = QString::fromLatin1(strRS232Reply);
    return 0;
}
