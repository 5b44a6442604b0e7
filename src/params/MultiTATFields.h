#pragma once

#include "params/FieldTable.h"
#include "params/clsMultiTAT.h"

#include <QStringList>

// The ten turn-around-time positions the multi-TAT window edits, keys "tat0" to "tat9"; a
// row's param is its position.
const FieldTable<clsMultiTAT>& MultiTATFields();

// The entries each position's list offers: the first ten multiples of 62.5 ms. Any time in
// the row's range may be typed instead.
QStringList MultiTATEntries();
