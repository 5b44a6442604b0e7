/*
 * Gives each status value its report key, label, unit and window label in StatusField order, so
 * StatusRow finds a row by the enum's value. A new field needs its row at the same position.
 */
#include "tasks/StatusReport.h"

const StatusFieldInfo kStatusFields[kStatusFieldCount] = {
    {StatusField::Firmware, "firmware", "Firmware", "", "lblFirmware"},
    {StatusField::TxFirmware, "txFirmware", "Tx Firmware", "", "lblTxFirmware"},
    {StatusField::TypeNumber, "typeNumber", "Type Number", "", "lblTypeNumber"},
    {StatusField::SerialNumber, "serialNumber", "Serial Number", "", "lblSerialNumber"},
    {StatusField::Depth, "depthStatus", "Depth Status", "", "lblDepthOnOff"},
    {StatusField::Voltage, "batteryVoltage", "Battery Voltage", "V", "lblVoltage"},
};

const StatusFieldInfo& StatusRow(StatusField field) {
    return kStatusFields[static_cast<int>(field)];
}

QString StatusFieldControl(StatusField field) {
    return QString::fromLatin1(StatusRow(field).control);
}
