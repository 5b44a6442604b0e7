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

#include <algorithm>
#include <cmath>

namespace {

// The longest the reply wait blocks between two looks at the port and the clock.
constexpr int kMaxSliceMs = 20;

QString hex2(unsigned char byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString markerFor(int16_t outcome) {
    switch (outcome) {
    case 0:
        return {};
    case 5:
        return QStringLiteral("# Reply Timeout # ");
    case 6:
        return QStringLiteral("# Operator Cancel # ");
    default:
        return QStringLiteral("# Reply Error # ");
    }
}

// Milliseconds from now until target, at least 1 so a slice always blocks a little.
int msUntil(float target, float now) {
    const double ms = std::ceil((static_cast<double>(target) - now) * 1000.0);
    return static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(kMaxSliceMs)));
}

SerialPort* requirePort() {
    SerialPort* port = services().tpdrPort;
    if (!port)
        throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("No transponder port"));
    return port;
}

} // namespace

QString clsTpdrComms::TransmitTrace(const QByteArray& frame, int count) {
    QString trace;
    for (int i = 0; i < count && i < frame.size(); ++i) {
        const char c = frame.at(i);
        if (i < 2)
            trace += QChar::fromLatin1(c);
        else
            trace += QLatin1Char('|') + hex2(static_cast<unsigned char>(c));
    }
    if (count > 0)
        trace += QLatin1Char('|');
    return trace;
}

QString clsTpdrComms::TraceReply(const QString& prefix, const QByteArray& reply) {
    QString trace = prefix;
    if (reply.isEmpty())
        return trace;
    const bool shortReply = reply.size() <= 16;
    trace += QStringLiteral(" <");
    for (const char c : reply) {
        const auto code = static_cast<unsigned char>(c);
        if (shortReply && code >= 32 && code <= 126)
            trace += QChar::fromLatin1(c);
        else
            trace += QLatin1Char('|') + hex2(code);
    }
    trace += QLatin1Char('>');
    return trace;
}

int16_t clsTpdrComms::SendAndReceive(QByteArray& strByteArray, int16_t intNumOfTxBytes,
                                     int16_t intNumOfRxBytes, float sngTelemWait,
                                     float sngRaiseEventPeriod, bool blnDisplayErrMsg,
                                     bool blnAddExtraDelay, bool blnWaitAfterFlushing) {
    int16_t outcome = 0;
    try {
        SerialPort* port = requirePort();
        Clock* clock = services().clock;
        if (!clock)
            throw AppError(ErrNo::InvalidPropertyValue, QStringLiteral("No clock"));

        // A wait that is not a number would never expire.
        if (std::isnan(sngTelemWait))
            sngTelemWait = 0.0f;

        port->discardBuffers();
        if (blnWaitAfterFlushing)
            Delay(1.0f);

        if (intNumOfTxBytes > strByteArray.size())
            throw AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        for (int i = 0; i < intNumOfTxBytes; ++i)
            port->write(strByteArray.mid(i, 1));
        if (IOListActive && services().trace)
            services().trace->IO_Command(TransmitTrace(strByteArray, intNumOfTxBytes));

        float start = clock->secondsSinceMidnight();
        float nextEvent = sngRaiseEventPeriod;
        bool received = false;
        bool cancel = false;
        bool expired = false;
        for (;;) {
            if (port->inputCount() >= intNumOfRxBytes) {
                if (blnAddExtraDelay)
                    Delay(0.5f);
                m_reply = port->readAll();
                received = true;
            }
            float now = clock->secondsSinceMidnight();
            if (now < start)
                start = now; // midnight passed: the wait starts again
            if (start + nextEvent <= now) {
                bool c = false;
                if (PercentDone)
                    PercentDone(nextEvent / sngTelemWait, c);
                nextEvent += sngRaiseEventPeriod;
                if (c) {
                    cancel = true;
                    outcome = 6;
                }
            }
            if (start + sngTelemWait < now) {
                expired = true;
                outcome = 5;
            }
            if (received || cancel || expired)
                break;

            // Block briefly for input, never past the next progress point or the expiry.
            now = clock->secondsSinceMidnight();
            const float target = std::min(start + nextEvent, start + sngTelemWait);
            port->waitForInput(std::min(msUntil(target, now), kMaxSliceMs));
            clock->processEvents();
            if (CancelRequested && CancelRequested()) {
                outcome = 6;
                break;
            }
        }

        switch (outcome) {
        case 0:
        case 6:
            break;
        case 5:
            if (blnDisplayErrMsg && services().prompter)
                services().prompter->message(QStringLiteral("Communication Error"),
                                             QStringLiteral("No reply from Transponder."),
                                             MsgButtons::Ok, MsgIcon::Warning);
            m_reply = port->readAll();
            break;
        default:
            m_reply = port->readAll();
            break;
        }
    } catch (const AppError& e) {
        // The exchange stops at once; the operator has been told one way or the other.
        if (CommsErrorDecision(e.number) == Decision::LeaveQuietly)
            return 3;
        ReportError(e.number, e.description, QStringLiteral("CommsErrorHandler (clsTpdrComms)"));
        return 4;
    }

    if (IOListActive && services().trace)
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
        return static_cast<int16_t>(std::min(n, 32767));
    } catch (const AppError&) {
        return 0;
    }
}
