/*
 * Reads and writes the program's settings file, a sectioned KEY=VALUE text file. The kKeys table
 * ties each persisted key to its section, its encoding kind and, for most keys, a getter and
 * setter on clsSettings. Reading matches lines against the table and writing walks it in order, so
 * a new setting needs one row. Reading makes two passes over the same lines: readSettings
 * upper-cases them and fills the four original sections, then readExtraSections reads [PORTS],
 * [RECORDS] and [ACCESS] with their case kept. Writing builds every line through iniLines and
 * hands them to SafeFile in one piece.
 */
#include "config/FileHandler.h"

#include "config/PortMap.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/FileErrors.h"
#include "core/NumberFormat.h"
#include "core/OutsideFile.h"
#include "core/Prompter.h"
#include "core/SafeFile.h"
#include "core/Services.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

namespace {

// These are the source names passed to ReportError: one for every read fault, one for write
// faults.
const QString kReaderSource = QStringLiteral("FileErrorHandler (FileHandler)");
const QString kWriterSource = QStringLiteral("WriteINIParams (FileHandler)");

// None is the state before the first known header; keys found there are ignored.
enum class Section { None, Comms, Transponder, Tonebox, TestParams };

// How a key's value is read and written.
enum class Kind { Plain, Port8, Port4, Setting, DownloadSetting, TestChanType };

// This pairs a getter and a setter for one setting type. QString setters take a const reference
// while scalar setters take a value, and Arg picks the matching parameter type.
template <class T> struct Prop {
    using Arg = std::conditional_t<std::is_same_v<T, QString>, const QString&, T>;
    T (clsSettings::*get)() const;
    void (clsSettings::*set)(Arg);
};
using AnyProp = std::variant<std::monostate, Prop<float>, Prop<int16_t>, Prop<int32_t>, Prop<bool>,
                             Prop<QString>>;

// prop is the monostate for Setting and DownloadSetting, which reach the baud and bits setters
// directly; applyValue and iniLines pick the Prop alternative by kind.
struct IniKey {
    Section section;
    const char* name; // as written; matched upper-cased when read
    Kind kind;
    AnyProp prop;
};

using S = clsSettings;
// Every persisted setting, in the order the file is written.
const IniKey kKeys[] = {
    {Section::Comms, "Transponder", Kind::Port8,
     Prop<int32_t>{&S::TpdrComPort, &S::setTpdrComPort}},
    {Section::Comms, "Tonebox", Kind::Port4,
     Prop<int32_t>{&S::ToneboxComPort, &S::setToneboxComPort}},
    {Section::Transponder, "Setting", Kind::Setting, {}},
    {Section::Transponder, "DownLoadSetting", Kind::DownloadSetting, {}},
    {Section::Transponder, "Timeout", Kind::Plain,
     Prop<float>{&S::TpdrTelemWait, &S::setTpdrTelemWait}},
    {Section::Transponder, "DelayBetweenCmds", Kind::Plain,
     Prop<float>{&S::DelayBetweenCmds, &S::setDelayBetweenCmds}},
    {Section::Transponder, "PingRate", Kind::Plain, Prop<int16_t>{&S::PingRate, &S::setPingRate}},
    {Section::Transponder, "HexFilePath", Kind::Plain,
     Prop<QString>{&S::HexDownloadPath, &S::setHexDownloadPath}},
    {Section::Transponder, "RecordTimeout", Kind::Plain,
     Prop<int16_t>{&S::DownloadWait, &S::setDownloadWait}},
    {Section::Transponder, "DelayBetweenRecords", Kind::Plain,
     Prop<int32_t>{&S::RecordDelay, &S::setRecordDelay}},
    {Section::Transponder, "RecordAttempts", Kind::Plain,
     Prop<int16_t>{&S::RecordAttempts, &S::setRecordAttempts}},
    {Section::Transponder, "DownloadListAll", Kind::Plain,
     Prop<bool>{&S::DownloadListAll, &S::setDownloadListAll}},
    {Section::Tonebox, "RangeWait", Kind::Plain,
     Prop<float>{&S::ToneboxRangeWait, &S::setToneboxRangeWait}},
    {Section::Tonebox, "DepthWait", Kind::Plain,
     Prop<float>{&S::ToneboxDepthWait, &S::setToneboxDepthWait}},
    {Section::Tonebox, "MemoryReadTime", Kind::Plain,
     Prop<float>{&S::ToneboxReadTime, &S::setToneboxReadTime}},
    {Section::Tonebox, "MemoryWriteTime", Kind::Plain,
     Prop<float>{&S::ToneboxWriteTime, &S::setToneboxWriteTime}},
    {Section::Tonebox, "ToneboxGoAttempts", Kind::Plain,
     Prop<int16_t>{&S::ToneboxGoAttempts, &S::setToneboxGoAttempts}},
    {Section::Tonebox, "RxAttenuation", Kind::Plain,
     Prop<float>{&S::ToneboxRxAtten, &S::setToneboxRxAtten}},
    {Section::Tonebox, "TxAttenuation", Kind::Plain,
     Prop<float>{&S::ToneboxTxAtten, &S::setToneboxTxAtten}},
    {Section::Tonebox, "TxPulseWidth1", Kind::Plain,
     Prop<float>{&S::ToneboxTxPWidth1, &S::setToneboxTxPWidth1}},
    {Section::Tonebox, "TxPulseWidth2", Kind::Plain,
     Prop<float>{&S::ToneboxTxPWidth2, &S::setToneboxTxPWidth2}},
    {Section::Tonebox, "HPR400Period", Kind::Plain,
     Prop<float>{&S::HPR400Period, &S::setHPR400Period}},
    {Section::Tonebox, "ValidateTime", Kind::Plain,
     Prop<float>{&S::ToneboxValTime, &S::setToneboxValTime}},
    {Section::Tonebox, "SampleTime", Kind::Plain,
     Prop<int32_t>{&S::ToneboxSampleTime, &S::setToneboxSampleTime}},
    {Section::TestParams, "TestChanType", Kind::TestChanType,
     Prop<int32_t>{&S::TestChanType, &S::setTestChanType}},
    {Section::TestParams, "CCFOperatorOnly", Kind::Plain,
     Prop<bool>{&S::CCFOperatorOnly, &S::setCCFOperatorOnly}},
    {Section::TestParams, "CCFDelay", Kind::Plain, Prop<float>{&S::CCFDelay, &S::setCCFDelay}},
    {Section::TestParams, "ChangeChanViaRS232", Kind::Plain,
     Prop<bool>{&S::RS232ChanChange, &S::setRS232ChanChange}},
    {Section::TestParams, "LoopTest", Kind::Plain,
     Prop<bool>{&S::TestChanLoop, &S::setTestChanLoop}},
    {Section::TestParams, "UpdateRate", Kind::Plain,
     Prop<int16_t>{&S::ToneboxInterrogationRate, &S::setToneboxInterrogationRate}},
    {Section::TestParams, "DepthScale", Kind::Plain,
     Prop<float>{&S::DepthScale, &S::setDepthScale}},
    {Section::TestParams, "DepthSensor", Kind::Plain,
     Prop<int32_t>{&S::DepthSensor, &S::setDepthSensor}},
    {Section::TestParams, "DisplayDepth", Kind::Plain,
     Prop<bool>{&S::DisplayDepth, &S::setDisplayDepth}},
    {Section::TestParams, "TpdrTemperature", Kind::Plain,
     Prop<int32_t>{&S::BattLifeTemperature, &S::setBattLifeTemperature}},
    {Section::TestParams, "TemperaturePings", Kind::Plain,
     Prop<int16_t>{&S::BattLifePings, &S::setBattLifePings}},
    {Section::TestParams, "ShowChargingAdvice", Kind::Plain,
     Prop<bool>{&S::BattLifeAdvice, &S::setBattLifeAdvice}},
    {Section::TestParams, "BattChargeThreshold", Kind::Plain,
     Prop<int16_t>{&S::BattChargeThreshold, &S::setBattChargeThreshold}},
    {Section::TestParams, "TcvrPKBChannel", Kind::Plain,
     Prop<int16_t>{&S::TcvrPKBChannel, &S::setTcvrPKBChannel}},
    {Section::TestParams, "TcvrFile", Kind::Plain, Prop<QString>{&S::TcvrFile, &S::setTcvrFile}},
    {Section::TestParams, "SpeedOfSound", Kind::Plain,
     Prop<float>{&S::SpeedOfSound, &S::setSpeedOfSound}},
    {Section::TestParams, "TargetTpdrRangeWait", Kind::Plain,
     Prop<int16_t>{&S::TargetTpdrRangeWait, &S::setTargetTpdrRangeWait}},
    {Section::TestParams, "DisplayInMetres", Kind::Plain,
     Prop<bool>{&S::DisplayMetres, &S::setDisplayMetres}},
    {Section::TestParams, "TargetTpdrTAT", Kind::Plain,
     Prop<int32_t>{&S::TargetTAT, &S::setTargetTAT}},
    {Section::TestParams, "SubtractTAT", Kind::Plain,
     Prop<bool>{&S::SubractTAT, &S::setSubractTAT}},
    {Section::TestParams, "RepeatTcvrTest", Kind::Plain,
     Prop<bool>{&S::RepeatTcvrTest, &S::setRepeatTcvrTest}},
    {Section::TestParams, "RepeatTcvrTime", Kind::Plain,
     Prop<int16_t>{&S::RepeatTcvrTime, &S::setRepeatTcvrTime}},
    {Section::TestParams, "IsPKBTcvrTestType", Kind::Plain,
     Prop<bool>{&S::IsPKBTcvrTest, &S::setIsPKBTcvrTest}},
    {Section::TestParams, "TcvrRxQuorvatChan", Kind::Plain,
     Prop<int32_t>{&S::QuorvatRxChan, &S::setQuorvatRxChan}},
    {Section::TestParams, "TcvrTxQuorvatChan", Kind::Plain,
     Prop<int32_t>{&S::QuorvatTxChan, &S::setQuorvatTxChan}},
    {Section::TestParams, "TcvrElement", Kind::Plain,
     Prop<int16_t>{&S::TcvrElement, &S::setTcvrElement}},
    {Section::TestParams, "AddressCode", Kind::Plain,
     Prop<int16_t>{&S::AddressCode, &S::setAddressCode}},
    {Section::TestParams, "ICFChannel", Kind::Plain,
     Prop<int16_t>{&S::ICFChannel, &S::setICFChannel}},
    {Section::TestParams, "NumOfKTXInterrogations", Kind::Plain,
     Prop<int32_t>{&S::KTXNumOfInts, &S::setKTXNumOfInts}},
};

struct SectionName {
    Section section;
    const char* header;
};
// readSettings compares these with upper-cased lines, so the headers must stay upper-case to match
// at all.
const SectionName kSections[] = {{Section::Comms, "[COMMS]"},
                                 {Section::Transponder, "[TRANSPONDER]"},
                                 {Section::Tonebox, "[TONEBOX]"},
                                 {Section::TestParams, "[TEST PARAMS]"}};

// The access words' keys in [ACCESS].
struct AccessKey {
    const char* name;
    QString (clsSettings::*get)() const;
    void (clsSettings::*set)(const QString&);
};
// On reading, each hash is taken only when IsSecretHashForm accepts it; on writing, each is
// written as stored, after DefaultAccessHashes has run.
const AccessKey kAccessKeys[] = {
    {"EngineeringAccess", &S::EngineeringAccessHash, &S::setEngineeringAccessHash},
    {"DownloadPassword", &S::DownloadPasswordHash, &S::setDownloadPasswordHash},
    {"DepthPassword", &S::DepthPasswordHash, &S::setDepthPasswordHash},
    {"CalibrationPassword", &S::CalibrationPasswordHash, &S::setCalibrationPasswordHash},
};

// The length of the engineering access word, kept beside its hash.
const char* const kAccessLengthKey = "EngineeringAccessLength";

// A numeric value out of its type's range ends the reading.
struct Overflow {};

// Converts a numeric text to a property's type; non-numeric text gives nullopt.
template <class T> std::optional<T> numberFrom(const QString& value) {
    // Non-numeric text gives nullopt and leaves the setting unchanged; numeric text out of range
    // throws Overflow, which aborts the whole read.
    if (!IsNumericText(value))
        return std::nullopt;
    const QByteArray text = value.trimmed().toLatin1();
    // The double serves only for the range check; floats are parsed again with strtof, so the
    // stored value is the nearest float to the text, not a double rounded twice.
    const double d = std::strtod(text.constData(), nullptr);
    if constexpr (std::is_same_v<T, float>) {
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            throw Overflow{};
        return std::strtof(text.constData(), nullptr);
    } else {
        // Integers are rounded before the range test, so 32767.4 still fits an int16_t while 32768
        // throws Overflow.
        const double r = RoundHalfEven(d);
        if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) ||
            r > double(std::numeric_limits<T>::max()))
            throw Overflow{};
        return static_cast<T>(r);
    }
}

