/*
 * Runs Get Status in the main window against the session's bench simulator and checks what the
 * operator would see. A Bench starts the simulator from a ProgramSession, gives it a transponder
 * profile and writes default settings. Open then opens the transponder port and resets and
 * refreshes the window's sequence, which has to happen before any command. Each test starts the
 * status read with the button or with sequence().GetStatus(). It then compares label text and
 * fieldColour properties, which controls are enabled, the frames the simulator received and the
 * messages the ScriptedPrompter caught. Injected faults and a PortMap override cover the error
 * paths, while a TraceSink and the IO list window watch the exchanges.
 */
#include "app/ProgramSession.h"
#include "config/PortMap.h"
#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "link/LinkProcs.h"
#include "link/SystemSerialPort.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"
#include "tasks/MainSequence.h"
#include "ui/frmIOlist.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// The main window's Get Status against the bench simulator on a pseudo-terminal, through the
// real serial port, clock and link.
class TstMainStatusSim : public QObject {
    Q_OBJECT

    struct Bench {
        ScriptedPrompter prompter;
        ProgramSession session;
        // Bound to the session's settings; members initialise in declaration order, so session
        // already exists here.
        clsSettings& settings = session.settings();
        sim::BenchSimulator& simulator;

        // simulator comes from Start(session) in the initialiser list, which works only because
        // session is declared before simulator; the profile, prompter and settings are applied
        // afterwards in the body.
        explicit Bench(const sim::TransponderProfile& profile) : simulator(Start(session)) {
            simulator.setProfile(profile);
            session.setPrompter(&prompter);
            settings.Defaults();
            settings.DefaultAccessHashes();
            // Baud, framing and a zero pause between commands override the defaults written just
            // above, so Defaults has to stay first.
            settings.setsTpdrComPortBaud("9600");
            settings.setsTpdrComPortBits("N,8,1");
            settings.setDelayBetweenCmds(0.0f);
        }
        static sim::BenchSimulator& Start(ProgramSession& session) {
            QString error;
            // No test can run without a simulator, so a failed start ends the whole process
            // through qFatal with the session's error text.
            if (!session.startSimulator(&error))
                qFatal("simulator: %s", qPrintable(error));
            return *session.simulator();
        }
    };

    static sim::TransponderProfile Profile(const QString& firmware) {
        sim::TransponderProfile p;
        p.firmware = firmware;
        return p;
    }

    // A window ready for commands, as after start-up.
    static void Open(frmMain& w) {
        // The port has to open with result 0 before the sequence is reset and refreshed;
        // missingPortIsReported covers the result 3 path.
        QCOMPARE(OpenTpdrCommPort(0), int16_t(0));
        w.sequence().ResetParams();
        w.sequence().Refresh();
    }

    static QString Text(frmMain& w, const char* field) {
        return w.findChild<QLabel*>(field)->text();
    }
    static QString Colour(frmMain& w, const char* field) {
        return w.findChild<QLabel*>(field)->property("fieldColour").toString();
    }
    // Byte 1 of each frame is the command letter after the leading '!', so a frame list reduces to
    // a string such as "VAIRI...".
    static QByteArray Letters(const QList<QByteArray>& frames) {
        QByteArray out;
        for (const QByteArray& f : frames)
            out += f.mid(1, 1);
        return out;
    }
    // A menu is judged by its menuAction, so the menu lookup comes first: a QMenu is also a
    // QWidget, and the last lookup would otherwise read the menu widget's own state.
    static bool Enabled(frmMain& w, const QString& name) {
        if (auto* menu = w.findChild<QMenu*>(name))
            return menu->menuAction()->isEnabled();
        if (auto* action = w.findChild<QAction*>(name))
            return action->isEnabled();
        return w.findChild<QWidget*>(name)->isEnabled();
    }

private slots:
    void identifiesTheTransponder() {
        Bench bench(Profile("Vers2.05F"));
        frmMain w;
        Open(w);
        w.findChild<QPushButton*>("cmdStatus")->click();

        QVERIFY2(bench.prompter.messages().isEmpty(),
                 qPrintable(bench.prompter.messages().value(0).title));
        // The firmware string "Vers2.05F" is shown as "V2.05F", and the transmitter firmware gets
        // a "Tx " prefix.
        QCOMPARE(Text(w, "lblFirmware"), QString("V2.05F"));
        QCOMPARE(Colour(w, "lblFirmware"), QString("white"));
        QCOMPARE(Text(w, "lblTxFirmware"), QString("Tx V2.05F"));
        QCOMPARE(Colour(w, "lblTxFirmware"), QString("white"));
        QCOMPARE(Text(w, "lblTypeNumber"), QString("5130-123-05-1"));
        QCOMPARE(Colour(w, "lblTypeNumber"), QString("white"));
        QCOMPARE(Text(w, "lblSerialNumber"), QString("SN00000000012345"));
        QCOMPARE(Colour(w, "lblSerialNumber"), QString("white"));

        // Identity, depth switch, battery type and voltage, code word, parameter block and
        // serial-link channel, each followed by the initialise command where it belongs.
        QTRY_COMPARE(Letters(bench.simulator.receivedFrames()), QByteArray("VAIRIRRIRIvIrrRI"));
        // The QTRY_ above polls until the simulator's list holds all sixteen frames, because that
        // list fills on the simulator side. Frame 0 is the nine-character version read: header A0
        // 00 00 09 plus nine zero bytes. Frames 3 and 5 read sixteen bytes from E0 0A00 and E0
        // 0A20, the type number and the serial number.
        const QList<QByteArray> frames = bench.simulator.receivedFrames();
        QCOMPARE(frames[0], QByteArray("!V\xA0\x00\x00\x09", 6) + QByteArray(9, '\0'));
        QCOMPARE(frames[3].left(6), QByteArray("!R\xE0\x0A\x00\x10", 6));
        QCOMPARE(frames[5].left(6), QByteArray("!R\xE0\x0A\x20\x10", 6));

        // Idle with a firmware: the commands of this build are enabled, cancel is hidden.
        QVERIFY(Enabled(w, "cmdStatus"));
        QVERIFY(Enabled(w, "mnuCalibration"));
        QVERIFY(w.findChild<QPushButton*>("cmdCancel")->isHidden());
        QVERIFY(!w.findChild<QPushButton*>("cmdExit")->isHidden());
    }

