// Channel test benchmark: 10,000 interrogations (argument 1 to change it) of the channel test's
// sequence at interrogation rate 0, against the simulated bench (the Tonebox and the water)
// on the fake clock, so that every prescribed wait, the wire time and the unit's acoustic
// sequence pass in simulated time and the wall time left is the program's own (and the
// simulator's, which is counted against the program).
//
// Prints:
// - resident memory after the first 1,000 interrogations and after the last (goal: growth
//   below 1 MB);
// - wall and processor time per interrogation beyond the simulated time (goal: below 5 ms);
// - the simulated time per interrogation, for reference.
//
// The Tonebox port here is an in-memory port: opening and closing the real serial port is
// measured by bench_tonebox_listen.

#include "ToneboxWorldPort.h"
#include "config/clsSettings.h"
#include "support/FakeServices.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChanTest.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Resident memory in bytes.
long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class QuietView : public ChanTestView {
public:
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowState(ChanTestState, const QString&, const ChanTestControls&) override {}
    void ShowRow(int, const ChanTestRow&) override {}
    void StyleRow(int, ChanTestRowStyle) override {}
    void ShowChannels() override {}
};

// The timer's interval passes on the fake clock before the next tick.
class SimulatedTimer : public ChanTestTimer {
public:
    void Start(int ms) override {
        interval = ms;
        running = true;
    }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    int interval = 0;
    bool running = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int interrogations = argc > 1 ? std::atoi(argv[1]) : 10000;

    FakeServices services;
    clsSettings& settings = services.settings;
    settings.Defaults();
    settings.setToneboxInterrogationRate(0);
    settings.setRS232ChanChange(false);
    settings.setTestChanType(1);
    sim::BenchWorld world;
    sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
    unit.rs232Channel = 0x01;
    world.transponder().setProfile(unit);
    // Blocking for 0.3 s, so the unit hears an interrogation every 1.2 s.
    world.transponder().writeMemory(0xE0, 0x0006, QByteArray("\x0E\xA6", 2));
    ToneboxWorldPort port(services.clock, world);

    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1});
    QuietView view;
    SimulatedTimer timer;
    ChanTest test(view, timer, objects, &port);
    test.Load();
    int passes = 0;
    test.AfterResult = [&](const ChanTestRecord& r) {
        if (r.outcome == ChanTestRecord::Outcome::Pass && r.value > 249.99f && r.value < 250.01f)
            ++passes;
    };
    test.Start();
    if (!test.Busy()) {
        std::fprintf(stderr, "the test did not start: %s\n",
                     services.prompter.messages().isEmpty()
                         ? "no message"
                         : qPrintable(services.prompter.messages().first().title));
        return 1;
    }

    long afterFirst = 0;
    double simulatedStart = 0;
    double wallStart = 0;
    double cpuStart = 0;
    QElapsedTimer wall;
    wall.start();
    while (test.Log().size() < interrogations && timer.running) {
        services.clock.advance(timer.interval / 1000.0);
        timer.Tick();
        // The fixtures' own records of what crossed the line are not the program's memory.
        world.tonebox().clearReceivedCommands();
        port.clearWritten();
        if (test.Log().size() == 1000 && afterFirst == 0) {
            afterFirst = residentBytes();
            simulatedStart = services.clock.elapsed();
            wallStart = wall.nsecsElapsed() / 1e9;
            cpuStart = threadCpuSeconds();
        }
    }
    const long atEnd = residentBytes();
    const double measured = double(test.Log().size() - 1000);
    const double simulated = (services.clock.elapsed() - simulatedStart) / measured;
    const double wallPer = (wall.nsecsElapsed() / 1e9 - wallStart) / measured;
    const double cpuPer = (threadCpuSeconds() - cpuStart) / measured;
    std::printf("%lld interrogations at rate 0, %d read TAT 250.00 ms PASS, messages %lld\n",
                static_cast<long long>(test.Log().size()), passes,
                static_cast<long long>(services.prompter.messages().size()));
    std::printf("resident memory after 1,000: %.2f MB, after %lld: %.2f MB, growth %.3f MB "
                "(goal < 1)\n",
                afterFirst / 1048576.0, static_cast<long long>(test.Log().size()),
                atEnd / 1048576.0, (atEnd - afterFirst) / 1048576.0);
    std::printf("per interrogation (interrogations 1,001 on): simulated time (waits, wire, "
                "sequence, the 100 ms timer) %.1f ms; wall time beyond it %.3f ms, processor "
                "time %.3f ms (goal < 5)\n",
                simulated * 1000, wallPer * 1000, cpuPer * 1000);
    return passes == int(test.Log().size()) ? 0 : 1;
}
