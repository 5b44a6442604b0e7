#include "config/PortMap.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "link/SystemSerialPort.h"
#include "link/clsTpdrComms.h"
#include "support/FakeServices.h"

#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the program's port opens the slave by name through the port
// map; the test plays the device on the master.
struct Pty {
    int master = -1;
    QString slaveName;

    Pty() {
        int slave = -1;
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            slaveName = QString::fromLocal8Bit(name);
            ::close(slave);
        }
    }
    ~Pty() { closeMaster(); }
    void closeMaster() {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    termios attributes() const {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
    bool send(const QByteArray& bytes) const {
        return ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Reads until n bytes came or nothing more comes for a while.
    QByteArray receive(int n) const {
        QByteArray out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                break;
            char buf[512];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got <= 0)
                break;
            out.append(buf, got);
        }
        return out;
    }
};

constexpr int kPortNumber = 7;

QByteArray allByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

int32_t errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& e) {
        return e.number;
    }
    return 0;
}

// Counts how often the exchange looks at the port, to tell blocking from spinning.
class CountingPort : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : m_inner(inner) {}
    int passes = 0;
    void setPortNumber(int n) override { m_inner.setPortNumber(n); }
    int portNumber() const override { return m_inner.portNumber(); }
    void setSettings(const QString& s) override { m_inner.setSettings(s); }
    QString settings() const override { return m_inner.settings(); }
    void open() override { m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    int inputCount() override {
        ++passes;
        return m_inner.inputCount();
    }
    void discardBuffers() override { m_inner.discardBuffers(); }
    QByteArray readAll() override { return m_inner.readAll(); }
    void write(const QByteArray& b) override { m_inner.write(b); }
    void waitForInput(int ms) override { m_inner.waitForInput(ms); }

private:
    SerialPort& m_inner;
};

} // namespace

class TestSystemSerialPort : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PortMap::instance().clearOverrides(); }
    void settingsApplied_data();
    void settingsApplied();
    void badSettingsRefused_data();
    void badSettingsRefused();
    void bytesBothWaysUntranslated();
    void missingDeviceOrNumber_data();
    void missingDeviceOrNumber();
    void closedAndDoubleOpen();
    void deviceGoneDuringWait();
    void deviceGoneWhileIdleClosesThePortAndComesBack();
    void exchangeEndsWithMessageWhenDeviceGoes();
    void deviceThisUserMayNotOpenSaysWhy();
    void quietWaitBlocks();
};

// Whether this kernel's pseudo-terminals keep parity and character size; recent Linux
// kernels force them to 8 bits without parity, so a port on them must refuse other framing.
bool ptyKeepsFraming() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    termios t{};
    tcgetattr(slave, &t);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
    tcsetattr(slave, TCSANOW, &t);
    tcgetattr(slave, &t);
    const bool kept = (t.c_cflag & PARENB) && (t.c_cflag & CSIZE) == CS7;
    ::close(slave);
    ::close(master);
    return kept;
}

void TestSystemSerialPort::settingsApplied_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<bool>("odd");
    QTest::addColumn<bool>("twoStop");
    QTest::newRow("1200,N,8,1") << "1200,N,8,1" << int(B1200) << int(CS8) << false << false
                                << false;
    QTest::newRow("9600,N,8,2") << "9600,N,8,2" << int(B9600) << int(CS8) << false << false << true;
    QTest::newRow("spaces and lower case")
        << " 19200 , n , 8 , 1 " << int(B19200) << int(CS8) << false << false << false;
    QTest::newRow("9600,E,7,2") << "9600,E,7,2" << int(B9600) << int(CS7) << true << false << true;
    QTest::newRow("19200,o,8,1") << "19200,o,8,1" << int(B19200) << int(CS8) << true << true
                                 << false;
    QTest::newRow("300,N,5,2") << "300,N,5,2" << int(B300) << int(CS5) << false << false << true;
    // One and a half stop bits parse, but no device here can do them.
    QTest::newRow("1200,N,8,1.5") << "1200,N,8,1.5" << -1 << int(CS8) << false << false << false;
}

void TestSystemSerialPort::settingsApplied() {
    QFETCH(QString, settings);
    QFETCH(int, speed);
    QFETCH(int, size);
    QFETCH(bool, parity);
    QFETCH(bool, odd);
    QFETCH(bool, twoStop);
    Pty pty;
    QVERIFY(pty.master >= 0);
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    const bool deviceCanDoIt = speed >= 0 && ((!parity && size == int(CS8)) || ptyKeepsFraming());

    auto check = [&] {
        const termios t = pty.attributes();
        QCOMPARE(int(cfgetospeed(&t)), speed);
        QCOMPARE(int(t.c_cflag & CSIZE), size);
        QCOMPARE(bool(t.c_cflag & PARENB), parity);
        if (parity)
            QCOMPARE(bool(t.c_cflag & PARODD), odd);
        QCOMPARE(bool(t.c_cflag & CSTOPB), twoStop);
    };

    // Kept while closed and applied at open...
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.setSettings(settings);
    QCOMPARE(port.settings(), settings);
    if (deviceCanDoIt) {
        port.open();
        check();
        port.close();
    } else {
        QCOMPARE(errorOf([&] { port.open(); }), ErrNo::CouldNotSetCommState);
        QVERIFY(!port.isOpen());
    }

    // ...and applied at once on an open port.
    SystemSerialPort other;
    other.setPortNumber(kPortNumber);
    other.setSettings("2400,N,8,1");
    other.open();
    if (deviceCanDoIt) {
        other.setSettings(settings);
        check();
    } else {
        QCOMPARE(errorOf([&] { other.setSettings(settings); }), ErrNo::CouldNotSetCommState);
        QCOMPARE(other.settings(), QStringLiteral("2400,N,8,1"));
    }
}

