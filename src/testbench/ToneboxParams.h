#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class clsSettings;

// What the Tonebox parameters window edits, without the widgets: the fifteen settings, the
// valid range and tool tip of each, the depth-scale limits of each sensor, the range check
// and the defaults.
namespace ToneboxParams {

inline const char* const Caption = "Tonebox Parameters";
inline const char* const InvalidTitle = "Invalid Parameter";
inline const char* const InvalidText = "At least one parameter is invalid.";
inline const char* const QuitQuestion = "Do you really want to quit before saving?";
inline const char* const TextFormat = "######0.0";
inline const char* const ScaleFormat = "######0.000";
inline const char* const NoSensorTip = "Please select a Depth Sensor";

// The text boxes with a fixed range, in the window's order.
struct NumberField {
    const char* control;
    float (clsSettings::*get)() const;
    void (clsSettings::*set)(float);
    float min;
    float max;
    const char* tipBefore; // tool tip: this, the range formatted "######0.0", then tipAfter
    const char* tipAfter;
};
const NumberField* NumberFields(int* count);
const NumberField* FindNumberField(const QString& control);
QString ToolTip(const NumberField& field);

// Sample time: list positions 0 to 9 show "0.5" to "9.5" ms.
inline const char* const SampleTimeTip =
    "Time required for Tonebox to sample a received pulse (0.5 - 9.5 mSec)";
QStringList SampleTimeEntries();
inline constexpr int32_t SampleTimeMax = 9;

// Depth sensors, by list position, and the depth scale each allows (ms per metre).
inline const char* const DepthSensorTip = "Select Depth Sensor";
QStringList DepthSensorEntries();
struct ScaleLimits {
    float min = 0;
    float max = 0;
};
ScaleLimits DepthScaleLimits(int32_t sensor);
QString DepthScaleToolTip(int32_t sensor);
inline const char* const DisplayDepthTip = "Check to display depth in metres when Depth Testing";

// The number in a box's text when it is numeric and within [min, max]; empty otherwise.
std::optional<float> ValueIn(const QString& text, float min, float max);
// Stores a box's text in its setting (the depth scale against its sensor's limits). False
// when the text is refused.
bool StoreText(clsSettings& settings, const QString& control, const QString& text);
// The text a box shows for its setting.
QString ShownText(const clsSettings& settings, const QString& control);

// The controls whose settings are out of range, in the window's order (the sample time by
// its list position, the depth scale against its sensor's limits).
QStringList OutOfRange(const clsSettings& settings);

// The fifteen values, to put back when the window is left without saving.
struct Values {
    float rangeWait = 0, depthWait = 0, pulseWidth1 = 0, pulseWidth2 = 0, period = 0;
    float ccfDelay = 0, txAtten = 0, rxAtten = 0, readTime = 0, writeTime = 0;
    int32_t sampleTime = 0;
    float validateTime = 0;
    int32_t depthSensor = 0;
    float depthScale = 0;
    bool displayDepth = false;
    bool operator==(const Values&) const = default;
};
Values Remember(const clsSettings& settings);
// Puts the values back through the settings' setters (a setter that checks its value may
// refuse one the settings file brought in).
void Restore(clsSettings& settings, const Values& values);
void ApplyDefaults(clsSettings& settings);

} // namespace ToneboxParams
