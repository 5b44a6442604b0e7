/*
 * Builds the general parameter group's table once. Each row binds a field's key, window control,
 * parameter number and frame address to clsGeneral's getter and setter. The table's enabled,
 * readOK and okToWrite put their questions to the clsGeneral object itself. The syntax helpers
 * below fill only the members a kind uses and leave the rest at FieldSyntax's defaults. Callers
 * reach the table only through GeneralFields, which builds it on first use and returns the same
 * object afterwards.
 */
#include "params/GeneralFields.h"

// The rows name only the members they use; GCC 12 warns of the rest although designated
// initializers leave them at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The device E0 memory address of a parameter; its value starts the frame's data.
FramePosition At(int address) {
    // Byte 0, because each general parameter is a frame value of its own, read or written at its
    // own address.
    return FramePosition{address, 0};
}

// A number the window offers as a list, so an entry must match minimum, minimum+step, ... up to
// maximum as shown. The TAT row's 62.5 to 875.0 by 62.5 gives fourteen entries, and the blocking
// period's 0.5 to 5.0 by 0.5 gives ten.
FieldSyntax Listed(const char* format, double minimum, double maximum, double step) {
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = format;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    s.listed = true;
    return s;
}

// Codes stay empty, so a stored value is the entry's index (identity "omni" is 1), and settable
// stays -1, so every entry may be set.
FieldSyntax Choice(QStringList names, QStringList texts) {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = std::move(names);
    s.texts = std::move(texts);
    return s;
}

// Step 1 admits only whole numbers, both ends included: the address takes 1 to 63.
FieldSyntax Whole(double minimum, double maximum) {
    FieldSyntax s;
    s.kind = FieldKind::Whole;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = 1.0;
    return s;
}

// Either bound may be std::nullopt to leave that side open; the relay-on-time row leaves both
// open.
FieldSyntax Number(const char* format, std::optional<double> minimum, std::optional<double> maximum,
                   double step) {
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = format;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    return s;
}

// Passed to EnableOK as a parameter number by the gain row's syntax; no row here carries it as its
// param, since those run from 1 to 10.
constexpr int16_t kTwoStepGain = 12;

