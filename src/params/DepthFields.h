#pragma once

#include "params/FieldTable.h"
#include "params/clsDepth.h"

// The depth block's fields as the depth window shows them. The HPR300/400 bytes and offsets
// behind the scales are worked out by clsDepth and are not rows.
const FieldTable<clsDepth>& DepthFields();

// The depth sensors in the window's list order: console names (the window's texts) and the
// range codes clsDepth stores.
const FieldSyntax& DepthSensors();
