/*
 * Runs the serial port window's rules without its widgets. Open saves the port numbers, times,
 * baud rate and open states. It then frees the Tonebox port and probes COM1 to COM16 by opening
 * and closing the transponder port control on each number. The window reads the entry lists and
 * selections from here and checks each time box as it is left. It finishes through Accept or
 * Cancel, then MayClose. Cancel and the close box go through RestorePorts, which puts both
 * controls back on their saved numbers and open states; the settings, both ports and the prompter
 * are all reached through services().
 */
#include "config/ComPortsLogic.h"

#include "config/PortMap.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/SerialPort.h"
#include "core/Services.h"

#include <cstdlib>
#include <utility>

namespace {

// These float limits only feed display text (tool tips and refusal messages); the actual range
// checks in TimeValue use the double constants below.
struct TimeLimits {
    float min;
    float max;
};
constexpr TimeLimits kTelemWaitLimits{0.1f, 10.0f};
constexpr TimeLimits kDelayLimits{0.0f, 5.0f};
// Limits compared as the operator typed them (0.1 as a double, not as the nearest float).
constexpr double kTelemWaitMin = 0.1;
constexpr double kTelemWaitMax = 10.0;
constexpr double kDelayMin = 0.0;
constexpr double kDelayMax = 5.0;

// These rates are always offered; BaudEntries appends the saved rate after them when it is neither
// of these.
const int32_t kBaudEntries[] = {1200, 19200};

// The link opens the port; the program session installs it as a service.
int16_t ReopenTpdrPort() {
    // Without an installed opener this gives 4, and MayClose treats that like any nonzero result:
    // the window stays open.
    const auto& open = services().openTpdrPort;
    return open ? open(0) : int16_t(4);
}

// Dereferenced without a check, so the settings service must be installed before any method here
// runs.
clsSettings& settings() {
    return *services().settings;
}

// Builds caption + minimum + " - " + maximum + " Seconds)"; the caller's caption supplies the
// opening parenthesis.
QString limitsToolTip(const char* caption, TimeLimits limits) {
    return QString::fromLatin1(caption) + ComPortsLogic::TimeText(limits.min) +
           QStringLiteral(" - ") + ComPortsLogic::TimeText(limits.max) +
           QStringLiteral(" Seconds)");
}

// The device is added only when PortMap gives one that differs from the COMn name ignoring case,
// e.g. COM3 mapped to /dev/ttyUSB0 shows "COM3 (/dev/ttyUSB0)", while a device "com3" shows just
// "COM3".
QString portText(int n) {
    const QString name = QStringLiteral("COM%1").arg(n);
    const QString device = PortMap::instance().deviceFor(n);
    if (device.isEmpty() || device.compare(name, Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(" (") + device + QLatin1Char(')');
}

} // namespace

// Everything Cancel and RestorePorts need is saved before any port is touched, because the scan
// below reuses the transponder port control and changes both its number and its open state.
bool ComPortsLogic::Open() {
    const clsSettings& s = settings();
    SerialPort* tpdr = services().tpdrPort;
    SerialPort* tonebox = services().toneboxPort;
    m_savedTpdrPort = s.TpdrComPort();
    m_savedToneboxPort = s.ToneboxComPort();
    m_savedTelemWait = s.TpdrTelemWait();
    m_savedDelay = s.DelayBetweenCmds();
    // The baud setting is stored as text; only its leading number is kept, and BaudEntries,
    // BaudSelection and Cancel all work from this integer.
    m_savedBaud = static_cast<int32_t>(LeadingNumericValue(s.sTpdrComPortBaud()));
    // A missing port control counts as closed, so RestorePorts never tries to reopen it.
    m_savedToneboxOpen = tonebox && tonebox->isOpen();
    m_savedTpdrOpen = tpdr && tpdr->isOpen();

    // The Tonebox's port must be free to be found by the scan.
    if (m_savedToneboxOpen) {
        try {
            tonebox->close();
        } catch (const AppError&) {
            // A port that will not close is simply not found by the scan.
        }
    }

    // The list is rebuilt on each Open, so it holds only ports that open now; entry 0 is always
    // "Not Used" with port 0, which IndexOfPort falls back to.
    m_entries.clear();
    m_entries.append({QStringLiteral("Not Used"), 0});
    // Each number is probed through the transponder port control, and any number whose open throws
    // is left out of both lists.
    for (int n = FirstPort; n <= LastPort; ++n) {
        if (PortOpens(n))
            m_entries.append({portText(n), n});
    }
    // Only the "Not Used" entry is left, so the scan found nothing.
    if (m_entries.size() == 1) {
        services().prompter->message(QStringLiteral(VUZ_TITLE),
                                     QStringLiteral("No Available Serial Ports Found."),
                                     MsgButtons::Ok, MsgIcon::Critical);
        // The operator is here to mend the ports: the program stays, with the transponder
        // port "Not Used" until a port turns up.
        RestorePorts(QStringLiteral("Form_Load (frmComPorts)"));
        // After the saved state is put back, the setting becomes "Not Used" and the port is then
        // closed, the same state MayClose keeps for a "Not Used" transponder port.
        settings().setTpdrComPort(0);
        if (tpdr && tpdr->isOpen()) {
            try {
                tpdr->close();
            } catch (const AppError&) {
                // Closing a port that is already unusable has nothing to report.
            }
        }
        return false;
    }
    return true;
}

// On success the control is left closed on port n, not on its saved number, which is why callers
// must later restore it; with no transponder control nothing is listed.
bool ComPortsLogic::PortOpens(int n) {
    SerialPort* port = services().tpdrPort;
    if (!port)
        return false;
    try {
        // An open control is closed first so its number can be changed.
        if (port->isOpen())
            port->close();
        port->setPortNumber(n);
        port->open();
        port->close();
        return true;
    } catch (const AppError&) {
        // Missing, busy or refused: the port is just not offered.
        return false;
    }
}

// This is a linear search of the scan result; a saved port that no longer opens maps to 0, so the
// list shows "Not Used" rather than selecting nothing.
int ComPortsLogic::IndexOfPort(int32_t port) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).port == port)
            return i;
    }
    return 0;
}

