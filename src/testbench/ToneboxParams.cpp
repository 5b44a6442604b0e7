/*
 * Builds the Tonebox window's settings as one field table and answers the window's questions from
 * it. BuildRows pairs each Field with an Extra holding what the table lacks: the tool tip text,
 * the default and whether the row is range checked. Rows and Fields are each built once, on first
 * use, and ExtraOf finds a field's Extra by its param number. Text typed into a box goes through
 * FindControl, then SyntaxOf for the current limits, then ValueIn, and only then reaches the
 * setter. The depth scale's limits follow the chosen sensor, so its syntax is worked out from the
 * settings each time it is asked for.
 */
#include "testbench/ToneboxParams.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"

#include <QLocale>
#include <cmath>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ToneboxParams {

namespace {

using S = clsSettings;

// What the field table does not say of a Tonebox setting.
struct Extra {
    const char* tipBefore; // the tool tip; a ranged box adds its range and then tipAfter
    const char* tipAfter;  // nullptr: tipBefore is the whole tool tip
    QVariant initial;      // the value Defaults gives
    bool checked;          // part of the range check
};

// The syntax of every plain numeric row: a number shown with TextFormat and limited to the
// inclusive range [minimum, maximum].
FieldSyntax Ranged(double minimum, double maximum) {
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = TextFormat;
    s.minimum = minimum;
    s.maximum = maximum;
    return s;
}

FieldSyntax Choice(QStringList names) {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = std::move(names);
    return s;
}

// The depth scale's syntax for a sensor, shown with three decimals. A sensor outside 0 to 3 gives
// limits of 0 to 0, and Refusal reads that as no sensor chosen.
FieldSyntax ScaleOf(int32_t sensor) {
    const ScaleLimits l = DepthScaleLimits(sensor);
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = ScaleFormat;
    s.minimum = double(l.min);
    s.maximum = double(l.max);
    return s;
}

// A float setting as a row's access pair.
struct FloatAccess {
    // A pointer to a clsSettings getter and one to its setter; Number's lambdas capture this pair
    // by value and call through it.
    float (S::*get)() const;
    void (S::*set)(float);
};

// Builds a range-checked float row. The value travels as a double QVariant and is narrowed to
// float before it reaches the setter.
Field Number(int16_t param, const char* key, const char* label, const char* unit,
             const char* control, FloatAccess access, double minimum, double maximum) {
    return Field{
        .key = key,
        .label = label,
        .unit = unit,
        .control = control,
        .param = param,
        .syntax = Ranged(minimum, maximum),
        .get = [access](const S& s) { return QVariant(double((s.*access.get)())); },
        .set = [access](S& s, const QVariant& v) { (s.*access.set)(float(v.toDouble())); }};
}

struct Row {
    Field field;
    Extra extra;
};

// The rows in the window's order. The param numbers 1 to 15 must differ, because ExtraOf and the
// table's readOK find a field by its param. Each second brace is an Extra: tipBefore, tipAfter,
// initial value and checked.
QList<Row> BuildRows() {
    QList<Row> rows = {
        {Number(1, "range-wait", "Range Wait (s)", "s", "txtRangeWait",
                {&S::ToneboxRangeWait, &S::setToneboxRangeWait}, 0.1, 10.0),
         {"Maximum time to wait for acoustic range replies (", " Seconds)", 1.0, true}},
        {Number(2, "depth-wait", "Depth Wait (s)", "s", "txtDepthWait",
                {&S::ToneboxDepthWait, &S::setToneboxDepthWait}, 0.1, 10.0),
         {"Maximum time to wait for acoustic depth replies (", " Seconds)", 1.0, true}},
        {Number(3, "pulse-width1", "Pulse Width 1 (ms)", "ms", "txtPulseWidth1",
                {&S::ToneboxTxPWidth1, &S::setToneboxTxPWidth1}, 0.1, 20.0),
         {"Transmit Pulse Width of HPR300 pulse or first HPR400 pulse (", " mSec)", 10.0, true}},
        {Number(4, "pulse-width2", "Pulse Width 2 (ms)", "ms", "txtPulseWidth2",
                {&S::ToneboxTxPWidth2, &S::setToneboxTxPWidth2}, 0.1, 20.0),
         {"Transmit Pulse Width of second HPR400 pulse (", " mSec)", 10.0, true}},
        {Number(5, "pulse-period", "HPR400 Pulse Period (ms)", "ms", "txtHPR400PulsePeriod",
                {&S::HPR400Period, &S::setHPR400Period}, 20.0, 40.0),
         {"Time between start of 1st & start of 2nd HPR400 interrogation pulses (", " mSec)", 30.0,
          true}},
        {Number(6, "ccf-delay", "CCF Delay (s)", "s", "txtCCFDelay",
                {&S::CCFDelay, &S::setCCFDelay}, 0.0, 10.0),
         {"Delay following CCF pulse (", " Seconds)", 0.5, true}},
        // The settings round an attenuation to its 1.5 dB step.
        {Number(7, "tx-atten", "Tx Attenuation (dB)", "dB", "txtTxAtten",
                {&S::ToneboxTxAtten, &S::setToneboxTxAtten}, 0.0, 60.0),
         {"Transmit Attenuation (", " dB)", 0.0, true}},
        {Number(8, "rx-atten", "Rx Attenuation (dB)", "dB", "txtRxAtten",
                {&S::ToneboxRxAtten, &S::setToneboxRxAtten}, 0.0, 60.0),
         {"Receive Attenuation (", " dB)", 0.0, true}},
        // A read time of 0 would make every memory read time out: the least is 0.1. The
        // driver waits these times in seconds.
        {Number(9, "read-time", "Memory Read Time (s)", "s", "txtMemReadTime",
                {&S::ToneboxReadTime, &S::setToneboxReadTime}, 0.1, 10.0),
         {"Delay following Tonebox memory read (", " Seconds)", 0.2, true}},
        {Number(10, "write-time", "Memory Write Time (s)", "s", "txtMemWriteTime",
                {&S::ToneboxWriteTime, &S::setToneboxWriteTime}, 0.0, 10.0),
         {"Delay following Tonebox memory write (", " Seconds)", 0.2, true}},
        {{.key = "sample-time",
          .label = "Sample Time (ms)",
          .unit = "ms",
          .control = "cboSampleTime",
          .param = 11,
          .syntax = Choice(SampleTimeEntries()),
          .get = [](const S& s) { return QVariant(int(s.ToneboxSampleTime())); },
          .set = [](S& s, const QVariant& v) { s.setToneboxSampleTime(v.toInt()); }},
         {SampleTimeTip, nullptr, 2, true}},
        {Number(12, "validate-time", "Validate Time (ms)", "ms", "txtValidateTime",
                {&S::ToneboxValTime, &S::setToneboxValTime}, 0.1, 10.0),
         {"Time required for Tonebox to validate a received pulse (", " mSec)", 0.79, true}},
        // The sensor only chooses the depth scale's limits; it is not range checked itself.
        {{.key = "depth-sensor",
          .label = "Depth Sensor",
          .control = "cboDepthSensor",
          .param = 13,
          .syntax = Choice(DepthSensorEntries()),
          .get = [](const S& s) { return QVariant(int(s.DepthSensor())); },
          .set = [](S& s, const QVariant& v) { s.setDepthSensor(v.toInt()); }},
         {DepthSensorTip, nullptr, 0, false}},
        {{.key = "depth-scale",
          .label = "Depth Scale (ms/m)",
          .unit = "ms/m",
          .control = "txtDepthScale",
          .param = 14,
          .syntaxAt = [](const S& s, int16_t) { return ScaleOf(s.DepthSensor()); },
          .get = [](const S& s) { return QVariant(double(s.DepthScale())); },
          .set = [](S& s, const QVariant& v) { s.setDepthScale(float(v.toDouble())); }},
         {nullptr, nullptr, 1.0, true}},
        {{.key = "display-depth",
          .label = "Display Depth",
          .control = "chkDisplayDepth",
          .param = 15,
          .syntax = Choice({"off", "on"}),
          .get = [](const S& s) { return QVariant(s.DisplayDepth() ? 1 : 0); },
          .set = [](S& s, const QVariant& v) { s.setDisplayDepth(v.toInt() == 1); }},
         {DisplayDepthTip, nullptr, 1, false}},
    };
    return rows;
}

const QList<Row>& Rows() {
    // A function-local static, so the rows are built once, on the first call. The reference
    // returned stays valid for the rest of the program.
    static const QList<Row> rows = BuildRows();
    return rows;
}

// A linear search by param. A field not in the rows gets an Extra with no tips, an invalid default
// and checked false, so InRange lets it pass.
const Extra& ExtraOf(const Field& field) {
    for (const Row& row : Rows())
        if (row.field.param == field.param)
            return row.extra;
    static const Extra none{nullptr, nullptr, QVariant(), false};
    return none;
}

// Every param is enabled. A param counts as read OK, and as OK to write, only when it names a row
// whose setting is in range. The lambda calls Fields() only when it runs, after the table's static
// is built, so it does not re-enter BuildTable.
FieldTable<S> BuildTable() {
    FieldTable<S> t;
    t.group = "tonebox";
    t.enabled = [](const S&, int16_t, int16_t) { return true; };
    t.readOK = [](const S& s, int16_t param) {
        const Field* field = Fields().FindParam(param);
        return field && InRange(s, *field);
    };
    t.okToWrite = t.readOK;
    for (const Row& row : Rows())
        t.rows << row.field;
    return t;
}

QString Formatted(double value, const char* format) {
    return FormatNumber(value, QLatin1String(format));
}

} // namespace