// Splits "19200,N,8,1" at the first comma into baud "19200" and bits "N,8,1". With no comma, or
// one at the very start, both parts fall back together to 1200 and N,8,1.
void splitSetting(const QString& value, clsSettings& s, bool download) {
    const int comma = int(value.indexOf(QLatin1Char(',')));
    QString baud = QStringLiteral("1200"), bits = QStringLiteral("N,8,1");
    if (comma > 0) {
        baud = value.left(comma);
        bits = value.mid(comma + 1);
    }
    if (download) {
        s.setsTpdrDownLoadComPortBaud(baud);
        s.setsTpdrDownLoadComPortBits(bits);
    } else {
        s.setsTpdrComPortBaud(baud);
        s.setsTpdrComPortBits(bits);
    }
}

// "COM1".."COMn" -> 1..n, else 0.
int portFrom(const QString& value, int highest) {
    // Only an exact match counts; the value arrives upper-cased and trimmed, so "com3" is read as
    // 3, while "COM03" or a number above highest gives 0.
    for (int n = 1; n <= highest; ++n)
        if (value == QStringLiteral("COM%1").arg(n))
            return n;
    return 0;
}

// The reply wait and the pause between commands run before every command: a value of hours
// would leave the program waiting as good as for ever. Such a value is refused as an
// overflow, like a number that does not fit its setting.
constexpr float kLongestWaitSeconds = 3600.0f;
// The keys are matched by name, so renaming either row in kKeys drops the one-hour limit.
bool IsWaitKey(const IniKey& key) {
    return std::strcmp(key.name, "Timeout") == 0 || std::strcmp(key.name, "DelayBetweenCmds") == 0;
}

