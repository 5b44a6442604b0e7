/*
 * Runs the channel test on the console. It reads and tidies the channel list, sets the test
 * settings, then drives ChanTest with a console view and a QTimer-based timer inside a local event
 * loop until the test stops. The view prints rows only for text output. The timer catches a
 * RunStopped raised in a tick, and the stop is rethrown after the loop returns. Afterwards each
 * record and each channel's summary go into the report, and the outcomes choose the exit code.
 */
#include "cli/ConsoleChanTest.h"

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChanTest.h"
#include "testbench/ChannelList.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

void PrintLine(FILE* to, const QString& text) {
    // Flushes after every line so rows appear while the test is still running, even when stdout is
    // a pipe.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

class ConsoleChanTestView : public ChanTestView {
public:
    explicit ConsoleChanTestView(bool printRows) : m_printRows(printRows) {}
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ShowState(ChanTestState state, const QString& text, const ChanTestControls&) override {
        // A stop with a reason of its own ("Stopped: ...") is said; the plain one is not.
        if (state == ChanTestState::Stopped && text != m_state &&
            text.startsWith(QLatin1String("Stopped:")))
            ConsoleNote(text);
        m_state = text;
    }
    void ShowRow(int, const ChanTestRow& r) override {
        if (!m_printRows)
            return;
        // Turn-around time and result are appended only when they are not empty, so a row without
        // them shows just the test, channel and validity check.
        QStringList parts{QStringLiteral("Test ") + r.testNum, r.chanNum, r.validCheck};
        if (!r.tat.isEmpty())
            parts << r.tat;
        if (!r.result.isEmpty())
            parts << r.result;
        PrintLine(stdout, parts.join(QStringLiteral("  ")));
    }
    void StyleRow(int, ChanTestRowStyle) override {}
    void ShowChannels() override {}

private:
    bool m_printRows;
    QString m_state;
};

// tmrToneboxRate on a QTimer. A question raised during a tick must not unwind through the
// event loop: the tick keeps it and the run ends once the loop returns.
class ConsoleChanTestTimer : public ChanTestTimer {
public:
    ConsoleChanTestTimer() {
        m_timer.setSingleShot(true);
        // A precise timer keeps the interval close to the milliseconds requested through Start.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Tick may be unset. A RunStopped thrown by it stops the timer and is stored in
            // m_stop, where the watch loop sees it.
            try {
                if (Tick)
                    Tick();
            } catch (const RunStopped& stop) {
                m_timer.stop();
                m_stop = stop;
            }
        });
    }
    void Start(int ms) override { m_timer.start(ms); }
    void Stop() override { m_timer.stop(); }
    bool Enabled() const override { return m_timer.isActive(); }
    std::optional<RunStopped> m_stop;

private:
    QTimer m_timer;
};

// An unknown name, including an empty one, keeps the kind already in the settings.
int32_t KindOf(const QString& name, int32_t current) {
    if (name == QLatin1String("main"))
        return ChannelList::MainKind;
    if (name == QLatin1String("dual"))
        return ChannelList::DualModeKind;
    if (name == QLatin1String("alternative"))
        return ChannelList::AlternativeKind;
    return current;
}

QString Number(double value) {
    // Formats with two decimals and trims the padding, so 3.5 gives "3.50".
    return FormatNumber(value, QStringLiteral("######0.00")).trimmed();
}

