#include "testbench/CheckSelCalSequence.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"

namespace {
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

void CheckSelCalSequence::Show(CheckState state, const QString& status) {
    const QString text = TrimSpaces(status);
    m_view.ShowCheckState(state, text.isEmpty() ? QString::fromLatin1(DefaultStatus(state)) : text);
}

void CheckSelCalSequence::Load() {
    Show(CheckState::Idle);
}

Result CheckSelCalSequence::Read(int16_t selector, QByteArray* reply) {
    return m_seq.Trap(
        "CalReadErrorHandler",
        [&]() -> Result {
            m_seq.ClearCancel();
            const Encoded command = SelectorCalibration::ReadEncode(selector);
            m_view.ShowStatus(command.statusText);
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
        m_view.ShowStatus(HexPairs(reply.left(SelectorCalibration::Positions)));
        return table;
    }
    // A reply too short for ten values: the error policy decides; a retry would read the
    // same reply again, so every answer leaves the decode as failed.
    const int16_t decision = GeneralErrorDecision(ErrNo::SubscriptOutOfRange);
    if (decision != Decision::Retry && decision != Decision::Continue &&
        decision != Decision::LeaveQuietly)
        m_seq.Report(AppError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range")),
                     "CalDecodeErrorHandler");
    return std::nullopt;
}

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

bool CheckSelCalSequence::Start() {
    if (m_seq.Busy())
        return false;
    SelectorCalibration::SelectorTable first;
    SelectorCalibration::SelectorTable second;
    {
        CommandSequence::BusyScope busy(m_seq);
        Show(CheckState::Reading);
        if (!ReadSelector(1, &first))
            return false;
        m_seq.Pause();
        if (!ReadSelector(2, &second))
            return false;
    }
    m_selector1 = first;
    m_selector2 = second;
    Show(CheckState::Done);
    m_view.ShowTables(first, second, Pass());
    return true;
}
