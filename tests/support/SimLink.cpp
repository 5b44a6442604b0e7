#include "support/SimLink.h"

#include "config/PortMap.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "link/LinkProcs.h"
#include "link/clsTpdrComms.h"

namespace {
constexpr int kPort = 1;
constexpr float kReplyWait = 1.0f;
} // namespace

SimLink::SimLink() {
    if (!m_simulator.start(&m_error))
        return;
    PortMap::instance().setOverride(kPort, m_simulator.transponderDevice());

    m_settings.Defaults();
    m_settings.setTpdrComPort(kPort);
    m_settings.setsTpdrComPortBaud(QStringLiteral("9600"));
    m_settings.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    m_settings.setTpdrTelemWait(kReplyWait);
    m_settings.setDelayBetweenCmds(0.0f);

    Services& s = services();
    s.clock = &m_clock;
    s.tpdrPort = &m_port;
    s.toneboxPort = nullptr;
    s.prompter = &m_prompter;
    s.settings = &m_settings;
    s.trace = nullptr;
    IOListActive = false;

    const int16_t opened = OpenTpdrCommPort(0);
    if (opened != 0) {
        m_error = QStringLiteral("OpenTpdrCommPort gave %1").arg(opened);
        return;
    }
    m_ready = true;
}

SimLink::~SimLink() {
    if (m_port.isOpen())
        m_port.close();
    m_simulator.stop();
    PortMap::instance().clearOverrides();
}

void SimLink::setProfile(const sim::TransponderProfile& profile) {
    m_simulator.setProfile(profile);
    m_simulator.clearFaults();
    m_simulator.clearReceivedFrames();
}

int16_t SimLink::exchange(const QByteArray& frame, int16_t intNumOfTxBytes, int16_t intNumOfRxBytes,
                          QByteArray* reply) {
    Delay(m_settings.DelayBetweenCmds());
    clsTpdrComms link(services().tpdrPort);
    const float wait = m_settings.TpdrTelemWait();
    const int16_t outcome =
        code(link.SendAndReceive(frame, intNumOfTxBytes, intNumOfRxBytes, wait, wait / 10.0f,
                                 ExchangeOptions{.displayErrMsg = false}));
    if (reply)
        *reply = link.TpdrReply();
    return outcome;
}
