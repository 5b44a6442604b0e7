#pragma once

#include "params/FieldTable.h"
#include "tasks/MainView.h"

// The main window's navigation frames as rows over what they show. A row's param is the set
// of schemes whose frame shows it (bit n for scheme n), which is what table.enabled asks.
// The scheme and reply type come first: they decide which of the others are shown.
const FieldTable<NavigationDisplay>& NavigationFields();

// Whether the frame of scheme shows the row.
inline bool ShownInScheme(int16_t schemes, int32_t scheme) {
    return scheme >= 0 && scheme < 16 && (schemes & (1 << scheme)) != 0;
}

// The row decides which of the others are shown (the scheme and the reply type).
bool ChoosesFrame(const FieldInfo<NavigationDisplay>& row);
