/*
 * Runs a test plan's steps against a unit in order, keeping a result with measurements for each
 * step and writing one record for the whole run. Run first checks files and settings without
 * touching the unit. It identifies the unit before the first step that is not a prompt and checks
 * the plan against that unit's capabilities. Each step then goes to StepRunner, which runs the
 * matching sequence with a view that forwards status and progress to the plan view and keeps what
 * the step needs to judge. Sequence timers are TickTimers, so a fault thrown in a tick resurfaces
 * after the step's local event loop returns. Cancel sets a flag that every loop checks.
 */
#include "production/PlanRunner.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "core/Services.h"
#include "download/DownloadProcedure.h"
#include "download/clsDownload.h"
#include "link/LinkProcs.h"
#include "params/FirmwareCapabilities.h"
#include "production/ConfigFile.h"
#include "production/UnitConfigJob.h"
#include "records/Recording.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChanTest.h"
#include "testbench/ChannelList.h"
#include "testbench/CheckSelCalSequence.h"
#include "testbench/UnitTiming.h"
#include "transceiver/TransceiverSequence.h"
#include "transceiver/TransceiverView.h"
#include "transceiver/clsTransceiver.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>
#include <exception>

namespace {

QString Num(double value) {
    return FormatNumber(value, QStringLiteral("######0.0##")).trimmed();
}

QString Arg(const PlanStep& step, const char* key) {
    return step.args.value(QLatin1String(key)).toString();
}

// Gives the fallback when the member is missing or is not a number, so "count": "3" as text reads
// as the fallback.
double Number(const PlanStep& step, const char* key, double fallback) {
    const QJsonValue v = step.args.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// "Vers2.05*": * any run of characters, ? any one; the rest as it stands.
bool Matches(const QString& pattern, const QString& text) {
    // Builds an anchored expression with every other character escaped. For example "Vers2.05*"
    // becomes Vers2\.05.*, which matches "Vers2.05F" but not "xVers2.05F".
    QString re;
    for (const QChar c : pattern)
        re += c == QLatin1Char('*')   ? QStringLiteral(".*")
              : c == QLatin1Char('?') ? QStringLiteral(".")
                                      : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(text).hasMatch();
}

// A bound given as nullopt is not checked, and a missing value always fails. For example, value
// 25.9 with low 24 and no high passes.
PlanMeasurement Limited(const QString& name, std::optional<double> value, const QString& unit,
                        std::optional<double> low, std::optional<double> high) {
    PlanMeasurement m;
    m.name = name;
    m.unit = unit;
    m.value = value ? QJsonValue(*value) : QJsonValue();
    m.low = low ? QJsonValue(*low) : QJsonValue();
    m.high = high ? QJsonValue(*high) : QJsonValue();
    m.pass = value && (!low || *value >= *low) && (!high || *value <= *high);
    return m;
}

// An empty value is stored as null and fails, even against "*".
PlanMeasurement Pattern(const QString& name, const QString& value, const QString& pattern) {
    PlanMeasurement m;
    m.name = name;
    m.value = value.isEmpty() ? QJsonValue() : QJsonValue(value);
    m.expected = pattern;
    m.pass = !value.isEmpty() && Matches(pattern, value);
    return m;
}

// "25.9 Volts" as 25.9; nullopt for a text that is no voltage ("N/A").
std::optional<double> Volts(const QString& text) {
    // Reads the leading signed decimal, which must be followed by "Volts". Anything else, such as
    // "N/A", gives nullopt.
    static const QRegularExpression volts(QStringLiteral("^\\s*(-?[0-9]+(\\.[0-9]*)?)\\s*Volts"));
    const QRegularExpressionMatch m = volts.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

// Every result not listed here, including those added later, counts as Rejected.
PlanFailure FailureOf(Result result) {
    switch (result) {
    case Result::Ok:
        return PlanFailure::None;
    case Result::LinkFaultShown:
    case Result::LinkFaultReported:
    case Result::LinkNoReply:
        return PlanFailure::Link;
    case Result::Cancelled:
        return PlanFailure::Cancelled;
    case Result::ValidationShown:
        return PlanFailure::Refused;
    default:
        return PlanFailure::Rejected;
    }
}

// A one-shot or repeating QTimer for the sequences' own timers. A fault thrown from a tick (a
// question nobody can answer) must not unwind through the event loop: the tick keeps it, the
// timer stops and the step throws it again once its loop has returned.
class TickTimer {
public:
    explicit TickTimer(bool repeating) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        // On a fault the timer is stopped so that no further tick runs while the fault waits. The
        // waiting loop sees Faulted() and returns.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            try {
                if (m_tick)
                    m_tick();
            } catch (...) {
                m_timer.stop();
                m_fault = std::current_exception();
            }
        });
    }
    void Start(int ms) { m_timer.start(ms); }
    void Stop() { m_timer.stop(); }
    bool Active() const { return m_timer.isActive(); }
    bool Faulted() const { return bool(m_fault); }
    // The stored fault is cleared before it is thrown, so a second call does nothing.
    void Rethrow() {
        if (m_fault)
            std::rethrow_exception(std::exchange(m_fault, nullptr));
    }
    std::function<void()> m_tick;

private:
    QTimer m_timer;
    std::exception_ptr m_fault;
};

// A single-shot timer whose expiry calls ChanTestTimer's Tick.
class ChanTimer : public ChanTestTimer {
public:
    ChanTimer() {
        m_timer.m_tick = [this] { Tick(); };
    }
    void Start(int ms) override { m_timer.Start(ms); }
    void Stop() override { m_timer.Stop(); }
    bool Enabled() const override { return m_timer.Active(); }
    TickTimer m_timer{false};
};

// Repeats every 500 ms while the download runs; Start ignores any interval.
class DownloadTicks : public DownloadTimer {
public:
    DownloadTicks() {
        m_timer.m_tick = [this] { Tick(); };
    }
    void Start() override { m_timer.Start(500); }
    void Stop() override { m_timer.Stop(); }
    bool Enabled() const override { return m_timer.Active(); }
    TickTimer m_timer{true};
};

// Runs the event loop until done() holds, looking every 50 ms.
void WaitUntil(const std::function<bool()>& done) {
    // A condition that already holds returns without running the event loop at all.
    if (done())
        return;
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(50);
    // Other events, such as the sequences' timers and link traffic, run between checks. A
    // condition that becomes true is noticed within about 50 ms.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    watch.start();
    loop.exec();
}

