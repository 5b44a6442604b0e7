#include "link/SystemSerialPort.h"

#include "config/PortMap.h"
#include "core/AppError.h"
#include "core/ErrorHandler.h"

#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace {

[[noreturn]] void fail(int32_t number, const QString& description) {
    throw AppError(number, description);
}

// Why a device failed while open, and what to do: its file gone means it was unplugged.
QString LostText(const QString& device, const QString& why) {
    if (!device.isEmpty() && !QFileInfo::exists(device))
        return QStringLiteral("The device %1 is gone (unplugged?): check the cable and the "
                              "adapter, then connect again.")
            .arg(device);
    return QStringLiteral("The device %1 failed (%2): check the cable and the adapter, then "
                          "connect again.")
        .arg(device, why);
}

// Why a device would not open: another program holds it, or this user may not use it.
QString OpenRefusedText(const QString& device, const QString& why) {
    const QFileInfo file(device);
    if (file.exists() && !(file.isReadable() && file.isWritable())) {
        QString text = QStringLiteral("This user may not open %1 (%2).").arg(device, why);
        if (!file.group().isEmpty())
            text += QStringLiteral(" Add the user to the group %1, then log in again.")
                        .arg(file.group());
        return text;
    }
    if (!file.exists())
        return QStringLiteral("The device %1 is not there (unplugged?): check the cable and "
                              "the port settings.")
            .arg(device);
    return QStringLiteral("%1 is in use by another program (%2): close that program, then "
                          "connect again.")
        .arg(device, why);
}

// Qt reports some framings as set although the device kept its own (pseudo-terminals,
// for one, stay at 8 bits without parity), so the device's own view is read back.
bool deviceHas(QSerialPort& port, const SystemSerialPort::LineSettings& line) {
#ifdef Q_OS_UNIX
    termios t{};
    if (tcgetattr(port.handle(), &t) != 0)
        return false;
    // Termios has no one-and-a-half stop bits.
    if (line.stopBits == QSerialPort::OneAndHalfStop)
        return false;
    if (bool(t.c_cflag & CSTOPB) != (line.stopBits == QSerialPort::TwoStop))
        return false;
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if ((t.c_cflag & CSIZE) != sizes[line.dataBits - QSerialPort::Data5])
        return false;
    const bool parity = line.parity != QSerialPort::NoParity;
    if (bool(t.c_cflag & PARENB) != parity)
        return false;
    if (line.parity == QSerialPort::OddParity || line.parity == QSerialPort::EvenParity) {
        if (bool(t.c_cflag & PARODD) != (line.parity == QSerialPort::OddParity))
            return false;
    }
    static const struct {
        qint32 baud;
        speed_t speed;
    } speeds[] = {{50, B50},        {75, B75},       {110, B110},     {134, B134},
                  {150, B150},      {200, B200},     {300, B300},     {600, B600},
                  {1200, B1200},    {1800, B1800},   {2400, B2400},   {4800, B4800},
                  {9600, B9600},    {19200, B19200}, {38400, B38400}, {57600, B57600},
                  {115200, B115200}};
    for (const auto& s : speeds) {
        if (s.baud == line.baud)
            return cfgetospeed(&t) == s.speed;
    }
    return true; // a non-standard rate is set by other means and cannot be read back here
#else
    Q_UNUSED(port);
    Q_UNUSED(line);
    return true;
#endif
}

bool applyTo(QSerialPort& port, const SystemSerialPort::LineSettings& line) {
    return port.setBaudRate(line.baud) && port.setParity(line.parity) &&
           port.setDataBits(line.dataBits) && port.setStopBits(line.stopBits) &&
           deviceHas(port, line);
}

} // namespace

SystemSerialPort::SystemSerialPort() {
    // A device that goes away while nothing is being exchanged is noticed by the event loop;
    // the port is closed once the signal has returned.
    QObject::connect(
        &m_port, &QSerialPort::errorOccurred, &m_port, [this](QSerialPort::SerialPortError error) {
            if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
                return;
            const QString why =
                LostText(PortMap::instance().deviceFor(m_portNumber), m_port.errorString());
            QTimer::singleShot(0, &m_port, [this, why] { dropLostDevice(why); });
        });
}

void SystemSerialPort::dropLostDevice(const QString& reason) {
    if (!m_port.isOpen())
        return;
    m_port.close();
    m_port.clearError();
    m_lostReason = reason.isEmpty() ? QStringLiteral("The device went away") : reason;
}

SystemSerialPort::~SystemSerialPort() {
    if (m_port.isOpen())
        m_port.close();
}

bool SystemSerialPort::parseSettings(const QString& text, LineSettings* out) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    LineSettings line;

    bool ok = false;
    const QString baud = parts.at(0).trimmed();
    line.baud = baud.toInt(&ok);
    if (!ok || line.baud <= 0)
        return false;

    const QString parity = parts.at(1).trimmed().toUpper();
    if (parity == QLatin1String("N"))
        line.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        line.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        line.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        line.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        line.parity = QSerialPort::SpaceParity;
    else
        return false;

    const QString bits = parts.at(2).trimmed();
    if (bits == QLatin1String("5"))
        line.dataBits = QSerialPort::Data5;
    else if (bits == QLatin1String("6"))
        line.dataBits = QSerialPort::Data6;
    else if (bits == QLatin1String("7"))
        line.dataBits = QSerialPort::Data7;
    else if (bits == QLatin1String("8"))
        line.dataBits = QSerialPort::Data8;
    else
        return false;

    const QString stop = parts.at(3).trimmed();
    if (stop == QLatin1String("1"))
        line.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        line.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        line.stopBits = QSerialPort::TwoStop;
    else
        return false;

    *out = line;
    return true;
}

