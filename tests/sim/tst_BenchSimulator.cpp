// The simulator as the program meets it: a serial device opened by path, driven here by a
// plain POSIX client so nothing of the program's own serial code is involved.

#include "sim/BenchSimulator.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using sim::BenchSimulator;
using sim::Fault;

namespace {

// Opens a device path as a raw serial line and reads against a deadline, so a test sees exactly
// the bytes, the silence or the hang-up a serial client of the simulator would see.
class PtyClient {
public:
    ~PtyClient() { close(); }

    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // Returns false when the open fails or the speed is refused; in the second case the descriptor
    // stays open until close() or the destructor.
    bool open(const QString& path, speed_t speed) {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        return m_fd >= 0 && setSpeed(speed);
    }
    // As the program does when it reopens the port with other line settings.
    bool setSpeed(speed_t speed) {
        // cfmakeraw turns off echo, line editing and character translation, so binary frames with
        // zero, 0xFF or carriage-return bytes pass unchanged; input and output get the same speed.
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        // TCSANOW applies the change at once, without waiting for queued output to drain.
        return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }
    // m_fd is reset to -1, so a second call and the destructor do nothing.
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // True only when the whole buffer went out in one write call; a partial write counts as
    // failure.
    bool write(const QByteArray& bytes) {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Reads until `count` bytes came, the line failed, or `timeoutMs` passed.
    QByteArray read(int count, int timeoutMs) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // The flag describes only the latest read, so it is cleared first.
        m_failed = false;
        while (got.size() < count && clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            // Waits at most for the time still left; a timeout (0) or an error such as an
            // interrupted call (-1) goes back to the loop test, which ends once the deadline has
            // passed.
            if (::poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
                continue;
            char buffer[256];
            // One read may bring more than is still wanted; everything that came is kept, so the
            // result can be longer than count.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                m_failed = true; // a hung-up tty reads as end of file or EIO
                break;
            }
            got.append(buffer, int(n));
        }
        return got;
    }
    bool failed() const { return m_failed; }

private:
    int m_fd = -1;
    bool m_failed = false;
};

// A version request for n reply bytes: five fixed bytes, the count byte n, then n zero bytes, 6 +
// n bytes in all, so versionRead(9) is 15 bytes.
QByteArray versionRead(int n) {
    return QByteArray("!V\xA0\x00\x00", 5) + char(n) + QByteArray(n, '\0');
}

// Upper bound for any awaited reply; tests that expect silence pass a shorter time instead.
constexpr int ReplyTimeoutMs = 5000;

// A download record with its checksum: ":", count 0x10, address, type, 16 data bytes.
QByteArray downloadRecord(quint16 address, quint8 type, const QByteArray& data) {
    // leftJustified pads short data with 0xFF and, with truncation on, cuts longer data to 16
    // bytes, so every record is 22 bytes: colon, count, two address bytes, type, 16 data bytes and
    // checksum.
    QByteArray r = QByteArray(":\x10", 2) + char(address >> 8) + char(address & 0xFF) + char(type) +
                   data.leftJustified(16, char(0xFF), true);
    quint8 sum = 0;
    // Sums every byte after the colon; the checksum is its two's complement, so those bytes and
    // the checksum add to zero modulo 256, and a sum of 0 gives a checksum of 0. Example: the end
    // record at address 0, type 1, no data sums 0x10 + 1 + 16 × 0xFF = 4097, which is 1 modulo
    // 256, so the checksum is 0xFF.
    for (int i = 1; i < r.size(); ++i)
        sum = quint8(sum + quint8(r.at(i)));
    return r + char(quint8(0x100 - sum));
}

} // namespace

// Each test gets a freshly started simulator from init() and loses it in cleanup(), so faults,
// profiles and recorded frames never carry over between tests or data rows.
class tst_BenchSimulator : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void replyTakesWireTimeAtTheProgramsBaud_data();
    void replyTakesWireTimeAtTheProgramsBaud();
    void reopeningKeepsTheLineAndFramesAreRecorded();
    void memoryIsSharedWithTheOwner();
    void delayFaultAddsToTheWireTime();
    void portClosedFailsTheProgramsReads_data();
    void portClosedFailsTheProgramsReads();
    void stopReleasesTheDevices();
    void downloadWithTheSpeedSwitch();
    void unpromptedAnnouncementAndSimulatedTime();

private:
    BenchSimulator* m_bench = nullptr;
};

// start() fills in error when it fails, and that text becomes the failure message. The two paths
// must exist and differ, since the tests open them as separate lines.
void tst_BenchSimulator::init() {
    m_bench = new BenchSimulator;
    QString error;
    QVERIFY2(m_bench->start(&error), qPrintable(error));
    QVERIFY(!m_bench->transponderDevice().isEmpty());
    QVERIFY(!m_bench->toneboxDevice().isEmpty());
    QVERIFY(m_bench->transponderDevice() != m_bench->toneboxDevice());
}

void tst_BenchSimulator::cleanup() {
    delete m_bench;
    m_bench = nullptr;
}

