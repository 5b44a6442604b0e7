#pragma once

#include <QByteArray>
#include <QString>

// The serial port as the link sees it. Failures are thrown as AppError with the port
// error numbers of the catalogue: 8002 no such device (or an invalid number), 8005 held by
// another program or already open, 8012 not open, 8015 settings refused, 8020 read failure.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Port number, 1..16 ("COMn"); 0 = none.
    virtual void setPortNumber(int n) = 0;
    virtual int portNumber() const = 0;
    // A settings string such as "1200,N,8,1". Throws 8015 on a string the port refuses.
    virtual void setSettings(const QString& settings) = 0;
    virtual QString settings() const = 0;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Number of bytes waiting in the input buffer.
    virtual int inputCount() = 0;
    // Discards both buffers (input count and output count become 0).
    virtual void discardBuffers() = 0;
    virtual QByteArray readAll() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Blocks up to ms milliseconds or until more input arrives. Never spins.
    virtual void waitForInput(int ms) = 0;
};
