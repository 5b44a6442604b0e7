#pragma once

#include "link/CommandSequence.h"
#include "tasks/BattLifeView.h"

#include <cstdint>

struct ProgramObjects;

// The battery life window without its widgets: ping the transponder the configured number of
// times, read the battery voltage, and estimate the hours left.
class BattLifeSequence {
public:
    BattLifeSequence(BattLifeView& view, ProgramObjects& objects);

    // cmdGetLife: true when an estimate was shown.
    bool GetLife();
    // cmdCancel: the pings stop, or the running exchange ends.
    void Cancel() { m_seq.Cancel(); }
    // The estimate for a voltage byte at a temperature choice (0 to 3).
    static int16_t HoursLeft(int16_t batteryCount, int32_t temperature);
    // The pings sent by the last GetLife.
    int PingsSent() const { return m_pingsSent; }
    CommandSequence& Sequence() { return m_seq; }

private:
    bool ReadBatteryType();
    bool ReadVoltage();
    void Ping();
    // A wait the Cancel button ends; false when cancelled.
    bool Wait(float seconds);

    BattLifeView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    int m_pingsSent = 0;
};

namespace BattLifeText {
inline const char* const Caption = "Battery Life";
inline const char* const NotSupported = "Battery Life not supported";
inline const char* const Failed = "Battery Life Test failed.";
inline const char* const Charge = "CHARGE BATTERY!";
inline const char* const NoNeed = "NO NEED TO CHARGE BATTERY";
inline const char* const Ping = "|00| <Ping>";
} // namespace BattLifeText
