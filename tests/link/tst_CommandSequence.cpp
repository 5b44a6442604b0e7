/*
 * Checks CommandSequence against fake services: a port with scripted replies and delays, a clock,
 * settings and a prompter that collects messages. Each test builds a Fixture whose sequence
 * reports to a Recorder view under the name frmTest. It then sends Encoded frames with a Params
 * object whose notices and status text the sequence shows. The tests cover the pause and wait
 * timing of a step, a frame refused because of a pending error, a cancel while busy, and the Trap
 * wrappers that turn thrown errors into message boxes naming their source.
 */
#include "core/AppError.h"
#include "core/Notice.h"
#include "link/CommandSequence.h"
#include "support/FakeServices.h"

#include <QtTest>
#include <stdexcept>

namespace {

// Built with an explicit length of seven, so the embedded zero byte stays in the frame.
const QByteArray kRead("!R\xe0\x0a\x80\x01\x00", 7);

// What a job's window would show.
struct Recorder : SequenceView {
    // Every status text and progress fraction is kept in order, so a test can count updates and
    // read the last text.
    QStringList status;
    QList<float> progress;
    void ShowStatus(const QString& text) override { status << text; }
    void ShowProgress(float fraction) override { progress << fraction; }
};

// A parameter class as the skeleton sees it: a status text and notices.
struct Params {
    QString text = QStringLiteral("class text");
    // Notices queued here are taken and shown by the sequence on its next send or decode.
    Notices notices;
    QString StatusBarText() const { return text; }
    QList<Notice> TakeNotices() { return notices.take(); }
};

struct Fixture : FakeServices {
    Recorder view;
    CommandSequence seq{view, QStringLiteral("frmTest")};
    Fixture() {
        // A 1 s reply wait and a 0.5 s pause between commands; the timing checks below are built
        // on these.
        settings.setTpdrTelemWait(1.0f);
        settings.setDelayBetweenCmds(0.5f);
    }
};

} // namespace

class TestCommandSequence : public QObject {
    Q_OBJECT
private slots:
    void stepPausesShowsAndExchanges();
    void refusedFrameIsNotSent();
    void cancelledCommandSendsNothingMore();
    void faultsAreReportedWithTheSource();
};

void TestCommandSequence::stepPausesShowsAndExchanges() {
    Fixture fx;
    // The reply comes 0.2 s after the frame is written.
    fx.tpdrPort.addReply(kRead, "?", 0.2);
    Params params;
    params.notices.message("Title", "Text", MsgIcon::Warning);
    const double before = fx.clock.elapsed();

    const StepReply reply = fx.seq.Send(params, Encoded{kRead, 1, QStringLiteral("frame text")});

    QVERIFY(reply.ok());
    QCOMPARE(reply.bytes, QByteArray("?"));
    QCOMPARE(fx.tpdrPort.written(), kRead);
    // The pause between commands comes first, then the reply time.
    QVERIFY(fx.clock.elapsed() - before >= 0.7);
    QCOMPARE(fx.view.status, QStringList{"frame text"});
    QCOMPARE(fx.view.progress.size(), 2); // a tenth of the 1 s wait each
    const auto shown = fx.prompter.takeMessages();
    // The warning notice queued in params is shown once as a message box.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Title"));

    // A decode shows its notices and the class's own text.
    QCOMPARE(code(fx.seq.Decoded(params, int16_t(17))), int16_t(17));
    QCOMPARE(fx.view.status.last(), QStringLiteral("class text"));
    // An encoder without a text of its own leaves the class's text on show.
    fx.tpdrPort.addReply(kRead, "?", 0.0);
    fx.seq.SendNow(params, Encoded{kRead, 1, {}});
    QCOMPARE(fx.view.status.last(), QStringLiteral("class text"));
}

void TestCommandSequence::refusedFrameIsNotSent() {
    Fixture fx;
    Params params;
    // A pending error notice makes the sequence refuse the step: nothing is written, and the box
    // names the notice's own source rather than frmTest.
    params.notices.error(ErrNo::SubscriptOutOfRange, "Subscript out of range",
                         "WriteEncode (clsTest)");
    const StepReply reply = fx.seq.SendNow(params, Encoded{});
    QCOMPARE(reply.code, Result::FaultReported);
    QVERIFY(fx.tpdrPort.written().isEmpty());
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral("Error from WriteEncode (clsTest) trapped in CatchAll Errors."));
}

void TestCommandSequence::cancelledCommandSendsNothingMore() {
    Fixture fx;
    fx.tpdrPort.addReply(kRead, "??", 0.5); // too late: the cancel comes first
    Params params;
    // The fake clock calls this while the sequence waits; past 0.25 s it cancels, before the reply
    // due at 0.5 s.
    fx.clock.onProcessEvents = [&] {
        if (fx.clock.elapsed() > 0.25)
            fx.seq.Cancel();
    };
    // The scope keeps the sequence busy across steps, so the cancel carries over to the next step
    // of the same command.
    const CommandSequence::BusyScope busy(fx.seq);
    QVERIFY(fx.seq.Busy());
    QCOMPARE(fx.seq.SendNow(params, Encoded{kRead, 2, {}}).code, ResultOf(LinkOutcome::Cancelled));
    // Only frames written after the cancelled step are checked below.
    fx.tpdrPort.clearWritten();
    // The next step of the same command ends at once, and so does the initialise.
    QCOMPARE(fx.seq.SendNow(params, Encoded{kRead, 2, {}}).code, ResultOf(LinkOutcome::Cancelled));
    fx.seq.Initialise();
    QVERIFY(fx.tpdrPort.written().isEmpty());
    // A cancel is not reported with a message box.
    QVERIFY(fx.prompter.messages().isEmpty());
}

void TestCommandSequence::faultsAreReportedWithTheSource() {
    Fixture fx;
    // Trap catches the AppError, shows it and returns the given fallback; a body that returns
    // normally passes its value through, as the 7 below shows.
    const Result trapped = fx.seq.Trap(
        "ReadThing", [&]() -> Result { throw AppError(ErrNo::Overflow, "Overflow"); },
        Result::FaultReported);
    QCOMPARE(trapped, Result::FaultReported);
    QCOMPARE(code(fx.seq.Trap(
                 "ReadThing", [] { return DecodeResult(7); }, Result::FaultReported)),
             int16_t(7));
    bool after = false;
    // TrapThen runs the follow-up even when the body throws, and the thrown std::runtime_error is
    // shown as well.
    fx.seq.TrapThen(
        "tmrThing", [] { throw std::runtime_error("broken"); }, [&] { after = true; });
    QVERIFY(after);
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 2);
    // The title carries the error's number and text; the text names the trapped routine and the
    // window name given to the sequence in the Fixture.
    QCOMPARE(shown[0].title, QStringLiteral("Error: 6  Overflow"));
    QCOMPARE(shown[0].text,
             QStringLiteral("Error from ReadThing (frmTest) trapped in CatchAll Errors."));
    // An exception other than AppError is shown under number 51, with its message after Internal
    // error:.
    QCOMPARE(shown[1].title, QStringLiteral("Error: 51  Internal error: broken"));
    QCOMPARE(shown[1].text,
             QStringLiteral("Error from tmrThing (frmTest) trapped in CatchAll Errors."));
}

VUZ_TEST_GUILESS_MAIN(TestCommandSequence)
#include "tst_CommandSequence.moc"
