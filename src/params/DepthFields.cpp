/*
 * Builds, once, the table that ties each depth-window field to its key, label, control, parameter,
 * frame position and text syntax. Each row carries get and set lambdas that convert between
 * clsDepth's members and QVariant. Whether a row is enabled, readable or writable is asked of
 * clsDepth per parameter through the table's three callbacks. DepthSensors hands out the sensor
 * row's syntax, so other code uses the same name-to-code list.
 */
#include "params/DepthFields.h"

// The rows name only the members they use; GCC 12 warns of the rest although designated
// initializers leave them at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr int kBlock = 0x0400; // bank A0

// A null format leaves NumberText to print the value through SingleToText with a leading zero.
FieldSyntax Decimal(const char* format) {
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = format;
    return s;
}

FieldSyntax Sensors() {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = QStringList{"1000m", "2000m", "3000m/4000m", "5000m/6000m"};
    // These are stored codes, not list positions. A stored 4 is found at index 2 and shown as
    // "3000m/4000m", and parsing "5000m/6000m" yields 6.
    s.codes = QList<int>{1, 2, 4, 6};
    return s;
}

FieldSyntax Telemetry() {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    // OnOff 1 to 4; a unit without a sensor says so, nobody sets it.
    s.names = QStringList{"on", "off", "status", "not fitted"};
    s.codes = QList<int>{1, 2, 3, 4};
    // Only the first three names can be parsed or are listed as allowed, so "not fitted" (code 4)
    // can be shown but never set.
    s.settable = 3;
    return s;
}

FieldTable<clsDepth> Build() {
    using D = clsDepth;
    FieldTable<D> t;
    t.group = "depth";
    // Each callback forwards to clsDepth, so the per-parameter and firmware rules live there and
    // not in the rows.
    t.enabled = [](const D& d, int16_t fw, int16_t param) { return d.EnableOK(fw, param); };
    t.readOK = [](const D& d, int16_t param) { return d.ReadOK(param); };
    t.okToWrite = [](const D& d, int16_t param) { return d.OKToWrite(param); };
    // The set lambdas narrow the variant to int16_t or float before calling clsDepth. The two
    // HPR400 scale rows share frame position 5, and the scale byte and HiPap rows share the
    // txtByte400 control.
    t.rows = {
        {.key = "telemetry",
         .label = "Depth Telemetry",
         .control = "lblOnOff",
         .param = D::OnOffParam,
         .frame = {kBlock, 0},
         .syntax = Telemetry(),
         .get = [](const D& d) { return QVariant(int(d.OnOff())); },
         .set = [](D& d, const QVariant& v) { d.setOnOff(int16_t(v.toInt())); }},
        {.key = "zero-offset",
         .label = "Zero Depth Offset",
         .control = "txtZeroOffset",
         .param = D::ZeroOffsetParam,
         .frame = {kBlock, 1},
         .syntax = Decimal("0"),
         .get = [](const D& d) { return QVariant(int(d.ZeroOffset())); },
         .set = [](D& d, const QVariant& v) { d.setZeroOffset(int16_t(v.toInt())); }},
        {.key = "sensor",
         .label = "Depth Sensor",
         .control = "cboSensor",
         .param = D::SensorParam,
         .frame = {kBlock, -1},
         .syntax = Sensors(),
         .get = [](const D& d) { return QVariant(int(d.Sensor())); },
         .set = [](D& d, const QVariant& v) { d.setSensor(int16_t(v.toInt())); }},
        {.key = "scale300",
         .label = "Sensor Scale - HPR300",
         .unit = "ms/m",
         .control = "lblScale300",
         .param = D::Scale300Param,
         .frame = {kBlock, 4},
         .syntax = Decimal(nullptr),
         .get = [](const D& d) { return QVariant(double(d.Scale300())); },
         .set = [](D& d, const QVariant& v) { d.setScale300(float(v.toDouble())); },
         .readOnly = true},
        {.key = "scale",
         .label = "Sensor Scale - HPR400",
         .unit = "ms/m",
         .control = "txtScale400",
         .param = D::Scale400Param,
         .frame = {kBlock, 5},
         .syntax = Decimal(nullptr),
         .get = [](const D& d) { return QVariant(double(d.Scale400())); },
         .set = [](D& d, const QVariant& v) { d.setScale400(float(v.toDouble())); }},
        {.key = "scale-byte",
         .label = "HPR400 Scale Byte",
         .control = "txtByte400",
         .param = D::Byte400Param,
         .frame = {kBlock, 5},
         .syntax = Decimal(nullptr),
         .get = [](const D& d) { return QVariant(double(d.Byte400())); },
         .set = [](D& d, const QVariant& v) { d.setByte400(float(v.toDouble())); }},
        // Shares its box with the scale byte: the window shows one or the other.
        {.key = "hipap",
         .label = "HiPap Gain",
         .control = "txtByte400",
         .param = D::HiPapParam,
         .frame = {kBlock, -1},
         .syntax = Decimal(nullptr),
         .get = [](const D& d) { return QVariant(double(d.HiPap())); },
         .set = [](D& d, const QVariant& v) { d.setHiPap(float(v.toDouble())); }},
    };
    return t;
}

} // namespace

const FieldTable<clsDepth>& DepthFields() {
    // Built on the first call and kept for the program's life; C++ runs that first initialisation
    // once, even across threads.
    static const FieldTable<clsDepth> table = Build();
    return table;
}

const FieldSyntax& DepthSensors() {
    // Relies on a row keyed "sensor" staying in the table, since Find's result is dereferenced
    // without a check.
    return DepthFields().Find(QStringLiteral("sensor"))->syntax;
}
