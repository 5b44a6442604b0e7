#pragma once

#include <QMap>
#include <QString>

// Maps a port number (COM1..COM16) to a device. On Windows COMn is the device itself;
// elsewhere, in this order: a command-line override, the INI file's [PORTS] section, and
// the default /dev/ttyS<n-1>.
class PortMap {
public:
    static PortMap& instance();

    static constexpr int MaxPort = 16;

    void setOverride(int n, const QString& device);
    void clearOverrides();
    void setIniEntry(int n, const QString& device);
    void clearIniEntries();
    // The [PORTS] entries as read from the INI file, to be written back.
    QMap<int, QString> iniEntries() const { return m_ini; }

    // The device for port n; empty for a number outside 1..16.
    QString deviceFor(int n) const;

    // Parses "COM3=/dev/ttyUSB0"; returns false on anything else.
    static bool parseAssignment(const QString& text, int* n, QString* device);

private:
    QMap<int, QString> m_overrides;
    QMap<int, QString> m_ini;
};
