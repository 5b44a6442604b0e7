/*
 * Joins the program to a simulated device over a pseudo-terminal and puts back the line's timing.
 * open() creates the pty pair and makes the slave raw; begin() must follow, in the link's thread,
 * to start the clock, the nanosecond timer and the watch on the master. Each chunk the program
 * writes is stamped with its wire time and handed to the device callback. Its replies go into
 * m_out, one entry per byte with its due time, and the timer wakes for the front entry and writes
 * it. A close marker in the queue ends the link.
 */
#include "sim/PtyLink.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Pairs a termios speed code with its baud number, so speeds can be converted both ways.
struct BaudEntry {
    speed_t code;
    int baud;
};

constexpr BaudEntry BaudTable[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

// Gives 0 for a code not in the table, which callers turn into FallbackBaud.
int baudOf(speed_t code) {
    for (const BaudEntry& e : BaudTable)
        if (e.code == code)
            return e.baud;
    return 0;
}

// A baud not in the table, 14400 say, becomes B1200.
speed_t codeOf(int baud) {
    for (const BaudEntry& e : BaudTable)
        if (e.baud == baud)
            return e.code;
    return B1200;
}

// Keeps the pty descriptors from being inherited by programs started with exec.
void setCloseOnExec(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

} // namespace

PtyLink::PtyLink(Device device, QObject* parent, int initialBaud)
    : QObject(parent), m_device(std::move(device)), m_initialBaud(initialBaud) {}

PtyLink::~PtyLink() {
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    closeFds();
}

bool PtyLink::open(QString* error) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    setCloseOnExec(master);
    setCloseOnExec(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // A raw line at the initial speed until the program sets its own; no echo, no
    // translation of line ends in either direction.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, codeOf(m_initialBaud));
    ::cfsetospeed(&tio, codeOf(m_initialBaud));
    ::tcsetattr(slave, TCSANOW, &tio);

    char name[128] = {};
    // The slave's path is what the program opens. On failure both descriptors are closed, so a
    // failed open leaves nothing held.
    if (::ptsname_r(master, name, sizeof name) != 0) {
        if (error)
            *error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(master);
        ::close(slave);
        return false;
    }
    // The slave stays open here for the link's whole life, so the program closing and
    // reopening its side never hangs up the line.
    m_master = master;
    m_slave = slave;
    m_path = QString::fromLocal8Bit(name);
    return true;
}

// Reads the output speed from the slave, since the program sets the speed on that same tty. A
// closed slave or a speed not in the table gives 1200.
int PtyLink::baudRate() const {
    termios tio{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return FallbackBaud;
    const int baud = baudOf(::cfgetospeed(&tio));
    return baud > 0 ? baud : FallbackBaud;
}

// With the slave closed this returns the default format: 1200 baud, 8 data bits, no parity, 1 stop
// bit.
PtyLink::LineFormat PtyLink::lineFormat() const {
    LineFormat format;
    termios tio{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return format;
    const int baud = baudOf(::cfgetospeed(&tio));
    format.baud = baud > 0 ? baud : FallbackBaud;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        format.dataBits = 5;
        break;
    case CS6:
        format.dataBits = 6;
        break;
    case CS7:
        format.dataBits = 7;
        break;
    // CS8, and any size value not listed, counts as 8 data bits.
    default:
        format.dataBits = 8;
    }
    format.parity = (tio.c_cflag & PARENB) != 0;
    format.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    return format;
}

// Without a timer descriptor armTimer does nothing, so queued answers stay unsent.
void PtyLink::begin() {
    m_clock.start();
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_timerNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            // Reading the expiration count clears the timerfd's readiness; otherwise the notifier
            // would fire again at once.
            const ssize_t n = ::read(m_timerFd, &expirations, sizeof expirations);
            Q_UNUSED(n);
            onTimer();
        });
    }
    if (m_master >= 0) {
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PtyLink::onReadable);
    }
}

// Unlike closePort(), this also deletes the timer notifier and closes the timer descriptor.
void PtyLink::end() {
    delete m_notifier;
    m_notifier = nullptr;
    stopTimer();
    m_out.clear();
    closeFds();
}

void PtyLink::closePort() {
    delete m_notifier;
    m_notifier = nullptr;
    disarmTimer();
    m_out.clear();
    closeFds();
}

