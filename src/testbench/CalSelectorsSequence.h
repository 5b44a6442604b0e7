#pragma once

#include "link/CommandSequence.h"
#include "testbench/CalSelectorsView.h"

#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <memory>

class Operation;

namespace CalText {
inline const char* const Caption = "Calibrate Channel Selectors";
inline const char* const PasswordCaption = "Channel Selector Calibration Password";
inline const char* const Stopped = "Stopped";
inline const char* const Writing = "Calibrating...";
inline const char* const Adjust = "Please adjust Channel Selectors";
inline const char* const Ready = "Calibrate when ready";
inline const char* const InvalidPassword = "Invalid password. Cannot continue.";
inline const char* const Failed = "Calibration procedure failed.";
inline const char* const Complete = "Calibration complete";
inline const char* const Aborted = "Calibration aborted";
inline const char* const InvalidReplyTitle = "Invalid reply";
inline const char* const InvalidReplyText = "Transponder returned an unexpected reply.";
inline const char* const AbortTitle = "Aborting";
inline const char* const AbortQuestion = "Are you sure you want to abort?";
// The note of a run that stopped after storing positions 0 to stored - 1.
QString PartialNote(int16_t stored);
} // namespace CalText

// The channel-selector calibration without its widgets: for each position 0 to 9 the
// operator turns both selectors, confirms (OK), and Calibrate tells the unit to store the
// readings for that position. The password guards the start; a failed or aborted run keeps
// what the unit already stored, and says so.
class CalSelectorsSequence {
public:
    explicit CalSelectorsSequence(CalSelectorsView& view);
    ~CalSelectorsSequence();

    // The window has opened: position labels "0", state Idle.
    void Load();
    // "&Start Calibration": position 0, then the password; Adjust when it was accepted.
    void Start();
    // "&OK": the selectors are set. Only in Adjust.
    void OK();
    // "&Calibrate": stores the current position. Only in Ready; returns the result
    // (Result::Ok when the unit acknowledged).
    Result Calibrate();
    // "&Abort": asks, and on Yes stops the run.
    void Abort();
    // Stops the run without asking (the operator has already said so).
    void AbortNow();
    // "&Cancel" during a write.
    void Cancel() { m_seq.Cancel(); }

    int16_t Position() const { return m_position; }
    CalState State() const { return m_state; }
    bool Busy() const { return m_seq.Busy(); }
    CommandSequence& Sequence() { return m_seq; }

    // The typed calibration password: ChanCalPassword becomes true only when it matches the
    // stored hash (letter case matters).
    static bool OfferPassword(const QString& typed);

private:
    void Show(CalState state, const QString& status = QString());
    void ShowPositionAt(int16_t position);
    // One calibrate exchange for the current position, without the pause before it.
    Result CalibrateWrite();
    // The note after a run stopped with m_position positions stored.
    void ShowStoppedShort();
    // The run's event in the unit records: from the accepted password to the last position,
    // a failure or an abort.
    void EndRecord(const QString& outcome, const QString& note);

    CalSelectorsView& m_view;
    CommandSequence m_seq;
    int16_t m_position = 0;
    CalState m_state = CalState::Idle;
    std::unique_ptr<Operation> m_record;
    QJsonArray m_stored; // the positions the unit acknowledged, in order
};
