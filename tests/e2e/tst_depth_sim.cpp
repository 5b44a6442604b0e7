/*
 * Drives the depth window against the bench simulator through a SimLink, then checks three things:
 * the frames the simulated unit received, its memory afterwards and the messages the prompter
 * recorded. Each test builds a Bench, which sets the simulator profile and access hashes before it
 * constructs the window, because the window talks to the unit as soon as it exists. Settle then
 * waits for that traffic to stop. Data-driven tests cover the password rule and the zero offset
 * entry; the others script clicks and compare hex-encoded frames in order.
 */
#include "core/Prompter.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmDepth.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

// Both types travel through QTest data columns, which need them registered as metatypes; an empty
// optional stands for a cancelled password box.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MsgResult)

// The depth window against the bench simulator: the frames of Get and Set, the password rule
// and the short depth block of the oldest firmware.
class TstDepthSim : public QObject {
    Q_OBJECT

    static QStringList Hex(const QList<QByteArray>& frames) {
        QStringList out;
        // Frames whose second byte is 'V' are left out, so the comparisons pin only the other
        // traffic, each frame as lowercase hex in the order received.
        for (const QByteArray& f : frames)
            if (f.mid(1, 1) != "V")
                out << QString::fromLatin1(f.toHex());
        return out;
    }
    static void Settle(SimLink& link) {
        // Starting at -1 makes the loop run at least once; it returns after the first 80 ms in
        // which no new frame arrived.
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(80);
        }
    }
    static QStringList Titles(SimLink& link) {
        // Titles of every recorded message in order, so a comparison checks both which messages
        // appeared and how many.
        QStringList out;
        for (const auto& m : link.prompter().messages())
            out << m.title;
        return out;
    }
    static sim::TransponderProfile Firmware(const char* version) {
        // A default profile with only the firmware text and a fixed type number set, used to reach
        // firmware-dependent behaviour.
        sim::TransponderProfile p;
        p.firmware = QString::fromLatin1(version);
        p.typeNumber = QStringLiteral("5131-123-01-1");
        return p;
    }

    // Members are built in the order declared and destroyed in reverse, so the window goes before
    // the objects and the link it uses.
    struct Bench {
        SimLink link;
        ProgramObjects objects;
        std::unique_ptr<frmDepth> w;
        // Counts how often the window asked for a password.
        int passwordAsked = 0;
        // Answer handed to the window's password prompt; leaving it empty models the box being
        // cancelled.
        std::optional<QString> password;
        void Open(const sim::TransponderProfile& profile) {
            // Profile and hashes must be in place before the window is made, since frames are
            // expected straight after Open; the 150 ms wait lets that first exchange begin so
            // Settle has frames to watch.
            link.setProfile(profile);
            // As the settings file gives them at start-up.
            link.settings().DefaultAccessHashes();
            w = std::make_unique<frmDepth>(objects);
            // The callback captures this, which stays valid because the Bench owns the window.
            w->passwordAnswer = [this] {
                ++passwordAsked;
                return password;
            };
            QTest::qWait(150);
            Settle(link);
        }
        QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    };

