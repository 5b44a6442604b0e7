/*
 * Drives clsTpdrComms::SendAndReceive against the fake port, clock and prompter from FakeServices.
 * Each test checks the outcome code, the stored reply, the bytes written, the trace lines and any
 * message shown. Every test builds a Fixture before constructing the link on services().tpdrPort,
 * so the fakes exist first. The outcomes seen are 0 for a complete reply, 5 for a timeout, 6 for
 * an operator cancel, 3 for a port fault with a recognised number and 4 for any other fault.
 * Faults and cancels leave the previous reply in place, while a timeout replaces it.
 */
#include "core/AppError.h"
#include "link/clsTpdrComms.h"
#include "support/FakeServices.h"

#include <QtTest>

using Op = FakeSerialPort::Op;

namespace {

const QByteArray kReadFrame("!R\xe0\x0a\x80\x01\x00", 7); // battery-type read, 1 byte back
// Title and text of the warning a timeout raises when displayErrMsg is set.
const QString kNoReplyTitle = QStringLiteral("Communication Error");
const QString kNoReplyText = QStringLiteral("No reply from Transponder.");

// The usual call: wait 1 s, progress every 0.1 s.
int16_t exchange(clsTpdrComms& link, QByteArray frame, int rx, bool displayErr = true,
                 bool extraDelay = false, bool waitAfterFlush = false, float wait = 1.0f) {
    // Passes the frame's own length as the byte count; code() turns the result into the int16_t
    // outcome the tests compare.
    return code(link.SendAndReceive(frame, int16_t(frame.size()), int16_t(rx), wait, wait / 10,
                                    ExchangeOptions{.displayErrMsg = displayErr,
                                                    .addExtraDelay = extraDelay,
                                                    .waitAfterFlushing = waitAfterFlush}));
}

// Fakes with the clock early in the day, where single precision resolves microseconds.
struct Fixture : FakeServices {
    Fixture() {
        clock.setSeconds(1000.0);
        IOListActive = true;
    }
};

} // namespace

class TestTpdrComms : public QObject {
    Q_OBJECT
private slots:
    void completeReply();
    void zeroBytesAwaitedReturnsAtOnce();
    void eachExchangeReplacesTheReply();
    void partialReplyTimesOutAndKeepsBytes_data();
    void partialReplyTimesOutAndKeepsBytes();
    void replyInExpiryPassIsTimeout();
    void cancelFromProgressHandler();
    void cancelProbeAnswersBetweenProgressPoints();
    void waitAcrossMidnightRestarts();
    void delaysAroundTheExchange_data();
    void delaysAroundTheExchange();
    void listenOnly();
    void portFaultsStopTheExchange_data();
    void portFaultsStopTheExchange();
    void waitBlocksInShortSlices();
    void replyTrace_data();
    void replyTrace();
    void rawMembers();
    void secondExchangeOnABusyPortIsAFault();
};

// A reply at 0.3 s with progress every 0.1 s gives three progress calls. The exchange then ends
// within 0.02 s of the reply rather than running to the 1 s expiry.
void TestTpdrComms::completeReply() {
    Fixture fx;
    fx.tpdrPort.queueInput("stale"); // discarded by the flush
    fx.tpdrPort.addReply(kReadFrame, "?", 0.3);
    clsTpdrComms link(services().tpdrPort);
    QList<float> percents;
    link.PercentDone = [&](float p, bool&) { percents << p; };

    QCOMPARE(exchange(link, kReadFrame, 1), int16_t(0));
    QCOMPARE(link.TpdrReply(), QByteArray("?"));
    QCOMPARE(fx.tpdrPort.writes().size(), 7); // one write per byte
    QCOMPARE(fx.tpdrPort.written(), kReadFrame);
    // The command trace prints printable bytes as text and every other byte as |XX, with a closing
    // bar.
    QCOMPARE(fx.trace.commands, QStringList{"!R|E0|0A|80|01|00|"});
    QCOMPARE(fx.trace.replies, QStringList{"Rx  <?>"});
    QCOMPARE(percents.size(), 3);
    QVERIFY(qAbs(percents.last() - 0.3f) < 1e-4f);
    QVERIFY(fx.clock.elapsed() >= 0.3 && fx.clock.elapsed() < 0.32);
    QVERIFY(fx.prompter.messages().isEmpty());
}

