#pragma once

#include "sim/DeviceReply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class QSocketNotifier;

namespace sim {

// The serial line between the program and one simulated device, made of a pseudo-terminal.
// The program opens the slave side; the device listens on the master side. Bytes cross the
// pty at once, so the line's speed is put back here: at the baud rate the program set on the
// tty each byte takes ten bit times on the way in and on the way out.
//
// open() and the accessors may be called from any thread; begin(), end() and closePort() run
// in the thread the link lives in.
class PtyLink : public QObject {
    Q_OBJECT
public:
    using Device = std::function<DeviceReplies(const QByteArray&)>;

    static constexpr int FallbackBaud = 1200;
    static constexpr int BitsPerByte = 10; // start bit, eight data bits, stop bit

    // The line framing the program configured on the tty.
    struct LineFormat {
        int baud = FallbackBaud;
        int dataBits = 8;
        bool parity = false;
        int stopBits = 1;

        bool is(int wantedBaud) const {
            return baud == wantedBaud && dataBits == 8 && !parity && stopBits == 1;
        }
    };

    // initialBaud: the speed the line has until the program sets its own, and gets back
    // whenever the program closes the port (the serial driver puts back what it found).
    explicit PtyLink(Device device, QObject* parent = nullptr, int initialBaud = FallbackBaud);
    ~PtyLink() override;

    bool open(QString* error = nullptr);
    QString devicePath() const { return m_path; }
    // The baud rate the program configured on the tty, or the fallback.
    int baudRate() const;
    LineFormat lineFormat() const;

    Q_INVOKABLE void begin();
    Q_INVOKABLE void end();
    // Cuts the line: the program's reads and writes on the slave fail from now on.
    Q_INVOKABLE void closePort();
    // The device speaks without being asked: `bytes` start on the line `delayMs` from now
    // (or after what is already going out).
    void sendUnprompted(const QByteArray& bytes, int delayMs);

private:
    // How early a byte may leave: the line's timer wakes within a few microseconds.
    static constexpr qint64 TimerSlackNs = 50'000;
    struct Pending {
        qint64 dueNs;
        QByteArray bytes;
        bool close;
    };

    void onReadable();
    void onTimer();
    void schedule(const DeviceReplies& replies, qint64 chunkStartNs, qint64 byteNs);
    void armTimer();
    void disarmTimer();
    void stopTimer();
    void closeFds();

    Device m_device;
    int m_initialBaud = FallbackBaud;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier* m_notifier = nullptr;
    // A timer with nanosecond resolution (timerfd), so each byte leaves at its wire time
    // rather than at the next whole millisecond.
    int m_timerFd = -1;
    QSocketNotifier* m_timerNotifier = nullptr;
    QElapsedTimer m_clock;
    qint64 m_rxWireNs = 0; // when the last byte sent by the program has crossed the line
    qint64 m_txWireNs = 0; // when the last byte of the device's answers will have crossed
    std::deque<Pending> m_out;
};

} // namespace sim
