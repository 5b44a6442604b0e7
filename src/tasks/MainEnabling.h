#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

// Which controls of the main window are enabled and shown, decided from the window's state.
// Keys are the controls' object names.
struct ControlState {
    bool enabled = false;
    bool visible = true;
    bool operator==(const ControlState&) const = default;
};

struct EnablingInput {
    bool busy = false;
    int16_t fwVersion = 0;
    bool engineering = false;
    bool depthEnabled = false;
    bool navigationRead = false;
    int32_t tpdrComPort = 0;
    bool releaseFitted = false;      // the release class accepts the type number
    bool transceiverEnabled = false; // the transceiver class accepts the firmware
    int16_t navScheme = 0;           // the navigation frame shown (0 to 4)
    bool programmedChanEnabled = false;
    bool dualModeChanEnabled = false;
    // The unit's firmware has the spanwave parameters (Quickset Spanwave).
    bool spanwaveEnabled = false;
    // The unit can send at least one remote command or interrogation (Commands...).
    bool commandsEnabled = false;
    // The unit's battery life can be measured, by its firmware or its battery type.
    bool battLifeEnabled = false;
    // Commands whose windows or sequences this build provides; the others stay disabled.
    QSet<QString> available;
};

// Every control that the enabling decides, in window order.
const QStringList& MainControlNames();
// Commands that depend on a window or sequence (see EnablingInput::available).
const QStringList& MainCommandNames();

QMap<QString, ControlState> DecideEnabling(const EnablingInput& in);