void TestSystemSerialPort::badSettingsRefused_data() {
    QTest::addColumn<QString>("settings");
    QTest::newRow("empty") << "";
    QTest::newRow("three parts") << "1200,N,8";
    QTest::newRow("five parts") << "1200,N,8,1,1";
    QTest::newRow("baud not a number") << "fast,N,8,1";
    QTest::newRow("zero baud") << "0,N,8,1";
    QTest::newRow("parity X") << "1200,X,8,1";
    QTest::newRow("9 data bits") << "1200,N,9,1";
    QTest::newRow("4 data bits") << "1200,N,4,1";
    QTest::newRow("3 stop bits") << "1200,N,8,3";
}

void TestSystemSerialPort::badSettingsRefused() {
    QFETCH(QString, settings);
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.setSettings("1200,N,8,1");

    QCOMPARE(errorOf([&] { port.setSettings(settings); }), ErrNo::CouldNotSetCommState);
    QCOMPARE(port.settings(), QStringLiteral("1200,N,8,1"));
    port.open();
    QCOMPARE(errorOf([&] { port.setSettings(settings); }), ErrNo::CouldNotSetCommState);
    QCOMPARE(port.settings(), QStringLiteral("1200,N,8,1"));
    const termios t = pty.attributes();
    QCOMPARE(int(cfgetospeed(&t)), int(B1200));
}

void TestSystemSerialPort::bytesBothWaysUntranslated() {
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.setSettings("9600,N,8,1");
    port.open();
    const QByteArray bytes = allByteValues() + QByteArray("\r\n\n\r\x00\xff", 6);

    port.write(bytes);
    QCOMPARE(pty.receive(int(bytes.size())), bytes);

    QVERIFY(pty.send(bytes));
    for (int i = 0; i < 100 && port.inputCount() < bytes.size(); ++i)
        port.waitForInput(20);
    QCOMPARE(port.inputCount(), int(bytes.size()));
    QCOMPARE(port.readAll(), bytes);
    QCOMPARE(port.inputCount(), 0);

    // Discarding drops what has arrived.
    QVERIFY(pty.send("junk"));
    for (int i = 0; i < 100 && port.inputCount() < 4; ++i)
        port.waitForInput(20);
    port.discardBuffers();
    QCOMPARE(port.inputCount(), 0);
}

void TestSystemSerialPort::missingDeviceOrNumber_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");
    QTest::newRow("no such device") << kPortNumber << "/dev/vuz-no-such-tty";
    QTest::newRow("number 0") << 0 << "";
    QTest::newRow("number 17") << 17 << "";
}

void TestSystemSerialPort::missingDeviceOrNumber() {
    QFETCH(int, number);
    QFETCH(QString, device);
    if (!device.isEmpty())
        PortMap::instance().setOverride(number, device);
    SystemSerialPort port;
    port.setPortNumber(number);
    QCOMPARE(errorOf([&] { port.open(); }), ErrNo::InvalidPortNumber);
    QVERIFY(!port.isOpen());
}

void TestSystemSerialPort::closedAndDoubleOpen() {
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    for (const auto& op : std::initializer_list<std::function<void()>>{
             [&] { port.inputCount(); }, [&] { port.readAll(); }, [&] { port.write("x"); },
             [&] { port.discardBuffers(); }, [&] { port.waitForInput(10); }})
        QCOMPARE(errorOf(op), ErrNo::DeviceNotOpen);

    port.open();
    QCOMPARE(errorOf([&] { port.open(); }), ErrNo::PortAlreadyOpen);
    QCOMPARE(errorOf([&] { port.setPortNumber(3); }), ErrNo::PortOpenOperationInvalid);

    // Another program holding the device.
    SystemSerialPort second;
    second.setPortNumber(kPortNumber);
    QCOMPARE(errorOf([&] { second.open(); }), ErrNo::PortAlreadyOpen);

    port.close();
    port.close(); // closing a closed port is harmless
    QVERIFY(!port.isOpen());
}

