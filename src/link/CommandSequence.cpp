#include "link/CommandSequence.h"

#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/ErrorHandler.h"
#include "core/Services.h"
#include "link/LinkProcs.h"

#include <algorithm>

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
    if (m_cancel) {
        if (m_firstFault == 0)
            m_firstFault = code(LinkOutcome::Cancelled);
        return {code(LinkOutcome::Cancelled), {}};
    }
    clsTpdrComms link(Port());
    link.PercentDone = [this](float percent, bool& cancel) { OnPercentDone(percent, cancel); };
    link.CancelRequested = [this] { return m_cancel; };
    const LinkOutcome outcome = link.SendAndReceive(command, wait, options);
    if (outcome != LinkOutcome::Complete && m_firstFault == 0)
        m_firstFault = code(outcome);
    return {code(outcome), link.TpdrReply()};
}

void CommandSequence::Initialise() {
    if (m_cancel)
        return;
    InitialiseTpdr();
    m_view.ShowStatus(QString::fromLatin1(kInitialised));
}

void CommandSequence::PauseAndInitialise() {
    Pause();
    Initialise();
}

QString CommandSequence::Source(const char* procedure) const {
    return QString::fromLatin1(procedure) + QStringLiteral(" (") + m_owner + QLatin1Char(')');
}

bool CommandSequence::Guarded(const char* procedure, const std::function<void()>& body) const {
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
    m_view.ShowProgress(std::clamp(percent, 0.0f, 1.0f));
    if (services().clock)
        services().clock->processEvents();
    cancel = m_cancel;
}
