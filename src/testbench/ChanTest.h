#pragma once

#include "link/CommandSequence.h"
#include "testbench/ChanTestView.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

class SerialPort;
class clsSettings;
class clsTonebox;
class Operation;
struct ProgramObjects;

namespace ChanTestText {
inline const char* const RangeCaption = "Channel Testing - Range";
inline const char* const DepthCaption = "Channel Testing - Depth";
inline const char* const Validated = "Reply validated";
inline const char* const NotValidated = "Reply not validated";
inline const char* const AccessError = "Tonebox access error";
inline const char* const ChannelChangeError = "Unable to change channel via Serial Link.";
inline const char* const Pass = "PASS";
inline const char* const Fail = "FAIL";
// "Tonebox Interrogation Rate (0 - 3600 Seconds) - 0 = fast as possible"
QString RateToolTip();
} // namespace ChanTestText

// One interrogation as the results log keeps it. Small and fixed in size, so a run of hours
// costs little memory.
struct ChanTestRecord {
    enum class Value : uint8_t { Tat, Depth, Delay };
    // AccessError: the Tonebox failed; ChannelChangeError: the transponder could not be moved
    // to the channel over the serial link.
    enum class Outcome : uint8_t { Pass, Fail, AccessError, ChannelChangeError };
    qint64 msecsSinceEpoch = 0;
    int32_t testNumber = 0;
    int16_t channel = 0;
    Value kind = Value::Tat;
    Outcome outcome = Outcome::Fail;
    bool validated = false;
    float t1 = 0;    // ms
    float t2 = 0;    // ms
    float value = 0; // TAT ms, depth m or delay ms (a PASS only)
};

// Interrogations of one channel: counts, and the mean and spread (standard deviation) of the
// values of its passes.
struct ChanTestSummary {
    int16_t channel = 0;
    int interrogations = 0;
    int passes = 0;
    int fails = 0;        // not validated, or a reply without the arrivals the test needs
    int accessErrors = 0; // the Tonebox, or the channel change, failed
    double sum = 0;
    double sumOfSquares = 0;
    double min = 0; // of the passes
    double max = 0;
    double Mean() const;
    // Every interrogation of the channel passed.
    bool Passed() const { return interrogations > 0 && passes == interrogations; }
    double Spread() const;
};

// The channel test without the widgets: it steps through the channel list and interrogates
// the transponder through the Tonebox on each channel, moving the transponder to the channel
// first over the serial link or with a channel-change pulse. Button requests are flags that
// the interrogation timer serves between sequences, so a running sequence is never cut short.
// Every interrogation goes into the results log and the per-channel summary.
class ChanTest {
public:
    static constexpr int Rows = 15;
    static constexpr int16_t MaxRate = 3600;
    static constexpr int FirstTickMs = 500;
    static constexpr int ResumeTickMs = 200;
    static constexpr int FastTickMs = 100;
    // The Tonebox failing this many interrogations in a row stops the test: a Tonebox that
    // answers garbage, or never ends its sequence, does not mend itself.
    static constexpr int MaxFailuresInARow = 3;

    // tonebox: the Tonebox port (null: services().toneboxPort).
    ChanTest(ChanTestView& view, ChanTestTimer& timer, ProgramObjects& objects,
             SerialPort* tonebox = nullptr);
    ~ChanTest();

    // The window has loaded: the timer stopped, index 0, the stopped state.
    void Load();
    QString Caption() const;
    QString RateText() const;
    // A number from 0 to 3600 sets ToneboxInterrogationRate; anything else is refused.
    bool RateEntered(const QString& text);
    // Why a rate typed as text was refused: the field and the values it takes.
    static QString RateRefusal(const QString& text);

    void Start();
    // The buttons: each first shows the waiting state, then sets its request for the timer.
    void Stop();
    // Stop for a run that has done what it was asked (the console's count per channel): the
    // unit records keep it as complete rather than stopped.
    void Finish();
    // The interrogations asked of each channel, for the unit records (0: until stopped).
    void SetPlannedCount(int perChannel) { m_plannedCount = perChannel; }
    void Next();
    void Previous();
    void ShowChannels();
    void SendCCF();
    // "C&ancel": the stop request without the waiting state.
    void Cancel();
    // tmrToneboxRate.
    void Tick();

