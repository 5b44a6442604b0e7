#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// One exchange with the transponder: write a command frame byte by byte, then wait for the
// expected number of reply bytes, the reply wait to run out, or the operator to cancel.
// The port is services().tpdrPort.
//
// Outcomes of SendAndReceive: 0 reply complete, 3 port fault already shown, 4 fault
// reported, 5 reply wait ran out, 6 operator cancelled.
class clsTpdrComms {
public:
    // Raised every sngRaiseEventPeriod seconds of the wait with the fraction of the wait
    // elapsed; the handler sets cancel to stop the wait.
    std::function<void(float percent, bool& cancel)> PercentDone;
    // Asked after every short wait slice, so a cancel click is answered promptly between
    // progress events. True ends the wait as if PercentDone had set cancel.
    std::function<bool()> CancelRequested;

    int16_t SendAndReceive(QByteArray& strByteArray, int16_t intNumOfTxBytes,
                           int16_t intNumOfRxBytes, float sngTelemWait, float sngRaiseEventPeriod,
                           bool blnDisplayErrMsg, bool blnAddExtraDelay, bool blnWaitAfterFlushing);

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
    QByteArray m_reply;
};
