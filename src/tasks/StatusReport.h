#pragma once

#include "tasks/MainView.h"

#include <QString>
#include <array>
#include <cstdint>

// The identity and state values of the main window, in the order the window shows them.
enum class StatusField { Firmware, TxFirmware, TypeNumber, SerialNumber, Depth, Voltage };
inline constexpr int kStatusFieldCount = 6;

// A value's row: its report key, its label in the console and the unit report, its unit and
// the main window's label that shows it.
struct StatusFieldInfo {
    StatusField field;
    const char* key;     // JSON member
    const char* label;   // text output
    const char* unit;    // the value's unit ("" for none); the window's text may name it too
    const char* control; // lblFirmware ...
};
// In the order the window shows them.
extern const StatusFieldInfo kStatusFields[kStatusFieldCount];
const StatusFieldInfo& StatusRow(StatusField field);

// The window's label of a value (lblFirmware ...).
QString StatusFieldControl(StatusField field);

// One value as last shown: its text and whether it was read, failed, or not read.
struct StatusValue {
    QString text;
    FieldColour state = FieldColour::Awaiting;
    bool shown = false; // nothing has been shown for it since the program started
    // Shown on white without having been read: the voltage's "N/A" after an earlier read of
    // the same command failed. The window shows it as the original does; a report must not
    // count it as a good read.
    bool notRead = false;
    // The last command could not refresh it (it failed or was cancelled before reaching it,
    // or it was not read at all): what it shows may no longer hold for the unit on the bench.
    bool stale = false;
};

// What the main window's commands found out, as the window shows it and the console prints
// it.
struct StatusReport {
    std::array<StatusValue, kStatusFieldCount> values;
    int16_t firmwareCode = 0;
    NavigationDisplay navigation;
    bool navigationRead = false;

    const StatusValue& operator[](StatusField field) const {
        return values[static_cast<size_t>(field)];
    }
    StatusValue& operator[](StatusField field) { return values[static_cast<size_t>(field)]; }
};