QString Counted(int count, const char* one, const char* many) {
    // For example, 1 gives "1 access error" and 2 gives "2 access errors"; 0 also takes the
    // plural.
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

ExitCode RunConsoleChanTest(const CliOptions& options, clsSettings& settings,
                            ProgramObjects& objects, Report& report,
                            std::function<void()>& cancel) {
    // The list, checked as the list editor's Open checks it.
    const QString path = options.chanList;
    // The check ignores case because the name is upper-cased first, so "list.dat" passes.
    if (!path.toUpper().endsWith(QLatin1String(".DAT"))) {
        ConsoleError(QStringLiteral("Filename extension must be DAT."));
        return ExitCode::Usage;
    }
    if (!QFileInfo(path).isFile()) {
        ConsoleError(QStringLiteral("File doesn't exist."));
        return ExitCode::Usage;
    }
    int dropped = 0;
    int skipped = 0;
    // The reader counts the entries it dropped or skipped, and Tidy later adds its own drops to
    // the same total.
    if (ChannelList::ReadTestFile(path, objects.channelTest, settings, &dropped, &skipped) !=
        ChannelList::FileResult::Ok) {
        ConsoleError(QStringLiteral("Error extracting Test Channels."));
        return ExitCode::Usage;
    }
    // The kind is set before Tidy, which filters the list by settings.TestChanType().
    settings.setTestChanType(KindOf(options.chanKind, settings.TestChanType()));
    QVector<int16_t> list;
    objects.channelTest.TestChanArrayRead(list);
    // Removing the mark first makes an empty list truly empty, so the check below catches it.
    list.removeAll(int16_t(-1)); // the empty list's mark
    dropped += ChannelList::Tidy(list, settings.TestChanType(), objects.channelTest);
    objects.channelTest.TestChanArrayWrite(list);
    if (dropped > 0 || skipped > 0)
        ConsoleNote(ChannelList::DroppedText(dropped, skipped));
    if (list.isEmpty()) {
        ConsoleError(QStringLiteral("The list holds no channel of this kind to test."));
        return ExitCode::Usage;
    }
    settings.setToneboxDepthTest(options.chanDepth);
    settings.setTestChanLoop(options.chanLoop);

    // Rows are printed only for text output, so stdout carries only the JSON report when JSON is
    // asked for.
    ConsoleChanTestView view(!options.json);
    ConsoleChanTestTimer timer;
    ChanTest test(view, timer, objects);
    test.Load();
    // A rate the test refuses stops the command before the test starts, with ChanTest's reason.
    if (!options.pingRate.isEmpty() && !test.RateEntered(options.pingRate)) {
        ConsoleError(QStringLiteral("chantest: ") + ChanTest::RateRefusal(options.pingRate));
        return ExitCode::Usage;
    }
    // With no ping count given, each channel is interrogated once.
    const int perChannel = options.pingCount.value_or(1);
    test.SetPlannedCount(perChannel);
    int onChannel = 0;
    // Moves on after every perChannel results. With perChannel 3, results 1 and 2 stay on the
    // channel, and the third resets the counter and calls Next. On the last channel it calls
    // Finish instead, unless looping.
    test.AfterResult = [&](const ChanTestRecord&) {
        if (++onChannel < perChannel)
            return;
        onChannel = 0;
        // With 4 channels, index 3 is the last one.
        const bool last = test.Index() >= test.Channels().size() - 1;
        if (last && !options.chanLoop)
            test.Finish();
        else
            test.Next();
    };

    // A 50 ms watch timer polls the test and ends the loop when a tick raised RunStopped or the
    // test is no longer busy.
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (timer.m_stop || !test.Busy())
            loop.quit();
    });
    // The caller's cancel hook stops the test while the loop runs. It is cleared afterwards,
    // because it refers to this local test.
    cancel = [&test] { test.Stop(); };
    test.Start();
    // The loop is entered only if Start left the test running.
    if (test.Busy()) {
        watch.start();
        loop.exec();
        watch.stop();
    }
    cancel = nullptr;
    timer.Stop();
    // A stop raised in a tick is rethrown here, once the loop and timer are done, so it leaves
    // through this function and not through the event loop.
    if (timer.m_stop)
        throw *timer.m_stop;

    QJsonArray results;
    bool anyFail = false;
    bool anyAccessError = false;
    for (const ChanTestRecord& r : test.Log()) {
        QJsonObject o;
        o["test"] = r.testNumber;
        o["channel"] = r.channel;
        o["validated"] = r.validated;
        o["t1"] = double(r.t1);
        o["t2"] = double(r.t2);
        // A value is recorded only for a pass, and other outcomes carry only their result text.
        if (r.outcome == ChanTestRecord::Outcome::Pass)
            o["value"] = double(r.value);
        o["result"] = ChanTest::RecordResult(r.outcome);
        results.append(o);
        anyFail = anyFail || r.outcome == ChanTestRecord::Outcome::Fail;
        // Channel-change errors count as access errors for the exit code.
        anyAccessError = anyAccessError || r.outcome == ChanTestRecord::Outcome::AccessError ||
                         r.outcome == ChanTestRecord::Outcome::ChannelChangeError;
    }
    // The unit of the values: ms for a turn-around time or delay, m for a depth.
    const QString unit =
        options.chanDepth && settings.DisplayDepth() ? QStringLiteral(" m") : QStringLiteral(" ms");
    QJsonArray summary;
    for (const ChanTestSummary& s : test.Summary()) {
        QJsonObject o;
        o["channel"] = s.channel;
        o["interrogations"] = s.interrogations;
        o["passes"] = s.passes;
        o["fails"] = s.fails;
        o["accessErrors"] = s.accessErrors;
        // The JSON keeps mean and spread as plain numbers. The text line gives them with two
        // decimals and the unit.
        o["mean"] = s.Mean();
        o["spread"] = s.Spread();
        summary.append(o);
        report.text << QStringLiteral("Channel %1: %2, %3 PASS, %4 FAIL, %5; mean %6, spread %7")
                           .arg(s.channel)
                           .arg(Counted(s.interrogations, "interrogation", "interrogations"))
                           .arg(s.passes)
                           .arg(s.fails)
                           .arg(Counted(s.accessErrors, "access error", "access errors"))
                           .arg(Number(s.Mean()) + unit, Number(s.Spread()) + unit);
    }
    report.json["kind"] = options.chanDepth ? QStringLiteral("depth") : QStringLiteral("range");
    report.json["results"] = results;
    report.json["summary"] = summary;
    // A results file that could not be saved is a file problem, not a link failure.
    if (!options.chanCsv.isEmpty() && !test.SaveCsv(options.chanCsv))
        return ExitCode::Validation;
    // Exit codes are checked in order: a failed CSV save, then any access error, then any fail or
    // an empty log. For example, one access error and one fail give LinkFailure.
    if (anyAccessError)
        return ExitCode::LinkFailure;
    // An empty log means no channel was interrogated, which does not count as success.
    if (anyFail || test.Log().isEmpty())
        return ExitCode::RejectedReply;
    return ExitCode::Success;
}
