// Link benchmark against the bench simulator on a pseudo-terminal.
//
// 1. Processor time the program's thread uses during a 1-second reply wait that gets no
//    reply (goal: below 0.02 s).
// 2. The program's own time per exchange beyond the emulated wire time (goal: below 1 ms):
//    wall time of an exchange minus the wire time of its bytes at the line's baud rate, and
//    the processor time of the program's thread per exchange.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "link/SystemSerialPort.h"
#include "link/clsTpdrComms.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

QByteArray typeNumberRead() {
    // "!R", bank E0, address 0A00, 16 bytes requested, 16 zero bytes.
    QByteArray frame("!R");
    frame.append(char(0xE0)).append(char(0x0A)).append(char(0x00)).append(char(16));
    frame.append(QByteArray(16, '\0'));
    return frame;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::atoi(argv[1]) : 9600;
    const int exchanges = argc > 2 ? std::atoi(argv[2]) : 50;

    ProgramSession session;
    ScriptedPrompter prompter;
    if (!startBench(session, prompter))
        return 1;
    sim::BenchSimulator& simulator = *session.simulator();
    clsSettings& settings = session.settings();
    settings.setTpdrComPort(1);
    settings.setsTpdrComPortBaud(QString::number(baud));
    settings.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    if (OpenTpdrCommPort(0) != 0) {
        std::fprintf(stderr, "could not open the simulator's port\n");
        return 1;
    }

    // 1. A one-second wait that gets no reply.
    simulator.injectFault(sim::Fault::noReply(1));
    {
        clsTpdrComms link(services().tpdrPort);
        int events = 0;
        link.PercentDone = [&](float, bool&) { ++events; };
        QByteArray frame = typeNumberRead();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        const int16_t outcome = code(link.SendAndReceive(frame, 22, 16, 1.0f, 0.1f,
                                                         ExchangeOptions{.displayErrMsg = false}));
        const double cpu = threadCpuSeconds() - cpu0;
        std::printf("no-reply wait: outcome %d, wall %.3f s, progress events %d, "
                    "processor time of the program's thread %.4f s (goal < 0.02)\n",
                    outcome, wall.elapsed() / 1000.0, events, cpu);
    }

    // 2. Exchanges that get their reply: 22 bytes out, 16 back.
    simulator.clearFaults();
    const double wire = (22 + 16) * 10.0 / baud;
    double wallTotal = 0;
    double cpuTotal = 0;
    int good = 0;
    for (int i = 0; i < exchanges; ++i) {
        clsTpdrComms link(services().tpdrPort);
        QByteArray frame = typeNumberRead();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        const int16_t outcome = code(link.SendAndReceive(frame, 22, 16, 1.0f, 0.1f,
                                                         ExchangeOptions{.displayErrMsg = false}));
        cpuTotal += threadCpuSeconds() - cpu0;
        wallTotal += wall.nsecsElapsed() / 1e9;
        if (outcome == 0 && link.TpdrReply().size() == 16)
            ++good;
    }
    std::printf("exchange at %d baud: %d/%d complete, wire time %.3f ms, mean wall %.3f ms, "
                "beyond wire %.3f ms (goal < 1), processor time per exchange %.3f ms\n",
                baud, good, exchanges, wire * 1000, wallTotal / exchanges * 1000,
                (wallTotal / exchanges - wire) * 1000, cpuTotal / exchanges * 1000);
    return 0;
}
