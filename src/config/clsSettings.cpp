/*
 * Holds the settings setters that check their input and the two routines that fill in defaults. A
 * range setter keeps the old value when its input is out of range, while the baud setters store
 * "1200" instead. Defaults and DefaultAccessHashes touch only the fields they name.
 */
#include "config/clsSettings.h"

#include "config/Secrets.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"

#include <QHash>

namespace {
QString checkedBaud(const QString& text) {
    // The text itself is kept, not the number: "9600" stays "9600", and "9601" becomes "1200".
    static constexpr double rates[] = {1200, 2400, 4800, 9600, 19200, 38400};
    const double value = LeadingNumericValue(text);
    for (double rate : rates)
        if (value == rate)
            return text;
    return QStringLiteral("1200");
}

bool attenuationInRange(float v) {
    return v >= 0.0f && v <= 60.0f;
}
} // namespace

void clsSettings::setToneboxDepthWait(float v) {
    // 0.1f widened to double is slightly above 0.1, so a value of exactly 0.1f passes the lower
    // bound.
    if (static_cast<double>(v) >= 0.1 && v <= 10.0f)
        m_ToneboxDepthWait = v;
}

void clsSettings::setToneboxRxAtten(float v) {
    if (attenuationInRange(v))
        m_ToneboxRxAtten = RoundToStep(v, 1.5f);
}

void clsSettings::setToneboxTxAtten(float v) {
    if (attenuationInRange(v))
        m_ToneboxTxAtten = RoundToStep(v, 1.5f);
}

void clsSettings::setToneboxInterrogationRate(int16_t v) {
    if (v >= 0 && v <= 3600)
        m_ToneboxInterrogationRate = v;
}

void clsSettings::setsTpdrComPortBaud(const QString& v) {
    m_sTpdrComPortBaud = checkedBaud(v);
}

void clsSettings::setsTpdrDownLoadComPortBaud(const QString& v) {
    m_sTpdrDownLoadComPortBaud = checkedBaud(v);
}

void clsSettings::DefaultAccessHashes() {
    if (m_EngineeringAccessHash.isEmpty()) {
        m_EngineeringAccessHash = DefaultEngineeringHash();
        // The length is set only together with the built-in hash, so a hash set earlier keeps the
        // length set with it.
        m_EngineeringAccessLength = 7;
    }
    if (m_DownloadPasswordHash.isEmpty())
        m_DownloadPasswordHash = DefaultDownloadPasswordHash();
    if (m_DepthPasswordHash.isEmpty())
        m_DepthPasswordHash = DefaultDepthPasswordHash();
    if (m_CalibrationPasswordHash.isEmpty())
        m_CalibrationPasswordHash = DefaultCalibrationPasswordHash();
}

void clsSettings::Defaults() {
    // Paths, baud and bits texts, access hashes and every setting not listed here keep their
    // current values.
    m_TpdrTelemWait = 1.0f;
    m_DelayBetweenCmds = 1.5f;
    m_ToneboxRangeWait = 1.0f;
    m_ToneboxDepthWait = 1.0f;
    m_ToneboxReadTime = 0.2f;
    m_ToneboxWriteTime = 0.2f;
    m_ToneboxGoAttempts = 3;
    m_TpdrComPort = 1;
    m_ToneboxComPort = 2;
    m_ToneboxRxAtten = 0.0f;
    m_ToneboxTxAtten = 0.0f;
    m_ToneboxValTime = 0.79f;
    m_ToneboxSampleTime = 2;
    m_ToneboxTxPWidth1 = 10.0f;
    m_ToneboxTxPWidth2 = 10.0f;
    m_HPR400Period = 30.0f;
    m_CCFDelay = 0.5f;
    m_PingRate = 3;
    m_BattLifeTemperature = 2;
    m_BattLifePings = 3;
    m_BattLifeAdvice = true;
    m_BattChargeThreshold = 5;
    m_TestChanType = 1;
    m_CCFOperatorOnly = false;
    m_RS232ChanChange = true;
    m_ToneboxInterrogationRate = 1;
    m_DepthScale = 1.0f;
    m_DepthSensor = 0;
    m_DisplayDepth = true;
}