// A value that does not parse leaves its setting untouched, except for bools, where any text but
// TRUE stores false.
void applyValue(const IniKey& key, const QString& value, clsSettings& s) {
    switch (key.kind) {
    case Kind::Port8:
    case Kind::Port4: {
        // The transponder accepts COM1 to COM8 and the Tonebox COM1 to COM4; a result of 0 keeps
        // the current port.
        const int n = portFrom(value, key.kind == Kind::Port8 ? 8 : 4);
        if (n > 0)
            (s.*std::get<Prop<int32_t>>(key.prop).set)(n);
        return;
    }
    case Kind::Setting:
        splitSetting(value, s, false);
        return;
    case Kind::DownloadSetting:
        splitSetting(value, s, true);
        return;
    case Kind::TestChanType: {
        // The names are upper-case because readSettings upper-cases the value; an unknown name
        // keeps the current type, and a match stores 1 to 3.
        static const char* const names[] = {"MAINCHAN", "DUALMODE", "ALTERNATIVE"};
        for (int i = 0; i < 3; ++i)
            if (value == QLatin1String(names[i]))
                s.setTestChanType(i + 1);
        return;
    }
    case Kind::Plain:
        break;
    }
    std::visit(
        [&](const auto& prop) {
            using P = std::decay_t<decltype(prop)>;
            // The value is already upper-cased, so "True" and "TRUE" both store true, while "yes"
            // or "1" store false.
            if constexpr (std::is_same_v<P, Prop<bool>>) {
                (s.*prop.set)(value == QLatin1String("TRUE"));
            } else if constexpr (std::is_same_v<P, Prop<QString>>) {
                (s.*prop.set)(value);
            } else if constexpr (!std::is_same_v<P, std::monostate>) {
                using T = std::decay_t<decltype((s.*prop.get)())>;
                if (const auto number = numberFrom<T>(value)) {
                    // A wait over an hour, e.g. Timeout=7200, throws Overflow and ends the read,
                    // just as a number outside its type does.
                    if (IsWaitKey(key) && !(double(*number) <= kLongestWaitSeconds))
                        throw Overflow{};
                    (s.*prop.set)(*number);
                }
            }
        },
        key.prop);
}

