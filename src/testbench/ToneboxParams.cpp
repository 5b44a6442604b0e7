#include "testbench/ToneboxParams.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"

#include <QLocale>
#include <cmath>
#include <iterator>

namespace ToneboxParams {

namespace {

using S = clsSettings;

const NumberField kFields[] = {
    {"txtRangeWait", &S::ToneboxRangeWait, &S::setToneboxRangeWait, 0.1f, 10.0f,
     "Maximum time to wait for acoustic range replies (", " Seconds)"},
    {"txtDepthWait", &S::ToneboxDepthWait, &S::setToneboxDepthWait, 0.1f, 10.0f,
     "Maximum time to wait for acoustic depth replies (", " Seconds)"},
    {"txtPulseWidth1", &S::ToneboxTxPWidth1, &S::setToneboxTxPWidth1, 0.1f, 20.0f,
     "Transmit Pulse Width of HPR300 pulse or first HPR400 pulse (", " mSec)"},
    {"txtPulseWidth2", &S::ToneboxTxPWidth2, &S::setToneboxTxPWidth2, 0.1f, 20.0f,
     "Transmit Pulse Width of second HPR400 pulse (", " mSec)"},
    {"txtHPR400PulsePeriod", &S::HPR400Period, &S::setHPR400Period, 20.0f, 40.0f,
     "Time between start of 1st & start of 2nd HPR400 interrogation pulses (", " mSec)"},
    {"txtCCFDelay", &S::CCFDelay, &S::setCCFDelay, 0.0f, 10.0f, "Delay following CCF pulse (",
     " Seconds)"},
    {"txtTxAtten", &S::ToneboxTxAtten, &S::setToneboxTxAtten, 0.0f, 60.0f, "Transmit Attenuation (",
     " dB)"},
    {"txtRxAtten", &S::ToneboxRxAtten, &S::setToneboxRxAtten, 0.0f, 60.0f, "Receive Attenuation (",
     " dB)"},
    // A read time of 0 would make every memory read time out: the least is 0.1.
    {"txtMemReadTime", &S::ToneboxReadTime, &S::setToneboxReadTime, 0.1f, 10.0f,
     "Delay following Tonebox memory read (", " mSec)"},
    {"txtMemWriteTime", &S::ToneboxWriteTime, &S::setToneboxWriteTime, 0.0f, 10.0f,
     "Delay following Tonebox memory write (", " mSec)"},
    {"txtValidateTime", &S::ToneboxValTime, &S::setToneboxValTime, 0.1f, 10.0f,
     "Time required for Tonebox to validate a received pulse (", " mSec)"},
};

const char* const kDepthScale = "txtDepthScale";
const char* const kSampleTime = "cboSampleTime";

QString Formatted(float value, const char* format) {
    return FormatNumber(double(value), QLatin1String(format));
}

} // namespace

const NumberField* NumberFields(int* count) {
    *count = int(std::size(kFields));
    return kFields;
}

const NumberField* FindNumberField(const QString& control) {
    for (const NumberField& f : kFields)
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

QString ToolTip(const NumberField& field) {
    return QLatin1String(field.tipBefore) + Formatted(field.min, TextFormat) +
           QStringLiteral(" - ") + Formatted(field.max, TextFormat) + QLatin1String(field.tipAfter);
}

QStringList SampleTimeEntries() {
    QStringList entries;
    for (int i = 0; i <= SampleTimeMax; ++i)
        entries << QStringLiteral("%1.5").arg(i);
    return entries;
}

QStringList DepthSensorEntries() {
    return {QStringLiteral("1000m"), QStringLiteral("2000m"), QStringLiteral("4000m"),
            QStringLiteral("6000m")};
}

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

QString DepthScaleToolTip(int32_t sensor) {
    if (sensor < 0 || sensor >= DepthSensorEntries().size())
        return QLatin1String(NoSensorTip);
    const ScaleLimits l = DepthScaleLimits(sensor);
    return QStringLiteral("HPR400 Sensor Scale (") + Formatted(l.min, ScaleFormat) +
           QStringLiteral(" - ") + Formatted(l.max, ScaleFormat) + QStringLiteral("mSec/m)");
}

std::optional<float> ValueIn(const QString& text, float min, float max) {
    if (!IsNumericText(text))
        return std::nullopt;
    const auto value = float(QLocale::c().toDouble(text.trimmed()));
    if (!(value >= min && value <= max))
        return std::nullopt;
    return value;
}

bool StoreText(clsSettings& settings, const QString& control, const QString& text) {
    if (control == QLatin1String(kDepthScale)) {
        const ScaleLimits l = DepthScaleLimits(settings.DepthSensor());
        const std::optional<float> v = ValueIn(text, l.min, l.max);
        if (v)
            settings.setDepthScale(*v);
        return v.has_value();
    }
    const NumberField* field = FindNumberField(control);
    if (!field)
        return false;
    const std::optional<float> v = ValueIn(text, field->min, field->max);
    if (v)
        (settings.*field->set)(*v);
    return v.has_value();
}

QString ShownText(const clsSettings& settings, const QString& control) {
    if (control == QLatin1String(kDepthScale))
        return Formatted(settings.DepthScale(), ScaleFormat);
    if (const NumberField* field = FindNumberField(control))
        return Formatted((settings.*field->get)(), TextFormat);
    return {};
}

QStringList OutOfRange(const clsSettings& settings) {
    QStringList out;
    for (const NumberField& f : kFields) {
        // The sample time's list comes between the write time and the validate time.
        if (QLatin1String(f.control) == QLatin1String("txtValidateTime") &&
            (settings.ToneboxSampleTime() < 0 || settings.ToneboxSampleTime() > SampleTimeMax))
            out << QLatin1String(kSampleTime);
        const float v = (settings.*f.get)();
        if (!(v >= f.min && v <= f.max))
            out << QLatin1String(f.control);
    }
    const ScaleLimits l = DepthScaleLimits(settings.DepthSensor());
    if (!(settings.DepthScale() >= l.min && settings.DepthScale() <= l.max))
        out << QLatin1String(kDepthScale);
    return out;
}

Values Remember(const clsSettings& s) {
    return Values{s.ToneboxRangeWait(), s.ToneboxDepthWait(),  s.ToneboxTxPWidth1(),
                  s.ToneboxTxPWidth2(), s.HPR400Period(),      s.CCFDelay(),
                  s.ToneboxTxAtten(),   s.ToneboxRxAtten(),    s.ToneboxReadTime(),
                  s.ToneboxWriteTime(), s.ToneboxSampleTime(), s.ToneboxValTime(),
                  s.DepthSensor(),      s.DepthScale(),        s.DisplayDepth()};
}

void Restore(clsSettings& s, const Values& v) {
    s.setToneboxRangeWait(v.rangeWait);
    s.setToneboxDepthWait(v.depthWait);
    s.setToneboxTxPWidth1(v.pulseWidth1);
    s.setToneboxTxPWidth2(v.pulseWidth2);
    s.setHPR400Period(v.period);
    s.setCCFDelay(v.ccfDelay);
    s.setToneboxTxAtten(v.txAtten);
    s.setToneboxRxAtten(v.rxAtten);
    s.setToneboxReadTime(v.readTime);
    s.setToneboxWriteTime(v.writeTime);
    s.setToneboxSampleTime(v.sampleTime);
    s.setToneboxValTime(v.validateTime);
    s.setDepthSensor(v.depthSensor);
    s.setDepthScale(v.depthScale);
    s.setDisplayDepth(v.displayDepth);
}

void ApplyDefaults(clsSettings& s) {
    s.setToneboxRangeWait(1.0f);
    s.setToneboxDepthWait(1.0f);
    s.setToneboxTxPWidth1(10.0f);
    s.setToneboxTxPWidth2(10.0f);
    s.setHPR400Period(30.0f);
    s.setCCFDelay(0.5f);
    s.setToneboxTxAtten(0.0f);
    s.setToneboxRxAtten(0.0f);
    s.setToneboxReadTime(0.2f);
    s.setToneboxWriteTime(0.2f);
    s.setToneboxSampleTime(2);
    s.setToneboxValTime(0.79f);
    s.setDepthSensor(0);
    s.setDepthScale(1.0f);
    s.setDisplayDepth(true);
}

} // namespace ToneboxParams
