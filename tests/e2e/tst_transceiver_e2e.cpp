// The range test and the remote commands against the simulator: the unit on the bench as a
// transceiver and a target transponder 705 m away in the water.

#include "TcvrRecorders.h"
#include "sim/BenchSimulator.h"
#include "support/Bytes.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/CommandsSequence.h"
#include "transceiver/QtRangePlot.h"
#include "transceiver/RangeLog.h"
#include "transceiver/TransceiverSequence.h"
#include "transceiver/frmCommands.h"
#include "transceiver/frmCommands2.h"
#include "transceiver/frmTransceiver.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// The twelve bytes that follow the six-byte head of a channel 12 range frame, as the transceiver
// receives it.
const QByteArray kChannel12 =
    Bytes({0x00, 0x08, 0x20, 0x7B, 0x00, 0x08, 0xAD, 0x83, 0x00, 0x0A, 0x72, 0xEA});
const QByteArray kHead =
    Bytes({0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x64, 0xA3, 0x00, 0x0A, 0x72, 0xEA});

// Shared bench settings for every test: channel 12 through the data file in the build folder,
// metres, 1500 m/s, a range wait of 1 and no repeat. Tests that need other settings change them
// after building the Bench.
void Configure(clsSettings& s) {
    s.setAppPath(qEnvironmentVariable("VUZ_BUILD_DIR"));
    s.setTcvrFile(QStringLiteral("tcvrdata.txt")); // the file is TCVRDATA.TXT
    s.setIsPKBTcvrTest(true);
    s.setTcvrPKBChannel(12);
    s.setTargetTAT(1); // HPR400, 60 ms: channel 12's
    s.setSubractTAT(true);
    s.setDisplayMetres(true);
    s.setSpeedOfSound(1500.0f);
    s.setTargetTpdrRangeWait(1);
    s.setRepeatTcvrTest(false);
    s.setRepeatTcvrTime(5);
    s.setTcvrElement(0); // as a new settings file has it
    s.setAddressCode(1);
    s.setICFChannel(3);
}

// The transceiver frames the unit took, as hex.
QStringList TelegramFrames(SimLink& link) {
    QStringList out;
    for (const QByteArray& f : link.simulator().receivedFrames())
        if (QByteArray("Tdcsr").contains(f.at(1)))
            out << QString::fromLatin1(f.toHex(' '));
    return out;
}

// Reads the messages without removing them, so the titles add up over the whole life of the Bench.
QStringList Titles(SimLink& link) {
    QStringList out;
    for (const auto& m : link.prompter().messages())
        out << m.title;
    return out;
}

// Each test builds its own Bench, so every test starts with a fresh simulator, prompter and
// settings. The profile defaults to transceiver B.
struct Bench {
    SimLink link;
    ProgramObjects objects;
    Bench(const sim::TransponderProfile& profile = sim::TransponderProfile::transceiverB()) {
        link.setProfile(profile);
        Configure(link.settings());
    }
    // A nearer target keeps the command tests short.
    void nearTarget() {
        sim::TargetTransponder::Setup t = link.simulator().target();
        t.rangeMetres = 75.0;
        link.simulator().setTarget(t);
    }
};

} // namespace

class tst_transceiver_e2e : public QObject {
    Q_OBJECT

private slots:
    void rangeOnChannel12IsByteForByte();
    void secondAlternativeAfterSilence();
    void quorvatPair();
    void cancelDuringTheListenEndsTheRun();
    void resultFaults_data();
    void resultFaults();
    void withoutSpeedOfSoundNothingIsSent();
    void portGoneDuringTheRange();
    void repeatIsScheduledFromTheRunTime();

    void enableToAddress0103();
    void primaryReleaseAsksFirst();
    void getStatusDecodesTheDelay();
    void silentTargetIsNoReply();
    void commandReplyFaults_data();
    void commandReplyFaults();
    void instrumentDelayInterrogation();
    void rangeInterrogationRepeats();
    void invalidAddressSendsNothing();
    void halfAResultOnTheExtendedWindow();
    void commandNotOnThisFirmware();
    void windowsAgainstTheSimulator();
    void commandWindowsKeepTheirWidth_data();
    void commandWindowsKeepTheirWidth();
};