// The views of the sequences a step runs: their status text and progress go to the plan's
// view; what else they show is kept for the step to judge.
class Forward {
public:
    // Holds a reference to the plan's step view, which must outlive the sequence view built on it.
    explicit Forward(SequenceView& to) : m_to(to) {}
    SequenceView& m_to;
};

// Rows, styles and the channel table are dropped. Only the state text reaches the plan view, as
// status.
class ChanView : public ChanTestView, Forward {
public:
    using Forward::Forward;
    void ShowStatus(const QString& text) override { m_to.ShowStatus(text); }
    void ShowProgress(float f) override { m_to.ShowProgress(f); }
    void ShowState(ChanTestState, const QString& text, const ChanTestControls&) override {
        m_to.ShowStatus(text);
    }
    void ShowRow(int, const ChanTestRow&) override {}
    void StyleRow(int, ChanTestRowStyle) override {}
    void ShowChannels() override {}
};

class CalView : public CheckSelCalView, Forward {
public:
    using Forward::Forward;
    void ShowStatus(const QString& text) override { m_to.ShowStatus(text); }
    void ShowProgress(float f) override { m_to.ShowProgress(f); }
    // Keeps the latest check-state text. CalCheck uses it as the step's note and compares it with
    // the read-error text.
    void ShowCheckState(CheckState, const QString& status) override {
        m_status = status;
        m_to.ShowStatus(status);
    }
    void ShowTables(const SelectorCalibration::SelectorTable&,
                    const SelectorCalibration::SelectorTable&, bool) override {}
    QString m_status;
};

class RangeView : public TransceiverView, Forward {
public:
    using Forward::Forward;
    void ShowStatus(const QString& text) override { m_to.ShowStatus(text); }
    void ShowProgress(float f) override { m_to.ShowProgress(f); }
    void SetActive(bool) override {}
    void ShowRange(const QString&) override {}
    // Keeps every log line; Range takes the last one as its note when a range fails.
    void AddLine(const QString& line) override { m_lines << line; }
    // Each range is started by the step; the window's repeat timer has no part here.
    void StartRepeat(int) override {}
    void StopRepeat() override {}
    QStringList m_lines;
};

class ConfigView : public ConfigJobView, Forward {
public:
    ConfigView(SequenceView& to, PlanView& plan) : Forward(to), m_plan(plan) {}
    void ShowStatus(const QString& text) override { m_to.ShowStatus(text); }
    void ShowProgress(float f) override { m_to.ShowProgress(f); }
    void ShowStep(const StepProgress& p) override { m_to.ShowStep(p); }
    // The depth password question goes to the plan view, not to the step view.
    std::optional<QString> AskDepthPassword() override { return m_plan.AskDepthPassword(); }
    PlanView& m_plan;
};

class LoadView : public DownloadView, Forward {
public:
    using Forward::Forward;
    // m_panel takes every panel text, empty or not, so Download compares with the last one shown.
    // Only a non-empty text is forwarded.
    void ShowDisplay(const DownloadDisplay& d) override {
        m_panel = d.panelText;
        if (!d.panelText.isEmpty())
            m_to.ShowStatus(d.panelText);
    }
    void AddLine(const QString& line) override {
        m_lines << line;
        m_to.ShowStatus(line);
    }
    void ClearList() override {}
    void ShowTrace(const QString&) override {}
    void SetCommandProgress(double f) override { m_to.ShowProgress(float(f)); }
    void SetRecordsProgress(double f) override { m_to.ShowProgress(float(f)); }
    void ShowPercent(const QString&) override {}
    void SetStatusText(const QString&) override {}
    void SetStatusVisible(bool) override {}
    void SetListAllChecked(bool) override {}
    QString m_panel;
    QStringList m_lines;
};

} // namespace

// ---- results ------------------------------------------------------------------------------

QJsonObject PlanMeasurement::Json() const {
    // Missing limits and values go out as null; "expected" is written only for a pattern or text
    // comparison.
    QJsonObject o{{"name", name}, {"value", value}, {"unit", unit},
                  {"low", low},   {"high", high},   {"verdict", pass ? "pass" : "fail"}};
    if (!expected.isEmpty())
        o["expected"] = expected;
    return o;
}

// A missing bound prints as nothing, so only a high limit gives "[ .. " followed by that limit. A
// null value prints "-".
QString PlanMeasurement::Text() const {
    auto text = [](const QJsonValue& v) {
        return v.isDouble() ? Num(v.toDouble()) : v.isString() ? v.toString() : QString();
    };
    QString line = name + QLatin1Char(' ') + (value.isNull() ? QStringLiteral("-") : text(value));
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    if (!expected.isEmpty())
        line += QStringLiteral(" [") + expected + QLatin1Char(']');
    else if (!low.isNull() || !high.isNull())
        line += QStringLiteral(" [%1 .. %2]").arg(text(low), text(high));
    return line + (pass ? QStringLiteral(" PASS") : QStringLiteral(" FAIL"));
}

QJsonObject PlanStepResult::Json() const {
    QJsonArray list;
    for (const PlanMeasurement& m : measurements)
        list.append(m.Json());
    // Waiting and Running both go out as "skipped".
    const QString verdict = state == PlanStepState::Pass   ? QStringLiteral("pass")
                            : state == PlanStepState::Fail ? QStringLiteral("fail")
                                                           : QStringLiteral("skipped");
    QJsonObject o{{"name", name}, {"kind", kind}, {"verdict", verdict}, {"measurements", list}};
    if (!note.isEmpty())
        o["note"] = note;
    return o;
}

