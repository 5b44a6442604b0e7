#pragma once

#include <QString>
#include <functional>

// The adapter behind a serial device as the system describes it (manufacturer, product,
// serial number). The system's port list is read only when a device is new or has come back
// (its file is not the one seen before), never on every look: reading the list opens many
// files of the system for every port there is.
QString DeviceDescription(const QString& device);

// Tests put their own look-up in place of the system's list; null puts the system's back.
// The remembered descriptions are forgotten either way.
void SetDeviceLookup(std::function<QString(const QString& device)> lookup);