void tst_transceiver_e2e::rangeOnChannel12IsByteForByte() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Ok);
    // Exactly one 'T' frame went out, built from the head and the channel 12 bytes.
    QCOMPARE(TelegramFrames(b.link),
             QStringList{QString::fromLatin1(
                 (Bytes({0x21, 0x54, 0, 0, 0, 0x0C}) + kChannel12).toHex(' '))});
    QCOMPARE(v.lines, QStringList{":   1-way Range = 705.0 metres"});
    QCOMPARE(v.ranges.last(), QStringLiteral("705.0"));
    QCOMPARE(v.statuses.last(), QStringLiteral(" 61 A8"));
    QVERIFY(!v.active);
    QCOMPARE(v.logged.size(), 1);
    QCOMPARE(v.logged[0].count, 25000);
    QCOMPARE(v.logged[0].channel, QStringLiteral("12"));
    // Element 0 of a new settings file was taken as 1.
    QCOMPARE(b.link.settings().TcvrElement(), int16_t(1));
    QVERIFY(b.link.prompter().messages().isEmpty());
}

// Channel 10 with no target TAT and no subtraction: the first alternative gets silence, so a
// second frame follows. The range is shown in mSec.
void tst_transceiver_e2e::secondAlternativeAfterSilence() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.link.settings().setTcvrPKBChannel(10);
    b.link.settings().setTargetTAT(0);
    b.link.settings().setSubractTAT(false);
    b.link.settings().setDisplayMetres(false);
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Ok);
    const QStringList frames = TelegramFrames(b.link);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0], QStringLiteral("21 54 00 00 00 08 00 0b 02 c8 00 07 e0 69")); // A10
    QCOMPARE(frames[1], QStringLiteral("21 54 00 00 00 08 00 07 e0 69 00 08 20 7b")); // B10
    QCOMPARE(v.lines,
             (QStringList{":   Trying different channel", ":   2-way Range = 1000.0 mSec"}));
    // The alternative that answered, the second, is stored back into the settings.
    QCOMPARE(b.link.settings().TcvrElement(), int16_t(2));
    // The saved log holds both attempts, in the list's order, the silence without figures.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ranges.csv"));
    QString error;
    QVERIFY2(RangeLog::Save(seq.Log(), seq.LogSubject(), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The unit, firmware, type, test and time, then the table's header and its two rows.
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[3], QStringLiteral("Test,Transponder-to-Transponder Test"));
    QCOMPARE(rows[6].mid(8), QStringLiteral(",10,1,,,,,Trying different channel"));
    QCOMPARE(rows[7].mid(8),
             QStringLiteral(",10,2,25000,1000.00,1000.0,mSec,2-way Range = 1000.0 mSec"));
    // The failed first attempt is kept in the saved log, but not in the plot's list.
    QCOMPARE(v.logged.size(), 1); // the plot takes the range only
}

void tst_transceiver_e2e::quorvatPair() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // With the PKB test off, the channel pair comes from the two Quorvat settings instead of the
    // data file's channel.
    b.link.settings().setIsPKBTcvrTest(false);
    b.link.settings().setQuorvatRxChan(0); // CRF: the first half of its line
    b.link.settings().setQuorvatTxChan(5); // MF3: the second half of its line
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Ok);
    QCOMPARE(TelegramFrames(b.link), QStringList{"21 54 00 00 00 08 00 0b 02 c8 00 08 64 a3"});
    // Named as the window shows the pair: interrogation MF3, reply CRF.
    QCOMPARE(v.logged.value(0).channel, QStringLiteral("Interrogation MF3 / Reply CRF"));
    QCOMPARE(v.lines, QStringList{":   1-way Range = 705.0 metres"});
}

void tst_transceiver_e2e::cancelDuringTheListenEndsTheRun() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.link.settings().setTcvrPKBChannel(10);
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    // Once the first "T" has been acknowledged the listen is the only wait still running.
    v.onProgress = [&](float fraction) {
        if (fraction > 0.3f && TelegramFrames(b.link).size() == 1)
            seq.Cancel();
    };
    QCOMPARE(seq.Start(), TcvrResult::Cancelled);
    // Gives any frame sent after the cancel time to arrive before the count is checked.
    QTest::qWait(300);
    QCOMPARE(TelegramFrames(b.link).size(), 1);
    QVERIFY(v.lines.isEmpty());
    QCOMPARE(v.statuses.last(), QStringLiteral("Stopped"));
    QVERIFY(!v.active);
}