// Paths keep the case they were written in: on a case-sensitive file system an upper-cased
// folder does not exist. Everything else is read upper-cased, as it always was.
bool KeepsCase(const IniKey& key) {
    return std::strcmp(key.name, "HexFilePath") == 0 || std::strcmp(key.name, "TcvrFile") == 0;
}

// The original sections: upper-cased lines, keys matched in the current section.
void readSettings(const QStringList& lines, clsSettings& s) {
    // A header line also reaches the key match below with itself as the key, and since no key name
    // starts with "[", nothing is applied for it.
    Section current = Section::None;
    for (const QString& raw : lines) {
        const QString asWritten = TrimSpaces(raw);
        const QString line = asWritten.toUpper();
        for (const SectionName& sn : kSections)
            if (line == QLatin1String(sn.header))
                current = sn.section;
        // A line without "=" uses the whole line as its key and gets an empty value, so e.g. a
        // bare "LoopTest" line stores false.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.isEmpty() || current == Section::None)
            continue;
        // The key ends at the first "=" but IniLineValue takes the text after the last one:
        // "TcvrFile=a=b" stores "b".
        const QString value = IniLineValue(line);
        // Every matching row is applied in file order, so a key repeated within a section keeps
        // its last value.
        for (const IniKey& k : kKeys)
            if (k.section == current && key == QString::fromLatin1(k.name).toUpper())
                applyValue(k, KeepsCase(k) ? IniLineValue(asWritten) : value, s);
    }
}

