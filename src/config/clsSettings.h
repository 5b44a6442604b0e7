/*
 * Holds every operator setting as a private field behind a getter and a setter, plus the stored
 * hashes of the access words. Most setters store whatever they get; those declared without a body
 * check their input in clsSettings.cpp. Fields start at zero, false or empty. Defaults overwrites
 * the fields it sets, so it must run before values are loaded from the INI file or it would
 * replace them; DefaultAccessHashes fills only empty hashes and so belongs after loading.
 */
#pragma once

#include <QString>
#include <cstdint>

// The operator settings: one property per setting, read from the INI file at start-up and
// written back on Exit. Single = float, Integer = int16_t, Long = int32_t. A value refused
// by a checking setter leaves the property unchanged.
class clsSettings {
public:
    // The three paths have no default and stay empty until set.
    QString AppPath() const { return m_AppPath; }
    void setAppPath(const QString& v) { m_AppPath = v; }
    QString DataPath() const { return m_DataPath; }
    void setDataPath(const QString& v) { m_DataPath = v; }
    QString HexDownloadPath() const { return m_HexDownloadPath; }
    void setHexDownloadPath(const QString& v) { m_HexDownloadPath = v; }
    // Plain setters like this one store any value, zero or negative included. The only checking
    // setters are those for ToneboxDepthWait, the two attenuations, ToneboxInterrogationRate and
    // the two baud texts.
    float TpdrTelemWait() const { return m_TpdrTelemWait; }
    void setTpdrTelemWait(float v) { m_TpdrTelemWait = v; }
    float DelayBetweenCmds() const { return m_DelayBetweenCmds; }
    void setDelayBetweenCmds(float v) { m_DelayBetweenCmds = v; }
    float ToneboxRangeWait() const { return m_ToneboxRangeWait; }
    void setToneboxRangeWait(float v) { m_ToneboxRangeWait = v; }
    float ToneboxDepthWait() const { return m_ToneboxDepthWait; }
    void setToneboxDepthWait(float v); // accepted only if 0.1 <= value <= 10
    float ToneboxReadTime() const { return m_ToneboxReadTime; }
    void setToneboxReadTime(float v) { m_ToneboxReadTime = v; }
    float ToneboxWriteTime() const { return m_ToneboxWriteTime; }
    void setToneboxWriteTime(float v) { m_ToneboxWriteTime = v; }
    int16_t ToneboxGoAttempts() const { return m_ToneboxGoAttempts; }
    void setToneboxGoAttempts(int16_t v) { m_ToneboxGoAttempts = v; }
    // Defaults gives 1 here and 2 to ToneboxComPort; nothing stops both ports from being set to
    // the same number.
    int32_t TpdrComPort() const { return m_TpdrComPort; }
    void setTpdrComPort(int32_t v) { m_TpdrComPort = v; }
    // Empty until a setter runs, since Defaults does not touch it.
    QString sTpdrComPortBaud() const { return m_sTpdrComPortBaud; }
    // Baud texts: stored unchanged when their leading number is 1200, 2400, 4800, 9600,
    // 19200 or 38400; anything else stores "1200".
    void setsTpdrComPortBaud(const QString& v);
    // Stored as given, with no check like the one the baud texts get.
    QString sTpdrComPortBits() const { return m_sTpdrComPortBits; }
    void setsTpdrComPortBits(const QString& v) { m_sTpdrComPortBits = v; }
    // The download port has its own baud text, checked the same way, so the two ports can run at
    // different rates.
    QString sTpdrDownLoadComPortBaud() const { return m_sTpdrDownLoadComPortBaud; }
    void setsTpdrDownLoadComPortBaud(const QString& v); // as sTpdrComPortBaud
    QString sTpdrDownLoadComPortBits() const { return m_sTpdrDownLoadComPortBits; }
    void setsTpdrDownLoadComPortBits(const QString& v) { m_sTpdrDownLoadComPortBits = v; }
    int32_t ToneboxComPort() const { return m_ToneboxComPort; }
    void setToneboxComPort(int32_t v) { m_ToneboxComPort = v; }
    float ToneboxRxAtten() const { return m_ToneboxRxAtten; }
    // Accepted only if 0 <= value <= 60, then rounded to the nearest multiple of 1.5 (exactly
    // half-way goes up).
    void setToneboxRxAtten(float v);
    float ToneboxTxAtten() const { return m_ToneboxTxAtten; }
    void setToneboxTxAtten(float v); // as ToneboxRxAtten
    float ToneboxValTime() const { return m_ToneboxValTime; }
    void setToneboxValTime(float v) { m_ToneboxValTime = v; }
    // Defaults sets 2; any int32_t is stored.
    int32_t ToneboxSampleTime() const { return m_ToneboxSampleTime; }
    void setToneboxSampleTime(int32_t v) { m_ToneboxSampleTime = v; }
    float ToneboxTxPWidth1() const { return m_ToneboxTxPWidth1; }
    void setToneboxTxPWidth1(float v) { m_ToneboxTxPWidth1 = v; }
    float ToneboxTxPWidth2() const { return m_ToneboxTxPWidth2; }
    void setToneboxTxPWidth2(float v) { m_ToneboxTxPWidth2 = v; }
    float HPR400Period() const { return m_HPR400Period; }
    void setHPR400Period(float v) { m_HPR400Period = v; }
    float CCFDelay() const { return m_CCFDelay; }
    void setCCFDelay(float v) { m_CCFDelay = v; }
    int16_t PingRate() const { return m_PingRate; }
    void setPingRate(int16_t v) { m_PingRate = v; }
    int32_t BattLifeTemperature() const { return m_BattLifeTemperature; }
    void setBattLifeTemperature(int32_t v) { m_BattLifeTemperature = v; }
    int16_t BattLifePings() const { return m_BattLifePings; }
    void setBattLifePings(int16_t v) { m_BattLifePings = v; }
    bool BattLifeAdvice() const { return m_BattLifeAdvice; }
    void setBattLifeAdvice(bool v) { m_BattLifeAdvice = v; }
    int16_t BattChargeThreshold() const { return m_BattChargeThreshold; }
    void setBattChargeThreshold(int16_t v) { m_BattChargeThreshold = v; }
    // ChanCalPassword, TestChanLoop, TestChanFilename, TestTitle, TestChanIndex and
    // ToneboxDepthTest get no value from Defaults and keep their zero or empty start.
    bool ChanCalPassword() const { return m_ChanCalPassword; }
    void setChanCalPassword(bool v) { m_ChanCalPassword = v; }
    // Defaults sets 1; any int32_t is stored.
    int32_t TestChanType() const { return m_TestChanType; }
    void setTestChanType(int32_t v) { m_TestChanType = v; }
    bool CCFOperatorOnly() const { return m_CCFOperatorOnly; }
    void setCCFOperatorOnly(bool v) { m_CCFOperatorOnly = v; }
    bool RS232ChanChange() const { return m_RS232ChanChange; }
    void setRS232ChanChange(bool v) { m_RS232ChanChange = v; }
    bool TestChanLoop() const { return m_TestChanLoop; }
    void setTestChanLoop(bool v) { m_TestChanLoop = v; }
    QString TestChanFilename() const { return m_TestChanFilename; }
    void setTestChanFilename(const QString& v) { m_TestChanFilename = v; }
    QString TestTitle() const { return m_TestTitle; }
    void setTestTitle(const QString& v) { m_TestTitle = v; }
    int16_t ToneboxInterrogationRate() const { return m_ToneboxInterrogationRate; }
    void setToneboxInterrogationRate(int16_t v); // accepted only if 0 <= value <= 3600
    int16_t TestChanIndex() const { return m_TestChanIndex; }
    void setTestChanIndex(int16_t v) { m_TestChanIndex = v; }
    bool ToneboxDepthTest() const { return m_ToneboxDepthTest; }
    void setToneboxDepthTest(bool v) { m_ToneboxDepthTest = v; }
    float DepthScale() const { return m_DepthScale; }
    void setDepthScale(float v) { m_DepthScale = v; }
    // Defaults sets 0, the same as the initializer.
    int32_t DepthSensor() const { return m_DepthSensor; }
    void setDepthSensor(int32_t v) { m_DepthSensor = v; }
    bool DisplayDepth() const { return m_DisplayDepth; }
    void setDisplayDepth(bool v) { m_DisplayDepth = v; }
    // This setting and all those below it down to KTXNumOfInts get no value from Defaults and stay
    // zero, false or empty until set.
    int16_t DownloadWait() const { return m_DownloadWait; }
    void setDownloadWait(int16_t v) { m_DownloadWait = v; }
    bool DownloadListAll() const { return m_DownloadListAll; }
    void setDownloadListAll(bool v) { m_DownloadListAll = v; }
    int32_t RecordDelay() const { return m_RecordDelay; }
    void setRecordDelay(int32_t v) { m_RecordDelay = v; }
    // A zero or negative attempt count is stored unchanged.
    int16_t RecordAttempts() const { return m_RecordAttempts; }
    void setRecordAttempts(int16_t v) { m_RecordAttempts = v; }
    int16_t TcvrPKBChannel() const { return m_TcvrPKBChannel; }
    void setTcvrPKBChannel(int16_t v) { m_TcvrPKBChannel = v; }
    QString TcvrFile() const { return m_TcvrFile; }
    void setTcvrFile(const QString& v) { m_TcvrFile = v; }
    // Stored as given; a zero or negative speed is not refused.
    float SpeedOfSound() const { return m_SpeedOfSound; }
    void setSpeedOfSound(float v) { m_SpeedOfSound = v; }
    int16_t TargetTpdrRangeWait() const { return m_TargetTpdrRangeWait; }
    void setTargetTpdrRangeWait(int16_t v) { m_TargetTpdrRangeWait = v; }
    bool DisplayMetres() const { return m_DisplayMetres; }
    void setDisplayMetres(bool v) { m_DisplayMetres = v; }
    int32_t TargetTAT() const { return m_TargetTAT; }
    void setTargetTAT(int32_t v) { m_TargetTAT = v; }
    bool SubractTAT() const { return m_SubractTAT; }
    void setSubractTAT(bool v) { m_SubractTAT = v; }
    bool RepeatTcvrTest() const { return m_RepeatTcvrTest; }
    void setRepeatTcvrTest(bool v) { m_RepeatTcvrTest = v; }
    int16_t RepeatTcvrTime() const { return m_RepeatTcvrTime; }
    // Stored as given; there is no lower bound, so a negative time is kept.
    void setRepeatTcvrTime(int16_t v) { m_RepeatTcvrTime = v; }
    bool IsPKBTcvrTest() const { return m_IsPKBTcvrTest; }
    void setIsPKBTcvrTest(bool v) { m_IsPKBTcvrTest = v; }
    int32_t QuorvatRxChan() const { return m_QuorvatRxChan; }
    void setQuorvatRxChan(int32_t v) { m_QuorvatRxChan = v; }
    int32_t QuorvatTxChan() const { return m_QuorvatTxChan; }
    void setQuorvatTxChan(int32_t v) { m_QuorvatTxChan = v; }
    int16_t TcvrElement() const { return m_TcvrElement; }
    void setTcvrElement(int16_t v) { m_TcvrElement = v; }
    int16_t AddressCode() const { return m_AddressCode; }
    void setAddressCode(int16_t v) { m_AddressCode = v; }
    int16_t ICFChannel() const { return m_ICFChannel; }
    void setICFChannel(int16_t v) { m_ICFChannel = v; }
    int32_t KTXNumOfInts() const { return m_KTXNumOfInts; }
    void setKTXNumOfInts(int32_t v) { m_KTXNumOfInts = v; }