// Runs through the same queue as answers, with endOffset 0, so the bytes are heard delayMs from
// now and wait behind any answer still going out.
void PtyLink::sendUnprompted(const QByteArray& bytes, int delayMs) {
    if (m_master < 0)
        return;
    DeviceReply reply;
    reply.bytes = bytes;
    reply.extraDelayMs = qMax(0, delayMs);
    // One byte's wire time: at 1200 baud, 10 × 1e9 / 1200 = 8,333,333 ns.
    const qint64 byteNs = qint64(BitsPerByte) * 1'000'000'000 / baudRate();
    schedule({reply}, m_clock.nsecsElapsed(), byteNs);
    armTimer();
}

void PtyLink::closeFds() {
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void PtyLink::onReadable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 byteNs = qint64(BitsPerByte) * 1'000'000'000 / baudRate();
            // A chunk cannot start crossing before the one before it has finished. For example, 5
            // bytes at 9600 baud (1,041,666 ns each) move m_rxWireNs to start + 5,208,330.
            const qint64 startNs = qMax(m_clock.nsecsElapsed(), m_rxWireNs);
            m_rxWireNs = startNs + n * byteNs;
            // The reply offsets count from the start of this chunk, so the device callback sees
            // each chunk on its own.
            schedule(m_device(QByteArray(buffer, int(n))), startNs, byteNs);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // The line is gone (cannot happen while the slave is held open); stop listening
        // rather than being woken for ever.
        if (m_notifier)
            m_notifier->setEnabled(false);
        break;
    }
    armTimer();
}

// An answer starts when its frame has been heard (chunk start + endOffset bytes + extra delay), or
// when the previous answer ends if that is later. Example at 1200 baud: endOffset 3 gives
// 25,000,000 ns, and two reply bytes are due at 33,333,333 and 41,666,666. Due times never
// decrease, so the queue stays ordered.
void PtyLink::schedule(const DeviceReplies& replies, qint64 chunkStartNs, qint64 byteNs) {
    for (const DeviceReply& reply : replies) {
        // The device answers once the frame's last byte has crossed the line.
        const qint64 heardNs =
            chunkStartNs + reply.endOffset * byteNs + qint64(reply.extraDelayMs) * 1'000'000;
        qint64 at = qMax(heardNs, m_txWireNs);
        for (char byte : reply.bytes) {
            at += byteNs;
            m_out.push_back({at, QByteArray(1, byte), false});
        }
        m_txWireNs = at;
        // The close marker shares its due time with the reply's last byte, so the line is cut
        // right after it.
        if (reply.closePort)
            m_out.push_back({at, {}, true});
    }
}

// A one-shot relative timer set for the earliest entry less the slack. For example, a wait of
// 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
void PtyLink::armTimer() {
    if (m_timerFd < 0)
        return;
    if (m_out.empty()) {
        disarmTimer();
        return;
    }
    // A zero time would disarm the timer: a byte already due is sent a nanosecond from now.
    const qint64 waitNs =
        qMax<qint64>(1, m_out.front().dueNs - TimerSlackNs - m_clock.nsecsElapsed());
    itimerspec due{};
    due.it_value.tv_sec = time_t(waitNs / 1'000'000'000);
    due.it_value.tv_nsec = long(waitNs % 1'000'000'000);
    ::timerfd_settime(m_timerFd, 0, &due, nullptr);
}

void PtyLink::disarmTimer() {
    if (m_timerFd < 0)
        return;
    const itimerspec off{};
    ::timerfd_settime(m_timerFd, 0, &off, nullptr);
}

// The notifier is deleted before the descriptor is closed, so it never watches a closed
// descriptor.
void PtyLink::stopTimer() {
    delete m_timerNotifier;
    m_timerNotifier = nullptr;
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    m_timerFd = -1;
}

// Sends all entries due within the slack in one write, and stops at the first close marker;
// closePort() then drops whatever was still queued.
void PtyLink::onTimer() {
    const qint64 now = m_clock.nsecsElapsed();
    QByteArray due;
    bool close = false;
    while (!m_out.empty() && m_out.front().dueNs <= now + TimerSlackNs) {
        due += m_out.front().bytes;
        close = close || m_out.front().close;
        m_out.pop_front();
        if (close)
            break;
    }
    if (!due.isEmpty() && m_master >= 0) {
        // A full input queue on the program's side loses bytes, as a real line would.
        const ssize_t written = ::write(m_master, due.constData(), size_t(due.size()));
        Q_UNUSED(written);
    }
    if (close) {
        closePort();
        return;
    }
    armTimer();
}

} // namespace sim
