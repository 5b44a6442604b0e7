// Tonebox benchmark against the bench simulator on a pseudo-terminal (COM2, 9600 baud).
//
// 1. Processor time the program's thread uses during a 1-second Tonebox listen that hears
//    nothing: "G" answered by XOFF, then the wait for the XON that never comes (goal: below
//    0.02 s).
// 2. The driver's own time per interrogation (clear the flags, start, read the flags, read
//    the range table) beyond what the unit prescribes: the fixed write waits, the wire time
//    of the reads and of "G" with its XOFF and XON, and the unit's sequence in the water
//    (goal: below 5 ms). The port is opened and closed for each of the six commands; the time
//    that takes inside each interrogation is shown apart from the rest.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "link/ReplyWait.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"
#include "testbench/clsTonebox.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double kByteSeconds = 10.0 / 9600.0;

// The program's clock read only in single precision, as waits were measured before.
class SinglePrecisionClock : public Clock {
public:
    explicit SinglePrecisionClock(Clock& clock) : m_clock(clock) {}
    float secondsSinceMidnight() override { return m_clock.secondsSinceMidnight(); }
    double preciseSecondsSinceMidnight() override { return m_clock.secondsSinceMidnight(); }
    void processEvents() override { m_clock.processEvents(); }
    void idle(int ms) override { m_clock.idle(ms); }

private:
    Clock& m_clock;
};

// How much longer than asked a fixed wait on the open port lasts (a memory write's wait):
// the median and the worst of n waits.
std::pair<double, double> writeWaitExcess(Clock& clock, SerialPort& port, float seconds, int n) {
    std::vector<double> excess;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        ReplyWait(clock, &port).run(seconds, 0.0f);
        excess.push_back(t.nsecsElapsed() / 1e9 - seconds);
    }
    std::sort(excess.begin(), excess.end());
    return {excess[excess.size() / 2], excess.back()};
}

// The program's Tonebox port, with the time spent opening and closing it added up (the
// serial driver's lock file and line settings, which the program cannot avoid while it
// reopens the port for every command).
class TimedPort : public SerialPort {
public:
    explicit TimedPort(SerialPort& port) : m_port(port) {}
    void setPortNumber(int n) override { m_port.setPortNumber(n); }
    int portNumber() const override { return m_port.portNumber(); }
    void setSettings(const QString& s) override { m_port.setSettings(s); }
    QString settings() const override { return m_port.settings(); }
    void open() override {
        timed([&] { m_port.open(); });
    }
    void close() override {
        timed([&] { m_port.close(); });
    }
    bool isOpen() const override { return m_port.isOpen(); }
    int inputCount() override { return m_port.inputCount(); }
    void discardBuffers() override { m_port.discardBuffers(); }
    QByteArray readAll() override { return m_port.readAll(); }
    void write(const QByteArray& bytes) override { m_port.write(bytes); }
    void waitForInput(int ms) override { m_port.waitForInput(ms); }
    double seconds = 0;

private:
    template <class F> void timed(F&& f) {
        QElapsedTimer t;
        t.start();
        f();
        seconds += t.nsecsElapsed() / 1e9;
    }
    SerialPort& m_port;
};