    // [RECORDS] Database: where the unit records go; empty for the SQLite file in the user's
    // data folder, or a postgresql:// connection URI (never with a password).
    QString RecordsDatabase() const { return m_RecordsDatabase; }
    // Stored as given, with no parsing of the URI.
    void setRecordsDatabase(const QString& v) { m_RecordsDatabase = v; }

    // Access words, kept only as salted hashes (see Secrets.h); [ACCESS] in the INI file.
    // The engineering access word is compared upper-cased, the three passwords exactly.
    QString EngineeringAccessHash() const { return m_EngineeringAccessHash; }
    // Any text is accepted. A string not in the hash form verifies no word, and
    // DefaultAccessHashes does not replace a non-empty one.
    void setEngineeringAccessHash(const QString& v) { m_EngineeringAccessHash = v; }
    // Length of the engineering access word (0 = not known). Typed keys are checked against
    // the hash only over a run of this length, so a key press costs one check, not one per
    // trailing run.
    int16_t EngineeringAccessLength() const { return m_EngineeringAccessLength; }
    // Only DefaultAccessHashes sets this on its own, to 7 together with the built-in hash; a
    // changed hash needs its length set to match, or the typed keys are checked over a run of the
    // wrong length.
    void setEngineeringAccessLength(int16_t v) { m_EngineeringAccessLength = v; }
    QString DownloadPasswordHash() const { return m_DownloadPasswordHash; }
    // Empty until loaded or defaulted; DefaultAccessHashes fills it only while it is empty.
    void setDownloadPasswordHash(const QString& v) { m_DownloadPasswordHash = v; }
    QString DepthPasswordHash() const { return m_DepthPasswordHash; }
    void setDepthPasswordHash(const QString& v) { m_DepthPasswordHash = v; }
    QString CalibrationPasswordHash() const { return m_CalibrationPasswordHash; }
    // Accepts any text; see EngineeringAccessHash for what a malformed or empty value does.
    void setCalibrationPasswordHash(const QString& v) { m_CalibrationPasswordHash = v; }
    // Gives every access hash that is still empty the hash of its built-in word.
    void DefaultAccessHashes();

