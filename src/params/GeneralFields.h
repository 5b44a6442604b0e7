#pragma once

#include "params/FieldTable.h"
#include "params/clsGeneral.h"

// The general parameters, in the order of the general settings window's advanced page.
// The spanwave interrogation channel and command address are the navigation Set's, not
// clsGeneral's, and are not rows here.
const FieldTable<clsGeneral>& GeneralFields();