// [PORTS], [ACCESS] and [RECORDS]: read as written (device paths, hashes and URIs are
// case-sensitive).
void readExtraSections(const QStringList& lines, clsSettings& s) {
    // Any bracketed line switches the state, so an original section such as [COMMS] ends an extra
    // section and its lines are passed over here.
    enum class Extra { None, Ports, Access, Records } current = Extra::None;
    for (const QString& raw : lines) {
        const QString line = TrimSpaces(raw);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString header = line.toUpper();
            current = header == QLatin1String("[PORTS]")     ? Extra::Ports
                      : header == QLatin1String("[ACCESS]")  ? Extra::Access
                      : header == QLatin1String("[RECORDS]") ? Extra::Records
                                                             : Extra::None;
            continue;
        }
        if (current == Extra::Ports) {
            int n = 0;
            QString device;
            // Lines that PortMap cannot parse as a port assignment are dropped.
            if (PortMap::parseAssignment(line, &n, &device))
                PortMap::instance().setIniEntry(n, device);
        } else if (current == Extra::Records) {
            // The first "=" ends the key: a URI's query has its own.
            const int eq = int(line.indexOf(QLatin1Char('=')));
            // Only a key named Database, in any case, is read; the value keeps its case and is
            // trimmed.
            if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Database"),
                                                          Qt::CaseInsensitive) == 0)
                s.setRecordsDatabase(line.mid(eq + 1).trimmed());
        } else if (current == Extra::Access) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            // eq <= 0 skips lines with no key, including ones that start with "=".
            if (eq <= 0)
                continue;
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            for (const AccessKey& k : kAccessKeys)
                if (key.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0 &&
                    IsSecretHashForm(value))
                    (s.*k.set)(value);
            // The length is taken only as an integer from 1 to 64; other text leaves the stored
            // length unchanged.
            if (key.compare(QLatin1String(kAccessLengthKey), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int length = value.toInt(&ok);
                if (ok && length >= 1 && length <= 64)
                    s.setEngineeringAccessLength(int16_t(length));
            }
        }
    }
}

// A settings file is a few dozen short lines. A hostile one (huge, or one endless line) costs
// no more than this to read: longer lines are passed over whole, later lines are not kept.
constexpr qsizetype kMaxLineLength = 1024;
constexpr qsizetype kMaxLines = 4096;