    // Shows the state; false when a fault was trapped and reported instead.
    bool EnableStatus(ChanTestState state, const QString& message = {});
    ChanTestControls Controls(ChanTestState state) const;
    ChanTestState State() const { return m_state; }
    bool Busy() const { return m_state != ChanTestState::Stopped; }
    bool CloseAllowed() const { return !Busy(); }
    int16_t Index() const { return m_index; }
    int32_t TestNumber() const { return m_testNumber; }
    int Row() const { return m_row; }
    // The channel at the current index (-1 for an empty list).
    int16_t CurrentChannel() const;
    QVector<int16_t> Channels() const;

    // The results log, oldest first, and the summary by channel in list order of first use.
    const QVector<ChanTestRecord>& Log() const { return m_log; }
    const QList<ChanTestSummary>& Summary() const { return m_summary; }
    void ClearLog();
    static QString RecordKind(ChanTestRecord::Value kind);
    static QString RecordResult(ChanTestRecord::Outcome outcome);
    // The log as CSV text (a header line, then one line per interrogation, CR LF).
    QByteArray Csv() const;
    // Writes Csv() to path through a temporary file; false after the fault was reported.
    bool SaveCsv(const QString& path) const;

    // After each interrogation's result is shown and logged.
    std::function<void(const ChanTestRecord&)> AfterResult;

private:
    int32_t StartChannel();
    // Says, before the test runs, what would spoil it on this unit: a rate inside its blocking
    // period, a depth scale other than its own. Uses the values the program has read, or reads
    // them when the test uses the serial link anyway.
    void AdviseOnUnit();
    QString RateAdvice();
    QString DepthScaleAdvice();
    int32_t ConfigureTonebox(bool ccf, int16_t* channelOut = nullptr);
    int32_t StartToneboxStep(bool& validate);
    // After a Tonebox failure: true when the test has stopped, because the Tonebox's port is
    // gone or the Tonebox has failed too many interrogations in a row.
    bool StopAfterFailure();
    int32_t ChangeChannel(int16_t channel);
    int32_t ChanWrite(int16_t channel, int16_t kind);
    int32_t CcfPulse();
    void ShowResult(bool failed, bool validated, float t1, float t2);
    // A channel that could not be started: its row and its line in the log.
    void ShowStartFailure(ChanTestRecord::Outcome outcome);
    // The five labels of the next row, then the log.
    void ShowRecord(const ChanTestRow& texts, const ChanTestRecord& record);
    void Record(const ChanTestRecord& record);
    void ServeRequests();
    // The run's event in the unit records: begun by Start, finished when the test stops.
    void BeginRecord();
    void FillRecord();
    void EndRecord();
    void Request(bool& flag);
    void Move(int step);
    void Resume(int ms);
    void ShowStopped(const QString& why = {});
    std::unique_ptr<clsTonebox> Driver();
    bool ToneboxCancel() const { return m_stopRequest || m_nextRequest || m_previousRequest; }
    bool AnyRequest() const;
    clsSettings& Settings() const;

    ChanTestView& m_view;
    ChanTestTimer& m_timer;
    ProgramObjects& m_objects;
    SerialPort* m_tonebox;
    CommandSequence m_seq;
    ChanTestState m_state = ChanTestState::Stopped;
    int16_t m_index = 0;
    int32_t m_testNumber = 1;
    int m_row = 0;
    bool m_stopRequest = false;
    bool m_nextRequest = false;
    bool m_previousRequest = false;
    bool m_showRequest = false;
    bool m_ccfRequest = false;
    bool m_inTick = false;
    int m_failuresInARow = 0;
    // The last Tonebox step failed on the serial port itself.
    bool m_portFailed = false;
    QVector<ChanTestRecord> m_log;
    QList<ChanTestSummary> m_summary;
    std::unique_ptr<Operation> m_record;
    // How the run ended when it was asked to ("stopped", "cancelled", "success"); a stop
    // nobody asked for is a failure of the Tonebox or the link.
    QString m_endOutcome;
    int m_plannedCount = 0;
};