FieldTable<clsGeneral> Build() {
    using G = clsGeneral;
    FieldTable<G> t;
    t.group = "general";
    // Each question goes to the clsGeneral object passed in, so the answers follow that object's
    // own state.
    t.enabled = [](const G& g, int16_t fw, int16_t param) { return g.EnableOK(fw, param); };
    t.readOK = [](const G& g, int16_t param) { return g.ReadOK(param); };
    t.okToWrite = [](const G& g, int16_t param) { return g.OKToWrite(param); };
    // Members a row does not name keep their defaults: compare Exact, readOnly false, no report
    // names. The params are distinct, so FindParam finds exactly one row for each number from 1 to
    // 10.
    t.rows = {
        {.key = "gain",
         .label = "Receiver Gain",
         .control = "cboGain0",
         .param = 1,
         .frame = At(0x00),
         .syntaxAt =
             [](const G& g, int16_t fw) {
                 // Some firmware steps the receiver gain in two, not four.
                 return g.EnableOK(fw, kTwoStepGain)
                            ? Choice({"low", "high"}, {"Low", "High"})
                            : Choice({"very-low", "low", "medium", "high"},
                                     {"Very Low", "Low", "Medium", "High"});
             },
         .get = [](const G& g) { return QVariant(int(g.Gain())); },
         .set = [](G& g, const QVariant& v) { g.setGain(int16_t(v.toInt())); }},
        {.key = "address",
         .label = "Address",
         .control = "cboAddress",
         .param = 2,
         .frame = At(0x01),
         .syntax = Whole(1, 63),
         .get = [](const G& g) { return QVariant(int(g.Address())); },
         .set = [](G& g, const QVariant& v) { g.setAddress(int16_t(v.toInt())); }},
        {.key = "identity",
         .label = "Transducer",
         .control = "cboIdentity",
         .param = 3,
         .frame = At(0x02),
         .syntax = Choice({"directional", "omni", "remote"}, {"Directional", "Omni", "Remote"}),
         .get = [](const G& g) { return QVariant(int(g.Identity())); },
         .set = [](G& g, const QVariant& v) { g.setIdentity(int16_t(v.toInt())); }},
        {.key = "tat",
         .label = "Turn-Around Time (mSec)",
         .unit = "ms",
         .control = "cboGenTAT",
         .param = 4,
         .frame = At(0x03),
         .syntax = Listed("##0.0", 62.5, 875.0, 62.5),
         .get = [](const G& g) { return QVariant(double(g.TAT())); },
         .set = [](G& g, const QVariant& v) { g.setTAT(float(v.toDouble())); }},
        {.key = "pulse-width",
         .label = "Pulse Width (mSec)",
         .unit = "ms",
         .control = "txtPulseWidth",
         .param = 5,
         .frame = At(0x05),
         .syntax = Number("###0.0", 4.0, 10.0, 0.0),
         .get = [](const G& g) { return QVariant(double(g.PulseWidth())); },
         .set = [](G& g, const QVariant& v) { g.setPulseWidth(float(v.toDouble())); }},
        {.key = "block",
         .label = "Blocking Period (Secs)",
         .unit = "s",
         .control = "cboBlock",
         .param = 6,
         .frame = At(0x06),
         .syntax = Listed("###0.0", 0.5, 5.0, 0.5),
         .get = [](const G& g) { return QVariant(double(g.Block())); },
         .set = [](G& g, const QVariant& v) { g.setBlock(float(v.toDouble())); }},
        // An entry is snapped to whole relay steps by the class, which also checks the range.
        {.key = "relay-on-time",
         .label = "Relay-On Time (Secs)",
         .unit = "s",
         .control = "txtRelayOnTime",
         .param = 7,
         .frame = At(0x08),
         .syntax = Number("###0.0", std::nullopt, std::nullopt, 0.5),
         .get = [](const G& g) { return QVariant(double(g.RelayOnTime())); },
         .set = [](G& g, const QVariant& v) { g.setRelayOnTime(float(v.toDouble())); }},
        // Shown with the address in one box on the firmware that holds it.
        {.key = "channel-code",
         .label = "Channel Code",
         .param = 8,
         .frame = At(0x09),
         .syntax = Whole(0, 14),
         .get = [](const G& g) { return QVariant(int(g.ChannelCode())); },
         .set = [](G& g, const QVariant& v) { g.setChannelCode(int16_t(v.toInt())); }},
        {.key = "power-level",
         .label = "Power Level",
         .control = "cboPowerLevel0",
         .param = 9,
         .frame = At(0x0A),
         .syntax = Choice({"low", "high"}, {"Low", "High"}),
         .get = [](const G& g) { return QVariant(int(g.PowerLevel())); },
         .set = [](G& g, const QVariant& v) { g.setPowerLevel(int16_t(v.toInt())); }},
        // At 0x0B instead on the firmware with the wide range.
        {.key = "variable-tat",
         .label = "Variable TAT (mSec)",
         .unit = "ms",
         .control = "cboVariableTAT",
         .param = 10,
         .frame = At(0x0A),
         .syntaxAt =
             [](const G& g, int16_t) {
                 // The list is rebuilt on every call from this object's limits and resolution,
                 // with the first call's result as minimum and the second as maximum; the firmware
                 // code is not used.
                 return Listed("##0.0", g.VariableTATLimit(true), g.VariableTATLimit(false),
                               g.VariableTATRes());
             },
         .get = [](const G& g) { return QVariant(double(g.VariableTAT())); },
         .set = [](G& g, const QVariant& v) { g.setVariableTAT(float(v.toDouble())); }},
    };
    return t;
}

} // namespace

// A function-local static is built once, on the first call, so the rows and any pointer Find
// returns stay valid for the rest of the program.
const FieldTable<clsGeneral>& GeneralFields() {
    static const FieldTable<clsGeneral> table = Build();
    return table;
}