// Larger than any settings file, small enough to read in a moment.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Reads the file's lines, split at CR LF, CR or LF; returns the open's failure, if any (a
// missing file, or one that is no regular file or too large). A read fault after the open
// keeps the lines read before it and is returned in *readFault.
FileOutcome readLines(const QString& path, QStringList* lines, FileOutcome* readFault) {
    // Bytes are turned into text as Latin-1, one byte per character, so no byte sequence can fail
    // to decode.
    QFile f;
    const FileOutcome opened = OutsideFile::Open(f, path, kMaxFileBytes);
    if (!opened.ok())
        return opened;
    QByteArray current;
    bool overlong = false;
    bool afterCR = false;
    // A line that grew too long, or one after kMaxLines, is dropped, but the state is still reset
    // for the next line.
    auto endLine = [&] {
        if (!overlong && lines->size() < kMaxLines)
            lines->append(QString::fromLatin1(current));
        current.clear();
        overlong = false;
    };
    char buffer[4096];
    qint64 n = 0;
    while ((n = f.read(buffer, sizeof buffer)) > 0) {
        for (qint64 i = 0; i < n; ++i) {
            const char c = buffer[i];
            // A CR LF pair ends one line, not two. afterCR lives outside the read loop, so a pair
            // split across two buffers is handled too.
            if (afterCR && c == '\n') {
                afterCR = false;
                continue;
            }
            afterCR = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
            } else if (!overlong) {
                // Once 1024 bytes are kept, the next byte marks the line overlong and discards it,
                // and the rest is skipped up to its line end.
                if (current.size() < kMaxLineLength) {
                    current.append(c);
                } else {
                    overlong = true;
                    current.clear();
                }
            }
        }
    }
    // A last line with no line end is still kept.
    if (!current.isEmpty())
        endLine();
    // n < 0 means a read failed; the lines gathered so far are still returned with a successful
    // open, and the fault goes back through readFault.
    if (n < 0)
        *readFault = {FileErrorNumber(f.error(), errno), f.errorString()};
    return {};
}

QString boolText(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Bools become True or False, which reading accepts because it upper-cases values before comparing
// with TRUE; floats go through SingleToText and strings are space-trimmed.
QString valueText(const AnyProp& prop, const clsSettings& s) {
    return std::visit(
        [&](const auto& p) -> QString {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<P, Prop<bool>>)
                return boolText((s.*p.get)());
            else if constexpr (std::is_same_v<P, Prop<QString>>)
                return TrimSpaces((s.*p.get)());
            else if constexpr (std::is_same_v<P, Prop<float>>)
                return SingleToText((s.*p.get)());
            else
                return QString::number((s.*p.get)());
        },
        prop);
}

// Port 0 ("Not Used") is written as an empty value, and reading that value leaves the current port
// setting as it is.
QString portText(int32_t n) {
    return n > 0 ? QStringLiteral("COM%1").arg(n) : QString();
}

