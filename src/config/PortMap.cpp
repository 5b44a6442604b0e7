/*
 * Resolves a port number to a device name through one shared instance. On Windows the answer is
 * always COMn. Elsewhere the override map is checked first, then the INI map, then /dev/ttyS
 * numbered from zero.
 */
#include "config/PortMap.h"

#include <QRegularExpression>

PortMap& PortMap::instance() {
    static PortMap map;
    return map;
}

void PortMap::setOverride(int n, const QString& device) {
    m_overrides[n] = device;
}
void PortMap::clearOverrides() {
    m_overrides.clear();
}
void PortMap::setIniEntry(int n, const QString& device) {
    m_ini[n] = device;
}
void PortMap::clearIniEntries() {
    m_ini.clear();
}

QString PortMap::deviceFor(int n) const {
    if (n < 1 || n > MaxPort)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    if (m_overrides.contains(n))
        return m_overrides.value(n);
    if (m_ini.contains(n))
        return m_ini.value(n);
    // Port 1 maps to /dev/ttyS0 and port 16 to /dev/ttyS15.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

bool PortMap::parseAssignment(const QString& text, int* n, QString* device) {
    // Only spaces may come before COM, and case is ignored. The device part is trimmed and may
    // contain inner spaces, so " com3 = /dev/ttyUSB0 " gives 3 and "/dev/ttyUSB0".
    static const QRegularExpression re(QStringLiteral("^\\s*COM([0-9]{1,2})\\s*=\\s*(\\S.*?)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int port = m.captured(1).toInt();
    // Two digits allow 0..99, so COM0 and COM17 are rejected here. On any failure the outputs are
    // left untouched.
    if (port < 1 || port > MaxPort)
        return false;
    *n = port;
    *device = m.captured(2);
    return true;
}
