#pragma once

#include "sim/BenchWorld.h"
#include "support/FakeClock.h"
#include "support/FakeSerialPort.h"

// The Tonebox of a simulated bench as an in-memory serial port on the fake clock: what the
// program writes reaches the world's Tonebox at the time it crosses a 9600 baud line, and the
// answers arrive byte by byte at their wire times. A line at other settings is noise to the
// unit. When the unit cuts the line, every later use of the port fails as an unplugged device
// does. Everything else (failures on request, the record of writes) is the fake port's.
class ToneboxWorldPort : public FakeSerialPort {
public:
    ToneboxWorldPort(FakeClock& clock, sim::BenchWorld& world);

    void write(const QByteArray& bytes) override;

    // The world's time for the clock's time now (milliseconds).
    double worldMs() const;

private:
    FakeClock& m_clock;
    sim::BenchWorld& m_world;
    double m_rxWire = 0; // seconds on the clock's running total
    double m_txWire = 0;
};