// The settings are changed before writing: an empty baud or bits setting gets 1200 or N,8,1, and
// DefaultAccessHashes runs, so the program holds what the file says.
QStringList iniLines(clsSettings& s) {
    if (TrimSpaces(s.sTpdrComPortBaud()).isEmpty())
        s.setsTpdrComPortBaud(QStringLiteral("1200"));
    if (TrimSpaces(s.sTpdrComPortBits()).isEmpty())
        s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
    if (TrimSpaces(s.sTpdrDownLoadComPortBaud()).isEmpty())
        s.setsTpdrDownLoadComPortBaud(QStringLiteral("1200"));
    if (TrimSpaces(s.sTpdrDownLoadComPortBits()).isEmpty())
        s.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
    s.DefaultAccessHashes();

    // The version line pads the minor number to two digits, e.g. major 3 and minor 7 give "V3.07".
    QStringList lines{QStringLiteral("; Spanwave Beaconet - Dynamic Parameters"), QString(),
                      QStringLiteral("%1 V%2.%3")
                          .arg(QStringLiteral(VUZ_TITLE))
                          .arg(VUZ_VERSION_MAJOR)
                          .arg(VUZ_VERSION_MINOR, 2, 10, QLatin1Char('0'))};
    Section current = Section::None;
    for (const IniKey& k : kKeys) {
        // A header is emitted each time the section changes, so kKeys must keep each section's
        // rows together or a header would be written twice.
        if (k.section != current) {
            current = k.section;
            for (const SectionName& sn : kSections)
                if (sn.section == current)
                    lines << QString() << QLatin1String(sn.header);
        }
        const QString name = QLatin1String(k.name) + QLatin1Char('=');
        switch (k.kind) {
        case Kind::Port8:
        case Kind::Port4:
            lines << name + portText((s.*std::get<Prop<int32_t>>(k.prop).get)());
            break;
        case Kind::Setting:
            lines << name + TrimSpaces(s.sTpdrComPortBaud()) + QLatin1Char(',') +
                         TrimSpaces(s.sTpdrComPortBits());
            break;
        case Kind::DownloadSetting:
            lines << name + TrimSpaces(s.sTpdrDownLoadComPortBaud()) + QLatin1Char(',') +
                         TrimSpaces(s.sTpdrDownLoadComPortBits());
            break;
        case Kind::TestChanType: {
            static const char* const names[] = {"MainChan", "DualMode", "Alternative"};
            const int32_t t = s.TestChanType();
            // A type outside 1 to 3 writes a blank line rather than a key, and reading skips blank
            // lines.
            lines << (t >= 1 && t <= 3 ? name + QLatin1String(names[t - 1]) : QString());
            break;
        }
        case Kind::Plain:
            lines << name + valueText(k.prop, s);
            break;
        }
    }
    // The [PORTS] entries read from the file are written back, so the mappings survive a save.
    const auto ports = PortMap::instance().iniEntries();
    if (!ports.isEmpty()) {
        lines << QString() << QStringLiteral("[PORTS]");
        for (auto it = ports.cbegin(); it != ports.cend(); ++it)
            lines << QStringLiteral("COM%1=%2").arg(it.key()).arg(it.value());
    }
    // Written only when set, so that a file without it stays as it was.
    if (!s.RecordsDatabase().trimmed().isEmpty())
        lines << QString() << QStringLiteral("[RECORDS]")
              << QStringLiteral("Database=") + s.RecordsDatabase().trimmed();
    // [ACCESS] is always written last, with the length line right after the engineering hash, and
    // only when a length is set.
    lines << QString() << QStringLiteral("[ACCESS]");
    for (const AccessKey& k : kAccessKeys) {
        lines << QLatin1String(k.name) + QLatin1Char('=') + (s.*k.get)();
        if (k.get == &S::EngineeringAccessHash && s.EngineeringAccessLength() > 0)
            lines << QLatin1String(kAccessLengthKey) + QLatin1Char('=') +
                         QString::number(s.EngineeringAccessLength());
    }
    return lines;
}

} // namespace

// The file name under AppPath is fixed; ChooseIniFile can supply another path for a read, but
// writing always uses this one.
QString IniFilePath(const clsSettings& settings) {
    return settings.AppPath() + QStringLiteral("/VUZedurivez.INI");
}

// Return codes: 0 when the file is read or the operator continues on defaults, 3 when the operator
// declines, 4 on failure or when no settings service is installed.
int16_t ReadINIParams() {
    if (!services().settings)
        return 4;
    return ReadINIParams(*services().settings);
}