// With zero bytes awaited the link never waits and takes whatever is already pending. A later
// exchange that finds nothing leaves an empty reply, traced as the bare prefix.
void TestTpdrComms::zeroBytesAwaitedReturnsAtOnce() {
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, "xy");
    clsTpdrComms link(services().tpdrPort);
    QCOMPARE(exchange(link, kReadFrame, 0), int16_t(0));
    QCOMPARE(link.TpdrReply(), QByteArray("xy"));
    QCOMPARE(fx.tpdrPort.calls(Op::WaitForInput), 0);

    QCOMPARE(exchange(link, kReadFrame, 0), int16_t(0));
    QCOMPARE(link.TpdrReply(), QByteArray());
    QCOMPARE(fx.trace.replies, (QStringList{"Rx  <xy>", "Rx "}));
}

void TestTpdrComms::eachExchangeReplacesTheReply() {
    Fixture fx;
    // A device that answers every complete 7-byte frame with its count byte, 3 bytes long.
    fx.tpdrPort.responder = [](const QByteArray& w) -> std::optional<QByteArray> {
        // The frame goes out one byte per write, so the responder answers only once the seventh
        // byte is written.
        if (w.size() < 7)
            return std::nullopt;
        return QByteArray(3, w.at(5));
    };
    fx.tpdrPort.responderDelay = 0.05;
    clsTpdrComms link(services().tpdrPort);
    QByteArray first("!R\0\0\0\x01\0", 7);
    QByteArray second("!R\0\0\0\x02\0", 7);
    QCOMPARE(code(link.SendAndReceive(first, 7, 3, 1.0f, 0.1f)), int16_t(0));
    QCOMPARE(link.TpdrReply(), QByteArray(3, '\x01'));
    QCOMPARE(code(link.SendAndReceive(second, 7, 3, 1.0f, 0.1f)), int16_t(0));
    QCOMPARE(link.TpdrReply(), QByteArray(3, '\x02'));
    // Both frames went out back to back, and the second reply replaced the first rather than being
    // appended to it.
    QCOMPARE(fx.tpdrPort.written(), first + second);
    QCOMPARE(fx.trace.replies, (QStringList{"Rx  <|01|01|01>", "Rx  <|02|02|02>"}));
}

void TestTpdrComms::partialReplyTimesOutAndKeepsBytes_data() {
    QTest::addColumn<bool>("displayErr");
    QTest::newRow("with message") << true;
    QTest::newRow("quiet") << false;
}

// Two of three bytes arrive at 0.2 s. The wait runs to its 1 s end with ten progress calls and
// returns 5, and the partial bytes become the reply and appear in the trace. The warning appears
// only when displayErr is true.
void TestTpdrComms::partialReplyTimesOutAndKeepsBytes() {
    QFETCH(bool, displayErr);
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, QByteArray("\x01\xff", 2), 0.2);
    clsTpdrComms link(services().tpdrPort);
    QList<float> percents;
    link.PercentDone = [&](float p, bool&) { percents << p; };

    QCOMPARE(exchange(link, kReadFrame, 3, displayErr), int16_t(5));
    QCOMPARE(link.TpdrReply(), QByteArray("\x01\xff", 2));
    QVERIFY(fx.clock.elapsed() > 1.0 && fx.clock.elapsed() < 1.03);
    QCOMPARE(percents.size(), 10);
    QVERIFY(qAbs(percents.last() - 1.0f) < 1e-4f);
    QCOMPARE(fx.trace.replies, QStringList{"Rx # Reply Timeout #  <|01|FF>"});

    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), displayErr ? 1 : 0);
    if (displayErr) {
        QCOMPARE(shown[0].title, kNoReplyTitle);
        QCOMPARE(shown[0].text, kNoReplyText);
        QCOMPARE(shown[0].icon, MsgIcon::Warning);
    }
}

void TestTpdrComms::replyInExpiryPassIsTimeout() {
    Fixture fx;
    // The last slice before expiry ends exactly at the expiry; the reply lands in the next.
    fx.tpdrPort.addReply(kReadFrame, "?", 1.0005);
    clsTpdrComms link(services().tpdrPort);
    // A stale reply, to show that the timeout path overwrites it even when nothing is left.
    link.setTpdrReply("old");
    QCOMPARE(exchange(link, kReadFrame, 1, false), int16_t(5));
    // The reply was read in that pass, then replaced by what was left (nothing).
    QCOMPARE(link.TpdrReply(), QByteArray());
    QCOMPARE(fx.trace.replies, QStringList{"Rx # Reply Timeout # "});
}

