#pragma once

#include "params/FieldTable.h"

class clsSettings;

// The settings the transceiver window edits, in the window's order; the console's
// "transceiver" group. They live in the settings, not in the unit.
const FieldTable<clsSettings>& TransceiverFields();

// Whether a setting lies within its row's range or list.
bool TransceiverSettingOK(const clsSettings& settings, const FieldInfo<clsSettings>& field);
