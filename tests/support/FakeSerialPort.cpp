/*
 * Every operation first goes through enter(), which counts the call and may throw a scripted
 * failure. Buffer operations then check that the port is open and move due arrivals into the input
 * buffer. Writes are matched against scripted replies and then the responder, and each answer is
 * scheduled on the clock's elapsed time. Time moves only through the clock, for example when
 * waitForInput() advances it.
 */
#include "support/FakeSerialPort.h"

#include "support/FakeClock.h"

#include <algorithm>

double FakeSerialPort::now() const {
    // Without a clock, time stays at 0, so only input queued with no delay ever arrives.
    return m_clock ? m_clock->elapsed() : 0.0;
}

void FakeSerialPort::queueInput(const QByteArray& bytes, double afterSeconds) {
    m_arrivals.append({now() + afterSeconds, bytes});
    // stable_sort keeps arrivals with equal times in queue order, so deliverDue() appends them in
    // that order.
    std::stable_sort(m_arrivals.begin(), m_arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
    deliverDue();
}

void FakeSerialPort::addReply(const QByteArray& frame, const QByteArray& reply,
                              double afterSeconds) {
    m_replies.append({frame, reply, afterSeconds});
}

void FakeSerialPort::failOn(Op op, const AppError& error, int afterCalls) {
    // The threshold is absolute. With 3 calls made and afterCalls 1, it is 4: the next call (n =
    // 3) passes and the one after it throws. A second failOn for the same op replaces the first.
    m_failures.insert(op, {calls(op) + afterCalls, error});
}

void FakeSerialPort::clearWritten() {
    m_written.clear();
    m_writes.clear();
}

void FakeSerialPort::enter(Op op) {
    const int n = m_calls.value(op, 0);
    m_calls[op] = n + 1;
    const auto it = m_failures.constFind(op);
    if (it != m_failures.constEnd() && n >= it->first)
        throw it->second;
}

void FakeSerialPort::requireOpen() const {
    if (!m_open)
        throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("The device is not open"));
}

void FakeSerialPort::deliverDue() {
    const double t = now();
    while (!m_arrivals.isEmpty() && m_arrivals.first().at <= t)
        m_input += m_arrivals.takeFirst().bytes;
}

void FakeSerialPort::setPortNumber(int n) {
    enter(Op::SetPortNumber);
    if (m_open)
        throw AppError(ErrNo::PortOpenOperationInvalid,
                       QStringLiteral("Operation not valid while the port is opened"));
    m_portNumber = n;
}

void FakeSerialPort::setSettings(const QString& settings) {
    enter(Op::SetSettings);
    m_settings = settings;
}

void FakeSerialPort::open() {
    enter(Op::Open);
    if (m_open)
        throw AppError(ErrNo::PortAlreadyOpen, QStringLiteral("Port already open"));
    m_open = true;
}

void FakeSerialPort::close() {
    enter(Op::Close);
    m_open = false;
}

int FakeSerialPort::inputCount() {
    enter(Op::InputCount);
    requireOpen();
    deliverDue();
    return static_cast<int>(m_input.size());
}

void FakeSerialPort::discardBuffers() {
    enter(Op::DiscardBuffers);
    requireOpen();
    deliverDue();
    m_input.clear();
    m_sinceDiscard.clear();
}

QByteArray FakeSerialPort::readAll() {
    enter(Op::ReadAll);
    requireOpen();
    deliverDue();
    QByteArray out;
    out.swap(m_input);
    return out;
}

void FakeSerialPort::write(const QByteArray& bytes) {
    enter(Op::Write);
    requireOpen();
    m_written += bytes;
    m_writes << bytes;
    m_sinceDiscard += bytes;
    // Matching uses all bytes written since the last discard, so a frame split across writes
    // matches once its last byte is written. The first matching entry in the list wins and is
    // removed.
    for (qsizetype i = 0; i < m_replies.size(); ++i) {
        if (m_sinceDiscard.endsWith(m_replies.at(i).frame)) {
            const Reply r = m_replies.takeAt(i);
            // Clearing here means that the next match needs bytes written after this frame.
            m_sinceDiscard.clear();
            queueInput(r.reply, r.after);
            return;
        }
    }
    if (responder) {
        // The responder is only reached when no scripted reply matched.
        if (const std::optional<QByteArray> reply = responder(m_sinceDiscard)) {
            m_sinceDiscard.clear();
            queueInput(*reply, responderDelay);
        }
    }
}

void FakeSerialPort::waitForInput(int ms) {
    enter(Op::WaitForInput);
    requireOpen();
    if (!m_clock)
        return;
    const double slice = std::max(ms, 0) / 1000.0;
    const double t = now();
    // When the next arrival falls within the slice, the clock moves only up to it and never
    // backward. A 1000 ms wait with bytes due in 0.2 s advances the clock by 0.2 s.
    if (!m_arrivals.isEmpty() && m_arrivals.first().at <= t + slice)
        m_clock->advance(std::max(0.0, m_arrivals.first().at - t));
    else
        m_clock->advance(slice);
    deliverDue();
}
