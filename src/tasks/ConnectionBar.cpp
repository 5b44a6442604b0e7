/*
 * Works out the connection bar's line for one serial port. CurrentPortStatus reads the port's
 * number, mapped device, open flag and lost flag, and FactsOf reads the device file and the
 * system's description of it. DecidePortStatus applies the rules to these values alone, so the
 * rules can be exercised without hardware, and PortStatus::text joins the parts into one line.
 */
#include "tasks/ConnectionBar.h"

#include "config/PortMap.h"
#include "core/SerialPort.h"
#include "link/DeviceDescription.h"
#include "link/SystemSerialPort.h"

#include <QFileInfo>
#include <QStringList>

QString PortStatus::StateName(State state) {
    switch (state) {
    case State::NotUsed:
        return QStringLiteral("not used");
    case State::Open:
        return QStringLiteral("open");
    case State::Closed:
        return QStringLiteral("closed");
    case State::Missing:
        return QStringLiteral("device missing");
    case State::Returned:
        return QStringLiteral("device back, not connected");
    case State::Denied:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the enum; it gives an empty word.
    return {};
}

// Optional parts appear only when they are non-empty. Role "Tonebox", COM2, device "/dev/ttyS1"
// and Closed give "Tonebox: COM2 /dev/ttyS1: closed".
QString PortStatus::text() const {
    if (state == State::NotUsed)
        return role + QStringLiteral(": Not Used");
    QString line = role + QStringLiteral(": COM") + QString::number(number);
    if (!device.isEmpty())
        line += QLatin1Char(' ') + device;
    if (!description.isEmpty())
        line += QStringLiteral(" (") + description + QLatin1Char(')');
    line += QStringLiteral(": ") + StateName(state);
    if (!error.isEmpty())
        line += QStringLiteral(", ") + error;
    if (!hint.isEmpty())
        line += QStringLiteral(" (") + hint + QLatin1Char(')');
    return line;
}

DeviceFacts FactsOf(const QString& device) {
    DeviceFacts facts;
    const QFileInfo file(device);
    // An empty device path never exists, so it is also not accessible and has no group.
    facts.exists = !device.isEmpty() && file.exists();
    // Access needs both read and write permission; read-only counts as denied.
    facts.accessible = facts.exists && file.isReadable() && file.isWritable();
    facts.group = facts.exists ? file.group() : QString();
    // The system's port list is read when the device is new or back, not on every look; a
    // look while it is away is what makes its return new.
    if (!device.isEmpty())
        facts.description = DeviceDescription(device);
    return facts;
}

PortStatus DecidePortStatus(const QString& role, int number, const QString& device, bool open,
                            bool lost, const DeviceFacts& facts) {
    PortStatus s;
    s.role = role;
    s.number = number;
    // Number 0 stays NotUsed, with no device and no facts copied.
    if (number == 0)
        return s;
    s.device = device;
    s.description = facts.description;
    // The order of the checks decides. A missing device is Missing even if the port claims to be
    // open, open wins over the access checks, and denied wins over lost. A lost port whose device
    // is back and usable is Returned.
    if (!facts.exists) {
        s.state = PortStatus::State::Missing;
        s.error = QStringLiteral("the device is not there (unplugged?)");
    } else if (open) {
        s.state = PortStatus::State::Open;
    } else if (!facts.accessible) {
        s.state = PortStatus::State::Denied;
        s.error = QStringLiteral("no permission to open the device");
        // The hint is given only when the owning group is known.
        if (!facts.group.isEmpty())
            s.hint =
                QStringLiteral("add your user to the group %1, then log in again").arg(facts.group);
    } else if (lost) {
        s.state = PortStatus::State::Returned;
    } else {
        s.state = PortStatus::State::Closed;
    }
    return s;
}

PortStatus CurrentPortStatus(const QString& role, SerialPort* port) {
    // A null port is shown as Not Used.
    if (!port)
        return DecidePortStatus(role, 0, {}, false, false, {});
    const int number = port->portNumber();
    // A device is looked up only for port numbers above 0.
    const QString device = number > 0 ? PortMap::instance().deviceFor(number) : QString();
    // Only a system serial port can report a lost device; any other port counts as never lost.
    const auto* system = dynamic_cast<SystemSerialPort*>(port);
    const bool lost = system && system->deviceLost();
    // Device facts are gathered only for numbered ports, so number 0 touches no file.
    return DecidePortStatus(role, number, device, port->isOpen(), lost,
                            number > 0 ? FactsOf(device) : DeviceFacts{});
}
