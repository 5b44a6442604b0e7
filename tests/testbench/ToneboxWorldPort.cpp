/*
 * The fake port logs each write, which is then timed as a chunk on the line into the unit and
 * handed to the world's Tonebox. Each reply byte is queued at the clock time its transfer ends.
 */
#include "ToneboxWorldPort.h"

#include "core/AppError.h"

#include <algorithm>

namespace {
// Ten bit times per byte at 9600 baud, about 1.04 ms.
constexpr double kByteSeconds = 10.0 / 9600.0;
}

ToneboxWorldPort::ToneboxWorldPort(FakeClock& clock, sim::BenchWorld& world)
    : FakeSerialPort(&clock), m_clock(clock), m_world(world) {}

double ToneboxWorldPort::worldMs() const {
    return m_clock.elapsed() * 1000.0;
}

void ToneboxWorldPort::write(const QByteArray& bytes) {
    FakeSerialPort::write(bytes);
    const double now = m_clock.elapsed();
    // A chunk waits for the previous one to clear the line: three bytes written at 0 s hold the
    // line until 0.003125 s.
    const double chunkStart = std::max(now, m_rxWire);
    m_rxWire = chunkStart + double(bytes.size()) * kByteSeconds;
    m_world.setTime(chunkStart * 1000.0);
    const bool understood = settings() == QLatin1String("9600,N,8,1");
    for (const sim::DeviceReply& reply : m_world.toneboxReceive(bytes, understood)) {
        double at = std::max(
            chunkStart + reply.endOffset * kByteSeconds + reply.extraDelayMs / 1000.0, m_txWire);
        for (char byte : reply.bytes) {
            at += kByteSeconds;
            queueInput(QByteArray(1, byte), at - now);
        }
        m_txWire = at;
        if (reply.closePort) {
            const AppError gone(ErrNo::ErrorReadingCommDevice,
                                QStringLiteral("The device is gone"));
            failOn(Op::Open, AppError(ErrNo::InvalidPortNumber, QStringLiteral("No such device")));
            for (Op op :
                 {Op::InputCount, Op::ReadAll, Op::Write, Op::WaitForInput, Op::DiscardBuffers})
                failOn(op, gone);
        }
    }
}
