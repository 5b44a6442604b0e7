/*
 * Keeps one process-wide recording state (the installed UnitRecords, the listener, the identified
 * unit and the run's ports) behind one mutex, and turns events into log lines and outcome texts.
 * Record() stamps an event with that unit and those ports and hands it to the listener and the
 * records. Operation builds an event over its lifetime, timing it from construction, and passes it
 * to Record() once, either at finish() or in its destructor.
 */
#include "records/Recording.h"

#include "core/ControlText.h"
#include "records/UnitRecords.h"

#include <QMutex>

namespace {

struct RecordingState {
    QMutex lock;
    UnitRecords* records = nullptr;
    std::function<void(const UnitEvent&)> listener;
    recording::Identity unit;
    QStringList ports;
};

// A function-local static, so the state is built on first use, whatever order the program's
// globals are made in.
RecordingState& state() {
    static RecordingState s;
    return s;
}

} // namespace

namespace recording {

void Install(UnitRecords* records) {
    QMutexLocker lock(&state().lock);
    state().records = records;
}

UnitRecords* Installed() {
    QMutexLocker lock(&state().lock);
    return state().records;
}

void SetListener(std::function<void(const UnitEvent&)> listener) {
    QMutexLocker lock(&state().lock);
    state().listener = std::move(listener);
}

void SetUnit(const Identity& unit) {
    QMutexLocker lock(&state().lock);
    state().unit = unit;
}

void SetFirmware(const QString& firmware) {
    QMutexLocker lock(&state().lock);
    Identity& unit = state().unit;
    // Only a change away from a firmware already known drops the serial and type numbers; the
    // first firmware read, or the same one again, keeps them.
    if (unit.firmware != firmware && !unit.firmware.isEmpty()) {
        unit.serialNumber.clear();
        unit.typeNumber.clear();
    }
    unit.firmware = firmware;
}

void ForgetUnit() {
    QMutexLocker lock(&state().lock);
    state().unit = {};
}

Identity Unit() {
    QMutexLocker lock(&state().lock);
    return state().unit;
}

void SetPorts(const QStringList& ports) {
    QMutexLocker lock(&state().lock);
    state().ports = ports;
}

void Record(UnitEvent event) {
    std::function<void(const UnitEvent&)> listener;
    UnitRecords* records = nullptr;
    {
        QMutexLocker lock(&state().lock);
        const Identity& unit = state().unit;
        // The unit is filled in only when the event carries none of the three fields, so an event
        // that names any of them keeps its own identity whole.
        if (event.serialNumber.isEmpty() && event.firmware.isEmpty() &&
            event.typeNumber.isEmpty()) {
            event.serialNumber = unit.serialNumber;
            event.firmware = unit.firmware;
            event.typeNumber = unit.typeNumber;
        }
        if (event.ports.isEmpty())
            event.ports = state().ports;
        // The listener and records are copied out under the lock and called after it is released,
        // so a listener that calls back into these functions does not block on the same
        // non-recursive mutex.
        listener = state().listener;
        records = state().records;
    }
    if (listener)
        listener(event);
    if (records)
        records->record(event);
}

// Example: kind status, no serial number, firmware V1, outcome no reply, durationMs 2340 and no
// summary give "status (V1): no reply, 2.3 s"; the whole line then passes through EscapeControls.
QString EventLine(const UnitEvent& event) {
    QString unit = event.serialNumber.trimmed();
    if (!event.firmware.isEmpty())
        unit += (unit.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("(%1)").arg(event.firmware.trimmed());
    QString line = event.kind;
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    line +=
        QStringLiteral(": %1, %2 s").arg(event.outcome).arg(event.durationMs / 1000.0, 0, 'f', 1);
    const QString summary = event.details.value("summary").toString();
    if (!summary.isEmpty())
        line += QStringLiteral(". ") + summary;
    return EscapeControls(line);
}

QString OutcomeOf(Result result) {
    switch (result) {
    case Result::Ok:
        return QStringLiteral("success");
    case Result::LinkFaultShown:
    case Result::LinkFaultReported:
        return QStringLiteral("link failure");
    case Result::LinkNoReply:
        return QStringLiteral("no reply");
    case Result::Cancelled:
        return QStringLiteral("cancelled");
    case Result::NotIdentified:
        return QStringLiteral("not identified");
    case Result::NoWritePath:
    case Result::NothingSupported:
        return QStringLiteral("not supported");
    case Result::ValidationShown:
        return QStringLiteral("refused");
    case Result::NothingDiffered:
        return QStringLiteral("nothing to write");
    case Result::DepthNotFitted:
        return QStringLiteral("not fitted");
    case Result::FaultReported:
        return QStringLiteral("fault");
    }
    // Reached for a value that no case names; the text then carries the number code() gives for
    // it.
    return QStringLiteral("result %1").arg(code(result));
}

QJsonObject ValueChange(const QString& field, const QString& before, const QString& after,
                        bool verified) {
    return QJsonObject{
        {"field", field}, {"before", before}, {"after", after}, {"verified", verified}};
}

QJsonObject Measurement(const QString& name, double value, const QString& unit, double low,
                        double high, bool pass) {
    return QJsonObject{{"name", name}, {"value", value}, {"unit", unit},
                       {"low", low},   {"high", high},   {"verdict", pass ? "pass" : "fail"}};
}

// Unlike Measurement it has no verdict key, and low and high are JSON null rather than numbers.
QJsonObject Figure(const QString& name, double value, const QString& unit) {
    return QJsonObject{{"name", name},
                       {"value", value},
                       {"unit", unit},
                       {"low", QJsonValue::Null},
                       {"high", QJsonValue::Null}};
}

} // namespace recording

// The timer starts here, so the duration covers everything from construction to finish().
Operation::Operation(const QString& kind) : m_event(UnitEvent::Make(kind)) {
    m_timer.start();
}

Operation::~Operation() {
    if (!m_done)
        finish(QStringLiteral("incomplete"));
}

void Operation::setSummary(const QString& summary) {
    m_event.details["summary"] = summary;
}

void Operation::addValue(const QString& field, const QString& before, const QString& after,
                         bool verified) {
    // value() hands back a copy, so the array is read, extended and written back under the same
    // key; the first call starts from an empty array.
    QJsonArray values = m_event.details.value("values").toArray();
    values.append(recording::ValueChange(field, before, after, verified));
    m_event.details["values"] = values;
}

void Operation::addMeasurement(const QJsonObject& measurement) {
    QJsonArray list = m_event.details.value("measurements").toArray();
    list.append(measurement);
    m_event.details["measurements"] = list;
}

void Operation::finish(const QString& outcome) {
    // m_done makes finish() record at most once, whether it is called again, after dismiss() or
    // from the destructor.
    if (m_done)
        return;
    m_done = true;
    m_event.outcome = outcome;
    m_event.durationMs = m_timer.elapsed();
    recording::Record(m_event);
}