int16_t ReadINIParams(clsSettings& s) {
    try {
        // The port entries from any earlier read are cleared first, so a read that finds no file
        // keeps none of them.
        PortMap::instance().clearIniEntries();
        QString path = TrimSpaces(IniFilePath(s));
        QStringList lines;
        bool opened = false;
        // The loop repeats only when the operator picks another file after a not-found kind of
        // error; every other outcome breaks out or returns.
        for (;;) {
            FileOutcome readFault;
            lines.clear();
            const FileOutcome open = readLines(path, &lines, &readFault);
            if (open.ok()) {
                opened = true;
                // A read fault after a successful open ends the read only when FileErrorDecision
                // says Report; otherwise the partial lines are used.
                if (!readFault.ok()) {
                    // What was read before the fault is used; the rest is lost.
                    if (FileErrorDecision(readFault.number, false) == Decision::Report) {
                        ReportError(readFault.number, readFault.description, kReaderSource);
                        return 4;
                    }
                }
                break;
            }
            const int32_t number = open.number;
            // A refused file is reported and then treated as no file at all, so the operator may
            // still continue on defaults.
            if (open.refused) {
                // The catalogue's words would hide why: say what the file is.
                ReportError(number, open.description, kReaderSource);
                break;
            }
            if (FileErrorDecision(number, false) == Decision::Report) {
                ReportError(number, open.description, kReaderSource);
                return 4;
            }
            // Only these errors offer the file chooser; an empty choice falls through to the
            // continue prompt.
            if (number == ErrNo::FileNotFound || number == ErrNo::FileAlreadyExists ||
                number == ErrNo::BadFileName || number == ErrNo::PathNotFound) {
                const QString chosen = ChooseIniFile();
                if (!chosen.isEmpty()) {
                    path = chosen;
                    continue;
                }
            }
            break;
        }
        if (!opened) {
            Prompter* prompter = services().prompter;
            // Without a prompter the answer counts as No, so the result is 3.
            const MsgResult answer =
                prompter ? prompter->message(
                               QStringLiteral("Super Beaconet Initialisation File"),
                               QStringLiteral("You may continue without a .INI file if you "
                                              "wish.\n\nContinue?"),
                               MsgButtons::YesNo, MsgIcon::Question)
                         : MsgResult::No;
            if (answer != MsgResult::Yes)
                return 3;
            // Continuing without a file loads the defaults, and the access hashes are set the same
            // way as after a read.
            s.Defaults();
            s.DefaultAccessHashes();
            return 0;
        }
        // Both passes read the same lines; the extra sections come second, and DefaultAccessHashes
        // runs after both.
        readSettings(lines, s);
        readExtraSections(lines, s);
        s.DefaultAccessHashes();
        return 0;
    } catch (const Overflow&) {
        ReportError(ErrNo::Overflow, QStringLiteral("Overflow"), kReaderSource);
    } catch (const AppError& e) {
        ReportError(e.number, e.description, kReaderSource);
    } catch (const std::exception& e) {
        // Any other standard exception is reported under the out-of-memory error number with its
        // own message.
        ReportError(ErrNo::OutOfMemory, QString::fromLocal8Bit(e.what()), kReaderSource);
    }
    return 4;
}

bool WriteINIParams() {
    if (!services().settings)
        return false;
    return WriteINIParams(*services().settings);
}

bool WriteINIParams(clsSettings& s) {
    QByteArray bytes;
    // Each line is encoded as Latin-1 and ended with CR LF, whatever the platform.
    for (const QString& line : iniLines(s))
        bytes += line.toLatin1() + "\r\n";

    // A failed write never leaves a truncated settings file, and never writes into anything
    // but a regular file.
    const FileOutcome saved = SafeFile::Write(IniFilePath(s), bytes);
    if (saved.ok())
        return true;
    ReportError(saved.number, saved.description, kWriterSource);
    return false;
}

// Only a file whose upper-cased name starts with PKB and ends with .INI is taken, e.g. PKB.INI or
// pkb1.ini; anything else, including a cancelled dialog or a throw, gives an empty path.
QString ChooseIniFile() {
    try {
        Prompter* prompter = services().prompter;
        if (!prompter)
            return {};
        FileDialogRequest request;
        request.title = QStringLiteral("Super Beaconet .INI File");
        request.filter = QStringLiteral("Super Beaconet INI Files (PKB*.INI)|PKB*.INI");
        if (services().settings)
            request.initialDir = services().settings->AppPath();
        request.mustExist = true;
        const QString path = prompter->openFileName(request);
        const QString name = FileNameFromPath(path).toUpper();
        if (name.size() > 6 && name.startsWith(QLatin1String("PKB")) &&
            name.endsWith(QLatin1String(".INI")))
            return TrimSpaces(path);
    } catch (...) {
        // Any fault inside the dialog counts as no choice.
    }
    return {};
}

// The value is taken after the last "=": "A=B=C" gives "C", while no "=" or one at the start gives
// empty.
QString IniLineValue(const QString& line) {
    const QString text = TrimSpaces(line);
    const int eq = int(text.lastIndexOf(QLatin1Char('=')));
    if (eq <= 0)
        return {};
    return TrimSpaces(text.mid(eq + 1));
}

// The name starts after the last backslash or slash, so Windows and POSIX paths both work; with
// neither, sep is -1 and the whole trimmed text is returned.
QString FileNameFromPath(const QString& path) {
    const QString text = TrimSpaces(path);
    const int sep =
        int(std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/'))));
    return text.mid(sep + 1);
}
