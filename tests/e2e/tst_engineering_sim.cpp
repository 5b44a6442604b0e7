/*
 * End-to-end tests that drive the selector calibration, the calibration check and the tank test
 * sequences against the bench simulator through a SimLink. Each test builds a Bench, which sets
 * the default access hashes and a transponder profile, and then hands a recorder view to the
 * sequence under test. The recorder keeps what the sequence showed, and the test compares that,
 * together with the frames the simulator received, against expected text. Injected simulator
 * faults (a wrong reply, no reply, a delay) drive the failure and cancel paths. The prompter takes
 * queued answers and keeps every message it was asked to show. Frames are compared only after
 * Settle, because the initialise command awaits no reply and may still be in flight.
 */
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "testbench/CalSelectorsSequence.h"
#include "testbench/CheckSelCalSequence.h"
#include "testbench/TankTestSequence.h"

#include <QTemporaryDir>
#include <QtTest>

using sim::Fault;
using sim::SelectorFault;
using sim::TransponderProfile;

namespace {

// Renders each frame as upper-case hex bytes separated by spaces, so bytes 0x21 0x43 become "21
// 43", the form the expected frame strings below are written in.
QStringList Hex(const QList<QByteArray>& frames) {
    QStringList out;
    for (const QByteArray& f : frames)
        out << QString::fromLatin1(f.toHex(' ').toUpper());
    return out;
}

// Gives n copies of " 00", each with its leading space, so a frame prefix plus Zeros(10) reads as
// ten zero bytes; Zeros(0) is an empty string.
QString Zeros(int n) {
    return QString(" 00").repeated(n);
}

// What the calibration sequence showed, last first where only the last matters.
struct CalRecorder : CalSelectorsView {
    // Offered back through OfferPassword each time the sequence asks; tests set other texts here
    // to take the refusal path.
    QString password = QStringLiteral("brine");
    CalState state = CalState::Idle;
    QString status;
    QString partial;
    // Stays -1 until the sequence first calls ShowPosition.
    int16_t position = -1;
    QString caption;
    // Counts password requests; calibrationFramesInOrder expects 2 after two Starts.
    int asked = 0;
    // Run from ShowProgress, so a test can act while an operation is still waiting on the unit,
    // e.g. cancel a delayed write.
    std::function<void()> onProgress;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {
        if (onProgress)
            onProgress();
    }
    void ShowState(CalState s, const QString& text) override {
        state = s;
        status = text;
    }
    void ShowPosition(int16_t p, const QString& c) override {
        position = p;
        caption = c;
    }
    void ShowPartial(const QString& note) override { partial = note; }
    // Answers from inside the sequence's own call, so the password is in place before
    // AskCalPassword returns.
    void AskCalPassword() override {
        ++asked;
        CalSelectorsSequence::OfferPassword(password);
    }
};

// Keeps the last check state, both tables as value texts, and a verdict of the form "table1 table2
// overall".
struct CheckRecorder : CheckSelCalView {
    CheckState state = CheckState::Idle;
    QString status;
    QStringList values1;
    QStringList values2;
    QString verdict;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowCheckState(CheckState s, const QString& text) override {
        state = s;
        status = text;
        // A return to Idle wipes the tables and the verdict, so a check that fails to read ends
        // with an empty verdict, as checkReadErrorLeavesIdle expects.
        if (s == CheckState::Idle) {
            values1.clear();
            values2.clear();
            verdict.clear();
        }
    }
    // Appends to the lists rather than replacing them; the tests call Start once per recorder, so
    // each list holds one table.
    void ShowTables(const SelectorCalibration::SelectorTable& one,
                    const SelectorCalibration::SelectorTable& two, bool pass) override {
        for (uint8_t v : one.values)
            values1 << SelectorCalibration::ValueText(v);
        for (uint8_t v : two.values)
            values2 << SelectorCalibration::ValueText(v);
        // For example, table one passing, table two failing and an overall fail give "PASS FAIL
        // FAIL", the stuck-selector row's verdict.
        verdict = QString("%1 %2 %3")
                      .arg(one.pass ? "PASS" : "FAIL", two.pass ? "PASS" : "FAIL",
                           pass ? "PASS" : "FAIL");
    }
};

// Records highlight, done, reset and focus calls as ordered event strings and keeps every status
// text.
struct TankRecorder : TankTestView {
    bool active = false;
    QStringList events;
    QStringList statuses;
    std::function<void()> onProgress;
    void ShowStatus(const QString& text) override { statuses << text; }
    void ShowProgress(float) override {
        if (onProgress)
            onProgress();
    }
    void SetActive(bool a) override { active = a; }
    void ResetHighlights() override { events << "reset highlights"; }
    void HighlightLevel(TankGroup g, int16_t row) override {
        // Any group other than SourceLevel is labelled "Rx", so row 0 of the source level group
        // reads "level SL 0".
        events << QString("level %1 %2").arg(g == TankGroup::SourceLevel ? "SL" : "Rx").arg(row);
    }
    void MarkDone(TankGroup g, int16_t row) override {
        events << QString("done %1 %2").arg(g == TankGroup::SourceLevel ? "SL" : "Rx").arg(row);
    }
    void FocusExit() override { events << "focus exit"; }
    void LogChanged() override {}
};

// The frames every tank step starts with: the firmware read (nine bytes).
const QString kFirmwareRead = "21 56 A0 00 00 09" + Zeros(9);
// The values the test overwrites, read once before its first write.
const QString kSaveGeneral = "21 52 E0 00 02 06" + Zeros(6);
// The second of the two reads made before the first write; rxRowFramesAndSavedOnce shows that
// neither read is repeated on a later step.
const QString kSaveBlock = "21 72 00 00 00 14" + Zeros(20);
// Written before each step; slRowFrames also finds them as the first log entry.
// declinedRestoreWritesNothing reads the first frame's "0C 20" back from memory.
const QStringList kPreparation = {"21 57 E0 00 03 02 0C 20", "21 57 E0 00 05 01 64",
                                  "21 46 00 00 00 01 10"};
// The last frame of a step or a restore; it awaits no reply, which is why frames() settles first.
const QString kInitialise = "21 49 00 00 00 00";
// The factory unit's tone block: CIF, replies MF0 and MF1.
const QString kFactoryBlock = "00 C8 00 CB 00 0B 02 C8 FF FF FF FF 00 07 E0 69 FF FF FF FF";

} // namespace