const FieldTable<clsSettings>& Fields() {
    static const FieldTable<clsSettings> table = BuildTable();
    return table;
}

// An exact match on the control name. The pointer returned points into the static table; the
// result is null when no row has that control.
const Field* FindControl(const QString& control) {
    for (const Field& f : Fields().rows)
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

// The depth scale is handled first because its Extra holds no tip text. Its tip comes from the
// sensor's limits instead. Any other row with a tipAfter gets its current limits, formatted with
// TextFormat, put between tipBefore and tipAfter.
QString ToolTip(const clsSettings& settings, const Field& field) {
    if (field.param == Fields().Find(QStringLiteral("depth-scale"))->param)
        return DepthScaleToolTip(settings.DepthSensor());
    const Extra& extra = ExtraOf(field);
    if (!extra.tipAfter)
        return QLatin1String(extra.tipBefore);
    const FieldSyntax s = field.SyntaxOf(settings, 0);
    return QLatin1String(extra.tipBefore) + Formatted(s.minimum.value_or(0), TextFormat) +
           QStringLiteral(" - ") + Formatted(s.maximum.value_or(0), TextFormat) +
           QLatin1String(extra.tipAfter);
}

QVariant Default(const Field& field) {
    return ExtraOf(field).initial;
}

// Ten entries, for i from 0 to SampleTimeMax inclusive. The setting holds the list position, so
// the default of 2 shows as "2.5".
QStringList SampleTimeEntries() {
    QStringList entries;
    for (int i = 0; i <= SampleTimeMax; ++i)
        entries << QStringLiteral("%1.5").arg(i);
    return entries;
}

// The positions 0 to 3 are the sensor numbers that DepthScaleLimits and DepthScaleToolTip take.
QStringList DepthSensorEntries() {
    return {QStringLiteral("1000m"), QStringLiteral("2000m"), QStringLiteral("4000m"),
            QStringLiteral("6000m")};
}

// Gives the limits in ms per metre. For example, sensor 1 ("2000m") allows 0.0625 to 1.24375. Any
// other sensor number gives 0 to 0.
ScaleLimits DepthScaleLimits(int32_t sensor) {
    switch (sensor) {
    case 0:
        return {0.125f, 2.4875f};
    case 1:
        return {0.0625f, 1.24375f};
    case 2:
        return {0.03125f, 1.0f};
    case 3:
        return {1.0f / 48.0f, 0.4f};
    default:
        return {0.0f, 0.0f};
    }
}

// A sensor outside the list's positions gets the prompt to choose a sensor instead of a range.
QString DepthScaleToolTip(int32_t sensor) {
    if (sensor < 0 || sensor >= DepthSensorEntries().size())
        return QLatin1String(NoSensorTip);
    const ScaleLimits l = DepthScaleLimits(sensor);
    return QStringLiteral("HPR400 Sensor Scale (") + Formatted(l.min, ScaleFormat) +
           QStringLiteral(" - ") + Formatted(l.max, ScaleFormat) + QStringLiteral("mSec/m)");
}

// The text is parsed with the C locale, so the decimal sign is always a point. The range test is
// written negated so that a NaN also fails it.
std::optional<float> ValueIn(const QString& text, float min, float max) {
    if (!IsNumericText(text))
        return std::nullopt;
    const auto value = float(QLocale::c().toDouble(text.trimmed()));
    if (!(value >= min && value <= max))
        return std::nullopt;
    return value;
}

// Choice rows are never typed into, so they are refused, as is an unknown control. The limits are
// fetched on each call, so the depth scale is checked against the sensor chosen now. A refused
// text leaves the setting as it was.
bool StoreText(clsSettings& settings, const QString& control, const QString& text) {
    const Field* field = FindControl(control);
    if (!field || field->syntax.kind == FieldKind::Choice)
        return false;
    const FieldSyntax s = field->SyntaxOf(settings, 0);
    // The limits are floats in the settings: 0.1 is compared as the float it is stored as.
    const std::optional<float> v =
        ValueIn(text, float(s.minimum.value_or(0)), float(s.maximum.value_or(0)));
    if (v)
        field->set(settings, double(*v));
    return v.has_value();
}

// The caption is cut at " (", so "Range Wait (s)" becomes "Range Wait" and the unit goes after the
// range instead. Missing limits, or a maximum not above the minimum, mean that no sensor is
// chosen. An unknown control gives an empty text.
QString Refusal(const clsSettings& settings, const QString& control, const QString& text) {
    const Field* field = FindControl(control);
    if (!field)
        return {};
    const FieldSyntax s = field->SyntaxOf(settings, 0);
    QString name = QLatin1String(field->label);
    const qsizetype unitAt = name.indexOf(QLatin1String(" ("));
    if (unitAt > 0)
        name.truncate(unitAt); // the unit follows the range instead
    if (!s.minimum || !s.maximum || !(*s.maximum > *s.minimum))
        return QStringLiteral("%1: \"%2\" was not taken. %3.")
            .arg(name, text.trimmed(), QLatin1String(NoSensorTip));
    // Only the depth scale is shown with three decimals; every other box uses one.
    const QString format =
        QLatin1String(control == QLatin1String("txtDepthScale") ? ScaleFormat : TextFormat);
    return QStringLiteral("%1 is %2 to %3 %4: \"%5\" was not taken.")
        .arg(name, FormatNumber(*s.minimum, format).trimmed(),
             FormatNumber(*s.maximum, format).trimmed(), QLatin1String(field->unit),
             text.trimmed());
}

// An unknown control shows empty text.
QString ShownText(const clsSettings& settings, const QString& control) {
    const Field* field = FindControl(control);
    return field ? field->Shown(settings, 0) : QString();
}

// Unchecked rows (the depth sensor and display depth) always pass. A choice row passes when
// FieldText::EntryIndex finds its value among the entries. A number is compared as a float, as in
// StoreText, and a missing limit counts as 0.
bool InRange(const clsSettings& settings, const Field& field) {
    if (!ExtraOf(field).checked)
        return true;
    const FieldSyntax s = field.SyntaxOf(settings, 0);
    const QVariant value = field.get(settings);
    if (s.kind == FieldKind::Choice)
        return FieldText::EntryIndex(s, value) >= 0;
    const float v = float(value.toDouble());
    return v >= float(s.minimum.value_or(0)) && v <= float(s.maximum.value_or(0));
}

// Collects the control names, in the table's order, of the rows that fail InRange.
QStringList OutOfRange(const clsSettings& settings) {
    QStringList out;
    for (const Field& f : Fields().rows)
        if (!InRange(settings, f))
            out << QLatin1String(f.control);
    return out;
}

// One value per row, in the table's order; Restore depends on that order matching.
Values Remember(const clsSettings& s) {
    Values values;
    for (const Field& f : Fields().rows)
        values << f.get(s);
    return values;
}

// Stops at the shorter of the two lists, so settings past the end of a short list keep their
// values.
void Restore(clsSettings& s, const Values& values) {
    const QList<Field>& rows = Fields().rows;
    for (qsizetype i = 0; i < rows.size() && i < values.size(); ++i)
        rows.at(i).set(s, values.at(i));
}

// Sets every row, checked or not, to its Extra's initial value. For example, range wait becomes
// 1.0 and sample time becomes position 2.
void ApplyDefaults(clsSettings& s) {
    for (const Field& f : Fields().rows)
        f.set(s, Default(f));
}

} // namespace ToneboxParams
