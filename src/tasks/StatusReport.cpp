#include "tasks/StatusReport.h"

QString StatusFieldControl(StatusField field) {
    switch (field) {
    case StatusField::Firmware:
        return QStringLiteral("lblFirmware");
    case StatusField::TxFirmware:
        return QStringLiteral("lblTxFirmware");
    case StatusField::TypeNumber:
        return QStringLiteral("lblTypeNumber");
    case StatusField::SerialNumber:
        return QStringLiteral("lblSerialNumber");
    case StatusField::Depth:
        return QStringLiteral("lblDepthOnOff");
    case StatusField::Voltage:
        return QStringLiteral("lblVoltage");
    }
    return {};
}