private slots:
    // Status telemetry on, switched off: the seven-byte block, the status byte, initialise.
    void statusTelemetryOff() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::statusTelemetryUnit());
        // Start-up traffic is pinned exactly, so any extra or reordered frame fails the test.
        QCOMPARE(Hex(b.link.simulator().receivedFrames()),
                 (QStringList{"2152a004000a00000000000000000000", "214900000000"}));
        QCOMPARE(b.w->findChild<QLabel*>("lblOnOff")->text(), QString("Status ON"));
        QCOMPARE(b.button("cmdOnOff")->text(), QString("Depth/Status On/Off"));
        // Cleared so the next comparison covers only what the switch-off and the write send.
        b.link.simulator().clearReceivedFrames();

        b.button("cmdOnOff")->click();
        QCOMPARE(b.w->findChild<QLabel*>("lblOnOff")->text(), QString("OFF"));
        QCOMPARE(b.w->findChild<QLabel*>("lblOnOff")->property("fieldColour").toString(),
                 QString("orange"));
        QVERIFY(b.button("cmdDepthWrite")->isEnabled());
        b.button("cmdDepthWrite")->click();
        Settle(b.link);

        // Three frames in fixed order; the first is split over two literals that the compiler
        // joins into one string.
        QCOMPARE(Hex(b.link.simulator().receivedFrames()),
                 (QStringList{"2157a00400070005285008"
                              "1000",
                              "2157a004090100", "214900000000"}));
        // Switching status off leaves the zero offset alone, so no password prompt and no message
        // follow.
        QCOMPARE(b.passwordAsked, 0);
        QVERIFY(b.link.prompter().messages().isEmpty());
        // After the write, the byte at 0x0409 reads zero and the write button is disabled again.
        QCOMPARE(b.link.simulator().readMemory(0xA0, 0x0409, 1), QByteArray(1, '\0'));
        QVERIFY(!b.button("cmdDepthWrite")->isEnabled());
    }

    // The zero offset needs the depth password; the HPR400 scale does not.
    void passwordRule_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("writes");
        // Only the exact text "brine" passes: the capitalised row gets the same refusal as a
        // cancelled box, and neither sends a write frame.
        QTest::newRow("zero offset, right password")
            << "txtZeroOffset"
            << "7" << std::optional<QString>("brine") << 1 << QStringList{} << 1;
        QTest::newRow("zero offset, wrong password") << "txtZeroOffset"
                                                     << "7" << std::optional<QString>("Brine") << 1
                                                     << QStringList{"Password Incorrect"} << 0;
        QTest::newRow("zero offset, password box cancelled")
            << "txtZeroOffset"
            << "7" << std::optional<QString>() << 1 << QStringList{"Password Incorrect"} << 0;
        // Changing only the scale writes without asking, so asked is 0 although no password is
        // set.
        QTest::newRow("scale only: no password")
            << "txtScale400"
            << "0.75" << std::optional<QString>() << 0 << QStringList{} << 1;
    }
    void passwordRule() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, password);
        QFETCH(int, asked);
        QFETCH(QStringList, titles);
        QFETCH(int, writes);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::superBeaconet());
        b.link.simulator().clearReceivedFrames();
        // Seven bytes from 0x0400 are kept so a refused write can be shown to leave memory
        // untouched and an accepted one to change it.
        const QByteArray before = b.link.simulator().readMemory(0xA0, 0x0400, 7);
        b.password = password;
        // Values go through the window's sequence entry points, not the line edits, so no focus
        // handling takes part.
        const bool accepted = field == "txtZeroOffset" ? b.w->sequence().ZeroOffsetEntered(text)
                                                       : b.w->sequence().Scale400Entered(text);
        QVERIFY(accepted);
        QVERIFY(b.button("cmdDepthWrite")->isEnabled());
        b.button("cmdDepthWrite")->click();
        Settle(b.link);

        QCOMPARE(b.passwordAsked, asked);
        QCOMPARE(Titles(b.link).join(" | "), titles.join(" | "));
        int seen = 0;
        // Counts frames whose second byte is 'W'; with frames cleared after Open, these are the
        // writes this row caused.
        for (const QByteArray& f : b.link.simulator().receivedFrames())
            seen += f.mid(1, 1) == "W" ? 1 : 0;
        QCOMPARE(seen, writes);
        if (writes == 0)
            QCOMPARE(b.link.simulator().readMemory(0xA0, 0x0400, 7), before);
        else
            QVERIFY(b.link.simulator().readMemory(0xA0, 0x0400, 7) != before);
    }

    // Only the HPR300 offset is wrong in the unit: the read offers an immediate write, which
    // puts the offset the other values give back into the block.
    void wrongOffsetOffersAWrite_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QByteArray>("offset300");
        QTest::newRow("Yes") << MsgResult::Yes << QByteArray(1, char(0x28));
        QTest::newRow("No") << MsgResult::No << QByteArray(1, char(0x14));
    }
    void wrongOffsetOffersAWrite() {
        QFETCH(MsgResult, answer);
        QFETCH(QByteArray, offset300);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::superBeaconet());
        link.settings().DefaultAccessHashes();
        // Written before the window exists, so the window's first read finds 0x14 there; the
        // queued answer goes to the message that read raises.
        link.simulator().writeMemory(0xA0, 0x0402, QByteArray(1, char(0x14)));
        link.prompter().queueAnswer(answer);
        ProgramObjects objects;
        frmDepth w(objects);
        QTest::qWait(150);
        Settle(link);
        // With Yes the byte becomes 0x28, derived by the window from the other values; with No it
        // keeps 0x14.
        QCOMPARE(Titles(link).value(0), QString("Invalid HPR300/400 Depth Offset"));
        QCOMPARE(link.simulator().readMemory(0xA0, 0x0402, 1), offset300);
    }

    // Cancel during the block write: no status byte, no initialise, the window usable.
    void cancelDuringTheBlockWrite() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::statusTelemetryUnit());
        b.link.simulator().clearReceivedFrames();
        // The fault leaves W frames without a reply, so the block write waits until it is
        // cancelled.
        b.link.simulator().injectFault(sim::Fault::noReply(1).only("W"));
        b.button("cmdOnOff")->click();
        // Scheduled before Write, which does not return until the exchange ends, so the click
        // fires inside it at 300 ms; parenting the timer to the window ties its life to the
        // window.
        QTimer::singleShot(300, b.w.get(), [&b] { b.button("cmdProgressCancel")->click(); });
        QVERIFY(!b.w->sequence().Write());
        Settle(b.link);
        // Only the block frame reached the unit, with the same bytes as in the successful
        // switch-off.
        QCOMPARE(Hex(b.link.simulator().receivedFrames()),
                 (QStringList{"2157a004000700052850081000"}));
        QVERIFY(b.link.prompter().messages().isEmpty());
        QVERIFY(b.button("cmdDepthRead")->isEnabled());
        QVERIFY(b.button("cmdProgressCancel")->isHidden());
    }

    // Out-of-range and non-numeric entries are refused and put back.
    void zeroOffsetEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("in range") << "12" << true << 12;
        // 6.5 rounds half to even and is taken as 6; refused rows leave 5, the value held before
        // the entry.
        QTest::newRow("halves to even") << "6.5" << true << 6;
        QTest::newRow("above 15") << "16" << false << 5;
        QTest::newRow("not a number") << "five" << false << 5;
        // 1e9 parses as a number but exceeds 16 bits, so it is refused like 16.
        QTest::newRow("beyond 16 bits") << "1e9" << false << 5;
    }
    void zeroOffsetEntries() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::superBeaconet());
        QCOMPARE(b.w->sequence().ZeroOffsetEntered(text), accepted);
        QCOMPARE(int(b.objects.depthEdit.ZeroOffset()), value);
    }

    // Typed into the window and left: a refused zero offset says which field and its range,
    // keeps the focus and leaves the value in force on show in the edit copy.
    void zeroOffsetTypedAndLeft_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("in range") << "12" << true;
        QTest::newRow("far above") << "99999" << false;
        QTest::newRow("not a number") << "abc" << false;
    }
    void zeroOffsetTypedAndLeft() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::superBeaconet());
        // The window must be shown and active for the focus changes below to take effect.
        b.w->show();
        b.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.w.get()));
        auto* box = b.w->findChild<QLineEdit*>("txtZeroOffset");
        box->setFocus();
        // Selecting all makes the typed text replace the current 5 instead of adding to it.
        box->selectAll();
        QTest::keyClicks(box, text);
        // Leaving the field by moving focus to the scale box is what triggers the check.
        b.w->findChild<QWidget*>("txtScale400")->setFocus();
        QTest::qWait(50);
        QCOMPARE(int(b.objects.depthEdit.ZeroOffset()), accepted ? 12 : 5);
        if (accepted) {
            QVERIFY(b.link.prompter().messages().isEmpty());
            return;
        }
        QCOMPARE(b.link.prompter().messages().size(), 1);
        const QString message = b.link.prompter().messages()[0].text;
        QVERIFY2(message.contains("Zero Depth Offset") && message.contains("0 to 15"),
                 qPrintable(message));
        // Focus may return only after an event-loop turn, so it is polled.
        QTRY_VERIFY(box->hasFocus());
    }

    // The scales carry their unit; the zero offset says it is no depth.
    void unitsBesideTheValues() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.Open(sim::TransponderProfile::superBeaconet());
        QStringList texts;
        for (QLabel* label : b.w->findChildren<QLabel*>())
            texts << label->text();
        // Exactly two labels read ms/m, one beside each scale.
        QCOMPARE(texts.count("ms/m"), 2);
        QVERIFY(texts.contains("0 to 15, not metres"));
    }

    // Firmware that holds only two depth bytes gets a two-byte write, never the seven-byte
    // block that would run over the memory after them, and the advice to switch off and on.
    void shortBlockFirmware() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // The firmware text alone selects the short block: the start-up frames differ from those
        // of the other profiles.
        b.Open(Firmware("Vers_1.05"));
        QCOMPARE(Hex(b.link.simulator().receivedFrames()),
                 (QStringList{"2152a00400020000", "214900000000"}));
        b.link.simulator().clearReceivedFrames();
        // Five bytes from 0x0402 are those a seven-byte block at 0x0400 would cover beyond the two
        // depth bytes (0x0402 to 0x0406); they must come out unchanged.
        const QByteArray after = b.link.simulator().readMemory(0xA0, 0x0402, 5);
        b.button("cmdOnOff")->click();
        b.button("cmdDepthWrite")->click();
        Settle(b.link);
        QCOMPARE(Hex(b.link.simulator().receivedFrames()), (QStringList{"2157a004000200"
                                                                        "50"}));
        // The advice to switch off and on is the only message.
        QCOMPARE(Titles(b.link), (QStringList{"Switch Off & On"}));
        QCOMPARE(b.link.simulator().readMemory(0xA0, 0x0402, 5), after);
    }
};

VUZ_TEST_MAIN(TstDepthSim)
#include "tst_depth_sim.moc"