    // The window stays busy until the last frame of the command: a command clicked in the
    // trailing pause would otherwise run nested inside this one.
    void busyUntilTheLastFrame() {
        Bench bench(Profile("Vers2.05F"));
        frmMain w;
        Open(w);
        // A trace sink that hands each command string to onCommand and ignores replies.
        struct Watch : TraceSink {
            std::function<void(const QString&)> onCommand;
            void IO_Command(const QString& command) override { onCommand(command); }
            void IO_Reply(const QString&) override {}
        } watch;
        QList<bool> statusEnabledAtInitialise;
        watch.onCommand = [&](const QString& command) {
            // The trace prints '!' and the letter as text, then each further byte as two hex
            // digits followed by '|'; this is the initialise command with four zero bytes.
            if (command == QLatin1String("!I|00|00|00|00|"))
                statusEnabledAtInitialise << Enabled(w, "cmdStatus");
        };
        // The trace is attached only for the GetStatus call, which runs to completion before it
        // returns, so the lambda's references to w and the list stay valid; it is detached before
        // watch goes out of scope.
        bench.session.setTrace(&watch);
        w.sequence().GetStatus();
        bench.session.setTrace(nullptr);

        // Six initialise commands, one for each 'I' in "VAIRIRRIRIvIrrRI". cmdStatus has to be
        // disabled at every one of them and enabled again once GetStatus returns.
        QCOMPARE(statusEnabledAtInitialise.size(), 6);
        QVERIFY(!statusEnabledAtInitialise.contains(true));
        QVERIFY(Enabled(w, "cmdStatus"));
        QVERIFY(w.findChild<QPushButton*>("cmdCancel")->isHidden());
    }

    // "Vers1.11Ss" needs both version reads: frame 0 is the 6-byte header plus nine bytes, frame 1
    // the ten-byte read whose header ends in 0A.
    void pendingFirmwareIsReadAgain() {
        Bench bench(Profile("Vers1.11Ss"));
        frmMain w;
        Open(w);
        w.sequence().GetStatus();

        QVERIFY(bench.prompter.messages().isEmpty());
        QCOMPARE(Text(w, "lblFirmware"), QString("V1.11S"));
        QCOMPARE(Colour(w, "lblFirmware"), QString("white"));
        const QList<QByteArray> frames = bench.simulator.receivedFrames();
        QVERIFY(frames.size() >= 2);
        QCOMPARE(frames[0].size(), 6 + 9);
        QCOMPARE(frames[1], QByteArray("!V\xA0\x00\x00\x0A", 6) + QByteArray(10, '\0'));
        // This firmware has no transmitter firmware and no identity block: the depth switch,
        // the voltage and the three channels follow.
        QTRY_COMPARE(Letters(bench.simulator.receivedFrames()), QByteArray("VVRIvIRRPI"));
        QCOMPARE(Text(w, "lblTypeNumber"), QString("N/A"));
        QCOMPARE(Colour(w, "lblTypeNumber"), QString("white"));
        QCOMPARE(Text(w, "lblSerialNumber"), QString("N/A"));
    }

