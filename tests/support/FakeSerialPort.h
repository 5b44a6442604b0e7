#pragma once

#include "core/AppError.h"
#include "core/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <functional>
#include <optional>

class FakeClock;

// An in-memory serial port for tests.
//
// Input arrives on the FakeClock's time line: queueInput() schedules bytes, addReply()
// answers a frame once the bytes written since the last discard end with it. Bytes that
// have already arrived are thrown away by discardBuffers(), as on a real port, so script
// the answers to frames with addReply() rather than queueing them before the exchange.
// waitForInput(ms) advances the clock to the next arrival or by ms, whichever is first.
//
// Like a real port it must be opened first: the buffer operations throw 8012 when closed,
// and open() throws 8005 when already open. failOn() makes any operation throw any
// AppError, optionally after a number of good calls (a device that vanishes mid-exchange).
class FakeSerialPort : public SerialPort {
public:
    enum class Op {
        SetPortNumber,
        SetSettings,
        Open,
        Close,
        InputCount,
        DiscardBuffers,
        ReadAll,
        Write,
        WaitForInput
    };

    explicit FakeSerialPort(FakeClock* clock = nullptr) : m_clock(clock) {}

    // Bytes that arrive afterSeconds from now (0: at once).
    void queueInput(const QByteArray& bytes, double afterSeconds = 0.0);
    // When the bytes written since the last discard end with frame, reply arrives
    // afterSeconds later. Each scripted reply is used once, in the order added.
    void addReply(const QByteArray& frame, const QByteArray& reply, double afterSeconds = 0.0);

    // Answers frames that no addReply() entry matched: called after every write with the
    // bytes written since the last discard; a returned reply arrives responderDelay later.
    std::function<std::optional<QByteArray>(const QByteArray& written)> responder;
    double responderDelay = 0.0;

    // From the (afterCalls + 1)th call of op on, the call throws error.
    void failOn(Op op, const AppError& error, int afterCalls = 0);
    void clearFailures() { m_failures.clear(); }
    // Calls made of op so far (including those that threw).
    int calls(Op op) const { return m_calls.value(op, 0); }

    QByteArray written() const { return m_written; }
    QList<QByteArray> writes() const { return m_writes; }
    void clearWritten();
    // Bytes that have arrived and not been read or discarded.
    QByteArray buffered() const { return m_input; }

    void setPortNumber(int n) override;
    int portNumber() const override { return m_portNumber; }
    void setSettings(const QString& settings) override;
    QString settings() const override { return m_settings; }
    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    int inputCount() override;
    void discardBuffers() override;
    QByteArray readAll() override;
    void write(const QByteArray& bytes) override;
    void waitForInput(int ms) override;

private:
    struct Arrival {
        double at;
        QByteArray bytes;
    };
    struct Reply {
        QByteArray frame;
        QByteArray reply;
        double after;
    };

    void enter(Op op);
    void requireOpen() const;
    double now() const;
    void deliverDue();

    FakeClock* m_clock;
    int m_portNumber = 0;
    QString m_settings;
    bool m_open = false;
    QByteArray m_input;
    QList<Arrival> m_arrivals;
    QList<Reply> m_replies;
    QByteArray m_sinceDiscard;
    QByteArray m_written;
    QList<QByteArray> m_writes;
    QMap<Op, int> m_calls;
    QMap<Op, std::pair<int, AppError>> m_failures;
};
