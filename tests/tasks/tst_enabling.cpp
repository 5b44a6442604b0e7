/*
 * Checks DecideEnabling against the main window's controls, comparing whole sets so that any
 * control that changes state breaks a case. Idle builds an input with a port set and every command
 * available for a given firmware version. Enabled and Hidden reduce the returned name-to-state map
 * to the names that are enabled or invisible. The cases cover no firmware, busy, firmware read,
 * every gate open, engineering mode, no port, and commands held back by the available set.
 */
#include "tasks/MainEnabling.h"

#include <QtTest>

// The enabling decision of the main window, by object name.
class TstEnabling : public QObject {
    Q_OBJECT

    static QSet<QString> AllCommands() {
        const QStringList& names = MainCommandNames();
        // The list becomes a set, so a name listed twice counts once.
        return QSet<QString>(names.begin(), names.end());
    }
    // A firmware version of 0 stands for a unit not yet identified, and the port is nonzero
    // because port 0 disables every command. The other fields keep their EnablingInput defaults.
    static EnablingInput Idle(int16_t fw) {
        EnablingInput in;
        in.fwVersion = fw;
        in.tpdrComPort = 1;
        in.available = AllCommands();
        return in;
    }
    // Only names present in the map can appear, so a control DecideEnabling leaves out is counted
    // as neither enabled nor hidden.
    static QSet<QString> Enabled(const QMap<QString, ControlState>& s) {
        QSet<QString> out;
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it.value().enabled)
                out << it.key();
        return out;
    }
    static QSet<QString> Hidden(const QMap<QString, ControlState>& s) {
        QSet<QString> out;
        for (auto it = s.begin(); it != s.end(); ++it)
            if (!it.value().visible)
                out << it.key();
        return out;
    }
    static QSet<QString> AllControls() {
        const QStringList& names = MainControlNames();
        return QSet<QString>(names.begin(), names.end());
    }
    // Names the five scheme frames 0 to 4 except the one shown. For example, 3 gives frames 0, 1,
    // 2 and 4, while -1 matches no frame and gives all five.
    static const QSet<QString> NavSchemeFramesBut(int shown) {
        QSet<QString> out;
        for (int i = 0; i <= 4; ++i)
            if (i != shown)
                out << QString("fraNavScheme%1").arg(i);
        return out;
    }