// Lets the fault types be used as QTest data columns fetched with QFETCH.
Q_DECLARE_METATYPE(SelectorFault)
Q_DECLARE_METATYPE(Fault)

class tst_EngineeringSim : public QObject {
    Q_OBJECT

    struct Bench {
        // Each test builds its own Bench, so simulator memory, injected faults and prompter
        // messages do not carry from one test to the next.
        SimLink link;
        // With no argument the default-constructed profile is used.
        Bench(const TransponderProfile& profile = TransponderProfile()) {
            link.settings().DefaultAccessHashes();
            link.setProfile(profile);
        }
        // The frames the unit has taken, once the line has gone quiet (the initialise
        // command awaits no reply, so it may still be on its way when a step returns).
        QStringList frames() {
            // Waits for the line to go quiet first, so a late initialise frame is included rather
            // than missed.
            Settle();
            return Hex(link.simulator().receivedFrames());
        }
        // Polls every 80 ms until two reads in a row give the same frame count, so it always waits
        // at least once.
        void Settle() {
            qsizetype count = -1;
            while (count != link.simulator().receivedFrames().size()) {
                count = link.simulator().receivedFrames().size();
                QTest::qWait(80);
            }
        }
        // Settles before clearing, so a late frame from the previous step cannot land after the
        // clear and be counted against the next one.
        void ClearFrames() {
            Settle();
            link.simulator().clearReceivedFrames();
        }
    };