// fault holds a target fault Kind as an int, or -1 or -2 for a missing or wrong acknowledgement
// from the transceiver. code is the expected TcvrResult as an int.
void tst_transceiver_e2e::resultFaults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("logged"); // the attempt's result in the saved log
    using K = sim::TargetTransponder::Fault::Kind;
    QTest::newRow("acknowledged, no result")
        << int(K::NoResult) << 27 << QStringList{":   No Reply"} << QStringList{} << "No Reply";
    QTest::newRow("zero result") << int(K::ZeroResult) << 27 << QStringList{":   No Reply"}
                                 << QStringList{} << "No Reply";
    QTest::newRow("half a result")
        << int(K::HalfResult) << 27 << QStringList{":   No Reply"} << QStringList{} << "No Reply";
    QTest::newRow("below the TAT")
        << int(K::BelowTAT) << 19 << QStringList{":   Invalid Reply (Less than TAT)"}
        << QStringList{} << "Invalid Reply (Less than TAT)";
    QTest::newRow("late") << int(K::Late) << 27 << QStringList{":   No Reply"} << QStringList{}
                          << "No Reply";
    QTest::newRow("no acknowledgement")
        << -1 << 19 << QStringList{} << QStringList{"Communication Error"}
        << "No acknowledgement from the transceiver";
    QTest::newRow("wrong acknowledgement")
        << -2 << 19 << QStringList{} << QStringList{"Invalid Reply"}
        << "Invalid Reply from Transceiver";
}

void tst_transceiver_e2e::resultFaults() {
    QFETCH(int, fault);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, titles);
    QFETCH(QString, logged);
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // Link faults apply only to 'T' frames, so only the range telegram is affected.
    if (fault == -1)
        b.link.simulator().injectFault(sim::Fault::noReply().only("T"));
    else if (fault == -2)
        b.link.simulator().injectFault(sim::Fault::wrongAck("!").only("T"));
    else {
        sim::TargetTransponder::Fault f;
        f.kind = sim::TargetTransponder::Fault::Kind(fault);
        // Only the Late kind uses lateMs.
        f.lateMs = 2000; // past the range wait of 1 s and the 0.5 s more
        b.link.simulator().injectTargetFault(f);
    }
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult(code));
    QCOMPARE(v.lines, lines);
    QCOMPARE(Titles(b.link), titles);
    // Every fault ends with the same status suffix, and none of them leaves the run active or
    // plots a range.
    QVERIFY(v.statuses.last().endsWith(QStringLiteral(" (Invalid or No Reply)")));
    QVERIFY(!v.active);
    QCOMPARE(TelegramFrames(b.link).size(), 1);
    QCOMPARE(seq.Log().size(), 1);
    QCOMPARE(seq.Log()[0].result, logged);
    QVERIFY(!seq.Log()[0].ranged);
    QVERIFY(v.logged.isEmpty());
    // For Late, waits out the rest of the 2000 ms, so the reply arrives during this test.
    QTest::qWait(fault == int(sim::TargetTransponder::Fault::Kind::Late) ? 800 : 0);
}

void tst_transceiver_e2e::portGoneDuringTheRange() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // The port closes when the 'T' frame is sent, so exactly one frame reaches the simulator.
    b.link.simulator().injectFault(sim::Fault::portClosed().only("T"));
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Invalid);
    QVERIFY(!b.link.prompter().messages().isEmpty()); // the link has said what went wrong
    QVERIFY(v.lines.isEmpty());
    QVERIFY(!v.active);
    // After the failure the underlying sequence must no longer be busy.
    QVERIFY(!seq.Sequence().Busy());
    QCOMPARE(TelegramFrames(b.link).size(), 1);
}

void tst_transceiver_e2e::withoutSpeedOfSoundNothingIsSent() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // A speed of sound of 0 is refused before any frame is sent. The message text names the
    // SpeedOfSound setting.
    b.link.settings().setSpeedOfSound(0.0f);
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Invalid);
    QCOMPARE(Titles(b.link), QStringList{"Invalid Speed of Sound"});
    QVERIFY(b.link.prompter().messages()[0].text.contains(QStringLiteral("SpeedOfSound")));
    QVERIFY(b.link.simulator().receivedFrames().isEmpty());
}

