#pragma once

#include "core/ResultCodes.h"
#include "records/UnitEvent.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class UnitRecords;

// The program's recording of operations on units. The front end installs its UnitRecords
// once (none installed: nothing is stored, the listener still hears every event); sequences
// record what they did through Operation below, from the window and the console alike.
//
// What an event's details hold, by convention, so that the history, the session log and the
// certificate read every kind alike:
//   "summary"       one line for people: "TAT 250 -> 375 ms, verified"
//   "values"        [{field, before, after, verified}] for writes
//   "measurements"  [{name, value, unit, low, high, verdict}] for tests
//   "verdict"       "pass" or "fail" for a test that judges
namespace recording {

// The unit on the bench as its last identification found it; every event recorded carries it.
struct Identity {
    QString serialNumber;
    QString firmware;
    QString typeNumber;
    bool operator==(const Identity&) const = default;
};

void Install(UnitRecords* records);
UnitRecords* Installed();
// Hears every event as it is recorded (the session log); empty: nobody.
void SetListener(std::function<void(const UnitEvent&)> listener);

// Identification: Get Status found this unit. A firmware read alone keeps the serial number
// while the firmware is the one identified; another firmware may be another unit, so the
// serial and type numbers are forgotten until the next identification.
void SetUnit(const Identity& unit);
void SetFirmware(const QString& firmware);
void ForgetUnit();
Identity Unit();
// The ports of this run, as events name them ("COM1 (/dev/ttyUSB0)").
void SetPorts(const QStringList& ports);

// Fills in the unit and the ports where the event has none, then tells the listener and the
// records. Never blocks on the database and never fails.
void Record(UnitEvent event);

// The event as one line of the session log and the history: "write SN0012 (Vers2.05F):
// success, 1.2 s. TAT 250 -> 375 ms, verified". Text from the unit is shown as plain text.
QString EventLine(const UnitEvent& event);

// "success", "cancelled", "no reply", ... for a procedure's result.
QString OutcomeOf(Result result);

// {field, before, after, verified} and {name, value, unit, low, high, verdict}.
QJsonObject ValueChange(const QString& field, const QString& before, const QString& after,
                        bool verified);
QJsonObject Measurement(const QString& name, double value, const QString& unit, double low,
                        double high, bool pass);
// A value measured without limits, so without a verdict: low and high null.
QJsonObject Figure(const QString& name, double value, const QString& unit = {});

} // namespace recording

// One operation being recorded, from its start to finish(): the event's kind, its details as
// the operation fills them, its duration and outcome. An operation that ends without finish()
// (an early return, a fault) is recorded as "incomplete" when it goes out of scope, so a
// record is never silently lost; dismiss() is for one that turned out to do nothing at all.
class Operation {
public:
    explicit Operation(const QString& kind);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    QJsonObject& details() { return m_event.details; }
    void setSummary(const QString& summary);
    void addValue(const QString& field, const QString& before, const QString& after, bool verified);
    void addMeasurement(const QJsonObject& measurement);

    void finish(const QString& outcome);
    void finish(Result result) { finish(recording::OutcomeOf(result)); }
    void dismiss() { m_done = true; }
    bool finished() const { return m_done; }

private:
    UnitEvent m_event;
    QElapsedTimer m_timer;
    bool m_done = false;
};