    // Start, then OK and Calibrate for every position (stops at the first failure).
    static void CalibrateAll(CalSelectorsSequence& seq) {
        // The loop runs at most ten times, one per position, and leaves as soon as the state is
        // not Adjust: Idle after a failure or Complete after the last position.
        seq.Start();
        for (int p = 0; p < 10 && seq.State() == CalState::Adjust; ++p) {
            seq.OK();
            seq.Calibrate();
        }
    }

private slots:
    // Checks the full calibration run: the frames sent, what the view shows, what the unit stores,
    // and how a second Start begins again.
    void calibrationFramesInOrder() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Zeroes the ten stored bytes at 0xA0:0000, so the read-back below shows only what the
        // calibration wrote.
        b.link.simulator().writeMemory(0xA0, 0x0000, QByteArray(10, '\0'));
        CalRecorder view;
        CalSelectorsSequence seq(view);
        seq.Load();
        seq.Start();
        QCOMPARE(view.caption, QString("&Calibrate 00"));
        QCOMPARE(view.status, QString("Please adjust Channel Selectors"));
        // Calibrate waits for OK.
        seq.Calibrate();
        // Calibrate before OK sent nothing.
        QVERIFY(b.frames().isEmpty());
        seq.OK();
        QCOMPARE(view.status, QString("Calibrate when ready"));
        seq.Calibrate();
        QCOMPARE(view.caption, QString("&Calibrate 1 1"));
        for (int p = 1; p < 10; ++p) {
            seq.OK();
            seq.Calibrate();
        }
        QStringList expected;
        // Position p goes into the fifth byte as two decimal digits, e.g. p = 7 gives "21 43 00 00
        // 07 00".
        for (int p = 0; p < 10; ++p)
            expected << QString("21 43 00 00 %1 00").arg(p, 2, 10, QChar('0'));
        QCOMPARE(b.frames(), expected);
        QCOMPARE(view.state, CalState::Complete);
        QCOMPARE(view.status, QString("Calibration complete"));
        QVERIFY(view.partial.isEmpty());
        // The ten bytes the simulator holds after all ten positions were calibrated.
        QCOMPARE(b.link.simulator().readMemory(0xA0, 0x0000, 10).toHex(),
                 QByteArray("102840587088a0b8d0e8"));
        QVERIFY(b.link.prompter().messages().isEmpty());