// With a saved rate of 9600 the list is 1200, 19200, 9600; with 19200 it stays 1200, 19200.
QStringList ComPortsLogic::BaudEntries() const {
    QStringList list;
    bool listed = false;
    for (const int32_t baud : kBaudEntries) {
        list << QString::number(baud);
        listed = listed || baud == m_savedBaud;
    }
    if (!listed)
        list << QString::number(m_savedBaud);
    return list;
}

int ComPortsLogic::BaudSelection() const {
    // BaudEntries always contains the saved rate's text, so the index found here is never -1.
    return static_cast<int>(BaudEntries().indexOf(QString::number(m_savedBaud)));
}

QString ComPortsLogic::TimeText(float seconds) {
    return AddLeadingZero(SingleToText(seconds));
}

// These texts read the live setting, not the copy saved by Open, so a value ValidateTime has just
// stored shows at once.
QString ComPortsLogic::TelemWaitText() const {
    return TimeText(settings().TpdrTelemWait());
}

QString ComPortsLogic::DelayText() const {
    return TimeText(settings().DelayBetweenCmds());
}

QString ComPortsLogic::TelemWaitToolTip() {
    return limitsToolTip("Transponder Serial Communications Wait (", kTelemWaitLimits);
}

QString ComPortsLogic::DelayToolTip() {
    return limitsToolTip("Delay between commands (", kDelayLimits);
}

QString ComPortsLogic::TpdrPortToolTip() {
    // Without an installed port control the tool tip is empty.
    return services().tpdrPort ? services().tpdrPort->settings() : QString();
}

QString ComPortsLogic::ToneboxPortToolTip() {
    return services().toneboxPort ? services().toneboxPort->settings() : QString();
}