    // A lowercase version string is not recognised: one message box, a red "Unrecognised" caption
    // and a magenta "Unknown" type number.
    void unrecognisedFirmwareLeavesOnlyStatusControls() {
        Bench bench(Profile("vers2.05f"));
        frmMain w;
        Open(w);
        w.sequence().GetStatus();

        QCOMPARE(bench.prompter.messages().size(), 1);
        QCOMPARE(bench.prompter.messages()[0].title, QString("Invalid Firmware Version"));
        QCOMPARE(bench.prompter.messages()[0].text, QString("Invalid Firmware Version returned"));
        QCOMPARE(Text(w, "lblFirmware"), QString("Unrecognised"));
        QCOMPARE(Colour(w, "lblFirmware"), QString("red"));
        // The read stops after the firmware.
        QCOMPARE(Letters(bench.simulator.receivedFrames()), QByteArray("V"));
        QCOMPARE(Text(w, "lblTypeNumber"), QString("Unknown"));
        QCOMPARE(Colour(w, "lblTypeNumber"), QString("magenta"));

        // The first list has to stay enabled and the second disabled, so an unidentified unit can
        // still be read again or initialised but not configured.
        for (const char* name : {"mnuSetup", "mnuAbout", "fraStatus", "cmdStatus", "cmdExit",
                                 "mnuDiagnostics", "mnuDiagnosticsInitialise"})
            QVERIFY2(Enabled(w, name), name);
        for (const char* name :
             {"cmdRead", "cmdSet", "cmdVoltage", "fraVoltage", "fraChanScheme", "fraReplyType",
              "cmdSettings", "cmdRelease", "mnuCalibration", "cmdDepth", "cmdCancel"})
            QVERIFY2(!Enabled(w, name), name);
    }

    void noReplyIsReported() {
        Bench bench(Profile("Vers2.05F"));
        // The fault is injected before the window opens, so it is already in place when GetStatus
        // runs.
        bench.simulator.injectFault(sim::Fault::noReply(0));
        frmMain w;
        Open(w);
        w.sequence().GetStatus();

        // A silent unit gives one "Communication Error" box and the same red "Unrecognised"
        // caption as a bad version; cmdRead is disabled, but cmdStatus stays enabled so the read
        // can be tried again.
        QCOMPARE(bench.prompter.messages().size(), 1);
        QCOMPARE(bench.prompter.messages()[0].title, QString("Communication Error"));
        QCOMPARE(bench.prompter.messages()[0].text, QString("No reply from Transponder."));
        QCOMPARE(Text(w, "lblFirmware"), QString("Unrecognised"));
        QCOMPARE(Colour(w, "lblFirmware"), QString("red"));
        QVERIFY(!Enabled(w, "cmdRead"));
        QVERIFY(Enabled(w, "cmdStatus"));
    }

    void missingPortIsReported() {
        Bench bench(Profile("Vers2.05F"));
        // Points port 1 at a device path that does not exist; OpenTpdrCommPort(0) then returns 3
        // and reports once, naming the device in the message text.
        PortMap::instance().setOverride(1, "/dev/vuz-no-such-port");
        QCOMPARE(OpenTpdrCommPort(0), int16_t(3));
        QCOMPARE(bench.prompter.messages().size(), 1);
        QCOMPARE(bench.prompter.messages()[0].title, QString("8002: Invalid Port Number"));
        QCOMPARE(bench.prompter.messages()[0].text,
                 QString("The Comm Port is either being used by another application or is "
                         "invalid.\r\n\r\nThe device /dev/vuz-no-such-port is not there "
                         "(unplugged?): check the cable and the port settings."));
    }

    void traceWindowListsTheExchanges() {
        Bench bench(Profile("Vers2.05F"));
        frmMain w;
        Open(w);
        // Engineering mode is switched on and the controls refreshed before the IO list menu entry
        // is triggered.
        w.sequence().Engineering().setEngineering(true);
        w.sequence().Refresh();
        w.findChild<QAction*>("mnuDiagnosticsIO")->trigger();
        QVERIFY(IOListActive);
        QVERIFY(w.findChild<QAction*>("mnuDiagnosticsIO")->isChecked());
        frmIOlist* io = w.traceWindow();
        QVERIFY(io);

        w.sequence().GetStatus();

        // Each trace line is the command as the trace prints it, then the reply text in angle
        // brackets. The version reads carry nine zero pad bytes and the 16-byte reads sixteen.
        const QString zeros9 = QString("00|").repeated(9);
        const QString zeros16 = QString("00|").repeated(16);
        const QStringList expected = {
            "!V|A0|00|00|09|" + zeros9 + "  >>  Rx  <Vers2.05F>",
            "!A|00|00|00|09|" + zeros9 + "  >>  Rx  <TxV2.05F>",
            "!R|E0|0A|00|10|" + zeros16 + "  >>  Rx  <5130-123-05-1   >",
            "!R|E0|0A|20|10|" + zeros16 + "  >>  Rx  <SN00000000012345>",
        };
        // Only the first four lines are compared: the firmware, transmitter firmware, type number
        // and serial number exchanges.
        QCOMPARE(io->lines().mid(0, expected.size()), expected);

        // The menu closes the window again.
        w.findChild<QAction*>("mnuDiagnosticsIO")->trigger();
        // The same menu action clears the global IOListActive flag and its own checked state.
        QVERIFY(!IOListActive);
        QVERIFY(!w.findChild<QAction*>("mnuDiagnosticsIO")->isChecked());
    }
};

VUZ_TEST_MAIN(TstMainStatusSim)
#include "tst_mainstatus_sim.moc"