        // A new Start asks for the password again and begins at 0.
        seq.Start();
        // Two Starts give two password requests, so a completed run does not keep the password for
        // the next Start.
        QCOMPARE(view.asked, 2);
        QCOMPARE(seq.Position(), int16_t(0));
        QCOMPARE(view.state, CalState::Adjust);
    }

    // Each text differs from "brine" only in case, by being empty or by a trailing space; all are
    // expected to be refused.
    void wrongPasswordWritesNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("other case") << "Brine";
        QTest::newRow("empty") << "";
        QTest::newRow("longer") << "brine ";
    }
    void wrongPasswordWritesNothing() {
        QFETCH(QString, typed);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        CalRecorder view;
        view.password = typed;
        CalSelectorsSequence seq(view);
        seq.Start();
        seq.OK();
        seq.Calibrate();
        QCOMPARE(view.state, CalState::Idle);
        QCOMPARE(view.status, QString("Invalid password. Cannot continue."));
        // ChanCalPassword stays false after the refusal, and nothing reaches the unit.
        QVERIFY(!b.link.settings().ChanCalPassword());
        QVERIFY(b.frames().isEmpty());
    }

    // A refused position or a silent unit stops the run where it was and says what the unit
    // kept.
    void failedPositionStops_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        // With these settings the fourth calibrate frame, the one for position 3, is the one that
        // fails, as the counts in failedPositionStops show.
        QTest::newRow("wrong reply") << Fault::wrongAck("!").only("C").after(3) << "Invalid reply";
        QTest::newRow("no reply") << Fault::noReply().only("C").after(3) << "Communication Error";
    }
    void failedPositionStops() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        b.link.simulator().injectFault(fault);
        CalRecorder view;
        CalSelectorsSequence seq(view);
        CalibrateAll(seq);
        // Four frames: positions 0 to 2 stored, plus the failed position 3.
        QCOMPARE(b.frames().size(), 4);
        QCOMPARE(view.state, CalState::Idle);
        QCOMPARE(view.status, QString("Calibration procedure failed."));
        // The position stays at the one that failed rather than going back to 0.
        QCOMPARE(seq.Position(), int16_t(3));
        QVERIFY2(view.partial.contains("Positions 0 to 2 were stored"), qPrintable(view.partial));
        const auto messages = b.link.prompter().messages();
        QCOMPARE(messages.size(), 1);
        // Exactly one prompt, and its title names the kind of failure from the data row.
        QCOMPARE(messages.first().title, message);
    }

    // Cancel during a write ends it as cancelled: the step fails, the window is usable.
    void cancelDuringAWrite() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Delays only the calibrate frames, so the write is still pending when ShowProgress fires
        // and the recorder calls Cancel.
        b.link.simulator().injectFault(Fault::delay(3000).only("C"));
        CalRecorder view;
        CalSelectorsSequence seq(view);
        view.onProgress = [&seq] { seq.Cancel(); };
        seq.Start();
        seq.OK();
        // Calibrate reports Cancelled, the position stays at 0, and no prompt or partial note
        // appears.
        QCOMPARE(seq.Calibrate(), Result::Cancelled);
        QCOMPARE(view.status, QString("Calibration procedure failed."));
        QCOMPARE(seq.Position(), int16_t(0));
        QVERIFY(!seq.Busy());
        QVERIFY(b.link.prompter().messages().isEmpty());
        QVERIFY(view.partial.isEmpty());
    }

    void cancelDuringATankStep() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Only the write frames are delayed; the lambda cancels once the last received frame is a
        // write, after the firmware read and the saves have gone through.
        b.link.simulator().injectFault(Fault::delay(3000).only("w"));
        ProgramObjects objects;
        TankRecorder tankView;
        TankTestSequence tank(tankView, objects);
        tankView.onProgress = [&tank, &b] {
            // Byte 1 of a frame is its command letter, e.g. 'w' in "21 77".
            if (b.link.simulator().receivedFrames().last().at(1) == 'w')
                tank.Cancel();
        };
        QCOMPARE(tank.GoAll(TankGroup::SourceLevel), Result::Cancelled);
        QCOMPARE(tank.Log().last().result, QString("Cancelled"));
        // A cancelled step sends no initialise.
        QVERIFY(!b.frames().contains(kInitialise));
        QVERIFY(!tankView.active);
        QVERIFY(b.link.prompter().messages().isEmpty());
    }

    // Checks that Abort asks for confirmation and that a confirmed abort still reports what the
    // unit stored.
    void abortAsksAndKeepsTheNote() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        CalRecorder view;
        CalSelectorsSequence seq(view);
        seq.Start();
        seq.OK();
        seq.Calibrate();
        // The first Abort is declined: the run stays in Adjust at position 1, where the one
        // Calibrate left it.
        b.link.prompter().queueAnswer(MsgResult::No);
        seq.Abort();
        QCOMPARE(view.state, CalState::Adjust);
        QCOMPARE(seq.Position(), int16_t(1));
        // The second Abort is confirmed: the position goes back to 0 and the partial note reports
        // that position 0 was stored.
        b.link.prompter().queueAnswer(MsgResult::Yes);
        seq.Abort();
        QCOMPARE(view.status, QString("Calibration aborted"));
        QCOMPARE(seq.Position(), int16_t(0));
        QVERIFY2(view.partial.contains("Position 0 was stored"), qPrintable(view.partial));
        // The first recorded message is the confirmation question.
        QCOMPARE(b.link.prompter().messages().first().text,
                 QString("Are you sure you want to abort?"));
    }

    // The check against the unit's stored tables: the factory tables, and the tables a
    // faulty selector leaves after a calibration.
    void checkVerdicts_data() {
        QTest::addColumn<SelectorFault>("fault");
        QTest::addColumn<bool>("calibrate");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("fifth1");
        // fifth1 is the text of the fifth value in table one; only the misread row changes it, to
        // "67".
        QTest::newRow("factory tables") << SelectorFault() << false << "PASS PASS PASS"
                                        << "70";
        QTest::newRow("calibrated, healthy") << SelectorFault() << true << "PASS PASS PASS"
                                             << "70";
        QTest::newRow("misread 4 on selector 1")
            << SelectorFault::misread(1, 4) << true << "FAIL PASS FAIL"
            << "67";
        QTest::newRow("stuck selector 2") << SelectorFault::stuck(2, 3) << true << "PASS FAIL FAIL"
                                          << "70";
    }
    void checkVerdicts() {
        QFETCH(SelectorFault, fault);
        QFETCH(bool, calibrate);
        QFETCH(QString, verdict);
        QFETCH(QString, fifth1);
        TransponderProfile profile;
        // The selector fault travels in the profile, so the simulator uses it both during the
        // calibration and during the check.
        profile.selectorFault = fault;
        Bench b(profile);
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        if (calibrate) {
            CalRecorder cal;
            CalSelectorsSequence seq(cal);
            CalibrateAll(seq);
            QCOMPARE(cal.state, CalState::Complete);
            // Drops the calibration frames so the comparison below sees only the check's two
            // reads.
            b.ClearFrames();
        }
        CheckRecorder view;
        CheckSelCalSequence check(view);
        check.Load();
        QVERIFY(check.Start());
        QCOMPARE(b.frames(),
                 (QStringList{"21 52 A0 00 00 0A" + Zeros(10), "21 52 A0 02 00 0A" + Zeros(10)}));
        QCOMPARE(view.state, CheckState::Done);
        QCOMPARE(view.status, QString("Calibration Check complete"));
        QCOMPARE(view.verdict, verdict);
        // QStringList::value gives an empty string past the end, so a short table fails this
        // compare instead of indexing out of range.
        QCOMPARE(view.values1.value(4), fifth1);
        // Table one's first value reads "10" in every row, faulty or not.
        QCOMPARE(view.values1.value(0), QString("10"));
    }

    void checkReadErrorLeavesIdle() {
        Bench b;
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // A silent read makes Start return false and leaves the check Idle with no verdict and not
        // busy.
        b.link.simulator().injectFault(Fault::noReply().only("R").after(1));
        CheckRecorder view;
        CheckSelCalSequence check(view);
        QVERIFY(!check.Start());
        QCOMPARE(view.state, CheckState::Idle);
        QCOMPARE(view.status, QString("Read error. Unable to perform calibration check."));
        QVERIFY(view.verdict.isEmpty());
        QVERIFY(!check.Busy());
    }

    // ---- tank test ------------------------------------------------------------------

    void slRowFrames() {
        // The tone firmware profile accepts the tank test; the superBeaconet profile in
        // notSupportedAndBadCount does not.
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        tank.Load();
        // TakeNumOfInts parses the text and stores the count in the settings, where it is read
        // back as 250.
        QVERIFY(tank.TakeNumOfInts("250"));
        QCOMPARE(b.link.settings().KTXNumOfInts(), 250);
        QCOMPARE(tank.Go(TankGroup::SourceLevel, 0), Result::Ok);
        // Order of a first step: firmware read, the two saves, the preparation writes, the step's
        // own writes, then the initialise.
        QStringList expected = {kFirmwareRead, kSaveGeneral, kSaveBlock};
        expected += kPreparation;
        expected << "21 57 E0 00 0A 01 00"
                 << "21 77 00 00 00 14 00 C8 00 CB 00 0C 56 50 FF FF FF FF 00 0C A4 53 FF FF "
                    "FF FF"
                 << kInitialise;
        QCOMPARE(b.frames(), expected);
        // A single-row Go highlights and marks only its row; GoAll, by contrast, first emits
        // "reset highlights" (see refusedWriteStopsWithItsMessage).
        QCOMPARE(view.events, (QStringList{"level SL 0", "done SL 0"}));
        QVERIFY(!view.active);
        QVERIFY(b.link.prompter().messages().isEmpty());
        // The record holds what was written, preparation and step.
        QCOMPARE(tank.Log().size(), 2);
        QCOMPARE(tank.Log().at(0).frames, kPreparation);
        QCOMPARE(tank.Log().at(1).frames.size(), 3);
        // The CSV joins the frames of one entry with "; " inside a quoted field.
        QVERIFY(tank.LogCsv().contains("\"21 57 E0 00 0A 01 00; 21 77 00 00 00 14"));
        // A restore is pending because the step changed values on the unit.
        QVERIFY(tank.RestorePending());
    }

    void rxRowFramesAndSavedOnce() {
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        tank.Load();
        QCOMPARE(tank.Go(TankGroup::RxSensitivity, 3), Result::Ok);
        // Clears the first step's frames so only the second Go is compared.
        b.ClearFrames();
        QCOMPARE(tank.Go(TankGroup::RxSensitivity, 1), Result::Ok);
        // The second Go reads nothing back: the values from before the test stay saved.
        QStringList expected = {kFirmwareRead};
        expected += kPreparation;
        // The step's writes for Rx row 1.
        expected << "21 57 E0 00 00 01 FF"
                 << "21 77 00 00 00 14 00 C8 00 CB 00 0A AA B3 FF FF FF FF 00 0B 02 C8 FF FF "
                    "FF FF"
                 << kInitialise;
        QCOMPARE(b.frames(), expected);
    }

    void resetOffersTheRestore() {
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        sim::BenchSimulator& sim = b.link.simulator();
        // The three bytes at 0xE0:0003 before any step, compared again after the restore.
        const QByteArray tatBefore = sim.readMemory(0xE0, 0x0003, 3);
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        tank.Load();
        QCOMPARE(tank.Go(TankGroup::SourceLevel, 5), Result::Ok);
        b.ClearFrames();
        // Yes to the restore prompt that Reset raises.
        b.link.prompter().queueAnswer(MsgResult::Yes);
        QCOMPARE(tank.Reset(), Result::Ok);
        // Reset's own frames come first, then the restore of the saved values, each group ending
        // with an initialise.
        QStringList expected = {kFirmwareRead, "21 46 00 00 00 01 01", "21 57 E0 00 0A 01 FF",
                                "21 57 E0 00 00 01 FF", kInitialise,
                                // the restore: 250 ms, 8 ms and the block as it was
                                "21 57 E0 00 03 02 18 55", "21 57 E0 00 05 01 C8",
                                "21 77 00 00 00 14 " + kFactoryBlock, kInitialise};
        QCOMPARE(b.frames(), expected);
        QCOMPARE(sim.readMemory(0xE0, 0x0003, 3), tatBefore);
        // The block at 0x00:0000 holds the factory tone block again.
        QCOMPARE(QString::fromLatin1(sim.readMemory(0x00, 0x0000, 20, true).toHex(' ').toUpper()),
                 kFactoryBlock);
        const auto messages = b.link.prompter().messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, QString("Restore Transponder Settings"));
        const QString& q = messages.first().text;
        // The prompt lists each changed value as it is now and as it was before the test.
        QVERIFY2(q.contains("Turn-around time: 125.0 ms (before the test: 250.0 ms)"),
                 qPrintable(q));
        QVERIFY2(q.contains("Pulse width: 4.0 ms (before the test: 8.0 ms)"), qPrintable(q));
        // SL 5's label names 34000 Hz; its block asks for MF0.
        QVERIFY2(q.contains("tone reply MF0 at 26882 Hz (before the test: interrogation CIF, "
                            "tone reply MF0 at 26882 Hz)"),
                 qPrintable(q));
        // After the restore nothing is pending, so Exit returns true without a second prompt.
        QVERIFY(!tank.RestorePending());
        QVERIFY(view.events.endsWith("focus exit"));
        // Nothing left to offer at Exit.
        QVERIFY(tank.Exit());
        QCOMPARE(b.link.prompter().messages().size(), 1);
    }

    void declinedRestoreWritesNothing() {
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        QCOMPARE(tank.Go(TankGroup::SourceLevel, 1), Result::Ok);
        b.ClearFrames();
        // Declines the restore offered at Exit: no frames go out, and memory still holds the
        // preparation's "0C 20".
        b.link.prompter().queueAnswer(MsgResult::No);
        QVERIFY(tank.Exit());
        QVERIFY(b.frames().isEmpty());
        QCOMPARE(b.link.simulator().readMemory(0xE0, 0x0003, 2).toHex(), QByteArray("0c20"));
    }

    void notSupportedAndBadCount() {
        Bench b(TransponderProfile::superBeaconet());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        // On an unsupported unit only the firmware read goes out, and a "Not Supported" prompt is
        // shown.
        QCOMPARE(tank.Go(TankGroup::SourceLevel, 0), Result::NothingSupported);
        QCOMPARE(b.frames(), QStringList{kFirmwareRead});
        QCOMPARE(b.link.prompter().messages().last().title, QString("Not Supported"));
        QCOMPARE(tank.Reset(), Result::NothingSupported);
        // Reset on the same unit also sends just its firmware read, two frames in all.
        QCOMPARE(b.frames().size(), 2);
        // Zero, 100001 and a non-number are each refused with a prompt, while 100000 is taken.
        for (const QString& text : {QString("0"), QString("100001"), QString("many")}) {
            QVERIFY(!tank.TakeNumOfInts(text));
            QCOMPARE(b.link.prompter().messages().last().title,
                     QString("Invalid Number of Interrogations"));
        }
        QVERIFY(tank.TakeNumOfInts("100000"));
        QVERIFY(!view.active);
    }

    void silentFirmwareReadWritesNothing() {
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Silences the firmware read: Go returns FirmwareFailed, the firmware caption falls back
        // to "Unrecognised", nothing else is sent and no restore is pending.
        b.link.simulator().injectFault(Fault::noReply().only("V"));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        QCOMPARE(tank.Go(TankGroup::SourceLevel, 0), TankTestSequence::FirmwareFailed);
        QVERIFY(tank.FirmwareReadFailed());
        QCOMPARE(objects.firmware.Caption(), QString("Unrecognised"));
        QCOMPARE(b.frames(), QStringList{kFirmwareRead});
        QCOMPARE(b.link.prompter().messages().first().text, QString("No reply from Transponder."));
        QVERIFY(!view.active);
        QVERIFY(!tank.RestorePending());
    }

    void refusedWriteStopsWithItsMessage() {
        Bench b(TransponderProfile::toneFirmware());
        QVERIFY2(b.link.isReady(), qPrintable(b.link.error()));
        // Every write frame gets a wrong acknowledgement, so GoAll stops at its first step.
        b.link.simulator().injectFault(Fault::wrongAck("X").only("w"));
        ProgramObjects objects;
        TankRecorder view;
        TankTestSequence tank(view, objects);
        // code() gives the numeric result; 21 also appears in the log as "Failed (21)".
        QCOMPARE(code(tank.GoAll(TankGroup::SourceLevel)), int16_t(21));
        const auto messages = b.link.prompter().messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, QString("Invalid Spanwave Parameter Write"));
        // Stopped at the first step: no initialise, no second step.
        QVERIFY(!b.frames().contains(kInitialise));
        // Row 0 is highlighted but never marked done.
        QCOMPARE(view.events, (QStringList{"reset highlights", "level SL 0"}));
        QVERIFY(!view.active);
        QCOMPARE(tank.Log().last().result, QString("Failed (21)"));
    }
};

VUZ_TEST_MAIN(tst_EngineeringSim)
#include "tst_engineering_sim.moc"