void tst_transceiver_e2e::repeatIsScheduledFromTheRunTime() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.link.settings().setRepeatTcvrTest(true);
    b.link.settings().setRepeatTcvrTime(2);
    // The 2 s repeat period is counted from the start of the run. The run already used more than
    // 1.5 s, so the next run is due within half a second.
    b.link.settings().setTcvrPKBChannel(10); // 1.5 s of silence, then the second alternative
    RecordingTransceiverView v;
    TransceiverSequence seq(v, b.objects);
    QCOMPARE(seq.Start(), TcvrResult::Ok);
    QVERIFY(v.active);
    QCOMPARE(v.repeats.size(), 1);
    // The run took more than 1.5 s: what is left of the 2 s, or the 0.1 s floor.
    QVERIFY2(v.repeats[0] >= 100 && v.repeats[0] < 500, qPrintable(QString::number(v.repeats[0])));
    seq.Cancel();
    // After Cancel, the pending repeat ends on the next Tick without sending a third frame.
    QCOMPARE(seq.Tick(), TcvrResult::Cancelled);
    QVERIFY(!v.active);
    QCOMPARE(TelegramFrames(b.link).size(), 2);
}

void tst_transceiver_e2e::enableToAddress0103() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    RecordingCommandsView v;
    // The third argument is false here; the primary release and status tests pass true.
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(clsCommands::Enable), TcvrResult::Ok);
    QCOMPARE(TelegramFrames(b.link),
             QStringList{"21 63 00 00 00 10 00 08 64 a3 00 0a 72 ea 00 c8 00 99 09 5a 7d 51"});
    QCOMPARE(v.lines,
             (QStringList{":   Transmitting Enable command...", ":   Reply received (Enable)"}));
    QCOMPARE(v.reply[1], QStringLiteral("Reply Received"));
    QCOMPARE(v.statuses.last(), QStringLiteral("AA"));
    QCOMPARE(v.addresses, QStringList{"0103"});
    QCOMPARE(v.successes, 1);
    // The target heard one command, index 1.
    QCOMPARE(b.link.simulator().targetCommandsHeard(), QList<int>{1});
}

void tst_transceiver_e2e::primaryReleaseAsksFirst() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, true);
    // Declined: nothing goes into the water.
    b.link.prompter().queueAnswer(MsgResult::No);
    QCOMPARE(seq.Run(clsCommands::PrimaryRelease), TcvrResult::Cancelled);
    QVERIFY(TelegramFrames(b.link).isEmpty());
    QCOMPARE(Titles(b.link), QStringList{"Primary Release"});
    QCOMPARE(b.link.prompter().messages()[0].buttons, MsgButtons::YesNoDefaultNo);

    // The same sequence object runs again; this time the answer Yes lets the 'r' frame go out.
    b.link.prompter().queueAnswer(MsgResult::Yes);
    QCOMPARE(seq.Run(clsCommands::PrimaryRelease), TcvrResult::Ok);
    QCOMPARE(
        TelegramFrames(b.link),
        QStringList{"21 72 00 00 00 12 00 08 64 a3 00 0a 72 ea 00 64 00 61 06 4d 7d 51 61 a8"});
    QCOMPARE(v.lines.last(), QStringLiteral(":   Release Status = 1 Release Pulse detected"));
    QCOMPARE(v.reply[0], QStringLiteral("Release Status:"));
    QCOMPARE(v.reply[1], QStringLiteral("1 Release Pulse detected  "));
}

void tst_transceiver_e2e::getStatusDecodesTheDelay() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, true);
    QCOMPARE(seq.Run(clsCommands::GetStatus), TcvrResult::Ok);
    // The frame ends in the address bytes that the enable frame also ends with.
    QVERIFY(TelegramFrames(b.link).value(0).endsWith(QStringLiteral("67 f5 7d 51")));
    QCOMPARE(v.lines, (QStringList{":   Transmitting Get Status command...",
                                   ":   Status Delay = 220.0 mSec (Get Status)",
                                   ":   Status Message = Status Message 0"}));
    QCOMPARE(v.delay, QStringLiteral("220.0"));
    QCOMPARE(v.reply[1], QStringLiteral("Status Message 0  "));
}

