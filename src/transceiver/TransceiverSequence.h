#pragma once

#include "core/CsvHeader.h"
#include "link/CommandSequence.h"
#include "transceiver/RangeLog.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/clsTcvrStatus.h"
#include "transceiver/clsTransceiver.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class Operation;
class TransceiverView;
struct ProgramObjects;

// The range test without its widgets: the checks of Start, the run over the telegram
// alternatives of the channel, and the repeat at the set period. A cancel ends the run at
// once: nothing more is sent.
class TransceiverSequence {
public:
    TransceiverSequence(TransceiverView& view, ProgramObjects& objects,
                        QString owner = QStringLiteral("frmTransceiver"));
    ~TransceiverSequence();

    // "St&art Test": checks, then one run; with RepeatTcvrTest the window stays active and
    // the repeat timer is started. Returns the result of the run (or of the check).
    TcvrResult Start();
    // tmrRepeat.
    TcvrResult Tick();
    // Several Starts recorded as one range session (the console's --count): the record begins
    // at the first Start and ends here, with the worst outcome of its runs.
    void BeginSession();
    void EndSession();
    // "&Cancel": ends the running exchange, and the repeat at its next tick.
    void Cancel() { m_seq.Cancel(); }
    bool Active() const { return m_active; }

    // The trace of the last run for the status panel (" 61 A8").
    QString Trace() const { return m_trace; }
    // Every attempt, in the window's order: ranges, no replies, invalid replies.
    const QList<RangeLogEntry>& Log() const { return m_log; }
    void ClearLog() {
        m_log.clear();
        m_logStarted = QDateTime();
    }
    // What a saved log names: the unit, its firmware, the test and when the log began.
    CsvSubject LogSubject() const;
    CommandSequence& Sequence() { return m_seq; }

    // The channel the settings choose, as the data file names it: the PKB/RMV channel, or the
    // Quorvat pair (receive, transmit).
    static void SelectedChannel(int16_t* chan1, int16_t* chan2);
    // The channel for the log: "12", or "Interrogation MF3 / Reply CRF" for the pair
    // (receive CRF, transmit MF3).
    static QString ChannelText(int16_t chan1, int16_t chan2);

private:
    TcvrResult Check();
    TcvrResult RunTest();
    void AfterRun(TcvrResult code, float started);
    void Stop(TcvrResult code);
    // Stamps the attempt with the time and its result line, and keeps it.
    void Log(RangeLogEntry entry, const QString& result);
    // A session's event in the unit records: from Start to the stop, every repeat included.
    void BeginRecord();
    void EndRecord(const QString& outcome);

    TransceiverView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    clsTransceiver m_tcvr;
    QString m_trace;
    QList<RangeLogEntry> m_log;
    QDateTime m_logStarted;
    bool m_active = false;
    std::unique_ptr<Operation> m_record;
    // A session of several Starts is being recorded; the worst outcome of its runs so far.
    bool m_session = false;
    QString m_sessionOutcome;
    void EndRun(const QString& outcome);
    QList<RangeLogEntry> m_recorded; // the attempts of the session being recorded
};
