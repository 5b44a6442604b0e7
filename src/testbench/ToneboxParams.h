#pragma once

#include "params/FieldTable.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <optional>

class clsSettings;

// What the Tonebox parameters window edits, without the widgets: the fifteen settings as one
// field table (key, caption, unit, control, range, default and tool tip of each), the
// depth-scale limits of each sensor, the range check and the defaults.
namespace ToneboxParams {

inline const char* const Caption = "Tonebox Parameters";
inline const char* const InvalidTitle = "Invalid Parameter";
inline const char* const InvalidText = "At least one parameter is invalid.";
inline const char* const QuitQuestion = "Do you really want to quit before saving?";
inline const char* const TextFormat = "######0.0";
inline const char* const ScaleFormat = "######0.000";
inline const char* const NoSensorTip = "Please select a Depth Sensor";

using Field = FieldInfo<clsSettings>;

// The fifteen settings in the window's order; the console's "tonebox" group.
const FieldTable<clsSettings>& Fields();
const Field* FindControl(const QString& control);
// A control's tool tip as the settings stand (the depth scale's follows the sensor).
QString ToolTip(const clsSettings& settings, const Field& field);
// A field's value as the window starts it over with Defaults.
QVariant Default(const Field& field);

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
// Why a box's text was refused: the field, the values it takes and its unit.
QString Refusal(const clsSettings& settings, const QString& control, const QString& text);
// The text a box shows for its setting.
QString ShownText(const clsSettings& settings, const QString& control);

// Whether a field's setting lies in its range (the sample time by its list position, the
// depth scale against its sensor's limits); fields without a range always do.
bool InRange(const clsSettings& settings, const Field& field);
// The controls whose settings are out of range, in the window's order.
QStringList OutOfRange(const clsSettings& settings);

// The fifteen values in the table's order, to put back when the window is left without
// saving.
using Values = QVariantList;
Values Remember(const clsSettings& settings);
// Puts the values back through the settings' setters (a setter that checks its value may
// refuse one the settings file brought in).
void Restore(clsSettings& settings, const Values& values);
void ApplyDefaults(clsSettings& settings);

} // namespace ToneboxParams
