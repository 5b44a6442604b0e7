#include "cli/ConsoleRange.h"

#include "config/clsSettings.h"
#include "core/Services.h"
#include "transceiver/RangeLog.h"

#include <QJsonArray>

namespace {

ExitCode CodeOf(TcvrResult result) {
    switch (result) {
    case TcvrResult::Ok:
        return ExitCode::Success;
    case TcvrResult::Firmware:
        return ExitCode::LinkFailure;
    case TcvrResult::Cancelled:
        return ExitCode::Interrupted;
    default:
        return ExitCode::RejectedReply;
    }
}
} // namespace

ConsoleRange::ConsoleRange(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects) {}

void ConsoleRange::Run(int channel, int count, const QString& csvPath, Report& report) {
    clsSettings& s = *services().settings;
    s.setIsPKBTcvrTest(true);
    s.setTcvrPKBChannel(int16_t(channel));
    // As choosing the channel in the window does: a channel with a TAT of its own selects it.
    const int16_t combo = clsTransceiver::TATCombo(int16_t(channel));
    if (combo == 0 || combo == 1)
        s.setTargetTAT(combo);
    s.setRepeatTcvrTest(false);
    QJsonArray runs;
    // The runs of one command are one range session in the records.
    m_seq.BeginSession();
    for (int i = 0; i < count; ++i) {
        const int logged = int(m_seq.Log().size());
        const qsizetype lines = m_lines.size();
        const TcvrResult result = m_seq.Start();
        // A check that refused to start (no data for the channel, a setting out of its
        // limits) is a validation; the messages shown decide if it was worse.
        const bool refused = result == TcvrResult::Invalid && m_lines.size() == lines;
        report.commandCode =
            WorseOf(report.commandCode, refused ? ExitCode::Validation : CodeOf(result));
        QJsonObject run;
        run["result"] = code(result);
        // The log keeps every attempt; a run's figures are those of its range, if it had one.
        if (m_seq.Log().size() > logged && m_seq.Log().last().ranged) {
            const RangeLogEntry& e = m_seq.Log().last();
            run["time"] = e.time;
            run["alternative"] = e.alternative;
            run["count"] = int(e.count);
            run["twoWayMs"] = double(e.twoWayMs);
            run["range"] = double(e.range);
            run["units"] = e.metres ? "metres" : "mSec";
        }
        runs.append(run);
        if (result == TcvrResult::Cancelled || result == TcvrResult::Firmware)
            break;
        // A check that failed fails the same way every time.
        if (refused)
            break;
    }
    m_seq.EndSession();
    report.json["channel"] = channel;
    report.json["results"] = runs;
    report.json["lines"] = QJsonArray::fromStringList(m_lines);
    report.text << m_lines;
    if (!csvPath.isEmpty()) {
        QString error;
        if (!RangeLog::Save(m_seq.Log(), m_seq.LogSubject(), csvPath, &error)) {
            ConsoleError(QStringLiteral("range: the log could not be written to ") + csvPath +
                         QStringLiteral(": ") + error);
            report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        } else {
            report.json["csv"] = csvPath;
        }
    }
}