private slots:
    // navScheme is left unset here, and frame 0 is the scheme frame that stays visible.
    void withoutFirmwareOnlyStatusControls() {
        const auto s = DecideEnabling(Idle(0));
        QCOMPARE(Enabled(s), (QSet<QString>{"mnuSetup", "mnuComms", "mnuAbout", "fraStatus",
                                            "cmdStatus", "cmdDownload", "cmdExit", "mnuDiagnostics",
                                            "mnuDiagnosticsInitialise", "mnuDiagnosticsReset"}));
        QCOMPARE(Hidden(s), (QSet<QString>{"cmdCancel", "mnuSetupUsermode", "mnuDiagnosticsIO",
                                           "mnuDiagnosticsTankTest"} +
                             NavSchemeFramesBut(0)));
    }

    // Engineering is set as well, to show that busy outweighs it: with either firmware value only
    // Cancel is enabled and Exit is hidden.
    void busyOnlyCancel() {
        for (int16_t fw : {int16_t(0), int16_t(411)}) {
            EnablingInput in = Idle(fw);
            in.busy = true;
            in.engineering = true;
            const auto s = DecideEnabling(in);
            QCOMPARE(Enabled(s), QSet<QString>{"cmdCancel"});
            QCOMPARE(Hidden(s), (QSet<QString>{"cmdExit"} + NavSchemeFramesBut(0)));
        }
    }

    void withFirmwareEverythingButTheGated() {
        const auto s = DecideEnabling(Idle(411));
        const QSet<QString> gated = {
            "cmdCancel", "cmdRelease", "mnuTransceiver", "cmdDepth", "mnuDepthTest",
            // windows none of whose actions the unit has
            "mnuCommands", "cmdBattLife", "mnuSetupUsermode", "mnuDiagnosticsIO",
            "mnuCalChanSelectors",
            // the navigation controls wait for a navigation read
            "fraChanScheme", "fraReplyType", "cmdQuickset", "txtAddress", "cboVendrakosIntChan",
            "cboProgrammedChan", "cboDualModeChan", "cmdSet"};
        // The result is all controls minus the gated ones minus every scheme frame, so none of the
        // five frames is enabled here, not even the visible one.
        QCOMPARE(Enabled(s), AllControls() - gated - NavSchemeFramesBut(-1));
        QVERIFY(Hidden(s).contains("cmdCancel"));
        QVERIFY(!Hidden(s).contains("cmdExit"));
    }

    void gatesOpen() {
        EnablingInput in = Idle(411);
        in.releaseFitted = true;
        in.transceiverEnabled = true;
        in.depthEnabled = true;
        in.navigationRead = true;
        // Scheme 3 makes frame 3 the one left visible, as the Hidden check below expects.
        in.navScheme = 3;
        in.programmedChanEnabled = true;
        in.commandsEnabled = true;
        in.battLifeEnabled = true;
        in.spanwaveEnabled = true;
        const auto s = DecideEnabling(in);
        for (const char* name :
             {"cmdRelease", "mnuTransceiver", "cmdDepth", "mnuDepthTest", "fraChanScheme", "cmdSet",
              "txtAddress", "cboProgrammedChan", "mnuCommands", "cmdBattLife", "cmdQuickset"})
            QVERIFY2(s[name].enabled, name);
        // Even with every flag of the input set, the dual-mode channel box stays disabled.
        QVERIFY(!s["cboDualModeChan"].enabled);
        QCOMPARE(Hidden(s), (QSet<QString>{"cmdCancel", "mnuSetupUsermode", "mnuDiagnosticsIO",
                                           "mnuDiagnosticsTankTest"} +
                             NavSchemeFramesBut(3)));
        // Scheme 4 is set through the settings window, never with Set.
        in.navScheme = 4;
        // The same input is reused and only the scheme changes, so Set alone is what scheme 4
        // turns off.
        QVERIFY(!DecideEnabling(in)["cmdSet"].enabled);
    }

    // Both firmware values give the same result, so these engineering menus do not depend on the
    // unit having been read.
    void engineeringMenus() {
        for (int16_t fw : {int16_t(0), int16_t(411)}) {
            EnablingInput in = Idle(fw);
            in.engineering = true;
            const auto s = DecideEnabling(in);
            QCOMPARE(s["mnuSetupUsermode"], (ControlState{true, true}));
            QCOMPARE(s["mnuDiagnosticsIO"], (ControlState{true, true}));
            QVERIFY(s["mnuDiagnosticsTankTest"].visible);
            QVERIFY(s["mnuCalChanSelectors"].enabled);
        }
    }

    // The firmware goes in as an int column and is narrowed to int16_t in the test.
    void noPortNoCommands_data() {
        QTest::addColumn<int>("firmware");
        QTest::newRow("unit not identified") << 0;
        QTest::newRow("unit read before") << 411;
    }
    void noPortNoCommands() {
        QFETCH(int, firmware);
        EnablingInput in = Idle(int16_t(firmware));
        // Port 0 with every gate open shows that the port check outweighs the gates, while
        // mnuComms and cmdExit stay enabled.
        in.tpdrComPort = 0;
        in.navigationRead = true;
        in.depthEnabled = true;
        in.releaseFitted = true;
        in.transceiverEnabled = true;
        const auto s = DecideEnabling(in);
        for (const char* name :
             {"cmdStatus", "cmdDownload", "cmdRead", "cmdSet", "cmdVoltage", "cmdSettings",
              "cmdQuickset", "cmdDepth", "cmdRelease", "mnuDiagnosticsInitialise",
              "mnuDiagnosticsReset", "mnuTransceiver", "mnuCommands"})
            QVERIFY2(!s[name].enabled, name);
        QVERIFY(s["mnuComms"].enabled);
        QVERIFY(s["cmdExit"].enabled);
    }

    void commandsWithoutTheirWindowStayDisabled() {
        EnablingInput in = Idle(411);
        in.engineering = true;
        // Only two command names are available, so every other name in MainCommandNames must come
        // out disabled despite firmware and engineering.
        in.available = {"cmdStatus", "mnuAbout"};
        const auto s = DecideEnabling(in);
        for (const QString& name : MainCommandNames())
            QCOMPARE(s[name].enabled, name == "cmdStatus" || name == "mnuAbout");
        // cmdExit and mnuSetupUsermode are not held back by the available set; if they were in
        // MainCommandNames, the loop above would expect them disabled.
        QVERIFY(s["cmdExit"].enabled);
        QVERIFY(s["mnuSetupUsermode"].enabled);
    }
};

VUZ_TEST_GUILESS_MAIN(TstEnabling)
#include "tst_enabling.moc"