void TestTpdrComms::cancelFromProgressHandler() {
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, "A", 0.1); // partial: 2 bytes awaited
    clsTpdrComms link(services().tpdrPort);
    link.setTpdrReply("previous");
    int events = 0;
    // The handler sets cancel on its third call, at 0.3 s. The exchange returns 6 at once, drops
    // the partial "A", keeps the previous reply and shows no message even though displayErr is
    // true.
    link.PercentDone = [&](float, bool& cancel) { cancel = ++events == 3; };

    QCOMPARE(exchange(link, kReadFrame, 2), int16_t(6));
    QCOMPARE(events, 3);
    QCOMPARE(link.TpdrReply(), QByteArray("previous"));
    QVERIFY(fx.prompter.messages().isEmpty());
    QVERIFY(fx.clock.elapsed() < 0.31);
    QCOMPARE(fx.trace.replies, QStringList{"Rx # Operator Cancel #  <previous>"});
}

void TestTpdrComms::cancelProbeAnswersBetweenProgressPoints() {
    Fixture fx;
    clsTpdrComms link(services().tpdrPort);
    link.setTpdrReply("previous");
    int events = 0;
    link.PercentDone = [&](float, bool&) { ++events; };
    // The operator clicks Cancel at 0.43 s; progress is raised only every 1 s.
    const double clickAt = 0.43;
    // CancelRequested is polled between progress points. In a 10 s wait with 1 s progress, the
    // click at 0.43 s is therefore seen within 0.05 s, before any progress call.
    link.CancelRequested = [&] { return fx.clock.elapsed() >= clickAt; };

    QByteArray frame = kReadFrame;
    QCOMPARE(code(link.SendAndReceive(frame, 7, 1, 10.0f, 1.0f)), int16_t(6));
    QVERIFY(fx.clock.elapsed() - clickAt < 0.05);
    QCOMPARE(events, 0);
    QCOMPARE(link.TpdrReply(), QByteArray("previous"));
    QVERIFY(fx.prompter.messages().isEmpty());
}

void TestTpdrComms::waitAcrossMidnightRestarts() {
    Fixture fx;
    // 86399.5 is half a second before the 86400 s day wraps to zero; the link restarts the wait
    // after the wrap instead of counting the drop as elapsed time.
    fx.clock.setSeconds(86399.5);
    clsTpdrComms link(services().tpdrPort);
    QCOMPARE(exchange(link, kReadFrame, 1, false), int16_t(5));
    // Half a second before midnight, then the full wait again from just after it.
    QVERIFY2(fx.clock.elapsed() > 1.45 && fx.clock.elapsed() < 1.6,
             qPrintable(QString::number(fx.clock.elapsed())));
    // A clock reading just over 1.0 shows that the wait ended a full second after the wrap.
    QVERIFY(fx.clock.seconds() > 1.0 && fx.clock.seconds() < 1.1);
}

void TestTpdrComms::delaysAroundTheExchange_data() {
    QTest::addColumn<bool>("extraDelay");
    QTest::addColumn<bool>("waitAfterFlush");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QByteArray>("reply");
    // "AB" comes 0.1 s after the frame, a stray "C" 0.3 s later.
    QTest::newRow("none") << false << false << 0.1 << QByteArray("AB");
    // The reply is whole at 0.1 s, yet with the extra delay the link keeps listening until 0.6 s,
    // so it also takes the C that arrives at 0.4 s.
    QTest::newRow("extra delay takes late bytes too") << true << false << 0.6 << QByteArray("ABC");
    // A 1 s pause after the flush comes before the frame, so AB lands at 1.1 s; C, moved to 1.4 s,
    // arrives after the exchange and is not taken.
    QTest::newRow("wait after flushing") << false << true << 1.1 << QByteArray("AB");
}