void tst_transceiver_e2e::silentTargetIsNoReply() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // No target answers address 2, so the 'c' frame goes out and the result is NoReply.
    b.link.settings().setAddressCode(2); // nobody there
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(clsCommands::Disable), TcvrResult::NoReply);
    QCOMPARE(v.lines.last(), QStringLiteral(":   No Reply (Disable)"));
    QCOMPARE(v.reply[1], QStringLiteral("No Reply"));
    QCOMPARE(TelegramFrames(b.link).size(), 1);
    QVERIFY(!v.active);
}

void tst_transceiver_e2e::commandReplyFaults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("titles");
    // A reply of exactly the no-reply value is no reply, not an invalid one.
    QTest::newRow("zero result") << int(sim::TargetTransponder::Fault::Kind::ZeroResult) << 27
                                 << ":   No Reply (Enable)"
                                 << "No Reply" << QStringList{};
    QTest::newRow("wrong acknowledgement")
        << -1 << 19 << ":   Invalid Transceiver acknowledge to Enable command"
        << "Invalid Tcvr acknowledge" << QStringList{"Invalid Reply"};
}

void tst_transceiver_e2e::commandReplyFaults() {
    QFETCH(int, fault);
    QFETCH(int, code);
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QStringList, titles);
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    // A negative fault is a wrong acknowledgement to the 'c' frame; otherwise the target itself
    // misbehaves.
    if (fault < 0) {
        b.link.simulator().injectFault(sim::Fault::wrongAck("!").only("c"));
    } else {
        sim::TargetTransponder::Fault f;
        f.kind = sim::TargetTransponder::Fault::Kind(fault);
        b.link.simulator().injectTargetFault(f);
    }
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(clsCommands::Enable), TcvrResult(code));
    QCOMPARE(v.lines.last(), line);
    QCOMPARE(v.reply[1], label);
    QCOMPARE(Titles(b.link), titles);
    QCOMPARE(v.successes, 0);
}

void tst_transceiver_e2e::instrumentDelayInterrogation() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(CommandsSequence::DelayInterrogation), TcvrResult::Ok);
    // The 'd' frame reuses the channel 12 bytes and adds four bytes after them.
    QCOMPARE(TelegramFrames(b.link),
             QStringList{QString::fromLatin1(
                 (Bytes({0x21, 0x64, 0, 0, 0, 0x10}) + kChannel12 + Bytes({0x00, 0x64, 0x00, 0x61}))
                     .toHex(' '))});
    QCOMPARE(v.lines.last(), QStringLiteral(":   Instrument Delay = 220.0 mSec"));
    QCOMPARE(v.delay, QStringLiteral("220.0"));
}

void tst_transceiver_e2e::rangeInterrogationRepeats() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    b.link.settings().setRepeatTcvrTest(true);
    b.link.settings().setRepeatTcvrTime(2);
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(CommandsSequence::RangeInterrogation), TcvrResult::Ok);
    // At 75 m the run is short, so most of the 2 s repeat period is left.
    QCOMPARE(v.lines.last(), QStringLiteral(":   2-way Range = 160.0 mSec"));
    QVERIFY(seq.Active());
    QCOMPARE(v.repeats.size(), 1);
    // What the run left of the 2 s.
    QVERIFY2(v.repeats[0] > 1000 && v.repeats[0] < 2000, qPrintable(QString::number(v.repeats[0])));
    // One Tick sends the next interrogation and returns Ok.
    QCOMPARE(seq.Tick(), TcvrResult::Ok); // the next interrogation
    QCOMPARE(TelegramFrames(b.link).size(), 2);
    seq.Cancel();
    // The cancelled Tick must not send a frame.
    QCOMPARE(seq.Tick(), TcvrResult::Cancelled);
    QVERIFY(!seq.Active());
    QCOMPARE(TelegramFrames(b.link).size(), 2);
}

void tst_transceiver_e2e::invalidAddressSendsNothing() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    // Address code 0 is refused before anything is sent, and the status reads "Stopped".
    b.link.settings().setAddressCode(0);
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, false);
    QCOMPARE(seq.Run(clsCommands::Enable), TcvrResult::Invalid);
    QCOMPARE(Titles(b.link), QStringList{"Invalid Target Beacon Address"});
    QVERIFY(TelegramFrames(b.link).isEmpty());
    QCOMPARE(v.statuses.last(), QStringLiteral("Stopped"));
}

