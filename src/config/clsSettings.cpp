#include "config/clsSettings.h"

// Interim bodies: the checking rules and the defaults follow with the settings work.
void clsSettings::setToneboxDepthWait(float v) { m_ToneboxDepthWait = v; }
void clsSettings::setToneboxRxAtten(float v) { m_ToneboxRxAtten = v; }
void clsSettings::setToneboxTxAtten(float v) { m_ToneboxTxAtten = v; }
void clsSettings::setToneboxInterrogationRate(int16_t v) { m_ToneboxInterrogationRate = v; }
void clsSettings::setsTpdrComPortBaud(const QString& v) { m_sTpdrComPortBaud = v; }
void clsSettings::setsTpdrDownLoadComPortBaud(const QString& v) { m_sTpdrDownLoadComPortBaud = v; }
void clsSettings::Defaults() {}