// A value outside the enumeration gives an empty text.
QString PlanOutcomeName(PlanOutcome outcome) {
    switch (outcome) {
    case PlanOutcome::Pass:
        return QStringLiteral("pass");
    case PlanOutcome::Fail:
        return QStringLiteral("fail");
    case PlanOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case PlanOutcome::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

QString PlanStepStateName(PlanStepState state) {
    switch (state) {
    case PlanStepState::Waiting:
        return QStringLiteral("waiting");
    case PlanStepState::Running:
        return QStringLiteral("running");
    case PlanStepState::Pass:
        return QStringLiteral("pass");
    case PlanStepState::Fail:
        return QStringLiteral("fail");
    case PlanStepState::Skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

// ---- the steps ----------------------------------------------------------------------------

// Each kind of step over its sequence. A step fills its result's measurements through
// Measured and returns how it failed (None when it passed).
class PlanRunner::StepRunner {
public:
    // Holds references to the runner and the plan, which must outlive it. Run sets m_index, and
    // Measured and Result use it.
    StepRunner(PlanRunner& runner, const TestPlan& plan) : r(runner), m_plan(plan) {}

    // Any kind not named here runs as a prompt.
    PlanFailure Run(int index, const PlanStep& step) {
        m_index = index;
        const QString& k = step.kind;
        if (k == QLatin1String("identify"))
            return Identify(step);
        if (k == QLatin1String("firmware"))
            return Firmware(step);
        if (k == QLatin1String("configure"))
            return Configure(step);
        if (k == QLatin1String("voltage"))
            return Voltage(step);
        if (k == QLatin1String("chantest"))
            return ChanTestStep(step);
        if (k == QLatin1String("calcheck"))
            return CalCheck();
        if (k == QLatin1String("range"))
            return Range(step);
        return Prompt(step);
    }

    // Get Status; true when the unit's firmware was identified.
    bool IdentifyUnit() {
        // The unit counts as identified only with a nonzero firmware version and a Good firmware
        // field in the new report. m_fresh is left set so that an identify or firmware step run
        // next can reuse this status.
        r.m_main.GetStatus();
        m_fresh = r.m_objects.firmware.FWVersion() != 0 &&
                  r.m_main.Report()[StatusField::Firmware].state == FieldColour::Good;
        return m_fresh;
    }
    // The status just read serves the identify step that follows it.
    bool m_fresh = false;
    // Why the step failed or what it did. Run clears it before each step and puts it on the step
    // as its note.
    QString m_note;

private:
    void Measured(PlanMeasurement m) { r.Measured(m_index, std::move(m)); }
    PlanStepResult& Result() { return r.m_steps[m_index]; }
    // Covers every measurement the current step has recorded so far; a step with none passes.
    bool AllPassed() {
        for (const PlanMeasurement& m : Result().measurements)
            if (!m.pass)
                return false;
        return true;
    }

    // The firmware as the program names it ("V2.05F") against a pattern that may also be
    // written as the unit's version text ("Vers2.05*").
    PlanMeasurement FirmwareMatch(const QString& pattern) {
        // For example, caption "V2.05F" against "Vers2.05*" fails first. The V before the digit
        // then becomes "Vers", and "Vers2.05F" matches.
        const QString caption = r.m_objects.firmware.Caption();
        PlanMeasurement m = Pattern(QStringLiteral("firmware"), caption, pattern);
        static const QRegularExpression shortForm(QStringLiteral("^V(?=[0-9])"));
        if (!m.pass && !caption.isEmpty())
            m.pass = Matches(pattern, QString(caption).replace(shortForm, QStringLiteral("Vers")));
        return m;
    }

    PlanFailure Identify(const PlanStep& step) {
        // The exchange uses up a fresh status, so a later identify step reads the status again.
        // The next line also clears the flag that IdentifyUnit may just have set.
        const bool known = std::exchange(m_fresh, false) || IdentifyUnit();
        m_fresh = false;
        if (!known) {
            m_note = QStringLiteral("the unit was not identified");
            return PlanFailure::Link;
        }
        const StatusReport& status = r.m_main.Report();
        // A missing pattern is "*", which still fails for an empty caption or type number.
        Measured(FirmwareMatch(step.args.contains(QLatin1String("firmware"))
                                   ? Arg(step, "firmware")
                                   : QStringLiteral("*")));
        Measured(Pattern(QStringLiteral("type number"), status[StatusField::TypeNumber].text,
                         step.args.contains(QLatin1String("typeNumber")) ? Arg(step, "typeNumber")
                                                                         : QStringLiteral("*")));
        return AllPassed() ? PlanFailure::None : PlanFailure::Limit;
    }

    PlanFailure Firmware(const PlanStep& step) {
        const QString wanted = Arg(step, "version");
        // When no fresh status is waiting, IdentifyUnit reads one here.
        if (!std::exchange(m_fresh, false) && !IdentifyUnit()) {
            m_note = QStringLiteral("the unit was not identified");
            return PlanFailure::Link;
        }
        const QString before = r.m_objects.firmware.Caption();
        PlanMeasurement held = FirmwareMatch(wanted);
        // A unit that already matches passes with the match recorded, and nothing is sent to it.
        if (held.pass) {
            m_note = QStringLiteral("the unit holds %1 already: nothing downloaded").arg(wanted);
            Measured(held);
            return PlanFailure::None;
        }
        const PlanFailure loaded =
            Download(PlanFile::StepFile(m_plan, step, QStringLiteral("file")));
        // The port back in normal mode whatever became of the download, as the window and
        // the console put it back.
        OpenTpdrCommPort(0);
        if (loaded != PlanFailure::None)
            return loaded;
        // Then the unit identified again, as after the window.
        r.m_unitKnown = false;
        // After a download the status is read again. The clear below stops this status from
        // serving a later identify step.
        if (!IdentifyUnit()) {
            m_note = QStringLiteral("downloaded, but the unit was not identified afterwards");
            return PlanFailure::Link;
        }
        m_fresh = false;
        m_note = QStringLiteral("downloaded over %1").arg(before);
        Measured(FirmwareMatch(wanted));
        return AllPassed() ? PlanFailure::None : PlanFailure::Limit;
    }

    PlanFailure Download(const QString& file) {
        // The password flag comes from the runner's m_downloadAllowed, which CheckBeforeRun
        // requires for every firmware step.
        clsDownload download;
        download.setPassword(r.m_downloadAllowed);
        LoadView view(r.m_view.StepView());
        DownloadTicks timer;
        DownloadProcedure procedure(view, timer, download, r.m_objects.firmware);
        // The cancel hook points at a procedure on this frame. The guard is declared after it, so
        // it runs first and clears the hook before the procedure is destroyed.
        r.m_cancelStep = [&procedure] { procedure.Abort(); };
        const auto forget = qScopeGuard([this] { r.m_cancelStep = nullptr; });
        procedure.Load();
        procedure.ClearDownloadStarted();
        procedure.SetDialogFileName(file);
        // A refused file ends the step before Start sends anything.
        if (!procedure.ChooseFile(file)) {
            m_note = QStringLiteral("the firmware file was refused");
            return PlanFailure::Refused;
        }
        procedure.Start();
        // No operator watches the blinking "Erasing" to give up by hand: a unit that never
        // announces "Downl" ends the step, as on the console.
        QElapsedTimer erasing;
        erasing.start();
        bool timedOut = false;
        WaitUntil([&] {
            // The clock restarts in any other state, so it measures only an unbroken stay in
            // Erasing. For example, with m_eraseWaitSeconds 60 the download is aborted once
            // Erasing has lasted past 60000 ms; timedOut keeps Abort to a single call.
            if (procedure.State() != DownloadState::Erasing)
                erasing.restart();
            else if (!timedOut && erasing.elapsed() > r.m_eraseWaitSeconds * 1000LL) {
                timedOut = true;
                procedure.Abort();
            }
            // The wait also ends on a faulted tick. The timer is stopped and the fault thrown
            // again below, outside the event loop.
            return !procedure.Busy() || timer.m_timer.Faulted();
        });
        timer.Stop();
        timer.m_timer.Rethrow();
        // Success is judged only by the last panel text equalling the completion text.
        // Cancellation is checked before the erase timeout.
        if (view.m_panel == QLatin1String(DownloadText::Complete))
            return PlanFailure::None;
        if (r.m_cancelled)
            return PlanFailure::Cancelled;
        if (timedOut) {
            m_note = QStringLiteral("the transponder did not announce \"Downl\" within %1 "
                                    "seconds; the download was abandoned")
                         .arg(r.m_eraseWaitSeconds);
            return PlanFailure::Link;
        }
        // The note is the last panel text, or else the last line, or empty when neither exists. A
        // "No reply" line anywhere makes the failure a link fault.
        m_note =
            view.m_panel.isEmpty() ? view.m_lines.value(view.m_lines.size() - 1) : view.m_panel;
        return view.m_lines.filter(QStringLiteral("No reply")).isEmpty() ? PlanFailure::Rejected
                                                                         : PlanFailure::Link;
    }

    PlanFailure Configure(const PlanStep& step) {
        // An unreadable file refuses the step before the unit is touched, with the file's problems
        // joined as the note.
        const ConfigFileRead read =
            ConfigFile::ReadFile(PlanFile::StepFile(m_plan, step, QStringLiteral("file")));
        if (!read.ok()) {
            m_note = read.Lines(Arg(step, "file")).join(QStringLiteral("; "));
            return PlanFailure::Refused;
        }
        ConfigView view(r.m_view.StepView(), r.m_view);
        UnitConfigJob job(view, r.m_objects, r.m_main, r.m_navigation);
        job.SetFileName(PlanFile::StepFile(m_plan, step, QStringLiteral("file")));
        r.m_cancelStep = [&job] { job.Cancel(); };
        const auto forget = qScopeGuard([this] { r.m_cancelStep = nullptr; });
        QList<ConfigRow> rows;
        const ::Result result = job.Apply(read.config, false, &rows);
        // Every row is recorded before the job's result is judged. A row passes when its field is
        // not held, when it was verified (its value then shows the file's value), or when it was
        // not checked and was already the same.
        for (const ConfigRow& row : rows) {
            PlanMeasurement m;
            m.name = row.group + QLatin1Char('.') + row.key;
            m.value = row.unit.isNull() || row.unit.isUndefined()
                          ? QJsonValue()
                          : QJsonValue(ConfigFile::ValueText(row.unit));
            m.expected = ConfigFile::ValueText(row.file);
            // A field this firmware does not hold is listed and never applied.
            m.pass = row.state == ConfigRow::State::NotHeld ||
                     row.check == ConfigRow::Check::Verified ||
                     (row.check == ConfigRow::Check::None && row.state == ConfigRow::State::Same);
            if (row.check == ConfigRow::Check::Verified)
                m.value = m.expected;
            Measured(m);
        }
        m_note = job.Problems().join(QStringLiteral("; "));
        // A failed job reports its own failure; otherwise any failing row makes the step Rejected.
        if (result != ::Result::Ok)
            return FailureOf(result);
        return AllPassed() ? PlanFailure::None : PlanFailure::Rejected;
    }

    // A voltage is taken only from a Good field that was read. Number returns 0 for a missing
    // "min" or "max", so that limit is 0 rather than absent.
    PlanFailure Voltage(const PlanStep& step) {
        r.m_main.GetVoltage();
        const StatusValue& v = r.m_main.Report()[StatusField::Voltage];
        const std::optional<double> volts =
            v.state == FieldColour::Good && !v.notRead ? Volts(v.text) : std::nullopt;
        Measured(Limited(QStringLiteral("battery voltage"), volts, QStringLiteral("V"),
                         Number(step, "min", 0), Number(step, "max", 0)));
        // The measurement without a value is still recorded, as a failure, before the step is
        // rejected.
        if (!volts) {
            m_note = QStringLiteral("the voltage was not read");
            return PlanFailure::Rejected;
        }
        return AllPassed() ? PlanFailure::None : PlanFailure::Limit;
    }

    PlanFailure ChanTestStep(const PlanStep& step) {
        clsSettings& s = *services().settings;
        ProgramObjects& o = r.m_objects;
        // What the step changes of the channel test's settings is put back afterwards: the
        // window opens as the operator left it.
        QVector<int16_t> savedList;
        o.channelTest.TestChanArrayRead(savedList);
        // The settings are captured by value at entry, and the channel list as a copy, before
        // Channels() rewrites them. The guard puts them back on every exit, including refusals and
        // rethrown faults.
        const auto restore =
            qScopeGuard([&s, &o, savedList, kind = s.TestChanType(), depth = s.ToneboxDepthTest(),
                         loop = s.TestChanLoop(), rate = s.ToneboxInterrogationRate()] {
                s.setTestChanType(kind);
                s.setToneboxDepthTest(depth);
                s.setTestChanLoop(loop);
                s.setToneboxInterrogationRate(rate);
                o.channelTest.TestChanArrayWrite(savedList);
            });
        QString why;
        if (!Channels(step, &why)) {
            m_note = why;
            return PlanFailure::Refused;
        }
        const bool depthTest = step.args.contains(QLatin1String("depth"));
        s.setToneboxDepthTest(depthTest);
        s.setTestChanLoop(false);
        // The limit is "depth" when that member is present and otherwise "tat". A missing nominal
        // or tolerance reads 0, giving limits of 0 to 0.
        const QJsonObject limit =
            step.args.value(QLatin1String(depthTest ? "depth" : "tat")).toObject();
        const double nominal = limit.value(QLatin1String("nominal")).toDouble();
        const double tolerance = limit.value(QLatin1String("tolerance")).toDouble();
        // With the default share of 1.0, every interrogation of a channel must pass. count is the
        // number of interrogations per channel.
        const double share = Number(step, "passShare", 1.0);
        const int count = int(Number(step, "count", 1));

        ChanView view(r.m_view.StepView());
        ChanTimer timer;
        ChanTest test(view, timer, o);
        test.Load();
        // The rate goes in as text, as the window's rate field would take it, and a refused rate
        // refuses the step.
        if (step.args.contains(QLatin1String("rate"))) {
            const QString rate = QString::number(Number(step, "rate", 0));
            if (!test.RateEntered(rate)) {
                m_note = ChanTest::RateRefusal(rate);
                return PlanFailure::Refused;
            }
        }
        struct Tally {
            int made = 0;
            int good = 0;
        };
        QMap<int16_t, Tally> tally;
        bool accessError = false;
        int onChannel = 0;
        const QString unit = depthTest ? QStringLiteral("m") : QStringLiteral("ms");
        // Called for each result. Only a Pass outcome carries a value, so any other outcome fails
        // its measurement. The limits are nominal plus or minus tolerance; for example nominal 100
        // and tolerance 5 give 95 to 105. After count results on one channel the test moves on, or
        // finishes after the last channel.
        test.AfterResult = [&](const ChanTestRecord& rec) {
            Tally& t = tally[rec.channel];
            ++t.made;
            const bool passed = rec.outcome == ChanTestRecord::Outcome::Pass;
            accessError = accessError || rec.outcome == ChanTestRecord::Outcome::AccessError ||
                          rec.outcome == ChanTestRecord::Outcome::ChannelChangeError;
            PlanMeasurement m =
                Limited(QStringLiteral("channel %1 %2 #%3")
                            .arg(rec.channel)
                            .arg(depthTest ? QStringLiteral("depth") : QStringLiteral("TAT"))
                            .arg(t.made),
                        passed ? std::optional<double>(rec.value) : std::nullopt, unit,
                        nominal - tolerance, nominal + tolerance);
            if (m.pass)
                ++t.good;
            Measured(m);
            if (++onChannel < count)
                return;
            onChannel = 0;
            if (test.Index() >= test.Channels().size() - 1)
                test.Finish();
            else
                test.Next();
        };
        test.SetPlannedCount(count);
        r.m_cancelStep = [&test] { test.Stop(); };
        const auto forget = qScopeGuard([this] { r.m_cancelStep = nullptr; });
        test.Start();
        // The wait ends when the test stops or a tick faults; the fault is thrown again once the
        // loop is out.
        WaitUntil([&] { return !test.Busy() || timer.m_timer.Faulted(); });
        timer.Stop();
        timer.m_timer.Rethrow();
        // One pass share per channel. For example, 3 good of 4 gives 0.75, which fails against a
        // passShare of 0.8. A channel with no results has no value and fails.
        for (const int16_t channel : test.Channels()) {
            const Tally t = tally.value(channel);
            Measured(
                Limited(QStringLiteral("channel %1 pass share").arg(channel),
                        t.made > 0 ? std::optional<double>(double(t.good) / t.made) : std::nullopt,
                        QString(), share, 1.0));
        }
        if (r.m_cancelled)
            return PlanFailure::Cancelled;
        // The share decides the step; a single interrogation outside its limits may be allowed.
        bool sharesPass = true;
        // Only the pass-share rows decide the step. A failed share counts as a link fault when any
        // access or channel-change error was seen, and as Limit otherwise.
        for (const PlanMeasurement& m : Result().measurements)
            if (m.name.endsWith(QLatin1String("pass share")) && !m.pass)
                sharesPass = false;
        if (sharesPass)
            return PlanFailure::None;
        return accessError ? PlanFailure::Link : PlanFailure::Limit;
    }

    // The step's channels into the channel test's list, tidied as the list editor tidies them.
    bool Channels(const PlanStep& step, QString* why) {
        // A list file, when given, is loaded into the channel object first. A missing or unknown
        // channelKind leaves the test's channel type as it was.
        clsSettings& s = *services().settings;
        clsChannel& lookup = r.m_objects.channelTest;
        int dropped = 0;
        int skipped = 0;
        if (step.args.contains(QLatin1String("list"))) {
            if (ChannelList::ReadTestFile(PlanFile::StepFile(m_plan, step, QStringLiteral("list")),
                                          lookup, s, &dropped,
                                          &skipped) != ChannelList::FileResult::Ok) {
                *why = QStringLiteral("the channel list could not be read");
                return false;
            }
        }
        const QString kind = Arg(step, "channelKind");
        if (kind == QLatin1String("main"))
            s.setTestChanType(ChannelList::MainKind);
        else if (kind == QLatin1String("dual"))
            s.setTestChanType(ChannelList::DualModeKind);
        else if (kind == QLatin1String("alternative"))
            s.setTestChanType(ChannelList::AlternativeKind);
        QVector<int16_t> list;
        // Explicit channels replace the stored list. Otherwise the stored list is used, with its
        // -1 marks removed.
        if (step.args.contains(QLatin1String("channels"))) {
            for (const QJsonValue& c : step.args.value(QLatin1String("channels")).toArray())
                list << int16_t(c.toInt());
        } else {
            lookup.TestChanArrayRead(list);
            list.removeAll(int16_t(-1)); // the empty list's mark
        }
        // Tidy drops channels that do not fit the kind and adds their count to those dropped while
        // reading. The tidied list is written back before the empty check, so an empty list is
        // also stored.
        dropped += ChannelList::Tidy(list, s.TestChanType(), lookup);
        lookup.TestChanArrayWrite(list);
        if (list.isEmpty()) {
            *why = QStringLiteral("no channel of this kind to test");
            return false;
        }
        if (dropped > 0 || skipped > 0)
            m_note = ChannelList::DroppedText(dropped, skipped);
        return true;
    }

    PlanFailure CalCheck() {
        CalView view(r.m_view.StepView());
        CheckSelCalSequence check(view);
        r.m_cancelStep = [&check] { check.Cancel(); };
        const auto forget = qScopeGuard([this] { r.m_cancelStep = nullptr; });
        check.Load();
        // A check that does not start is judged by its last status: cancelled, a link fault for
        // the read error, and Rejected for anything else.
        if (!check.Start()) {
            m_note = view.m_status;
            if (r.m_cancelled)
                return PlanFailure::Cancelled;
            return view.m_status == QLatin1String(CheckCalText::ReadError) ? PlanFailure::Link
                                                                           : PlanFailure::Rejected;
        }
        // Each stored value must exceed the one before it by the calibration's least step.
        const SelectorCalibration::SelectorTable* tables[] = {&check.Selector1(),
                                                              &check.Selector2()};
        for (int t = 0; t < 2; ++t) {
            // The smallest difference between neighbouring positions, starting from 255. For
            // example, values 10, 14 and 19 give 4. The limit is shown, but the verdict comes from
            // the table's own pass flag, which replaces the one Limited set.
            int smallest = 255;
            for (int i = 1; i < SelectorCalibration::Positions; ++i)
                smallest = std::min(smallest, int(tables[t]->values[size_t(i)]) -
                                                  int(tables[t]->values[size_t(i - 1)]));
            PlanMeasurement m =
                Limited(QStringLiteral("selector %1 smallest step").arg(t + 1), double(smallest),
                        QString(), double(SelectorCalibration::MinStep), std::nullopt);
            m.pass = tables[t]->pass;
            Measured(m);
        }
        return AllPassed() ? PlanFailure::None : PlanFailure::Limit;
    }

    PlanFailure Range(const PlanStep& step) {
        clsSettings& s = *services().settings;
        // The transceiver settings are captured at entry and restored on every exit.
        const auto restore = qScopeGuard([&s, pkb = s.IsPKBTcvrTest(), channel = s.TcvrPKBChannel(),
                                          tat = s.TargetTAT(), repeat = s.RepeatTcvrTest()] {
            s.setIsPKBTcvrTest(pkb);
            s.setTcvrPKBChannel(channel);
            s.setTargetTAT(tat);
            s.setRepeatTcvrTest(repeat);
        });
        const int channel = int(Number(step, "channel", 1));
        const int count = int(Number(step, "count", 1));
        s.setIsPKBTcvrTest(true);
        s.setTcvrPKBChannel(int16_t(channel));
        // As choosing the channel in the window does: a channel with a TAT of its own selects it.
        const int16_t combo = clsTransceiver::TATCombo(int16_t(channel));
        // Only a combo of 0 or 1 selects a target TAT; any other value leaves the setting as it
        // was.
        if (combo == 0 || combo == 1)
            s.setTargetTAT(combo);
        s.setRepeatTcvrTest(false);
        RangeView view(r.m_view.StepView());
        TransceiverSequence seq(view, r.m_objects);
        r.m_cancelStep = [&seq] { seq.Cancel(); };
        const auto forget = qScopeGuard([this] { r.m_cancelStep = nullptr; });
        PlanFailure failure = PlanFailure::None;
        // A cancel stops the loop before the next range. A value counts only if this run added a
        // log entry that ranged and gave metres.
        for (int i = 1; i <= count && !r.m_cancelled; ++i) {
            const qsizetype logged = seq.Log().size();
            const TcvrResult result = seq.Start();
            std::optional<double> metres;
            if (seq.Log().size() > logged && seq.Log().last().ranged && seq.Log().last().metres)
                metres = double(seq.Log().last().range);
            Measured(Limited(QStringLiteral("range #%1").arg(i), metres, QStringLiteral("m"),
                             Number(step, "min", 0), Number(step, "max", 0)));
            if (result == TcvrResult::Cancelled)
                return PlanFailure::Cancelled;
            // A firmware result ends the step at once as a link fault. The first other failure is
            // noted, and the remaining ranges still run.
            if (result == TcvrResult::Firmware) {
                m_note = view.m_lines.value(view.m_lines.size() - 1);
                return PlanFailure::Link;
            }
            if (result != TcvrResult::Ok && failure == PlanFailure::None) {
                m_note = view.m_lines.value(view.m_lines.size() - 1);
                failure = PlanFailure::Rejected;
            }
        }
        if (failure != PlanFailure::None)
            return failure;
        return AllPassed() ? PlanFailure::None : PlanFailure::Limit;
    }

    // No answer is recorded as null with the note "nobody answered". Both that and "no" fail as
    // Declined.
    PlanFailure Prompt(const PlanStep& step) {
        const std::optional<bool> yes = r.m_view.AskPrompt(step.name, Arg(step, "text"));
        PlanMeasurement m;
        m.name = QStringLiteral("confirmed");
        m.value = !yes ? QJsonValue() : QJsonValue(*yes ? "yes" : "no");
        m.expected = QStringLiteral("yes");
        m.pass = yes.value_or(false);
        Measured(m);
        if (!yes)
            m_note = QStringLiteral("nobody answered");
        return m.pass ? PlanFailure::None : PlanFailure::Declined;
    }

    PlanRunner& r;
    const TestPlan& m_plan;
    int m_index = 0;
};

// ---- the runner -----------------------------------------------------------------------------

PlanRunner::PlanRunner(PlanView& view, ProgramObjects& objects, MainSequence& main,
                       NavigationEntry& navigation)
    : m_view(view), m_objects(objects), m_main(main), m_navigation(navigation) {}

PlanRunner::~PlanRunner() = default;

double PlanRunner::ExpectedSeconds(const PlanStep& step) {
    // Each command waits the prescribed pause (DelayBetweenCmds) and then about a third of a
    // second on the wire; the counts are those of the sequences each kind runs.
    const clsSettings* settings = services().settings;
    // For example, DelayBetweenCmds 1.5 gives 1.85 s per command. Without settings, 1.5 is
    // assumed.
    const double command = (settings ? double(settings->DelayBetweenCmds()) : 1.5) + 0.35;
    const QString& k = step.kind;
    // Only an explicit "channels" array counts, at least one channel, and a rate below 0.5 counts
    // as 0.5. For example, 3 channels, count 2 and rate 2 with 1.85 s commands give 7.4 + 1.5 + 12
    // = 20.9 s.
    if (k == QLatin1String("chantest")) {
        const int channels =
            std::max(1, int(step.args.value(QLatin1String("channels")).toArray().size()));
        const double rate = Number(step, "rate", 1);
        const double count = Number(step, "count", 1);
        // The unit's timing and channel set over the serial link, the Tonebox set up, the
        // first interrogation half a second after, then one a rate.
        return 4 * command + 1.5 + channels * count * std::max(rate, 0.5);
    }
    if (k == QLatin1String("identify"))
        return 17 * command; // Get Status
    if (k == QLatin1String("voltage"))
        return 4 * command;
    if (k == QLatin1String("range"))
        return Number(step, "count", 1) * (command + 3.0);
    if (k == QLatin1String("configure"))
        return 20 * command;
    if (k == QLatin1String("firmware"))
        return 3 * command;
    if (k == QLatin1String("prompt"))
        return 0;
    return 3 * command;
}

// Gives -1 when no step failed; Run's summary names the step this finds.
int PlanRunner::FirstFailure() const {
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_steps.at(i).state == PlanStepState::Fail)
            return i;
    return -1;
}

// Checks without talking to the unit and gathers every problem instead of stopping at the first. A
// file member a step does not give yields an empty path and is not checked.
QStringList PlanRunner::CheckBeforeRun(const TestPlan& plan) const {
    QStringList problems;
    for (int i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps.at(i);
        const QString label = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step.name);
        for (const char* member : {"file", "list"}) {
            const QString file = PlanFile::StepFile(plan, step, QLatin1String(member));
            if (!file.isEmpty() && !QFileInfo(file).isFile())
                problems << label + QStringLiteral(": \"%1\" names %2, which is not a file")
                                        .arg(QLatin1String(member), file);
        }
        if (step.kind == QLatin1String("configure")) {
            const QString file = PlanFile::StepFile(plan, step, QStringLiteral("file"));
            if (QFileInfo(file).isFile()) {
                const ConfigFileRead read = ConfigFile::ReadFile(file);
                for (const QString& line : read.Lines(file))
                    problems << label + QStringLiteral(": ") + line;
            }
        }
        if (step.kind == QLatin1String("firmware") && !m_downloadAllowed)
            problems << label + QStringLiteral(": a firmware step needs the download password");
        if (step.kind == QLatin1String("chantest") && step.args.contains(QLatin1String("depth")) &&
            !services().settings->DisplayDepth())
            problems << label + QStringLiteral(": a depth limit in metres needs the depth shown in "
                                               "metres (DisplayDepth in the settings)");
    }
    return problems;
}

// Uses the firmware already identified. The unit's timing is read over the link only when the plan
// has a channel test. If the timing cannot be read, the rates go unchecked and only the capability
// problems are returned.
QStringList PlanRunner::CheckForUnit(const TestPlan& plan) {
    QStringList problems;
    const int16_t fw = m_objects.firmware.FWVersion();
    const QString firmware = m_objects.firmware.Caption();
    bool chantest = false;
    for (int i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps.at(i);
        const QString label = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step.name);
        if (step.kind == QLatin1String("voltage") && !Supports(Capability::BatteryVoltage, fw))
            problems << label +
                            QStringLiteral(": %1 does not give its battery voltage").arg(firmware);
        if (step.kind == QLatin1String("range") && !Supports(Capability::TransceiverRange, fw))
            problems << label + QStringLiteral(": %1 does not range to a target").arg(firmware);
        chantest = chantest || step.kind == QLatin1String("chantest");
    }
    if (!chantest)
        return problems;
    CommandSequence seq(m_view.StepView(), QStringLiteral("Production Test"));
    CommandSequence::BusyScope busy(seq);
    const std::optional<UnitTiming> timing = UnitTimingOf(seq, m_objects, TimingFrom::Unit);
    if (!timing)
        return problems;
    for (int i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps.at(i);
        if (step.kind != QLatin1String("chantest"))
            continue;
        // A step without "rate" is checked against the rate in the settings. The suggested rate is
        // rounded up to whole seconds, so a shortest rate of 2.3 suggests 3.
        const double rate =
            Number(step, "rate", double(services().settings->ToneboxInterrogationRate()));
        if (timing->Allows(rate))
            continue;
        problems << QStringLiteral("step %1 (%2): the interrogation rate (%3 s) is shorter than "
                                   "the transponder's blocking period (%4 s) plus its "
                                   "turn-around time (%5 ms): the transponder will not hear "
                                   "every interrogation. Set \"rate\" to %6 or more.")
                        .arg(i + 1)
                        .arg(step.name, Num(rate), Num(timing->blockSeconds), Num(timing->tatMs))
                        .arg(int(std::ceil(timing->ShortestRate())));
    }
    return problems;
}

// An empty note keeps the step's earlier note.
void PlanRunner::SetState(int index, PlanStepState state, const QString& note) {
    PlanStepResult& step = m_steps[index];
    step.state = state;
    if (!note.isEmpty())
        step.note = note;
    m_view.StepChanged(index, step);
}

// The view is passed the copy stored in the step's list.
void PlanRunner::Measured(int index, PlanMeasurement measurement) {
    m_steps[index].measurements << measurement;
    m_view.MeasurementTaken(index, m_steps[index].measurements.last());
}

PlanEstimate PlanRunner::Estimate() const {
    // The steps that have run say how this bench keeps to the estimates: the steps to come are
    // scaled by what the finished ones took against what they were expected to.
    double finished = 0;
    double finishedExpected = 0;
    for (int i = 0; i < m_steps.size(); ++i) {
        const PlanStepState s = m_steps.at(i).state;
        if (s == PlanStepState::Pass || s == PlanStepState::Fail) {
            finished += m_steps.at(i).seconds;
            finishedExpected += m_expected.at(i);
        }
    }
    // Pace is used only once over a second of expected time has finished, clamped to 0.5 to 4. For
    // example, finished steps taking 30 s against an expected 20 give a pace of 1.5, so a waiting
    // step expected at 10 s counts 15.
    const double pace =
        finishedExpected > 1.0 ? std::clamp(finished / finishedExpected, 0.5, 4.0) : 1.0;
    PlanEstimate estimate;
    double done = 0;
    double left = 0;
    for (int i = 0; i < m_steps.size(); ++i) {
        const PlanStepState s = m_steps.at(i).state;
        if (s == PlanStepState::Waiting) {
            left += pace * m_expected.at(i);
        } else if (s == PlanStepState::Running) {
            const double spent = m_stepClock.elapsed() / 1000.0;
            done += spent;
            left += std::max(0.0, pace * m_expected.at(i) - spent);
            // A running step counts as overrun once it has taken more than half a second past its
            // scaled estimate.
            estimate.overrun = spent > pace * m_expected.at(i) + 0.5;
        } else {
            done += m_steps.at(i).seconds;
        }
    }
    // With nothing done and nothing left the fraction is 1.
    estimate.fraction = done + left > 0 ? done / (done + left) : 1.0;
    estimate.secondsLeft = left;
    return estimate;
}

void PlanRunner::Progress() {
    const PlanEstimate estimate = Estimate();
    m_view.ShowPlanProgress(estimate.fraction, estimate.secondsLeft);
}

void PlanRunner::Cancel() {
    // The flag is set first so that every loop sees it, then the running step's own hook is called
    // and the main sequence is cancelled.
    m_cancelled = true;
    if (m_cancelStep)
        m_cancelStep();
    m_main.Cancel();
}

PlanOutcome PlanRunner::Run(const TestPlan& plan) {
    m_cancelled = false;
    m_unitKnown = false;
    m_problems.clear();
    m_steps.clear();
    m_expected.clear();
    for (const PlanStep& step : plan.steps) {
        PlanStepResult result;
        result.name = step.name;
        result.kind = step.kind;
        m_steps << result;
        m_expected << ExpectedSeconds(step);
    }
    // The record is written by finish on every way out of the run, including a rethrown fault.
    Operation record(QStringLiteral("plan"));
    record.details()["plan"] = plan.name;
    record.details()["version"] = plan.version;
    record.details()["file"] = m_planFile;
    m_running = true;
    const auto idle = qScopeGuard([this] { m_running = false; });

    // Only numeric values become record measurements. The verdict detail is "pass" only for Pass,
    // so cancelled and refused runs read "fail" there, while finish gets the outcome's own name.
    auto finish = [&](PlanOutcome outcome) {
        QJsonArray steps;
        for (const PlanStepResult& s : m_steps) {
            steps.append(s.Json());
            for (const PlanMeasurement& m : s.measurements)
                if (m.value.isDouble()) {
                    // As the step reports it (a missing limit is null), named by its step.
                    QJsonObject measured = m.Json();
                    measured["name"] = s.name + QStringLiteral(": ") + m.name;
                    record.addMeasurement(measured);
                }
        }
        record.details()["steps"] = steps;
        record.details()["verdict"] =
            outcome == PlanOutcome::Pass ? QStringLiteral("pass") : QStringLiteral("fail");
        if (!m_problems.isEmpty())
            record.details()["problems"] = QJsonArray::fromStringList(m_problems);
        const int failed = FirstFailure();
        record.setSummary(
            QStringLiteral("%1 (version %2): %3%4")
                .arg(plan.name)
                .arg(plan.version)
                .arg(PlanOutcomeName(outcome).toUpper())
                .arg(failed >= 0 ? QStringLiteral(" at ") + m_steps.at(failed).name : QString()));
        record.finish(PlanOutcomeName(outcome));
        return outcome;
    };
    // Only steps still Waiting are marked; finished steps keep their state.
    auto skipRest = [&](int from, const QString& why) {
        for (int i = from; i < m_steps.size(); ++i)
            if (m_steps.at(i).state == PlanStepState::Waiting)
                SetState(i, PlanStepState::Skipped, why);
    };
    // Every step is shown as Waiting before the checks, so a refusal still shows the whole plan.
    for (int i = 0; i < m_steps.size(); ++i)
        m_view.StepChanged(i, m_steps.at(i));

    m_problems = CheckBeforeRun(plan);
    if (!m_problems.isEmpty()) {
        skipRest(0, QStringLiteral("the plan was refused"));
        return finish(PlanOutcome::Refused);
    }
    StepRunner steps(*this, plan);
    bool failed = false;
    int i = 0;
    try {
        for (; i < m_steps.size(); ++i) {
            if (m_cancelled)
                break;
            const PlanStep& step = plan.steps.at(i);
            m_stepClock.start();
            SetState(i, PlanStepState::Running);
            Progress();
            steps.m_note.clear();
            PlanFailure failure = PlanFailure::None;
            // What the unit allows is checked once it is known, before the first step that
            // talks to it.
            if (!m_unitKnown && step.kind != QLatin1String("prompt")) {
                if (!steps.IdentifyUnit()) {
                    failure = m_cancelled ? PlanFailure::Cancelled : PlanFailure::Link;
                    steps.m_note = QStringLiteral("the unit was not identified");
                } else {
                    m_unitKnown = true;
                    m_problems = CheckForUnit(plan);
                    if (!m_problems.isEmpty()) {
                        // On refusal the step that would have run is shown as Skipped with the
                        // problems, and every step after it is skipped too.
                        m_steps[i].seconds = m_stepClock.elapsed() / 1000.0;
                        SetState(i, PlanStepState::Skipped, m_problems.join(QLatin1Char(' ')));
                        skipRest(i, QStringLiteral("the plan was refused for this unit"));
                        return finish(PlanOutcome::Refused);
                    }
                }
            }
            if (failure == PlanFailure::None)
                failure = steps.Run(i, step);
            // A passing firmware step clears m_unitKnown, so the plan is checked again against the
            // new firmware here. On refusal the firmware step itself keeps its pass.
            if (step.kind == QLatin1String("firmware") && !m_unitKnown &&
                failure == PlanFailure::None) {
                // New firmware may allow other steps.
                m_unitKnown = true;
                m_problems = CheckForUnit(plan);
                if (!m_problems.isEmpty()) {
                    m_steps[i].seconds = m_stepClock.elapsed() / 1000.0;
                    SetState(i, PlanStepState::Pass, steps.m_note);
                    skipRest(i + 1, QStringLiteral("the plan was refused for this unit"));
                    return finish(PlanOutcome::Refused);
                }
            }
            // A cancel during a step that still passed makes it Cancelled; a prompt keeps its
            // answer.
            if (m_cancelled && failure == PlanFailure::None && step.kind != QLatin1String("prompt"))
                failure = PlanFailure::Cancelled;
            m_steps[i].failure = failure;
            m_steps[i].seconds = m_stepClock.elapsed() / 1000.0;
            SetState(i, failure == PlanFailure::None ? PlanStepState::Pass : PlanStepState::Fail,
                     failure == PlanFailure::Cancelled ? QStringLiteral("cancelled")
                                                       : steps.m_note);
            Progress();
            if (failure != PlanFailure::None) {
                failed = failed || failure != PlanFailure::Cancelled;
                // After a stop the index moves past this step, so skipRest starts at the next one.
                if (step.stopOnFail || failure == PlanFailure::Cancelled) {
                    ++i;
                    break;
                }
            }
        }
    } catch (...) {
        // A question nobody could answer ends the run: the record says how far it came.
        if (i < m_steps.size()) {
            m_steps[i].failure = PlanFailure::Declined;
            SetState(i, PlanStepState::Fail, QStringLiteral("a question was not answered"));
        }
        skipRest(i + 1, QStringLiteral("the plan stopped"));
        finish(PlanOutcome::Fail);
        throw;
    }
    skipRest(i, m_cancelled ? QStringLiteral("cancelled") : QStringLiteral("the plan stopped"));
    m_view.ShowPlanProgress(1.0, 0);
    // A cancel takes priority over earlier failures. Otherwise only failures other than
    // cancellation make the run Fail.
    if (m_cancelled)
        return finish(PlanOutcome::Cancelled);
    return finish(failed ? PlanOutcome::Fail : PlanOutcome::Pass);
}
