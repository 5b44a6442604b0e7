#pragma once

#include "link/CommandSequence.h"
#include "testbench/CalSelectorsView.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace CheckCalText {
inline const char* const Caption = "Check Calibration";
inline const char* const Stopped = "Stopped";
inline const char* const Reading = "Reading Channel Selector memory settings";
inline const char* const Done = "Calibration Check complete";
inline const char* const ReadError = "Read error. Unable to perform calibration check.";
inline const char* const DecodeError = "Decode error. Unable to perform calibration check.";
inline const char* const Pass = "PASS";
inline const char* const Fail = "FAIL";
} // namespace CheckCalText

// The calibration check without its widgets: reads the ten stored values of each selector
// and judges them (each value at least 16 above the one before it).
class CheckSelCalSequence {
public:
    explicit CheckSelCalSequence(CheckSelCalView& view);

    void Load();
    // "&Start Check": true when both tables were read and shown.
    bool Start();
    void Cancel() { m_seq.Cancel(); }
    // The window refuses to close while this is true.
    bool Busy() const { return m_seq.Busy(); }

    // The tables of the last check that completed.
    const SelectorCalibration::SelectorTable& Selector1() const { return m_selector1; }
    const SelectorCalibration::SelectorTable& Selector2() const { return m_selector2; }
    bool Pass() const { return m_selector1.pass && m_selector2.pass; }
    CommandSequence& Sequence() { return m_seq; }

private:
    void Show(CheckState state, const QString& status = QString());
    Result Read(int16_t selector, QByteArray* reply);
    std::optional<SelectorCalibration::SelectorTable> DecodeTable(const QByteArray& reply);
    // One selector: false with the window back in Idle.
    bool ReadSelector(int16_t selector, SelectorCalibration::SelectorTable* table);

    CheckSelCalView& m_view;
    CommandSequence m_seq;
    SelectorCalibration::SelectorTable m_selector1;
    SelectorCalibration::SelectorTable m_selector2;
};
