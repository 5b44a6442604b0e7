/*
 * Describes the timed-release window's three fields as a FieldTable over clsTimedRelease. Each row
 * ties a key, label, control name and parameter number to a getter and setter on the object. Build
 * runs once, on the first call of TimedReleaseFields, and the table is shared after that. Reading
 * and writing follow one rule: the time-left row goes by TimeLeftIsOK and the other rows by
 * TimedReleaseIsOK.
 */
#include "params/TimedReleaseFields.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The hours row and the option row both give frame {kBank, 0}; the time-left row gives no frame.
constexpr int kBank = 0x20;

// Allows 0.5 to 99.5 hours, shown with one decimal place.
FieldSyntax Hours() {
    FieldSyntax s;
    s.kind = FieldKind::Number;
    s.format = "#0.0";
    s.minimum = 0.5;
    s.maximum = 99.5;
    return s;
}

// Names and texts pair by position: value 0 is "on"/"&Enable" and value 1 is "off"/"&Disable",
// matching the 1 the getter gives for disabled.
FieldSyntax Option() {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = QStringList{"on", "off"};
    s.texts = QStringList{"&Enable", "&Disable"};
    return s;
}

FieldTable<clsTimedRelease> Build() {
    using T = clsTimedRelease;
    namespace P = TimedReleaseParam;
    FieldTable<T> t;
    t.group = "timed-release";
    t.enabled = [](const T& tr, int16_t fw, int16_t) { return tr.EnableOK(fw); };
    t.readOK = [](const T& tr, int16_t param) {
        return param == P::TimeLeft ? tr.TimeLeftIsOK() : tr.TimedReleaseIsOK();
    };
    // Writing is allowed under exactly the same condition as reading.
    t.okToWrite = t.readOK;
    t.rows = {
        // 0 hours is the disabled value: the option row says so, this one holds the delay.
        {.key = "hours",
         .label = "Timed Release (hours)",
         .unit = "h",
         .control = "txtTimedRelease",
         .param = P::Hours,
         .frame = {kBank, 0},
         .syntax = Hours(),
         .get = [](const T& tr) { return QVariant(double(tr.TimedRelease())); },
         .set = [](T& tr, const QVariant& v) { tr.setTimedRelease(float(v.toDouble())); }},
        {.key = "enabled",
         .label = "Timed Release",
         .control = "optEnable",
         .param = P::Enabled,
         .frame = {kBank, 0},
         .syntax = Option(),
         .get =
             [](const T& tr) {
                 // Gives an empty value, not a guess, while the timed release has not been read
                 // successfully.
                 if (!tr.TimedReleaseIsOK())
                     return QVariant();
                 return QVariant(tr.TimedReleaseIsDisabled() ? 1 : 0);
             },
         // Enabling keeps the hours given; disabling writes the disabled value.
         .set =
             [](T& tr, const QVariant& v) {
                 // Only 1 (disable) writes anything; 0 leaves the hours already set, and the hours
                 // row supplies them.
                 if (v.toInt() == 1)
                     tr.setTimedRelease(tr.TimedReleaseDisabledValue());
             }},
        {.key = "time-left",
         .label = "Time Left (hours)",
         .unit = "h",
         .control = "lblTimeLeft",
         .param = P::TimeLeft,
         .syntax = Hours(),
         .get = [](const T& tr) { return QVariant(double(tr.TimeLeft())); },
         .set = [](T&, const QVariant&) {},
         .readOnly = true},
    };
    return t;
}

} // namespace

const FieldTable<clsTimedRelease>& TimedReleaseFields() {
    static const FieldTable<clsTimedRelease> table = Build();
    return table;
}