// The middle value: the machine's other work makes a few samples slow.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int interrogations = argc > 1 ? std::atoi(argv[1]) : 20;

    ProgramSession session;
    ScriptedPrompter prompter;
    if (!startBench(session, prompter))
        return 1;
    sim::BenchSimulator& simulator = *session.simulator();
    clsSettings& settings = session.settings();
    // A 250 ms unit on channel 1, blocking for only 0.3 s so that it hears every interrogation.
    sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
    unit.rs232Channel = 0x01;
    simulator.setProfile(unit);
    simulator.writeMemory(0xE0, 0x0006, QByteArray("\x0E\xA6", 2));

    TimedPort timedPort(*services().toneboxPort);
    clsTonebox tonebox(&timedPort);
    if (tonebox.AssignParameters(settings) != 0 || tonebox.Initialise() != 0 ||
        tonebox.Configure(20492, 0, 29762, 0) != 0) {
        std::fprintf(stderr, "the Tonebox could not be set up\n");
        return 1;
    }

    // 1. A listen of 1 s (range wait 0.9 s and the 0.1 s the start allows beyond it).
    {
        clsTonebox listen;
        listen.AssignParameters(settings.ToneboxComPort(), 0.9f, 1.0f, 0.2f, 0.2f, 0, 0, 1, 0.79f,
                                2, 10, 10, 30);
        simulator.injectToneboxFault(sim::ToneboxFault::noXon());
        int events = 0;
        listen.PercentDone = [&](float, bool&) { ++events; };
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        const int32_t result = listen.StartTonebox(false);
        const double cpu = threadCpuSeconds() - cpu0;
        std::printf("1 s Tonebox listen without an XON: result %d, wall %.3f s, progress events "
                    "%d, processor time of the program's thread %.4f s (goal < 0.02)\n",
                    result, wall.elapsed() / 1000.0, events, cpu);
        prompter.clear();
        QElapsedTimer settle; // let the unit finish its sequence before the next start
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents();
    }

    // What opening and closing the port costs on this machine (the serial driver's lock file
    // and line settings).
    std::vector<double> reopenings;
    {
        SerialPort& port = *services().toneboxPort;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer wall;
            wall.start();
            port.setPortNumber(settings.ToneboxComPort());
            port.setSettings(QStringLiteral("9600,N,8,1"));
            port.open();
            port.close();
            reopenings.push_back(wall.nsecsElapsed() / 1e9);
        }
    }
    const double reopen = median(reopenings);

    // 2. Interrogations that hear a 250 ms reply.
    const double writeTime = settings.ToneboxWriteTime();
    const double readWire = (7 + 5) * kByteSeconds * 2 + (7 + 26) * kByteSeconds;
    const double goWire = 3 * kByteSeconds; // "G", XOFF, XON
    double beyondTotal = 0;
    std::vector<double> beyonds;
    std::vector<double> reopenTimes;
    std::vector<double> rests;
    double cpuTotal = 0;
    double wallTotal = 0;
    int good = 0;
    for (int i = 0; i < interrogations; ++i) {
        bool validate = false;
        bool detect = false;
        float t1 = 0;
        float t2 = 0;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        timedPort.seconds = 0;
        int32_t r = tonebox.DetectAndValidate(validate, detect);
        if (r == 0)
            r = tonebox.StartTonebox(false);
        if (r == 0)
            r = tonebox.DetectAndValidate(validate, detect);
        if (r == 0)
            r = tonebox.ReadRangeTable(t1, t2);
        const double seconds = wall.nsecsElapsed() / 1e9;
        cpuTotal += threadCpuSeconds() - cpu0;
        const double sequence = simulator.lastToneboxSequence().durationMs / 1000.0;
        const double prescribed = 2 * writeTime + readWire + goWire + sequence;
        wallTotal += seconds;
        beyondTotal += seconds - prescribed;
        beyonds.push_back(seconds - prescribed);
        reopenTimes.push_back(timedPort.seconds);
        rests.push_back(seconds - prescribed - timedPort.seconds);
        if (r == 0 && validate && t1 > 249.99f && t1 < 250.01f)
            ++good;
        else
            std::printf("interrogation %d: result %d, validated %d, t1 %.3f ms\n", i + 1, r,
                        int(validate), double(t1));
    }
    const double beyond = median(beyonds);
    std::printf("interrogation at 9600 baud: %d/%d read 250.00 ms, mean wall %.1f ms, of which "
                "write waits %.0f ms, wire %.1f ms and the unit's sequence; beyond them: median "
                "%.2f ms, mean %.2f ms (goal < 5); processor time per interrogation %.2f ms\n",
                good, interrogations, wallTotal / interrogations * 1000, 2 * writeTime * 1000,
                (readWire + goWire) * 1000, beyond * 1000, beyondTotal / interrogations * 1000,
                cpuTotal / interrogations * 1000);
    std::printf("of the time beyond: opening and closing the port (6 times, inside the "
                "interrogation): median %.2f ms; the rest (the program's own work, the ends of its "
                "waits, the simulator's answers): median %.2f ms (the port alone, measured apart: "
                "median %.2f ms per opening and closing)\n",
                median(reopenTimes) * 1000, median(rests) * 1000, reopen * 1000);
    {
        SerialPort& port = *services().toneboxPort;
        port.setPortNumber(settings.ToneboxComPort());
        port.setSettings(QStringLiteral("9600,N,8,1"));
        port.open();
        SinglePrecisionClock single(*services().clock);
        const auto [precise, preciseWorst] =
            writeWaitExcess(*services().clock, port, float(writeTime), 20);
        const auto [rounded, roundedWorst] = writeWaitExcess(single, port, float(writeTime), 20);
        port.close();
        const float now = services().clock->secondsSinceMidnight();
        std::printf("a %.1f s write wait lasts longer by: median %.2f ms (worst %.2f); measured on "
                    "the single-precision clock (a step of %.2f ms now) it would by: median %.2f "
                    "ms (worst %.2f)\n",
                    writeTime, precise * 1000, preciseWorst * 1000,
                    double(std::nextafter(now, 86400.0f) - now) * 1000, rounded * 1000,
                    roundedWorst * 1000);
    }
    if (!prompter.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(prompter.messages().first().title));
    return 0;
}
