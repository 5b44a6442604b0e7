#pragma once

#include "core/AppError.h"
#include "core/Encoded.h"
#include "core/LinkOutcome.h"
#include "core/Notice.h"
#include "core/ResultCodes.h"
#include "link/clsTpdrComms.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class SerialPort;

// Where a command with counted steps has got to: step n of N with its name, and the time
// left estimated from the pauses between commands and the steps so far (-1: not known).
struct StepProgress {
    int step = 0;
    int steps = 0;
    QString name;
    int secondsLeft = -1;
    bool operator==(const StepProgress&) const = default;
    // "Step 5 of 16: Type number, about 12 s left".
    QString text() const;
};

// What every job shows of its running steps: the status text and the progress of a wait.
class SequenceView {
public:
    virtual ~SequenceView() = default;
    virtual void ShowStatus(const QString& text) = 0;
    // 0 to 1 over the reply wait; over the whole command when its steps are counted.
    virtual void ShowProgress(float fraction) = 0;
    // A counted step begins (an empty progress, step 0, when the command has ended).
    virtual void ShowStep(const StepProgress& /*progress*/) {}
};

// The reply of one step: the link outcome (or Result::FaultReported for a frame the encoder
// refused) and the bytes that came back.
struct StepReply {
    Result code = Result::Ok;
    QByteArray bytes;
    bool ok() const { return code == Result::Ok; }
};

// The skeleton every multi-step job shares: busy and cancel, the progress of each wait, the
// pause between commands, the status text of each frame and decoded reply, the notices of
// the parameter classes, and "trap with the source text, report". A job (read status, set,
// download, ...) holds one and writes only its own steps:
//
//     const StepReply r = seq.Send(depth, depth.ReadEncode_OnOff());
//     if (!r.ok()) return r.code;
//     const Result code = seq.Decoded(depth, depth.ReadDecode_OnOff(r.bytes, fw));
class CommandSequence {
public:
    // The device a sequence talks to; its port is looked up at each exchange, so a sequence
    // made before the program's ports were installed still finds them.
    enum class Device { Transponder, Tonebox };

    // owner names the window in the source text of a trapped fault: "Procedure (owner)".
    CommandSequence(SequenceView& view, QString owner, Device device = Device::Transponder);

    // ---- busy and cancel ---------------------------------------------------------------
    // A command marks the sequence busy for its whole length; a second command cannot start
    // inside it. Starting clears the cancel request of the last command.
    class BusyScope {
    public:
        explicit BusyScope(CommandSequence& seq) : m_seq(seq) {
            m_seq.m_busy = true;
            m_seq.m_cancel = m_seq.m_stopped;
        }
        ~BusyScope() { m_seq.m_busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CommandSequence& m_seq;
    };
    bool Busy() const { return m_busy; }
    // For a command whose busy state ends before its last step (the window's own rule).
    void SetBusy(bool busy) { m_busy = busy; }
    // The running exchange ends as cancelled; every later step of the command ends at once.
    void Cancel() { m_cancel = true; }
    // Clears the cancel request of the last command; a stopped sequence stays cancelled.
    void ClearCancel() { m_cancel = m_stopped; }
    // The program is ending: the running exchange ends as cancelled and so does every later
    // one, whichever command asks; no cancel request is ever cleared again.
    void Stop() { m_stopped = m_cancel = true; }
    bool Stopped() const { return m_stopped; }
    bool CancelRequested() const { return m_cancel; }
    // The first exchange of the command that did not complete (its outcome code), so the
    // command can end on a status text that says so; 0 while all went well.
    Result FirstFault() const { return m_firstFault; }
    void ForgetFault() { m_firstFault = Result::Ok; }

    // ---- steps ---------------------------------------------------------------------------
    // The pause before each command (DelayBetweenCmds).
    void Pause();
    // One exchange with the reply wait of the settings and progress ten times over it.
    // Nothing is sent once the command is cancelled.
    StepReply Exchange(const Encoded& command, ExchangeOptions options = {});
    StepReply Exchange(const Encoded& command, float wait, ExchangeOptions options = {});
    // The pause, the encoder's notices, the frame's status text (the encoder's, or the class's
    // when the encoder gives none), then the exchange. A frame the encoder refused is not sent
    // and gives Result::FaultReported.
    template <class Params>
    StepReply Send(Params& params, const Encoded& command, ExchangeOptions options = {}) {
        Pause();
        return SendNow(params, command, options);
    }
    // Send without the pause (for a command that follows another at once).
    template <class Params>
    StepReply SendNow(Params& params, const Encoded& command, ExchangeOptions options = {}) {
        ShowNotices(params.TakeNotices());
        m_view.ShowStatus(command.statusText.isEmpty() ? params.StatusBarText()
                                                       : command.statusText);
        if (!command.valid())
            return {Result::FaultReported, {}};
        return Exchange(command, options);
    }
    // After a decode: the class's notices, then its status text. Returns the decode result.
    template <class Params> Result Decoded(Params& params, int16_t result) {
        ShowNotices(params.TakeNotices());
        m_view.ShowStatus(params.StatusBarText());
        return DecodeResult(result);
    }
    // Shows whatever the class has to say (after a validation, say).
    template <class Params> void Notify(Params& params) { ShowNotices(params.TakeNotices()); }
    // The initialise command and "Transponder initialised.", unless the command was
    // cancelled.
    void Initialise();
    // Pause, then Initialise.
    void PauseAndInitialise();

    // ---- counted steps -------------------------------------------------------------------
    // From here each exchange and initialise is a step of a command expected to take about
    // `expected` of them; the progress runs over the whole command. The name of a step comes
    // from stepName(procedure), the procedure being the innermost Trap or Guarded around it.
    void BeginSteps(int expected, std::function<QString(const QString&)> stepName);
    // Counting ends; returns the steps taken and shows an empty progress.
    int EndSteps();
    bool CountingSteps() const { return m_expectedSteps > 0; }
    int StepsTaken() const { return m_step; }

    // ---- faults -------------------------------------------------------------------------
    // Runs body; a trapped fault is reported with the source "procedure (owner)" and
    // onFault is returned.
    template <class Body, class R> R Trap(const char* procedure, Body&& body, R onFault) {
        std::optional<R> result;
        if (Guarded(procedure, [&] { result.emplace(body()); }))
            return *result;
        return onFault;
    }
    // Runs body; after a trapped fault has been reported, afterReport runs.
    template <class Body, class After>
    void TrapThen(const char* procedure, Body&& body, After&& afterReport) {
        if (!Guarded(procedure, body))
            afterReport();
    }
    // True when body ran to its end. A fault is reported, never thrown on: an AppError with
    // its number, anything else as an internal error.
    bool Guarded(const char* procedure, const std::function<void()>& body) const;
    void Report(const AppError& e, const char* procedure) const;
    QString Source(const char* procedure) const;

    // The progress handler of every wait: moves the view's progress, serves the user
    // interface, passes back the cancel request.
    void OnPercentDone(float percent, bool& cancel);

    SerialPort* Port() const;
    SequenceView& View() { return m_view; }

private:
    SequenceView& m_view;
    QString m_owner;
    Device m_device;
    bool m_busy = false;
    bool m_cancel = false;
    bool m_stopped = false;
    // Counted steps.
    void StartStep(const QString& name);
    int m_expectedSteps = 0;
    int m_step = 0;
    float m_stepsStart = 0.0f;
    std::function<QString(const QString&)> m_stepName;
    mutable const char* m_procedure = nullptr;
    Result m_firstFault = Result::Ok;
};
