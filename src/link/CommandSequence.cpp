/*
 * Runs the steps that every multi-step command shares. Each exchange opens a new link on the port
 * for this sequence's device, routes the link's progress and cancel through this sequence, and
 * records the first outcome that did not complete. When counting is on, between BeginSteps and
 * EndSteps, each exchange and initialise becomes one step. StartStep then estimates the seconds
 * left from the pause setting and from how long the earlier steps took. Guarded sets the procedure
 * name used to name steps and turns any thrown fault into a report with the source "procedure
 * (owner)".
 */
#include "link/CommandSequence.h"

#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/ErrorHandler.h"
#include "core/Services.h"
#include "link/LinkProcs.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const kInitialised = "Transponder initialised.";
}

CommandSequence::CommandSequence(SequenceView& view, QString owner, Device device)
    : m_view(view), m_owner(std::move(owner)), m_device(device) {}

SerialPort* CommandSequence::Port() const {
    return m_device == Device::Tonebox ? services().toneboxPort : services().tpdrPort;
}

void CommandSequence::Pause() {
    if (const clsSettings* settings = services().settings)
        Delay(settings->DelayBetweenCmds());
}

StepReply CommandSequence::Exchange(const Encoded& command, ExchangeOptions options) {
    const clsSettings* settings = services().settings;
    return Exchange(command, settings ? settings->TpdrTelemWait() : 0.0f, options);
}

StepReply CommandSequence::Exchange(const Encoded& command, float wait, ExchangeOptions options) {
    // A cancelled exchange sends nothing and counts no step; it records Cancelled only when no
    // earlier fault was kept.
    if (m_cancel) {
        if (m_firstFault == Result::Ok)
            m_firstFault = Result::Cancelled;
        return {Result::Cancelled, {}};
    }
    // The step is named by applying m_stepName to the innermost guarded procedure, or to an empty
    // string when none is running.
    if (CountingSteps())
        StartStep(m_stepName ? m_stepName(QString::fromLatin1(m_procedure ? m_procedure : ""))
                             : QString());
    clsTpdrComms link(Port());
    link.PercentDone = [this](float percent, bool& cancel) { OnPercentDone(percent, cancel); };
    link.CancelRequested = [this] { return m_cancel; };
    const LinkOutcome outcome = link.SendAndReceive(command, wait, options);
    // Only the first incomplete outcome is kept, until ForgetFault resets it.
    if (outcome != LinkOutcome::Complete && m_firstFault == Result::Ok)
        m_firstFault = ResultOf(outcome);
    return {ResultOf(outcome), link.TpdrReply()};
}

void CommandSequence::Initialise() {
    // A cancelled initialise counts no step and shows no status text.
    if (m_cancel)
        return;
    if (CountingSteps())
        StartStep(QStringLiteral("Initialise"));
    InitialiseTpdr();
    m_view.ShowStatus(QString::fromLatin1(kInitialised));
}

void CommandSequence::PauseAndInitialise() {
    Pause();
    Initialise();
}

// ---- counted steps ----------------------------------------------------------------------

QString StepProgress::text() const {
    // Step 0 is the empty progress that EndSteps shows, so it gives no text.
    if (step <= 0)
        return {};
    // The total shown is never below the current step. A command that runs past its estimate shows
    // "Step 17 of 17", not "of 16".
    QString line = QStringLiteral("Step %1 of %2").arg(step).arg(std::max(step, steps));
    if (!name.isEmpty())
        line += QStringLiteral(": ") + name;
    if (secondsLeft >= 0)
        line += QStringLiteral(", about %1 s left").arg(secondsLeft);
    return line;
}

namespace {
float Now() {
    return services().clock ? services().clock->secondsSinceMidnight() : 0.0f;
}
} // namespace

void CommandSequence::BeginSteps(int expected, std::function<QString(const QString&)> stepName) {
    // Kept at 1 or more so that CountingSteps is true even when expected is 0.
    m_expectedSteps = std::max(1, expected);
    m_step = 0;
    m_stepName = std::move(stepName);
    m_stepsStart = Now();
}

int CommandSequence::EndSteps() {
    const int taken = m_step;
    m_expectedSteps = 0;
    m_step = 0;
    m_stepName = nullptr;
    m_view.ShowStep({});
    return taken;
}

void CommandSequence::StartStep(const QString& name) {
    ++m_step;
    // Example: 16 expected steps, a 0.5 s pause, and step 5 starting 8 s after BeginSteps. perStep
    // = max(0.5, 8/4) = 2, so left = ceil(2 × 12) = 24 s, and the progress shown is 4/16.
    const int steps = std::max(m_expectedSteps, m_step);
    // Each step left costs at least the pause before it; once steps have run, what they took.
    const clsSettings* settings = services().settings;
    const float pause = settings ? std::max(0.0f, settings->DelayBetweenCmds()) : 0.0f;
    float perStep = pause;
    if (m_step > 1) {
        float elapsed = Now() - m_stepsStart;
        if (elapsed < 0.0f)
            elapsed += 24.0f * 3600.0f; // past midnight
        perStep = std::max(pause, elapsed / float(m_step - 1));
    }
    const int left = static_cast<int>(std::ceil(perStep * float(steps - m_step + 1)));
    m_view.ShowStep({m_step, steps, name, left});
    m_view.ShowProgress(float(m_step - 1) / float(steps));
}

QString CommandSequence::Source(const char* procedure) const {
    return QString::fromLatin1(procedure) + QStringLiteral(" (") + m_owner + QLatin1Char(')');
}

bool CommandSequence::Guarded(const char* procedure, const std::function<void()>& body) const {
    // The innermost procedure names the step it sends.
    struct Naming {
        const char*& current;
        const char* outer;
        // The destructor puts back the outer name, even when body throws, so nested guards restore
        // it on the way out.
        Naming(const char*& c, const char* p) : current(c), outer(c) { current = p; }
        ~Naming() { current = outer; }
    } naming(m_procedure, procedure);
    try {
        body();
        return true;
    } catch (const AppError& e) {
        Report(e, procedure);
    } catch (const std::exception& e) {
        ReportError(ErrNo::InternalError,
                    QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what())),
                    Source(procedure));
    }
    return false;
}

void CommandSequence::Report(const AppError& e, const char* procedure) const {
    ReportError(e.number, e.description, Source(procedure));
}

void CommandSequence::OnPercentDone(float percent, bool& cancel) {
    const float wait = std::clamp(percent, 0.0f, 1.0f);
    if (CountingSteps()) {
        const int steps = std::max(m_expectedSteps, m_step);
        // The reply wait fills the current step's share of the bar. For example, halfway through
        // step 3 of 10 gives (2 + 0.5)/10 = 0.25.
        m_view.ShowProgress(std::clamp((float(m_step - 1) + wait) / float(steps), 0.0f, 1.0f));
    } else {
        m_view.ShowProgress(wait);
    }
    if (services().clock)
        services().clock->processEvents();
    // Passing the flag back makes the link's wait end as soon as Cancel or Stop has been called.
    cancel = m_cancel;
}