// The parsed double is checked against double limits before being narrowed to float, so a typed
// 0.1 passes even though 0.1f is slightly above 0.1 as a double.
std::optional<float> ComPortsLogic::TimeValue(TimeBox box, const QString& text) {
    if (!IsNumericText(text))
        return std::nullopt;
    const double value = LeadingNumericValue(text);
    const bool wait = box == TimeBox::TelemWait;
    const double min = wait ? kTelemWaitMin : kDelayMin;
    const double max = wait ? kTelemWaitMax : kDelayMax;
    // Written as a negated test so that a NaN, which fails every comparison, is refused too.
    if (!(value >= min && value <= max))
        return std::nullopt;
    return static_cast<float>(value);
}

// The quoted text is trimmed, and the value "still in force" comes from the live setting, e.g.
// typing " 9 " in the delay box quotes "9" and names the stored delay.
QString ComPortsLogic::RefusalText(TimeBox box, const QString& text) const {
    const bool wait = box == TimeBox::TelemWait;
    const TimeLimits limits = wait ? kTelemWaitLimits : kDelayLimits;
    return QStringLiteral("%1: \"%2\" is not taken. Type a number of seconds from %3 to %4; "
                          "%5 s is still in force.")
        .arg(wait ? QStringLiteral("Serial Communications Wait")
                  : QStringLiteral("Delay between commands"),
             text.trimmed(), TimeText(limits.min), TimeText(limits.max),
             wait ? TimeText(settings().TpdrTelemWait()) : TimeText(settings().DelayBetweenCmds()));
}

void ComPortsLogic::Refuse(TimeBox box, const QString& text) {
    // With no prompter the warning is skipped, but the caller's refusal still stands.
    if (Prompter* prompter = services().prompter)
        prompter->message(QStringLiteral("Serial Port Settings"), RefusalText(box, text),
                          MsgButtons::Ok, MsgIcon::Warning);
}

// A valid value is stored at once, so only Cancel, through the values saved by Open, can undo it.
bool ComPortsLogic::ValidateTime(TimeBox box, const QString& text) {
    const std::optional<float> value = TimeValue(box, text);
    if (!value) {
        Refuse(box, text);
        return false;
    }
    if (box == TimeBox::TelemWait)
        settings().setTpdrTelemWait(*value);
    else
        settings().setDelayBetweenCmds(*value);
    return true;
}

// Like ValidateTime, this writes straight to the settings; Cancel restores the saved times.
void ComPortsLogic::UseDefaults() {
    settings().setTpdrTelemWait(1.0f);
    settings().setDelayBetweenCmds(1.5f);
}

std::optional<ComPortsLogic::TimeBox> ComPortsLogic::Accept(const QString& baudText,
                                                            const QString& telemWaitText,
                                                            const QString& delayText,
                                                            int32_t tpdrPort, int32_t toneboxPort) {
    // The baud text is stored before either time is checked, so it stays stored even when a time
    // box is refused.
    clsSettings& s = settings();
    s.setsTpdrComPortBaud(baudText);
    // The download baud rate is always set to the same text as the normal one.
    s.setsTpdrDownLoadComPortBaud(baudText);

    const std::optional<float> wait = TimeValue(TimeBox::TelemWait, telemWaitText);
    if (!wait) {
        Refuse(TimeBox::TelemWait, telemWaitText);
        return TimeBox::TelemWait;
    }
    const std::optional<float> delay = TimeValue(TimeBox::DelayBetweenCmds, delayText);
    if (!delay) {
        Refuse(TimeBox::DelayBetweenCmds, delayText);
        return TimeBox::DelayBetweenCmds;
    }
    // The times and ports are stored only after both times pass, so a refused box leaves them as
    // they were.
    s.setTpdrTelemWait(*wait);
    s.setDelayBetweenCmds(*delay);

    s.setTpdrComPort(tpdrPort);
    s.setToneboxComPort(toneboxPort);
    // With "Not Used" there is nothing to open (the closing rules close the port); trying
    // would only report an invalid port number for a valid choice.
    if (tpdrPort != 0)
        ReopenTpdrPort();
    return std::nullopt;
}