void SystemSerialPort::setPortNumber(int n) {
    if (m_port.isOpen())
        fail(ErrNo::PortOpenOperationInvalid,
             QStringLiteral("Operation not valid while the port is opened"));
    m_portNumber = n;
}

void SystemSerialPort::setSettings(const QString& settings) {
    LineSettings line;
    if (!parseSettings(settings, &line))
        fail(ErrNo::CouldNotSetCommState,
             QStringLiteral("Invalid communications parameters: ") + settings);
    if (m_port.isOpen())
        apply(line); // throws and keeps the old settings when the device refuses these
    m_line = line;
    m_settings = settings;
}

void SystemSerialPort::apply(const LineSettings& line) {
    if (!applyTo(m_port, line)) {
        const QString why = m_port.error() == QSerialPort::NoError
                                ? QStringLiteral("The device does not take these settings")
                                : m_port.errorString();
        m_port.clearError();
        // Put back what the device had, as far as it will take it.
        m_port.setBaudRate(m_line.baud);
        m_port.setParity(m_line.parity);
        m_port.setDataBits(m_line.dataBits);
        m_port.setStopBits(m_line.stopBits);
        m_port.clearError();
        fail(ErrNo::CouldNotSetCommState, why);
    }
}

void SystemSerialPort::open() {
    m_lostReason.clear();
    if (m_port.isOpen())
        fail(ErrNo::PortAlreadyOpen, QStringLiteral("Port already open"));
    const QString device = PortMap::instance().deviceFor(m_portNumber);
    if (device.isEmpty())
        fail(ErrNo::InvalidPortNumber, QStringLiteral("Invalid port number %1").arg(m_portNumber));
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString why = OpenRefusedText(device, m_port.errorString());
        m_port.clearError();
        if (error == QSerialPort::PermissionError || error == QSerialPort::OpenError)
            fail(ErrNo::PortAlreadyOpen, why);
        fail(ErrNo::InvalidPortNumber, why);
    }
    if (!m_port.setFlowControl(QSerialPort::NoFlowControl) || !applyTo(m_port, m_line)) {
        const QString why = m_port.error() == QSerialPort::NoError
                                ? QStringLiteral("The device does not take these settings")
                                : m_port.errorString();
        m_port.close();
        m_port.clearError();
        fail(ErrNo::CouldNotSetCommState, why);
    }
    // A device that works again may fail again, and the operator hears of it again.
    m_lossTold = false;
}

void SystemSerialPort::close() {
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_lostReason.clear();
    m_lossTold = false;
}

bool SystemSerialPort::isOpen() const {
    return m_port.isOpen();
}

void SystemSerialPort::requireOpen() {
    if (m_port.isOpen())
        return;
    if (!deviceLost())
        fail(ErrNo::DeviceNotOpen, QStringLiteral("The device is not open"));
    // The device went away: it may be back (a re-plugged adapter). One try, then the loss
    // is reported as the read failure it was.
    const QString lost = m_lostReason;
    try {
        open();
    } catch (const AppError&) {
        m_lostReason = lost;
        failLost(lost);
    }
}

void SystemSerialPort::failLost(const QString& why) {
    // One loss, one message: the operations after the first fail quietly until the device is
    // open again.
    const bool told = m_lossTold;
    m_lossTold = true;
    throw AppError(ErrNo::ErrorReadingCommDevice, why, told);
}

void SystemSerialPort::throwOnDeviceFailure() {
    const QSerialPort::SerialPortError error = m_port.error();
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
        error == QSerialPort::WriteError) {
        const QString why =
            LostText(PortMap::instance().deviceFor(m_portNumber), m_port.errorString());
        m_port.clearError();
        failLost(why);
    }
    // A timed-out wait is not a failure.
    if (error != QSerialPort::NoError)
        m_port.clearError();
}

void SystemSerialPort::pull() {
    // A zero wait reads what the driver already holds and returns at once.
    while (m_port.waitForReadyRead(0)) {
    }
    throwOnDeviceFailure();
}

int SystemSerialPort::inputCount() {
    requireOpen();
    pull();
    return static_cast<int>(m_port.bytesAvailable());
}

void SystemSerialPort::discardBuffers() {
    requireOpen();
    // write() returns only when the driver has taken every byte, so the output count is
    // already 0 here. Clearing the driver's output too would throw away a command that is
    // still crossing a slow line (an initialise followed at once by the next command).
    if (!m_port.clear(QSerialPort::Input))
        throwOnDeviceFailure();
    // Whatever a dead device left behind is reported on the next read, not here.
    m_port.clearError();
}

QByteArray SystemSerialPort::readAll() {
    requireOpen();
    pull();
    return m_port.readAll();
}

void SystemSerialPort::write(const QByteArray& bytes) {
    requireOpen();
    if (m_port.write(bytes) != bytes.size())
        throwOnDeviceFailure();
    // Hand the bytes to the driver now rather than at the next turn of the event loop.
    m_port.flush();
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(1000)) {
            throwOnDeviceFailure();
            if (m_port.bytesToWrite() > 0)
                fail(ErrNo::ErrorReadingCommDevice,
                     QStringLiteral("The device does not accept output"));
        }
    }
    throwOnDeviceFailure();
}

void SystemSerialPort::waitForInput(int ms) {
    requireOpen();
    m_port.waitForReadyRead(ms);
    throwOnDeviceFailure();
}
