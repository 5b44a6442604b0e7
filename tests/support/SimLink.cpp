/*
 * Connects the program's real link to the bench simulator and runs single command exchanges over
 * it. The constructor stops at the first failure, leaving m_ready false and the reason in m_error.
 * exchange() reads its pause and reply wait from the same settings, so a test that changes them
 * sees the change on its next call.
 */
#include "support/SimLink.h"

#include "core/CommonProcs.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "link/clsTpdrComms.h"

namespace {
constexpr int kPort = 1;
constexpr float kReplyWait = 1.0f;
} // namespace

SimLink::SimLink() {
    if (!m_session.startSimulator(&m_error))
        return;
    m_session.setPrompter(&m_prompter);
    m_settings.Defaults();
    m_settings.setTpdrComPort(kPort);
    m_settings.setsTpdrComPortBaud(QStringLiteral("9600"));
    m_settings.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    m_settings.setTpdrTelemWait(kReplyWait);
    m_settings.setDelayBetweenCmds(0.0f);

    // Any nonzero open result counts as failure and is reported in the error text.
    const int16_t opened = m_session.openTpdrPort();
    if (opened != 0) {
        m_error = QStringLiteral("OpenTpdrCommPort gave %1").arg(opened);
        return;
    }
    m_ready = true;
}

SimLink::~SimLink() = default;

void SimLink::setProfile(const sim::TransponderProfile& profile) {
    simulator().setProfile(profile);
    simulator().clearFaults();
    simulator().clearReceivedFrames();
}

int16_t SimLink::exchange(const QByteArray& frame, int16_t intNumOfTxBytes, int16_t intNumOfRxBytes,
                          QByteArray* reply) {
    Delay(m_settings.DelayBetweenCmds());
    clsTpdrComms link(services().tpdrPort);
    const float wait = m_settings.TpdrTelemWait();
    // With the one-second wait set above, progress comes every 0.1 s; displayErrMsg false shows no
    // message box, so failures come back only as the returned outcome.
    const int16_t outcome =
        code(link.SendAndReceive(frame, intNumOfTxBytes, intNumOfRxBytes, wait, wait / 10.0f,
                                 ExchangeOptions{.displayErrMsg = false}));
    if (reply)
        *reply = link.TpdrReply();
    return outcome;
}
