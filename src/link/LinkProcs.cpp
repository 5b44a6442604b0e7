/*
 * Holds the transponder link's free procedures, each taking the port, settings and clock from the
 * shared services at call time. OpenTpdrCommPort reopens the port with one of two line settings,
 * InitialiseTpdr writes the initialise frame byte by byte, and Delay pauses through ReplyWait.
 * Faults are caught inside each procedure; those that CommsErrorDecision marks LeaveQuietly are
 * not reported.
 */
#include "link/LinkProcs.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/ErrorHandler.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "link/ReplyWait.h"

#include <algorithm>
#include <cmath>

int16_t OpenTpdrCommPort(int16_t mode) {
    try {
        SerialPort* port = services().tpdrPort;
        const clsSettings* settings = services().settings;
        if (!port)
            throw AppError(ErrNo::InvalidPortNumber, QStringLiteral("No transponder port"));
        if (!settings)
            throw AppError(ErrNo::InvalidPropertyValue, QStringLiteral("No settings"));
        // The port is closed first because setPortNumber throws while the port is open.
        if (port->isOpen())
            port->close();
        port->setPortNumber(settings->TpdrComPort());
        // Mode 0 uses the normal line settings; any other mode uses the download settings.
        const QString text = mode == 0 ? settings->sTpdrComPortBaud() + QLatin1Char(',') +
                                             settings->sTpdrComPortBits()
                                       : settings->sTpdrDownLoadComPortBaud() + QLatin1Char(',') +
                                             settings->sTpdrDownLoadComPortBits();
        port->setSettings(text);
        (void)port->settings(); // read back once: a port that refuses them fails here
        port->open();
        return 0;
    } catch (const AppError& e) {
        // Returns 3 for a fault left quiet and 4 for one that was reported.
        if (CommsErrorDecision(e) == Decision::LeaveQuietly)
            return 3;
        ReportError(e.number, e.description, QStringLiteral("OpenTpdrCommPort (CommonProcs)"));
        return 4;
    }
}

void InitialiseTpdr() {
    // The explicit length keeps the four zero bytes, which construction from a C string would cut
    // off at the first NUL.
    static const QByteArray frame("!I\0\0\0\0", 6);
    try {
        SerialPort* port = services().tpdrPort;
        if (!port)
            throw AppError(ErrNo::DeviceNotOpen, QStringLiteral("No transponder port"));
        for (const char c : frame)
            port->write(QByteArray(1, c));
        if (IOListActive && services().trace)
            services().trace->IO_Command(QStringLiteral("!I|00|00|00|00|"));
    } catch (const AppError& e) {
        if (CommsErrorDecision(e) != Decision::LeaveQuietly)
            ReportError(e.number, e.description,
                        QStringLiteral("InitialiseTpdrErrorHandler (CommonProcs)"));
    }
}

void Delay(float seconds) {
    // Without a clock there is no pause. A period of 0 raises no progress events, and with no port
    // the wait serves the event loop.
    if (Clock* clock = services().clock)
        ReplyWait(*clock).run(seconds, 0.0f);
}
