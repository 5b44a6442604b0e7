#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The release mechanism: whether one is fitted, its type, and the release (open) and close
// (load) commands. The release window owns one for as long as it is open.
class clsRelease {
public:
    static constexpr int16_t DecodeOK = 0;
    static constexpr int16_t DecodeFault = 31;
    // Selectors of WriteEncode.
    static constexpr int16_t ReleaseCommand = 1;
    static constexpr int16_t CloseCommand = 2;

    // 0 none or not recognised, 1 or 2 as read.
    int32_t ReleaseType() const { return m_ReleaseType; }
    void setReleaseType(int32_t v) { m_ReleaseType = v; }
    bool ArmOK() const { return m_ArmOK; }
    void setArmOK(bool v) { m_ArmOK = v; }
    QString StatusBarText() const { return m_StatusBarText; }

    bool EnableOK(int16_t intFWVersion) const;
    bool EnableOK_ReleaseType(int16_t intFWVersion) const;

    // 1 release ("O"), 2 close ("L"), neither answered; any other selector is a warning and an
    // empty frame.
    Encoded WriteEncode(int16_t intCommand);
    Encoded ReadEncode_ReleaseType();
    // Returns 0, or 31 for an empty reply (type 0).
    int16_t ReadDecode_ReleaseType(const QByteArray& strRS232Reply);

    // Whether the transponder of this type number carries a release mechanism.
    static bool ReleaseFittedOK(const QString& strTypeNumber);

    // The warnings and faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    int32_t m_ReleaseType = 0;
    bool m_ArmOK = false;
    QString m_StatusBarText;
    Notices m_notices;
};
