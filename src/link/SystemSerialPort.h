#pragma once

#include "core/SerialPort.h"

#include <QSerialPort>

// The real serial port: QSerialPort, with the port number mapped to a device through
// PortMap. Qt's failures become the port error numbers of the error policy:
//   no such device, or a number outside 1..16          8002
//   device busy, permission refused, already open      8005
//   operation that needs an open port                  8012
//   settings string malformed or refused               8015
//   read failure, device gone                          8020
//   port number changed while open                     8000
class SystemSerialPort : public SerialPort {
public:
    SystemSerialPort();
    ~SystemSerialPort() override;

    void setPortNumber(int n) override;
    int portNumber() const override { return m_portNumber; }
    // "baud,P,D,S": parity N/E/O/M/S, data bits 5..8, stop bits 1, 1.5 or 2. Applied at
    // once when the port is open; checked and kept for open() otherwise.
    void setSettings(const QString& settings) override;
    QString settings() const override { return m_settings; }

    void open() override;
    void close() override;
    bool isOpen() const override;

    int inputCount() override;
    void discardBuffers() override;
    QByteArray readAll() override;
    void write(const QByteArray& bytes) override;
    void waitForInput(int ms) override;

    struct LineSettings {
        qint32 baud = 9600;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    // Parses a settings string; false when it is malformed.
    static bool parseSettings(const QString& text, LineSettings* out);

    // True after the device broke or went away while open (an unplugged adapter, a hung-up
    // line): the port has closed itself, and the next operation tries the device once more.
    bool deviceLost() const { return !m_lostReason.isEmpty(); }

private:
    void requireOpen();
    // The device failed while the port was open: close it, so that nothing waits on a dead
    // line (its notifier would fire without end), and remember why.
    void dropLostDevice(const QString& reason);
    void apply(const LineSettings& line);
    // Moves whatever the driver holds into the port's buffer without blocking.
    void pull();
    // Throws 8020 when the last operation failed because the device broke or went away.
    void throwOnDeviceFailure();
    [[noreturn]] void failLost(const QString& why);

    QSerialPort m_port;
    int m_portNumber = 0;
    QString m_settings = QStringLiteral("9600,N,8,1");
    LineSettings m_line;
    QString m_lostReason;
    bool m_lossTold = false; // the current loss has been reported once
};
