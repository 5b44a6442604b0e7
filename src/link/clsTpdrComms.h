#pragma once

#include "core/Encoded.h"
#include "core/LinkOutcome.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class SerialPort;

// The switches of an exchange.
struct ExchangeOptions {
    // Show "No reply from Transponder." when the reply wait runs out.
    bool displayErrMsg = true;
    // Wait 0.5 s more once the reply is complete, before reading it.
    bool addExtraDelay = false;
    // Wait 1 s after flushing the port, before sending.
    bool waitAfterFlushing = false;
    // Empty both buffers before sending. A listen that follows a command on a port held open
    // keeps what has arrived since.
    bool flushFirst = true;
    // List the command and its reply in the trace window, which shows the transponder link
    // only.
    bool traceIO = true;
};

// One exchange with a device on the port it is bound to (the transponder's or the
// Tonebox's): write a command frame byte by byte, then wait for the expected number of reply
// bytes, the reply wait to run out, or the operator to cancel.
class clsTpdrComms {
public:
    explicit clsTpdrComms(SerialPort* port) : m_port(port) {}

    // Raised every sngRaiseEventPeriod seconds of the wait with the fraction of the wait
    // elapsed; the handler sets cancel to stop the wait.
    std::function<void(float percent, bool& cancel)> PercentDone;
    // Asked after every short wait slice, so a cancel click is answered promptly between
    // progress events. True ends the wait as if PercentDone had set cancel.
    std::function<bool()> CancelRequested;

    // Sends the first intNumOfTxBytes bytes of the frame (none for a listen) and awaits
    // intNumOfRxBytes reply bytes.
    LinkOutcome SendAndReceive(const QByteArray& strByteArray, int16_t intNumOfTxBytes,
                               int16_t intNumOfRxBytes, float sngTelemWait,
                               float sngRaiseEventPeriod, ExchangeOptions options = {});
    // The usual call: the whole encoded frame and its reply length, progress ten times over
    // the wait.
    LinkOutcome SendAndReceive(const Encoded& command, float sngTelemWait,
                               ExchangeOptions options = {});

    // The raw reply of the last exchange; kept when an exchange is cancelled.
    QByteArray TpdrReply() const { return m_reply; }
    void setTpdrReply(const QByteArray& reply) { m_reply = reply; }

    // Raw port access for the firmware download. Port faults reach the caller as AppError.
    void ClearBuffers();
    QByteArray InputData();
    void setOutputData(const QByteArray& bytes);
    void OutputData(const QByteArray& bytes) { setOutputData(bytes); }
    // Bytes waiting in the input buffer; 0 if the query fails.
    int16_t InputCount();

    // The transmit trace of the first count bytes of a frame: "!I|00|00|00|00|".
    static QString TransmitTrace(const QByteArray& frame, int count);
    // The reply trace: prefix, then " <" reply ">" when there is a reply. Printable bytes are
    // shown as they are in replies of up to 16 bytes; otherwise each byte is "|" and two hex
    // digits.
    static QString TraceReply(const QString& prefix, const QByteArray& reply);

private:
    SerialPort* requirePort() const;

    SerialPort* m_port;
    QByteArray m_reply;
};
