/*
 * Runs calibration and the calibration check on the console. Each class is the view of its
 * sequence: the sequence's callbacks store the status and partial notes, and they ask for the
 * password or the operator's confirmation on the terminal. Run turns the stored text and the
 * sequence's final state into report lines, JSON and an exit code. Exit codes for failed runs come
 * from comparing the final status with known messages, and otherwise from the last link result.
 */
#include "cli/ConsoleCalibrate.h"

#include "cli/PasswordReader.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// How a failed calibrate or check ended: the link's outcome, or a reply the program refused.
ExitCode FailureCode(Result result) {
    // Link faults and no reply mean the transponder could not be reached. Every other result
    // reaching this switch, Ok included, is treated as a refused reply.
    switch (result) {
    case Result::LinkFaultShown:
    case Result::LinkFaultReported:
    case Result::LinkNoReply:
        return ExitCode::LinkFailure;
    case Result::Cancelled:
        return ExitCode::Interrupted;
    default:
        return ExitCode::RejectedReply;
    }
}

// Uses the check's own pass and fail texts, so the text report and the JSON carry the same words.
QString Verdict(bool pass) {
    return QString::fromLatin1(pass ? CheckCalText::Pass : CheckCalText::Fail);
}
} // namespace

// ---- calibrate ---------------------------------------------------------------------------

ConsoleCalibrate::ConsoleCalibrate(ConsoleProgress& progress, QString passwordFile,
                                   bool positionsReady, FILE* in)
    : m_progress(progress), m_passwordFile(std::move(passwordFile)),
      m_positionsReady(positionsReady), m_in(in), m_seq(*this) {}

// Only the status text is kept. Run reads the state back from the sequence.
void ConsoleCalibrate::ShowState(CalState, const QString& status) {
    m_status = status;
}

// Positions are asked for in WaitForOperator, so nothing is shown here.
void ConsoleCalibrate::ShowPosition(int16_t, const QString&) {}

void ConsoleCalibrate::AskCalPassword() {
    // Clears the progress line first so the prompt does not share its line.
    m_progress.Clear();
    const std::optional<QString> typed =
        ReadPassword(m_passwordFile, QStringLiteral("Calibration password: "));
    // When no password was obtained, nothing is offered, and the sequence handles the missing
    // answer itself.
    if (typed)
        CalSelectorsSequence::OfferPassword(*typed);
}

bool ConsoleCalibrate::WaitForOperator(int16_t position) {
    m_progress.Clear();
    ConsoleNote(
        QStringLiteral("Turn both channel selectors to %1, then press Enter (\"abort\" stops).")
            .arg(position));
    char line[256];
    // End of input, where fgets returns null, counts as a stop in the same way as typing abort.
    if (!std::fgets(line, sizeof line, m_in))
        return false;
    // Surrounding whitespace and case are ignored, so " Abort" stops the run. An empty line or any
    // other text confirms the position.
    return QString::fromLocal8Bit(line).trimmed().compare(QLatin1String("abort"),
                                                          Qt::CaseInsensitive) != 0;
}

// Loads and starts the sequence. Each pass through the loop confirms the current position with OK
// and calibrates it, until the sequence leaves the Adjust state.
void ConsoleCalibrate::Run(Report& report) {
    m_seq.Load();
    m_seq.Start();
    // If the loop never runs and the run is not complete, the status decides the code.
    // FailureCode(Ok) falls to its default and gives RejectedReply.
    Result result = Result::Ok;
    while (m_seq.State() == CalState::Adjust) {
        const int16_t position = m_seq.Position();
        if (!m_positionsReady && !WaitForOperator(position)) {
            // Nobody to ask "Are you sure?": the operator has said so.
            m_seq.AbortNow();
            break;
        }
        m_seq.OK();
        result = m_seq.Calibrate();
    }
    m_progress.Clear();
    const bool complete = m_seq.State() == CalState::Complete;
    report.json["status"] = m_status;
    report.json["complete"] = complete;
    // A complete run reports 10 stored positions. Otherwise it reports the position the sequence
    // stopped at.
    report.json["positionsStored"] = complete ? 10 : int(m_seq.Position());
    report.text << m_status;
    if (!m_partial.isEmpty()) {
        report.json["partial"] = m_partial;
        report.text << m_partial;
    }
    if (complete)
        return;
    // The status text identifies the password and abort cases. Any other failure uses the result
    // of the last Calibrate call.
    if (m_status == QLatin1String(CalText::InvalidPassword))
        report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
    else if (m_status == QLatin1String(CalText::Aborted))
        report.commandCode = WorseOf(report.commandCode, ExitCode::Interrupted);
    else
        report.commandCode = WorseOf(report.commandCode, FailureCode(result));
}

// ---- calcheck ----------------------------------------------------------------------------

ConsoleCalCheck::ConsoleCalCheck(ConsoleProgress& progress) : m_progress(progress), m_seq(*this) {}

// Start returns whether the check finished. The status stored through ShowCheckState is reported
// either way.
void ConsoleCalCheck::Run(Report& report) {
    m_seq.Load();
    const bool done = m_seq.Start();
    m_progress.Clear();
    report.json["status"] = m_status;
    report.text << m_status;
    if (!done) {
        // A read error means the tables could not be fetched, so it is a link failure. Any other
        // unfinished check counts as a rejected reply.
        report.commandCode =
            WorseOf(report.commandCode, m_status == QLatin1String(CheckCalText::ReadError)
                                            ? ExitCode::LinkFailure
                                            : ExitCode::RejectedReply);
        return;
    }
    // The tables are read from the sequence after Start, because the ShowTables callback ignores
    // them.
    const SelectorCalibration::SelectorTable* tables[] = {&m_seq.Selector1(), &m_seq.Selector2()};
    report.text << QStringLiteral("Position  Selector 1  Selector 2");
    // One aligned row per position: the index is right-aligned in 8 columns and each value in 10.
    for (int i = 0; i < SelectorCalibration::Positions; ++i)
        report.text << QStringLiteral("%1  %2  %3")
                           .arg(i, 8)
                           .arg(SelectorCalibration::ValueText(tables[0]->values[size_t(i)]), 10)
                           .arg(SelectorCalibration::ValueText(tables[1]->values[size_t(i)]), 10);
    report.text << QStringLiteral("Selector 1: ") + Verdict(tables[0]->pass)
                << QStringLiteral("Selector 2: ") + Verdict(tables[1]->pass)
                << QStringLiteral("Result: ") + Verdict(m_seq.Pass());
    QJsonArray positions;
    for (int i = 0; i < SelectorCalibration::Positions; ++i) {
        QJsonObject row;
        row["position"] = i;
        // The JSON gets the raw values as integers, while the text uses the formatting from
        // ValueText.
        row["selector1"] = int(tables[0]->values[size_t(i)]);
        row["selector2"] = int(tables[1]->values[size_t(i)]);
        positions.append(row);
    }
    report.json["results"] = positions;
    for (int s = 0; s < 2; ++s)
        report.json[QStringLiteral("selector%1").arg(s + 1)] = Verdict(tables[s]->pass);
    report.json["result"] = Verdict(m_seq.Pass());
    // Only the overall verdict sets the exit code. A selector's own verdict is reported but not
    // checked here.
    if (!m_seq.Pass())
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
}