void tst_transceiver_e2e::halfAResultOnTheExtendedWindow() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    sim::TargetTransponder::Fault f;
    f.kind = sim::TargetTransponder::Fault::Kind::HalfResult;
    b.link.simulator().injectTargetFault(f);
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, true);
    // StopRecording on the extended window gets half a result; this ends as NoReply with the
    // short-read line.
    QCOMPARE(seq.Run(clsCommands::StopRecording), TcvrResult::NoReply);
    QCOMPARE(v.lines.last(),
             QStringLiteral(":   Less than expected number of bytes returned by Transceiver"));
    QCOMPARE(v.reply[1], QStringLiteral("Invalid/No Transceiver reply"));
}

void tst_transceiver_e2e::commandNotOnThisFirmware() {
    // Transceiver A firmware does not offer Get Status, so the command is refused before any frame
    // is built.
    Bench b(sim::TransponderProfile::transceiverA());
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    RecordingCommandsView v;
    CommandsSequence seq(v, b.objects, true);
    QCOMPARE(seq.Run(clsCommands::GetStatus), TcvrResult::Invalid);
    QCOMPARE(Titles(b.link), QStringList{"Not Supported"});
    QVERIFY(TelegramFrames(b.link).isEmpty());
}

void tst_transceiver_e2e::windowsAgainstTheSimulator() {
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    {
        frmTransceiver w(b.objects);
        w.findChild<QPushButton*>("cmdStart")->click();
        QCOMPARE(w.findChild<QLabel*>("lblRange")->text(), QStringLiteral("75.0"));
        auto* list = w.findChild<QListWidget*>("lstResult");
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral(":   1-way Range = 75.0 metres")));
        // The new result line is selected, one point is plotted, and Start is enabled again after
        // the run.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(w.findChild<QtRangePlot*>("chartRange")->PointCount(), 1);
        QVERIFY(w.findChild<QPushButton*>("cmdStart")->isEnabled());
        QCOMPARE(w.findChild<QLabel*>("staTcvr")->text(), QStringLiteral(" 0F A0"));
    }
    frmCommands c(b.objects);
    c.findChild<QPushButton*>("cmdStart2")->click();
    QCOMPARE(c.findChild<QLabel*>("lblCmdReply1")->text(), QStringLiteral("Reply Received"));
    QVERIFY(c.findChild<QListWidget*>("lstResult")
                ->item(1)
                ->text()
                .endsWith(QStringLiteral(":   Reply received (Enable)")));
    // The commands window's activity image is still visible after the enable run, and Start is
    // enabled again.
    QVERIFY(c.findChild<QLabel*>("imgActive")->isVisibleTo(&c));
    QVERIFY(c.findChild<QPushButton*>("cmdStart2")->isEnabled());
}

// Replies, traces and result lines arrive into space the window already has: it never widens.
void tst_transceiver_e2e::commandWindowsKeepTheirWidth_data() {
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("commands: enable, range, release")
        << false
        << QList<int>{clsCommands::Enable, CommandsSequence::RangeInterrogation,
                      clsCommands::PrimaryRelease};
    QTest::newRow("extended: status, primary release")
        << true << QList<int>{clsCommands::GetStatus, clsCommands::PrimaryRelease};
}

void tst_transceiver_e2e::commandWindowsKeepTheirWidth() {
    QFETCH(bool, extended);
    QFETCH(QList<int>, indexes);
    Bench b;
    QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
    b.nearTarget();
    // Both window kinds are driven through the frmCommandsCommon base; the extended flag chooses
    // frmCommands2.
    std::unique_ptr<frmCommandsCommon> w;
    if (extended)
        w = std::make_unique<frmCommands2>(b.objects);
    else
        w = std::make_unique<frmCommands>(b.objects);
    // The window is shown and exposed first, so the width measured is its laid-out width.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const int width = w->width();
    for (int index : indexes) {
        // Commands that need confirmation get a queued Yes. An unanswered question would be
        // recorded in unexpected(), which is checked after the loop.
        if (CommandsSequence::NeedsConfirmation(int16_t(index)))
            b.link.prompter().queueAnswer(MsgResult::Yes);
        w->StartButton(int16_t(index))->click();
        // Lets the layout react to the new texts before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(w->width(), width);
    }
    QVERIFY(b.link.prompter().unexpected().isEmpty());
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("lblCmdReply1"))->text().isEmpty());
}

VUZ_TEST_MAIN(tst_transceiver_e2e)
#include "tst_transceiver_e2e.moc"