void TestSystemSerialPort::deviceGoneDuringWait() {
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.open();
    QTimer::singleShot(100, [&] { pty.closeMaster(); });
    int32_t error = 0;
    // Waiting serves the event loop between slices, as the exchange does; the device goes
    // away during it.
    for (int i = 0; i < 200 && error == 0; ++i) {
        error = errorOf([&] {
            port.waitForInput(20);
            port.inputCount();
        });
        QCoreApplication::processEvents();
    }
    QCOMPARE(error, ErrNo::ErrorReadingCommDevice);
}

void TestSystemSerialPort::deviceGoneWhileIdleClosesThePortAndComesBack() {
    auto gone = std::make_unique<Pty>();
    PortMap::instance().setOverride(kPortNumber, gone->slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.open();
    gone->closeMaster();
    // Nothing is being exchanged: the event loop notices, and the port closes itself rather
    // than keep a notifier firing on a dead line.
    QTRY_VERIFY(!port.isOpen());
    QVERIFY(port.deviceLost());
    gone.reset();
    // Still gone: the next use fails as a read failure, once per use, not as "not open".
    QCOMPARE(errorOf([&] { port.inputCount(); }), ErrNo::ErrorReadingCommDevice);
    QVERIFY(!port.isOpen());

    // Back (a re-plugged adapter; here a new line under the same port number): the next use
    // reconnects and works.
    Pty back;
    PortMap::instance().setOverride(kPortNumber, back.slaveName);
    QCOMPARE(errorOf([&] { port.inputCount(); }), 0);
    QVERIFY(port.isOpen());
    QVERIFY(!port.deviceLost());
    QVERIFY(back.send("?"));
    port.waitForInput(500);
    QCOMPARE(port.readAll(), QByteArray("?"));
}

void TestSystemSerialPort::exchangeEndsWithMessageWhenDeviceGoes() {
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.open();
    FakeServices fx;
    SystemClock clock;
    services().tpdrPort = &port;
    services().clock = &clock;
    QTimer::singleShot(200, [&] { pty.closeMaster(); });

    clsTpdrComms link(services().tpdrPort);
    QByteArray frame("!v\0\0\0\x01\0", 7);
    // A wait of an hour: only the failure can end this exchange in reasonable time.
    const int16_t outcome = code(link.SendAndReceive(frame, 7, 1, 3600.0f, 360.0f));
    QCOMPARE(outcome, int16_t(3));
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("8020: Error reading comm device"));
    // What happened and what to do, after the catalogue's words.
    QVERIFY2(shown[0].text.startsWith("New Comms Error\r\n\r\nThe device " + pty.slaveName +
                                      " is gone (unplugged?): check the cable"),
             qPrintable(shown[0].text));

    // The next command on the lost device fails too, without a second box for the same loss.
    QCOMPARE(code(link.SendAndReceive(frame, 7, 1, 1.0f, 0.1f)), int16_t(3));
    QVERIFY(fx.prompter.takeMessages().isEmpty());

    // Back and lost again: that is a new loss, and it is told.
    Pty back;
    PortMap::instance().setOverride(kPortNumber, back.slaveName);
    port.close();
    port.open();
    QTimer::singleShot(200, [&] { back.closeMaster(); });
    QCOMPARE(code(link.SendAndReceive(frame, 7, 1, 3600.0f, 360.0f)), int16_t(3));
    QCOMPARE(fx.prompter.takeMessages().size(), 1);
}

void TestSystemSerialPort::deviceThisUserMayNotOpenSaysWhy() {
    if (::geteuid() == 0)
        QSKIP("root may open any device");
    Pty pty;
    QVERIFY(::chmod(QFile::encodeName(pty.slaveName).constData(), 0) == 0);
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    try {
        port.open();
        QFAIL("opened a device without permission");
    } catch (const AppError& e) {
        QCOMPARE(e.number, ErrNo::PortAlreadyOpen);
        QVERIFY2(e.description.startsWith("This user may not open " + pty.slaveName),
                 qPrintable(e.description));
    }
}

void TestSystemSerialPort::quietWaitBlocks() {
    Pty pty;
    PortMap::instance().setOverride(kPortNumber, pty.slaveName);
    SystemSerialPort port;
    port.setPortNumber(kPortNumber);
    port.open();
    CountingPort counting(port);
    FakeServices fx;
    SystemClock clock;
    services().tpdrPort = &counting;
    services().clock = &clock;

    clsTpdrComms link(services().tpdrPort);
    QByteArray frame("!v\0\0\0\x01\0", 7);
    QCOMPARE(
        code(link.SendAndReceive(frame, 7, 1, 1.0f, 0.1f, ExchangeOptions{.displayErrMsg = false})),
        int16_t(5));
    QCOMPARE(pty.receive(7), frame);
    // One second in slices of up to 20 ms is about 60 passes; a loop that did not block
    // would make hundreds of thousands. A slow machine only makes fewer.
    QVERIFY2(counting.passes <= 200, qPrintable(QString::number(counting.passes)));
    QVERIFY(counting.passes >= 2);
}

VUZ_TEST_GUILESS_MAIN(TestSystemSerialPort)
#include "tst_SystemSerialPort.moc"
