/*
 * Runs command-and-reply exchanges over a SerialPort. SendAndReceive claims the port through a
 * BusyGuard, optionally flushes it, writes the frame one byte at a time, then lets ReplyWait poll
 * until enough reply bytes arrive, the wait expires or a cancel is seen. The reply lands in
 * m_reply, which the trace and TpdrReply read afterwards. Any AppError raised along the way goes
 * to the comms error policy and becomes a fault outcome; the raw access methods skip that policy
 * and let AppError reach their caller.
 */
#include "link/clsTpdrComms.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Prompter.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "link/LinkProcs.h"
#include "link/ReplyWait.h"

#include <QSet>
#include <algorithm>

namespace {

// The marker placed after "Rx " in the reply trace: a completed exchange adds none, and every
// outcome other than the three named ones is labelled a reply error.
QString markerFor(LinkOutcome outcome) {
    switch (outcome) {
    case LinkOutcome::Complete:
        return {};
    case LinkOutcome::NoReply:
        return QStringLiteral("# Reply Timeout # ");
    case LinkOutcome::Cancelled:
        return QStringLiteral("# Operator Cancel # ");
    default:
        return QStringLiteral("# Reply Error # ");
    }
}

// The ports with an exchange under way. A second exchange on one of them (started from an
// event served during the first one's wait) would flush the first one's reply away.
QSet<const SerialPort*>& busyPorts() {
    // A function-local static, so one set is shared by every clsTpdrComms object, and ports are
    // told apart only by address.
    static QSet<const SerialPort*> ports;
    return ports;
}

class BusyGuard {
public:
    // Throws before inserting. A throwing constructor runs no destructor, so the first exchange
    // keeps its claim, and the destructor releases the port however the exchange leaves its scope.
    explicit BusyGuard(const SerialPort* port) : m_port(port) {
        if (busyPorts().contains(port))
            throw AppError(ErrNo::PortBusy,
                           QStringLiteral("The port is busy with another exchange"));
        busyPorts().insert(port);
    }
    ~BusyGuard() { busyPorts().remove(m_port); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    const SerialPort* m_port;
};

} // namespace

// A null port raises DeviceNotOpen. SendAndReceive routes it to the error policy; the raw access
// methods pass it to their caller.
SerialPort* clsTpdrComms::requirePort() const {
    if (!m_port)
        throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("No port"));
    return m_port;
}

QString clsTpdrComms::TransmitTrace(const QByteArray& frame, int count) {
    return BarTrace(frame, count);
}

QString clsTpdrComms::TraceReply(const QString& prefix, const QByteArray& reply) {
    QString trace = prefix;
    if (reply.isEmpty())
        return trace;
    // Example: prefix "Rx " and reply "OK" give "Rx  <OK>". A 17-byte reply shows every byte as
    // "|" and two hex digits, printable or not.
    const bool shortReply = reply.size() <= 16;
    trace += QStringLiteral(" <");
    for (const char c : reply) {
        const auto code = static_cast<unsigned char>(c);
        if (shortReply && code >= 32 && code <= 126)
            trace += QChar::fromLatin1(c);
        else
            trace += QLatin1Char('|') + Hex2(code);
    }
    trace += QLatin1Char('>');
    return trace;
}

LinkOutcome clsTpdrComms::SendAndReceive(const Encoded& command, float sngTelemWait,
                                         ExchangeOptions options) {
    // A 5 s wait raises PercentDone every 0.5 s.
    return SendAndReceive(command.frame, command.txCount(), command.replyLength, sngTelemWait,
                          sngTelemWait / 10.0f, options);
}

LinkOutcome clsTpdrComms::SendAndReceive(const QByteArray& strByteArray, int16_t intNumOfTxBytes,
                                         int16_t intNumOfRxBytes, float sngTelemWait,
                                         float sngRaiseEventPeriod, ExchangeOptions options) {
    LinkOutcome outcome = LinkOutcome::Complete;
    try {
        SerialPort* port = requirePort();
        Clock* clock = services().clock;
        if (!clock)
            throw AppError(ErrNo::InvalidPropertyValue, QStringLiteral("No clock"));
        // Claimed after the port and clock checks, so those failures never mark the port busy.
        const BusyGuard busy(port);

        if (options.flushFirst)
            port->discardBuffers();
        if (options.waitAfterFlushing)
            Delay(1.0f);

        // Checked before any byte goes out, so an overlong count sends nothing at all. A count of
        // zero or less also sends nothing, which makes the call a listen.
        if (intNumOfTxBytes > strByteArray.size())
            throw AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        for (int i = 0; i < intNumOfTxBytes; ++i)
            port->write(strByteArray.mid(i, 1));
        if (options.traceIO && IOListActive && services().trace)
            services().trace->IO_Command(TransmitTrace(strByteArray, intNumOfTxBytes));

        ReplyWait wait(*clock, port);
        wait.percentDone = PercentDone;
        wait.cancelRequested = CancelRequested;
        // The predicate succeeds once the input count reaches intNumOfRxBytes, at once for a count
        // of zero or less. It then reads everything waiting, which may be more than was asked for.
        const ReplyWait::Result result = wait.run(sngTelemWait, sngRaiseEventPeriod, [&] {
            if (port->inputCount() < intNumOfRxBytes)
                return false;
            if (options.addExtraDelay)
                Delay(0.5f);
            m_reply = port->readAll();
            return true;
        });

        switch (result) {
        case ReplyWait::Result::Ready:
            break;
        case ReplyWait::Result::Cancelled:
            // m_reply is left unchanged, and any bytes already received stay in the port.
            outcome = LinkOutcome::Cancelled;
            break;
        case ReplyWait::Result::Expired:
            outcome = LinkOutcome::NoReply;
            if (options.displayErrMsg && services().prompter)
                services().prompter->message(QStringLiteral("Communication Error"),
                                             QStringLiteral("No reply from Transponder."),
                                             MsgButtons::Ok, MsgIcon::Warning);
            // A timed-out exchange still keeps whatever partial reply arrived, so the trace and
            // TpdrReply show it.
            m_reply = port->readAll();
            break;
        }
    } catch (const AppError& e) {
        // The exchange stops at once; the operator has been told one way or the other.
        if (CommsErrorDecision(e) == Decision::LeaveQuietly)
            return LinkOutcome::FaultShown;
        // Both error paths return before the reply trace, so a failed exchange lists no reply.
        ReportError(e.number, e.description, QStringLiteral("CommsErrorHandler (clsTpdrComms)"));
        return LinkOutcome::FaultReported;
    }

    if (options.traceIO && IOListActive && services().trace)
        services().trace->IO_Reply(TraceReply(QStringLiteral("Rx ") + markerFor(outcome), m_reply));
    return outcome;
}

void clsTpdrComms::ClearBuffers() {
    requirePort()->discardBuffers();
}

QByteArray clsTpdrComms::InputData() {
    return requirePort()->readAll();
}

void clsTpdrComms::setOutputData(const QByteArray& bytes) {
    requirePort()->write(bytes);
}

int16_t clsTpdrComms::InputCount() {
    try {
        const int n = requirePort()->inputCount();
        // Clamped to the int16_t range, so 40000 waiting bytes read as 32767. A missing port or a
        // failed query gives 0 instead of an exception.
        return static_cast<int16_t>(std::min(n, 32767));
    } catch (const AppError&) {
        return 0;
    }
}