// speed carries the termios constant the client sets, baud the rate in bits per second used for
// the timing bound.
void tst_BenchSimulator::replyTakesWireTimeAtTheProgramsBaud_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("baud");
    // 600 baud is slower than the simulator's fallback, so ignoring the program's setting
    // would show up as a reply that comes too early.
    QTest::newRow("600") << int(B600) << 600;
    QTest::newRow("9600") << int(B9600) << 9600;
}

void tst_BenchSimulator::replyTakesWireTimeAtTheProgramsBaud() {
    QFETCH(int, speed);
    QFETCH(int, baud);
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), speed_t(speed)));

    const QByteArray request = versionRead(9);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.write(request));
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray("Vers2.05F"));
    const qint64 elapsedMs = clock.elapsed();

    // Ten bit times per byte, the frame in and the reply out; a byte may leave up to half a
    // millisecond before its time, and the clock counts whole milliseconds.
    const qint64 wireMs = (request.size() + 9) * 10 * 1000 / baud - 1;
    // Worked bound: the request is 15 bytes and the reply 9, so 24 bytes × 10 bits; at 600 baud
    // that is 400 ms, less 1 ms gives 399 ms, and at 9600 baud 25 − 1 = 24 ms. Only a lower bound
    // is checked; the read timeout caps the upper end.
    QVERIFY2(elapsedMs >= wireMs,
             qPrintable(QStringLiteral("%1 ms, wire time %2 ms").arg(elapsedMs).arg(wireMs)));
}

void tst_BenchSimulator::reopeningKeepsTheLineAndFramesAreRecorded() {
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    QVERIFY(client.write(versionRead(9)));
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray("Vers2.05F"));
    client.close();

    // A new open of the same path must reach the same unit, still answering, after the first
    // client closed.
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    const QByteArray tx = QByteArray("!A\0\0\0\x09", 6) + QByteArray(9, '\0');
    // The two bytes ahead of the frame are noise: the recorded list shows they are not made part
    // of any frame and that the frame after them is still understood.
    QVERIFY(client.write(QByteArray("\xFF\xFE", 2) + tx));
    QCOMPARE(client.read(8, ReplyTimeoutMs), QByteArray("TxV2.05F"));
    QVERIFY(!client.failed());
    // Frames are recorded in arrival order across both opens of the device.
    QCOMPARE(m_bench->receivedFrames(), (QList<QByteArray>{versionRead(9), tx}));

    // The record is emptied while the simulator keeps running.
    m_bench->clearReceivedFrames();
    QVERIFY(m_bench->receivedFrames().isEmpty());
}

// The owner's writes and reads reach the same memory that serial frames reach, in both directions.
void tst_BenchSimulator::memoryIsSharedWithTheOwner() {
    sim::TransponderProfile profile;
    profile.serialNumber = "SN-BENCH";
    m_bench->setProfile(profile);
    QCOMPARE(m_bench->profile(), profile);
    m_bench->writeMemory(0x20, 0x0000, "\x01\x2C", true);

    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    QVERIFY(client.write(QByteArray("!r\x20\0\0\x02\0\0", 8)));
    QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("\x01\x2C"));
    QVERIFY(client.write(QByteArray("!R\xE0\x0A\x20\x10", 6) + QByteArray(16, '\0')));
    // The sixteen-byte read returns the profile's serial number padded with spaces to 16 bytes.
    QCOMPARE(client.read(16, ReplyTimeoutMs), QByteArray("SN-BENCH        "));
    QVERIFY(client.write(QByteArray("!W\xE2\0\x10\x02\x0A\x14", 8)));
    // A memory write is acknowledged with a single "?", and its bytes can then be read back
    // through the owner's interface.
    QCOMPARE(client.read(1, ReplyTimeoutMs), QByteArray("?"));
    QCOMPARE(m_bench->readMemory(0xE2, 0x0010, 2), QByteArray("\x0A\x14"));
}

void tst_BenchSimulator::delayFaultAddsToTheWireTime() {
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    // The fault is injected before the request is written, so it applies to that exchange.
    m_bench->injectFault(Fault::delay(300));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.write(versionRead(9)));
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray("Vers2.05F"));
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));

    m_bench->injectFault(Fault::noReply());
    QVERIFY(client.write(versionRead(9)));
    // Silence is awaited for 300 ms only, so the test does not sit out the full reply timeout.
    QCOMPARE(client.read(9, 300), QByteArray());
    m_bench->clearFaults();
    QVERIFY(client.write(versionRead(9)));
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray("Vers2.05F"));
}

void tst_BenchSimulator::portClosedFailsTheProgramsReads_data() {
    QTest::addColumn<bool>("onFrame");
    QTest::newRow("at once") << false;
    QTest::newRow("when a frame comes") << true;
}

// Both ways of dropping the line must look the same to the client: no bytes and a failed read, not
// a plain timeout.
void tst_BenchSimulator::portClosedFailsTheProgramsReads() {
    QFETCH(bool, onFrame);
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    // With the fault the port closes only once a frame arrives, so a request is written to set it
    // off; otherwise the port is closed directly.
    if (onFrame) {
        m_bench->injectFault(Fault::portClosed());
        QVERIFY(client.write(versionRead(9)));
    } else {
        m_bench->closeTransponderPort();
    }
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray());
    // A plain timeout would also return nothing but leave failed() false, so this is what tells a
    // hang-up from silence.
    QVERIFY(client.failed());
}

