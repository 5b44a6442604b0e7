#pragma once

#include "records/UnitEvent.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The events as a CSV table: a header, then one line per event, fields quoted where they need
// it, the details as compact JSON. Text from a unit goes in as it is: a spreadsheet shows it as
// text.
QStringList HistoryCsvLines(const QList<UnitEvent>& events);

// The events as a JSON array of their toJson() objects, indented.
QByteArray HistoryJson(const QList<UnitEvent>& events);

// The event for people, one "Name: value" line each, control characters shown as \xNN, the
// details as indented JSON at the end.
QString EventDescription(const UnitEvent& event);
