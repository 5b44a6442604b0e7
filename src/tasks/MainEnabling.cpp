#include "tasks/MainEnabling.h"

namespace {

const QStringList kControls = {
    // menus
    "mnuSetup", "mnuComms", "mnuSetupUsermode", "mnuDiagnostics", "mnuPing", "mnuFreqTest",
    "mnuDepthTest", "mnuToneboxParams", "mnuTransceiver", "mnuCommands", "mnuDiagnosticsTankTest",
    "mnuDiagnosticsReset", "mnuDiagnosticsInitialise", "mnuDiagnosticsIO", "mnuCalibration",
    "mnuCalChanSelectors", "mnuAbout",
    // status and voltage
    "fraStatus", "cmdStatus", "cmdDepth", "fraVoltage", "cmdVoltage", "cmdBattLife",
    // navigation
    "fraChanScheme", "fraReplyType", "fraNavScheme0", "fraNavScheme1", "fraNavScheme2",
    "fraNavScheme3", "fraNavScheme4", "cboProgrammedChan", "cboDualModeChan", "cboHPRChan",
    "txtAddress", "cboVendrakosIntChan", "cboVendrakosReplyChan",
    // buttons
    "cmdRead", "cmdSet", "cmdSettings", "cmdQuickset", "cmdRelease", "cmdDownload", "cmdExit",
    "cmdCancel"};

const QStringList kCommands = {"mnuComms",
                               "mnuPing",
                               "mnuFreqTest",
                               "mnuDepthTest",
                               "mnuToneboxParams",
                               "mnuTransceiver",
                               "mnuCommands",
                               "mnuDiagnosticsTankTest",
                               "mnuDiagnosticsReset",
                               "mnuDiagnosticsInitialise",
                               "mnuDiagnosticsIO",
                               "mnuCalChanSelectors",
                               "mnuAbout",
                               "cmdStatus",
                               "cmdDepth",
                               "cmdVoltage",
                               "cmdBattLife",
                               "cmdRead",
                               "cmdSet",
                               "cmdSettings",
                               "cmdQuickset",
                               "cmdRelease",
                               "cmdDownload"};

// Controls of the navigation display that follow the navigation-read flag.
// (txtAddress and cboVendrakosIntChan move into the frame of the scheme shown.)
const QStringList kNavFollowers = {"fraChanScheme", "fraReplyType", "cmdQuickset", "txtAddress",
                                   "cboVendrakosIntChan"};

} // namespace

const QStringList& MainControlNames() {
    return kControls;
}
const QStringList& MainCommandNames() {
    return kCommands;
}

QMap<QString, ControlState> DecideEnabling(const EnablingInput& in) {
    QMap<QString, ControlState> s;
    for (const QString& name : kControls)
        s[name] = ControlState{false, true};
    auto enable = [&s](const QString& name, bool on = true) { s[name].enabled = on; };

    if (in.busy) {
        // Only the cancel button answers while a command runs.
        enable("cmdCancel");
        s["cmdExit"].visible = false;
    } else {
        s["cmdCancel"].visible = false;
        if (in.fwVersion == 0) {
            for (const char* name :
                 {"mnuSetup", "mnuComms", "mnuAbout", "fraStatus", "cmdStatus", "cmdDownload",
                  "cmdExit", "mnuDiagnostics", "mnuDiagnosticsInitialise", "mnuDiagnosticsReset"})
                enable(name);
        } else {
            for (const QString& name : kControls)
                if (name != "cmdCancel")
                    enable(name);
            enable("cmdRelease", in.releaseFitted);
            enable("mnuTransceiver", in.transceiverEnabled);
            // A window none of whose actions the unit supports is not offered.
            enable("mnuCommands", in.commandsEnabled);
            enable("cmdBattLife", in.battLifeEnabled);
        }
        enable("cmdDepth", in.depthEnabled);
        enable("mnuDepthTest", in.depthEnabled);

        // Navigation display: its controls follow the navigation read.
        if (in.fwVersion != 0) {
            for (const QString& name : kNavFollowers)
                enable(name, in.navigationRead);
            for (int i = 0; i <= 4; ++i)
                enable(QString("fraNavScheme%1").arg(i), in.navigationRead);
            // The quick-set presets are spanwave settings.
            enable("cmdQuickset", in.navigationRead && in.spanwaveEnabled);
            enable("cboProgrammedChan", in.navigationRead && in.programmedChanEnabled);
            enable("cboDualModeChan", in.navigationRead && in.dualModeChanEnabled);
            enable("cmdSet", in.navigationRead && in.navScheme != 4);
        }
        // Every command that talks to the transponder needs its port: with "Not Used" the
        // values of the last unit stay on show, but nothing can be read or written.
        if (in.tpdrComPort == 0) {
            for (const char* name : {"cmdStatus", "cmdDownload", "cmdRead", "cmdSet", "cmdVoltage",
                                     "cmdBattLife", "cmdSettings", "cmdQuickset", "cmdDepth",
                                     "cmdRelease", "mnuDiagnosticsInitialise",
                                     "mnuDiagnosticsReset", "mnuTransceiver", "mnuCommands"})
                enable(name, false);
        }
    }

    // Only the frame of the current navigation scheme is shown, busy or idle.
    for (int i = 0; i <= 4; ++i)
        s[QString("fraNavScheme%1").arg(i)].visible = (i == in.navScheme);

    // Engineering menus, refreshed last.
    s["mnuSetupUsermode"] = ControlState{in.engineering && !in.busy, in.engineering};
    s["mnuDiagnosticsIO"] = ControlState{in.engineering && !in.busy, in.engineering};
    s["mnuDiagnosticsTankTest"].visible = in.engineering;
    if (!in.busy)
        enable("mnuCalChanSelectors", in.engineering);

    // Commands whose windows this build does not provide yet stay disabled.
    for (const QString& name : kCommands)
        if (!in.available.contains(name))
            enable(name, false);
    return s;
}