void tst_BenchSimulator::stopReleasesTheDevices() {
    // Taken before stop(), which clears transponderDevice().
    const QString path = m_bench->transponderDevice();
    m_bench->stop();
    QVERIFY(!m_bench->isRunning());
    QVERIFY(m_bench->transponderDevice().isEmpty());
    // Once both ends are closed the pseudo-terminal is gone.
    QVERIFY(::access(path.toLocal8Bit().constData(), F_OK) != 0);
    // The new device path is fetched again rather than assumed equal to the old one.
    QVERIFY(m_bench->start());
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    QVERIFY(client.write(versionRead(4)));
    // The count byte sets the reply length, so asking for four bytes returns only the start of the
    // version text.
    QCOMPARE(client.read(4, ReplyTimeoutMs), QByteArray("Vers"));
}

void tst_BenchSimulator::downloadWithTheSpeedSwitch() {
    // A short erase time keeps the test quick; the line and download rates differ so that a record
    // sent at the wrong speed can be told apart.
    sim::TransponderProfile profile = sim::TransponderProfile::toneFirmware();
    profile.eraseTimeMs = 300;
    profile.lineBaud = 9600;
    profile.downloadBaud = 19200;
    m_bench->setProfile(profile);
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));

    // The erase request is acknowledged with "?E", then the unit sends "Downl" and is in download
    // mode.
    QVERIFY(client.write(QByteArray("!E\0\0\0\x01\0", 7)));
    QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("?E"));
    QCOMPARE(client.read(5, ReplyTimeoutMs), QByteArray("Downl"));
    QCOMPARE(m_bench->transponderMode(), sim::VirtualTransponder::Mode::Download);

    // A data record whose short data is padded with 0xFF, a full data record, and an end record of
    // type 1 with no data.
    const QByteArrayList records{downloadRecord(0x0200, 0, "!A:data"),
                                 downloadRecord(0x0210, 0, QByteArray(16, 'A')),
                                 downloadRecord(0x0000, 1, {})};
    // Still at the normal speed: the unit hears noise and says nothing.
    QVERIFY(client.write(records.first()));
    QCOMPARE(client.read(2, 500), QByteArray());

    QVERIFY(client.setSpeed(B19200));
    for (const QByteArray& record : records) {
        QVERIFY(client.write(record));
        // Each record is acknowledged with "?" and that record's own checksum byte.
        QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("?") + record.back());
    }
    // The first record, sent at the wrong speed, is counted once only: just the three sent at
    // 19200 appear.
    QCOMPARE(QByteArrayList(m_bench->downloadedRecords()), records);
    QCOMPARE(m_bench->downloadBaud(), 19200);
    QCOMPARE(m_bench->lastDownload(), sim::VirtualTransponder::DownloadResult::Complete);
    QCOMPARE(m_bench->transponderMode(), sim::VirtualTransponder::Mode::Normal);

    // Back to the normal line settings, the unit answers commands again.
    QVERIFY(client.setSpeed(B9600));
    QVERIFY(client.write(versionRead(9)));
    QCOMPARE(client.read(9, ReplyTimeoutMs), QByteArray("Vers2.05F"));
}

void tst_BenchSimulator::unpromptedAnnouncementAndSimulatedTime() {
    PtyClient client;
    QVERIFY(client.open(m_bench->transponderDevice(), B9600));
    // Time left: 300 two-minute units, one fewer after two simulated minutes.
    QVERIFY(client.write(QByteArray("!U\0\0\0\x02\0\0", 8)));
    // 0x01 0x2C is 300, high byte first.
    QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("\x01\x2C"));
    // advanceTime moves the simulated clock without any real waiting.
    m_bench->advanceTime(2 * 60 * 1000);
    QCOMPARE(m_bench->timeLeftCount(), 299);
    QVERIFY(client.write(QByteArray("!U\0\0\0\x02\0\0", 8)));
    QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("\x01\x2B"));
    // 299 more two-minute units, 35,880,000 ms, take the count from 299 to zero.
    m_bench->advanceTime(299 * 2 * 60 * 1000);
    QVERIFY(m_bench->releaseOpen()); // the default unit has a release mechanism

    // The unit sends its announcement without any request from the client.
    m_bench->announceDownload(100);
    QCOMPARE(client.read(5, ReplyTimeoutMs), QByteArray("Downl"));
    const QByteArray eof = downloadRecord(0x0000, 1, {});
    // An end record alone, with no data records before it, still completes the download.
    QVERIFY(client.write(eof));
    QCOMPARE(client.read(2, ReplyTimeoutMs), QByteArray("?") + eof.back());
    QCOMPARE(m_bench->lastDownload(), sim::VirtualTransponder::DownloadResult::Complete);
}

VUZ_TEST_GUILESS_MAIN(tst_BenchSimulator)
#include "tst_BenchSimulator.moc"
