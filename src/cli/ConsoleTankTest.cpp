/*
 * Runs the tank test from the command line. It validates the subcommand, loads the sequence, and
 * runs one step, both groups in full, or the reset. It then ends as the window's Exit does and
 * reports the sequence's log. Status and progress reach the console progress line through the view
 * overrides; the other view calls do nothing here.
 */
#include "cli/ConsoleTankTest.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The number the tank test's report gives a cancelled step.
constexpr int kCancelledStep = 12;

int ReportedNumber(Result result) {
    return result == Result::Cancelled ? kCancelledStep : code(result);
}

// "sl N" / "rx N": the row, or -1 when N is not a row of the group.
int16_t RowOf(const QString& text, int16_t rows) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // A non-number, or a number outside 0 to rows-1, gives -1, which the validity check refuses.
    return ok && n >= 0 && n < rows ? int16_t(n) : int16_t(-1);
}
} // namespace

ConsoleTankTest::ConsoleTankTest(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects) {}

void ConsoleTankTest::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    const bool sl = sub == QLatin1String("sl");
    const bool rx = sub == QLatin1String("rx");
    int16_t row = -1;
    if (sl || rx) {
        row = RowOf(args.value(1),
                    sl ? clsKTXTankTest::NumOfSL_Tests() : clsKTXTankTest::NumOfRxSens_Tests());
    }
    const bool valid =
        ((sl || rx) && args.size() == 2 && row >= 0) ||
        ((sub == QLatin1String("all") || sub == QLatin1String("reset")) && args.size() == 1);
    if (!valid) {
        ConsoleError(QStringLiteral("tanktest: expected \"sl N\" (N 0 to 5), \"rx N\" (N 0 to 4), "
                                    "\"all\" or \"reset\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    m_seq.Load();
    Result result = Result::Ok;
    if (sub == QLatin1String("reset")) {
        result = m_seq.Reset();
    } else if (!m_seq.TakeNumOfInts(QString::number(m_seq.Plan().NumOfInts()))) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        return;
    } else if (sl || rx) {
        result = m_seq.Go(sl ? TankGroup::SourceLevel : TankGroup::RxSensitivity, row);
    } else {
        // The receive-sensitivity group runs only if the source-level group returned Ok.
        result = m_seq.GoAll(TankGroup::SourceLevel);
        if (result == Result::Ok)
            result = m_seq.GoAll(TankGroup::RxSensitivity);
    }
    // The progress line is cleared before Exit may write its question, and cleared again after
    // Exit.
    m_progress.Clear();
    // As the window's Exit: what the run overwrote is offered back.
    m_seq.Exit();
    m_progress.Clear();

    QJsonArray log;
    for (const TankLogEntry& e : m_seq.Log()) {
        QJsonObject entry;
        entry["time"] = e.time;
        entry["step"] = e.step;
        entry["result"] = e.result;
        entry["frames"] = QJsonArray::fromStringList(e.frames);
        log.append(entry);
        report.text << QStringLiteral("%1  %2  %3").arg(e.time, e.step, e.result);
        for (const QString& frame : e.frames)
            report.text << QStringLiteral("    ") + frame;
    }
    report.json["results"] = log;
    // A cancelled run reports kCancelledStep in place of its code.
    report.json["result"] = ReportedNumber(result);
    report.json["restorePending"] = m_seq.RestorePending();
    report.commandCode = WorseOf(report.commandCode, ExitCodeOf(result));
}