// The baud rate goes back as the integer Open parsed, not as the original text, and both baud
// settings get it.
void ComPortsLogic::Cancel() {
    clsSettings& s = settings();
    s.setTpdrComPort(m_savedTpdrPort);
    s.setToneboxComPort(m_savedToneboxPort);
    s.setTpdrTelemWait(m_savedTelemWait);
    s.setDelayBetweenCmds(m_savedDelay);
    s.setsTpdrComPortBaud(QString::number(m_savedBaud));
    s.setsTpdrDownLoadComPortBaud(QString::number(m_savedBaud));
    RestorePorts(QStringLiteral("cmdCancel (frmComPorts)"));
}

// The Tonebox comes first and only its open state is restored, since nothing here changes its
// number. Each port has its own try, so a Tonebox fault is reported and the transponder is still
// restored.
void ComPortsLogic::RestorePorts(const QString& source) {
    SerialPort* port = services().toneboxPort;
    if (port && port->isOpen() != m_savedToneboxOpen) {
        try {
            if (m_savedToneboxOpen)
                port->open();
            else
                port->close();
        } catch (const AppError& e) {
            ReportPortFault(e.number, e.description, source);
        }
    }
    port = services().tpdrPort;
    if (!port)
        return;
    try {
        // A saved number of 0 ("Not Used") keeps whatever number the control has now; only its
        // open state is then restored.
        if (m_savedTpdrPort != 0 && m_savedTpdrPort != port->portNumber()) {
            if (port->isOpen())
                port->close();
            port->setPortNumber(m_savedTpdrPort);
        }
        // Compared after any renumbering, so a port closed to change its number is reopened when
        // it was open at Open time.
        if (port->isOpen() != m_savedTpdrOpen) {
            if (m_savedTpdrOpen)
                port->open();
            else
                port->close();
        }
    } catch (const AppError& e) {
        ReportPortFault(e.number, e.description, source);
    }
}

void ComPortsLogic::ReportPortFault(int32_t number, const QString& description,
                                    const QString& source) {
    // Faults that the comms error rules classify as LeaveQuietly are dropped; all others go to the
    // common error report under the caller's source name.
    if (CommsErrorDecision(number, description) != Decision::LeaveQuietly)
        ReportError(number, description, source);
}

// The order matters: "Not Used" always allows the close once the port is closed, a clash with the
// Tonebox number blocks it, an unchanged number allows it, and any other number allows it only
// when the port reopens with result 0.
bool ComPortsLogic::MayClose(CloseKind kind) {
    const clsSettings& s = settings();
    const int32_t tpdrPort = s.TpdrComPort();
    if (tpdrPort == 0) {
        SerialPort* port = services().tpdrPort;
        if (port && port->isOpen()) {
            try {
                port->close();
            } catch (const AppError& e) {
                ReportPortFault(e.number, e.description,
                                QStringLiteral("Form_QueryUnload (frmComPorts)"));
            }
        }
        return true;
    }
    // Checked after the "Not Used" case, so two "Not Used" ports never count as a clash.
    if (tpdrPort == s.ToneboxComPort()) {
        services().prompter->message(
            QStringLiteral("Identical Com Ports"),
            QStringLiteral("The Transponder and Tonebox Com Ports cannot be the same."),
            MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (tpdrPort == m_savedTpdrPort) {
        // The scan left the transponder port closed on another number: closing with the
        // close box puts both ports back as they were, or the next exchange would fail.
        if (kind == CloseKind::CloseBox)
            RestorePorts(QStringLiteral("Form_QueryUnload (frmComPorts)"));
        return true;
    }
    // A changed number must open now; any nonzero result keeps the window open.
    return ReopenTpdrPort() == 0;
}