    // Applies the defaults of the settings that have one (and nothing else).
    void Defaults();

private:
    // The initializers bypass the setters, so for example m_ToneboxDepthWait holds 0.0 at first
    // although its setter accepts nothing below 0.1.
    QString m_AppPath;
    QString m_DataPath;
    QString m_HexDownloadPath;
    float m_TpdrTelemWait = 0.0f;
    float m_DelayBetweenCmds = 0.0f;
    float m_ToneboxRangeWait = 0.0f;
    float m_ToneboxDepthWait = 0.0f;
    float m_ToneboxReadTime = 0.0f;
    float m_ToneboxWriteTime = 0.0f;
    int16_t m_ToneboxGoAttempts = 0;
    int32_t m_TpdrComPort = 0;
    QString m_sTpdrComPortBaud;
    QString m_sTpdrComPortBits;
    QString m_sTpdrDownLoadComPortBaud;
    QString m_sTpdrDownLoadComPortBits;
    int32_t m_ToneboxComPort = 0;
    // Kept as a multiple of 1.5 within 0 to 60 when set through the setter; Defaults writes 0.0
    // directly.
    float m_ToneboxRxAtten = 0.0f;
    float m_ToneboxTxAtten = 0.0f;
    float m_ToneboxValTime = 0.0f;
    int32_t m_ToneboxSampleTime = 0;
    float m_ToneboxTxPWidth1 = 0.0f;
    float m_ToneboxTxPWidth2 = 0.0f;
    float m_HPR400Period = 0.0f;
    float m_CCFDelay = 0.0f;
    int16_t m_PingRate = 0;
    int32_t m_BattLifeTemperature = 0;
    int16_t m_BattLifePings = 0;
    bool m_BattLifeAdvice = false;
    int16_t m_BattChargeThreshold = 0;
    bool m_ChanCalPassword = false;
    int32_t m_TestChanType = 0;
    bool m_CCFOperatorOnly = false;
    bool m_RS232ChanChange = false;
    bool m_TestChanLoop = false;
    QString m_TestChanFilename;
    QString m_TestTitle;
    // Kept within 0 to 3600 by its setter; Defaults writes 1 directly.
    int16_t m_ToneboxInterrogationRate = 0;
    int16_t m_TestChanIndex = 0;
    bool m_ToneboxDepthTest = false;
    // 0.0 until Defaults sets 1.0.
    float m_DepthScale = 0.0f;
    int32_t m_DepthSensor = 0;
    bool m_DisplayDepth = false;
    int16_t m_DownloadWait = 0;
    bool m_DownloadListAll = false;
    int32_t m_RecordDelay = 0;
    int16_t m_RecordAttempts = 0;
    int16_t m_TcvrPKBChannel = 0;
    QString m_TcvrFile;
    float m_SpeedOfSound = 0.0f;
    int16_t m_TargetTpdrRangeWait = 0;
    bool m_DisplayMetres = false;
    int32_t m_TargetTAT = 0;
    bool m_SubractTAT = false;
    bool m_RepeatTcvrTest = false;
    int16_t m_RepeatTcvrTime = 0;
    bool m_IsPKBTcvrTest = false;
    int32_t m_QuorvatRxChan = 0;
    int32_t m_QuorvatTxChan = 0;
    int16_t m_TcvrElement = 0;
    int16_t m_AddressCode = 0;
    int16_t m_ICFChannel = 0;
    int32_t m_KTXNumOfInts = 0;
    QString m_RecordsDatabase;
    // Empty until loaded or defaulted; an empty string fails parse, so no word verifies against it
    // before then.
    QString m_EngineeringAccessHash;
    // 0 means the length is not known; only DefaultAccessHashes and the setter change it.
    int16_t m_EngineeringAccessLength = 0;
    QString m_DownloadPasswordHash;
    QString m_DepthPasswordHash;
    QString m_CalibrationPasswordHash;
};