void TestTpdrComms::delaysAroundTheExchange() {
    QFETCH(bool, extraDelay);
    QFETCH(bool, waitAfterFlush);
    QFETCH(double, elapsed);
    QFETCH(QByteArray, reply);
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, "AB", 0.1);
    fx.tpdrPort.queueInput("junk"); // arrived before the flush
    // C is timed relative to the frame, shifted by the 1 s post-flush pause when that row uses it.
    fx.tpdrPort.queueInput("C", (waitAfterFlush ? 1.0 : 0.0) + 0.4);
    clsTpdrComms link(services().tpdrPort);

    QCOMPARE(exchange(link, kReadFrame, 2, true, extraDelay, waitAfterFlush, 5.0f), int16_t(0));
    QCOMPARE(link.TpdrReply(), reply);
    QVERIFY2(qAbs(fx.clock.elapsed() - elapsed) < 0.03,
             qPrintable(QString::number(fx.clock.elapsed())));
}

void TestTpdrComms::listenOnly() {
    Fixture fx;
    QByteArray none;
    fx.tpdrPort.queueInput("T", 0.25);
    clsTpdrComms link(services().tpdrPort);
    QCOMPARE(code(link.SendAndReceive(none, 0, 1, 1.0f, 0.1f)), int16_t(0));
    QVERIFY(fx.tpdrPort.written().isEmpty());
    QCOMPARE(fx.trace.commands, QStringList{""});
    QCOMPARE(link.TpdrReply(), QByteArray("T"));
}

void TestTpdrComms::portFaultsStopTheExchange_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("afterCalls");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("written");
    // afterCalls is how many calls to op succeed before it fails. For example, a Write failure
    // after 2 calls leaves only "!R" written. Recognised numbers return 3 with the title "number:
    // text". Others return 4 with the catch-all text and the title "Error: number  failure", which
    // has two spaces.
    QTest::newRow("flush on closed port") << int(Op::DiscardBuffers) << 8012 << 0 << 3
                                          << "8012: The device is not open" << QByteArray();
    QTest::newRow("write fails mid-frame") << int(Op::Write) << 8020 << 2 << 3
                                           << "8020: Error reading comm device" << QByteArray("!R");
    QTest::newRow("device gone while waiting")
        << int(Op::InputCount) << 8020 << 5 << 3 << "8020: Error reading comm device" << kReadFrame;
    QTest::newRow("wait fails") << int(Op::WaitForInput) << 8020 << 0 << 3
                                << "8020: Error reading comm device" << kReadFrame;
    QTest::newRow("unknown fault reported")
        << int(Op::Write) << 13 << 0 << 4 << "Error: 13  failure" << QByteArray();
    QTest::newRow("large negative fault reported") << int(Op::InputCount) << -2147467259 << 0 << 4
                                                   << "Error: -2147467259  failure" << kReadFrame;
}

void TestTpdrComms::portFaultsStopTheExchange() {
    QFETCH(int, op);
    QFETCH(int, number);
    QFETCH(int, afterCalls);
    QFETCH(int, outcome);
    QFETCH(QString, title);
    QFETCH(QByteArray, written);
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, "?", 0.5);
    fx.tpdrPort.failOn(Op(op), AppError(number, "failure"), afterCalls);
    clsTpdrComms link(services().tpdrPort);
    link.setTpdrReply("previous");

    QCOMPARE(int(exchange(link, kReadFrame, 1)), outcome);
    QCOMPARE(fx.tpdrPort.written(), written);
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, title);
    if (outcome == 4)
        QCOMPARE(shown[0].text, QStringLiteral("Error from CommsErrorHandler (clsTpdrComms) "
                                               "trapped in CatchAll Errors."));
    QVERIFY(fx.trace.replies.isEmpty());
    QVERIFY(fx.clock.elapsed() < 0.2); // stopped at once, not at the end of the wait
    // A fault keeps the reply set before the exchange.
    QCOMPARE(link.TpdrReply(), QByteArray("previous"));
}

void TestTpdrComms::waitBlocksInShortSlices() {
    Fixture fx;
    clsTpdrComms link(services().tpdrPort);
    QCOMPARE(exchange(link, kReadFrame, 1, false), int16_t(5));
    // One second in slices of at most 20 ms, cut at the ten progress points: at least 50
    // slices, and not many more (a loop that did not block would make thousands).
    const int slices = fx.tpdrPort.calls(Op::WaitForInput);
    QVERIFY2(slices >= 50 && slices <= 65, qPrintable(QString::number(slices)));
    // Each wait slice is followed by exactly one processEvents call.
    QCOMPARE(fx.clock.processEventsCalls(), slices);
}

