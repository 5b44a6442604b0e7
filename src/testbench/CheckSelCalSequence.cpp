/*
 * Runs the calibration check over the transponder link. Start reads selector 1, pauses, then reads
 * selector 2. Only when both reads and both decodes succeed does it store the two tables, show
 * them with the joint verdict and record them. Each read goes through Read, which traps link
 * faults and hands out the reply bytes. DecodeTable then turns those bytes into a table, or passes
 * a short reply to the general error policy. Any failure puts the window back in Idle with a read
 * or decode error text, and a Start while the sequence is busy returns false at once.
 */
#include "testbench/CheckSelCalSequence.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "records/Recording.h"

#include <QJsonArray>

namespace {
// The status text for a state when the caller gives none; Idle falls out of the switch and gets
// the Stopped text.
const char* DefaultStatus(CheckState state) {
    switch (state) {
    case CheckState::Reading:
        return CheckCalText::Reading;
    case CheckState::Done:
        return CheckCalText::Done;
    case CheckState::Idle:
        break;
    }
    return CheckCalText::Stopped;
}
} // namespace

CheckSelCalSequence::CheckSelCalSequence(CheckSelCalView& view)
    : m_view(view), m_seq(view, QStringLiteral("frmCheckSelCal")) {}

// Spaces are trimmed first, so a status of only spaces counts as none and the state's default text
// is shown instead.
void CheckSelCalSequence::Show(CheckState state, const QString& status) {
    const QString text = TrimSpaces(status);
    m_view.ShowCheckState(state, text.isEmpty() ? QString::fromLatin1(DefaultStatus(state)) : text);
}

void CheckSelCalSequence::Load() {
    Show(CheckState::Idle);
}

// Faults raised in the lambda go to the trap under the CalReadErrorHandler source, with
// Result::FaultReported as its fallback. Otherwise the result is the exchange's own code, and
// *reply holds that exchange's bytes.
Result CheckSelCalSequence::Read(int16_t selector, QByteArray* reply) {
    return m_seq.Trap(
        "CalReadErrorHandler",
        [&]() -> Result {
            // Each read starts with the cancel request cleared.
            m_seq.ClearCancel();
            const Encoded command = SelectorCalibration::ReadEncode(selector);
            m_view.ShowStatus(command.statusText);
            // The reply bytes are copied out even when the code is not Ok; ReadSelector ignores
            // them in that case.
            const StepReply r = m_seq.Exchange(command);
            *reply = r.bytes;
            return r.code;
        },
        Result::FaultReported);
}

std::optional<SelectorCalibration::SelectorTable>
CheckSelCalSequence::DecodeTable(const QByteArray& reply) {
    std::optional<SelectorCalibration::SelectorTable> table = SelectorCalibration::Decode(reply);
    if (table) {
        // The status bar shows the first ten reply bytes as hex pairs.
        m_view.ShowStatus(HexPairs(reply.left(SelectorCalibration::Positions)));
        return table;
    }
    // A reply too short for ten values: the error policy decides; a retry would read the
    // same reply again, so every answer leaves the decode as failed.
    const int16_t decision = GeneralErrorDecision(ErrNo::SubscriptOutOfRange);
    // Only a decision other than Retry, Continue or LeaveQuietly reports the out-of-range fault;
    // the quiet answers return without a report.
    if (decision != Decision::Retry && decision != Decision::Continue &&
        decision != Decision::LeaveQuietly)
        m_seq.Report(AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range")),
                     "CalDecodeErrorHandler");
    return std::nullopt;
}

// Read failures and decode failures are told apart by the status text. *table is written only on
// success, so a failed call leaves it as it was.
bool CheckSelCalSequence::ReadSelector(int16_t selector,
                                       SelectorCalibration::SelectorTable* table) {
    QByteArray reply;
    if (Read(selector, &reply) != Result::Ok) {
        Show(CheckState::Idle, QString::fromLatin1(CheckCalText::ReadError));
        return false;
    }
    const auto decoded = DecodeTable(reply);
    if (!decoded) {
        Show(CheckState::Idle, QString::fromLatin1(CheckCalText::DecodeError));
        return false;
    }
    *table = *decoded;
    return true;
}

namespace {

// One selector's stored values, each judged against the one before it, as measurements; the
// first has nothing before it and is reported without limits.
void RecordTable(Operation& record, int selector, const SelectorCalibration::SelectorTable& t) {
    QJsonArray values;
    for (int position = 0; position < SelectorCalibration::Positions; ++position) {
        const int value = t.values[size_t(position)];
        values.append(value);
        const QString name = QStringLiteral("Selector %1 position %2").arg(selector).arg(position);
        if (position == 0) {
            record.addMeasurement(recording::Figure(name, value));
            continue;
        }
        // The lower limit is the previous value plus MinStep, and the upper limit is 255, the
        // largest byte. For example, with values 20 then 40, position 1 has a limit of 36, so 40
        // passes.
        const int low = t.values[size_t(position - 1)] + SelectorCalibration::MinStep;
        record.addMeasurement(
            recording::Measurement(name, value, QString(), low, 255, value >= low));
    }
    // The table's own verdict is stored next to its values under the key selector1 or selector2.
    QJsonObject table{{"values", values}, {"verdict", t.pass ? "pass" : "fail"}};
    record.details()[QStringLiteral("selector%1").arg(selector)] = table;
}

} // namespace

// Both tables stay local until both reads succeed, so a failed check leaves Selector1, Selector2
// and Pass giving the last completed check.
bool CheckSelCalSequence::Start() {
    if (m_seq.Busy())
        return false;
    Operation record(QStringLiteral("calcheck"));
    SelectorCalibration::SelectorTable first;
    SelectorCalibration::SelectorTable second;
    {
        CommandSequence::BusyScope busy(m_seq);
        Show(CheckState::Reading);
        bool read = ReadSelector(1, &first);
        if (read) {
            // A pause separates the two reads; selector 2 is read only when selector 1 was read
            // and decoded.
            m_seq.Pause();
            read = ReadSelector(2, &second);
        }
        if (!read) {
            record.setSummary(QStringLiteral("The stored values could not be read"));
            // A cancel request pending at the failure marks the record cancelled; any other
            // failure is recorded as a link fault.
            record.finish(m_seq.CancelRequested()
                              ? recording::OutcomeOf(Result::Cancelled)
                              : recording::OutcomeOf(Result::LinkFaultReported));
            return false;
        }
    }
    // Pass() reads these members, so they must be set before the tables are shown and the verdict
    // is recorded.
    m_selector1 = first;
    m_selector2 = second;
    Show(CheckState::Done);
    m_view.ShowTables(first, second, Pass());
    RecordTable(record, 1, first);
    RecordTable(record, 2, second);
    record.details()["verdict"] = Pass() ? QStringLiteral("pass") : QStringLiteral("fail");
    record.setSummary(QStringLiteral("Selector 1 %1, selector 2 %2")
                          .arg(first.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                               second.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
    record.finish(recording::OutcomeOf(Result::Ok));
    return true;
}