void TestTpdrComms::replyTrace_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("trace");
    QTest::newRow("ack") << "Rx " << QByteArray("?") << "Rx  <?>";
    // An empty reply gives only the prefix, with no angle brackets.
    QTest::newRow("empty") << "Rx # Reply Timeout # " << QByteArray() << "Rx # Reply Timeout # ";
    // Sixteen printable bytes still print as text; row 304 shows that a seventeenth switches the
    // whole reply to hex.
    QTest::newRow("16 printable") << "Rx " << QByteArray("5120 Beaconet 01")
                                  << "Rx  <5120 Beaconet 01>";
    QTest::newRow("17 printable all hex")
        << "Rx " << QByteArray("ABCDEFGHIJKLMNOPQ")
        << "Rx  <|41|42|43|44|45|46|47|48|49|4A|4B|4C|4D|4E|4F|50|51>";
    // Only bytes 0x20 to 0x7E print as text. 0x1F, 0x7F, bytes from 0x80 and NUL print as |XX, and
    // a text byte follows a hex one with nothing between them.
    QTest::newRow("controls and high bytes")
        << "Rx " << QByteArray("A\x1f \x7e\x7f\x80\xff\x00", 8) << "Rx  <A|1F ~|7F|80|FF|00>";
}

void TestTpdrComms::replyTrace() {
    QFETCH(QString, prefix);
    QFETCH(QByteArray, reply);
    QFETCH(QString, trace);
    QCOMPARE(clsTpdrComms::TraceReply(prefix, reply), trace);
}

void TestTpdrComms::rawMembers() {
    Fixture fx;
    clsTpdrComms link(services().tpdrPort);
    fx.tpdrPort.queueInput("abc");
    QCOMPARE(link.InputCount(), int16_t(3));
    QCOMPARE(link.InputData(), QByteArray("abc"));
    fx.tpdrPort.queueInput("zz");
    // ClearBuffers discards the input queued before it.
    link.ClearBuffers();
    QCOMPARE(link.InputCount(), int16_t(0));
    // OutputData sends its bytes as a single write, unlike the byte-per-byte frame of
    // SendAndReceive.
    link.OutputData(QByteArray("E\x00\x01", 3));
    QCOMPARE(fx.tpdrPort.writes(), QList<QByteArray>{QByteArray("E\x00\x01", 3)});

    fx.tpdrPort.close();
    QCOMPARE(link.InputCount(), int16_t(0)); // a failed query counts as nothing waiting
    try {
        link.InputData();
        QFAIL("reading a closed port must fail");
    } catch (const AppError& e) {
        QCOMPARE(e.number, ErrNo::DeviceNotOpen);
    }
    // Neither raw call reports through the prompter; the closed-port failure reaches the caller
    // only as an AppError.
    QVERIFY(fx.prompter.messages().isEmpty());
}

VUZ_TEST_GUILESS_MAIN(TestTpdrComms)
void TestTpdrComms::secondExchangeOnABusyPortIsAFault() {
    Fixture fx;
    fx.tpdrPort.addReply(kReadFrame, "?", 0.3);
    clsTpdrComms first(services().tpdrPort);
    clsTpdrComms second(services().tpdrPort);
    int16_t nested = -1;
    // A command started from an event served during the first wait.
    first.PercentDone = [&](float, bool&) {
        // The guard lets only the first progress call start the nested exchange. That exchange
        // returns 4 because the port is still taken by the first one.
        if (nested == -1)
            nested = exchange(second, kReadFrame, 1);
    };

    QCOMPARE(exchange(first, kReadFrame, 1), int16_t(0));
    QCOMPARE(first.TpdrReply(), QByteArray("?"));
    QCOMPARE(nested, int16_t(4));
    QCOMPARE(fx.tpdrPort.written(), kReadFrame); // the nested frame never went out
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(
        shown[0].text,
        QStringLiteral("Error from CommsErrorHandler (clsTpdrComms) trapped in CatchAll Errors."));
    // Once the first exchange is over the port takes the next one.
    fx.tpdrPort.addReply(kReadFrame, "?", 0.1);
    // The second link, refused before, now completes normally.
    QCOMPARE(exchange(second, kReadFrame, 1), int16_t(0));
}

#include "tst_clsTpdrComms.moc"
