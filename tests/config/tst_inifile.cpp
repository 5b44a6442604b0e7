/*
 * Tests the settings file reader and writer (ReadINIParams, WriteINIParams, ChooseIniFile and two
 * line helpers) against a fake prompter and a fresh settings object whose folder is a temporary
 * directory. Most tests write raw bytes to the settings path, run the reader, then check the
 * settings through probe or accessors and check what the prompter was shown. The reader returns 0
 * when it reads or carries on, 3 when the user stops after a missing file, and 4 when a number
 * overflows. Writer tests compare exact bytes and line ends, and check that a failed write leaves
 * the old file and no stray files. The PortMap singleton outlives each test, so the fixture clears
 * its file entries first.
 */
#include "config/FileHandler.h"
#include "config/PortMap.h"
#include "config/Secrets.h"
#include "core/NumberFormat.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a failed open, QVERIFY returns from this helper only; the calling test goes on and fails at
// its later checks.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A setting shown as text, whatever its type, so one table can check them all.
QString probe(const clsSettings& s, const QString& name) {
    // Built once on first call. Floats go through SingleToText, counts through QString::number,
    // and booleans as "True" or "False", so one expected-text column serves every type.
    static const QMap<QString, std::function<QString(const clsSettings&)>> props{
        {"TpdrComPort", [](const clsSettings& x) { return QString::number(x.TpdrComPort()); }},
        {"ToneboxComPort",
         [](const clsSettings& x) { return QString::number(x.ToneboxComPort()); }},
        {"Baud", [](const clsSettings& x) { return x.sTpdrComPortBaud(); }},
        {"Bits", [](const clsSettings& x) { return x.sTpdrComPortBits(); }},
        {"DownloadBaud", [](const clsSettings& x) { return x.sTpdrDownLoadComPortBaud(); }},
        {"DownloadBits", [](const clsSettings& x) { return x.sTpdrDownLoadComPortBits(); }},
        {"TpdrTelemWait", [](const clsSettings& x) { return SingleToText(x.TpdrTelemWait()); }},
        {"ToneboxRangeWait",
         [](const clsSettings& x) { return SingleToText(x.ToneboxRangeWait()); }},
        {"ToneboxDepthWait",
         [](const clsSettings& x) { return SingleToText(x.ToneboxDepthWait()); }},
        {"ToneboxRxAtten", [](const clsSettings& x) { return SingleToText(x.ToneboxRxAtten()); }},
        {"ToneboxInterrogationRate",
         [](const clsSettings& x) { return QString::number(x.ToneboxInterrogationRate()); }},
        {"PingRate", [](const clsSettings& x) { return QString::number(x.PingRate()); }},
        {"ToneboxSampleTime",
         [](const clsSettings& x) { return QString::number(x.ToneboxSampleTime()); }},
        {"SpeedOfSound", [](const clsSettings& x) { return SingleToText(x.SpeedOfSound()); }},
        {"DownloadListAll",
         [](const clsSettings& x) { return x.DownloadListAll() ? "True" : "False"; }},
        {"HexDownloadPath", [](const clsSettings& x) { return x.HexDownloadPath(); }},
        {"TcvrFile", [](const clsSettings& x) { return x.TcvrFile(); }},
        {"TestChanType", [](const clsSettings& x) { return QString::number(x.TestChanType()); }},
    };
    const auto it = props.constFind(name);
    // An unknown name gives "<no probe>", so a misspelt property in a data row fails its compare
    // rather than crashing.
    return it == props.constEnd() ? QStringLiteral("<no probe>") : (*it)(s);
}

// Every persisted key with a value other than its zero, in file form.
const char* const kFullFile = "; Spanwave Beaconet - Dynamic Parameters\r\n"
                              "\r\n"
                              "VUZedurivez V1.00\r\n"
                              "\r\n"
                              "[COMMS]\r\n"
                              "Transponder=COM3\r\n"
                              "Tonebox=COM4\r\n"
                              "\r\n"
                              "[TRANSPONDER]\r\n"
                              "Setting=9600,N,8,1\r\n"
                              "DownLoadSetting=19200,E,7,2\r\n"
                              "Timeout=1.25\r\n"
                              "DelayBetweenCmds=1.5\r\n"
                              "PingRate=3\r\n"
                              "HexFilePath=C:\\FIRMWARE\\TP5133.HEX\r\n"
                              "RecordTimeout=2\r\n"
                              "DelayBetweenRecords=1\r\n"
                              "RecordAttempts=3\r\n"
                              "DownloadListAll=True\r\n"
                              "\r\n"
                              "[TONEBOX]\r\n"
                              "RangeWait=1\r\n"
                              "DepthWait=2.5\r\n"
                              "MemoryReadTime=.2\r\n"
                              "MemoryWriteTime=.25\r\n"
                              "ToneboxGoAttempts=3\r\n"
                              "RxAttenuation=4.5\r\n"
                              "TxAttenuation=60\r\n"
                              "TxPulseWidth1=10\r\n"
                              "TxPulseWidth2=12.5\r\n"
                              "HPR400Period=30\r\n"
                              "ValidateTime=.79\r\n"
                              "SampleTime=-2\r\n"
                              "\r\n"
                              "[TEST PARAMS]\r\n"
                              "TestChanType=Alternative\r\n"
                              "CCFOperatorOnly=True\r\n"
                              "CCFDelay=.5\r\n"
                              "ChangeChanViaRS232=True\r\n"
                              "LoopTest=True\r\n"
                              "UpdateRate=3600\r\n"
                              "DepthScale=1.001\r\n"
                              "DepthSensor=2\r\n"
                              "DisplayDepth=True\r\n"
                              "TpdrTemperature=2\r\n"
                              "TemperaturePings=3\r\n"
                              "ShowChargingAdvice=True\r\n"
                              "BattChargeThreshold=5\r\n"
                              "TcvrPKBChannel=14\r\n"
                              "TcvrFile=TCVRDATA.TXT\r\n"
                              "SpeedOfSound=1500\r\n"
                              "TargetTpdrRangeWait=5\r\n"
                              "DisplayInMetres=True\r\n"
                              "TargetTpdrTAT=-100000\r\n"
                              "SubtractTAT=True\r\n"
                              "RepeatTcvrTest=True\r\n"
                              "RepeatTcvrTime=5\r\n"
                              "IsPKBTcvrTestType=True\r\n"
                              "TcvrRxQuorvatChan=7\r\n"
                              "TcvrTxQuorvatChan=8\r\n"
                              "TcvrElement=1\r\n"
                              "AddressCode=-32768\r\n"
                              "ICFChannel=32767\r\n"
                              "NumOfKTXInterrogations=2147483647\r\n"
                              "\r\n"
                              "[PORTS]\r\n"
                              "COM1=/dev/ttyUSB0\r\n"
                              "COM3=/dev/serial/by-id/Usb-Adapter\r\n"
                              "\r\n"
                              "[ACCESS]\r\n";

// A settings folder with the fakes installed; settings.AppPath() is the folder.
struct IniFixture : FakeServices {
    // Removed with the fixture, and the settings file with it.
    QTemporaryDir dir;
    IniFixture() {
        // A default-constructed object, not Defaults(), so any field the file does not set reads
        // as zero or empty. The "others stay zero" rows rely on this.
        settings = clsSettings();
        settings.setAppPath(dir.path());
        // The port map is a singleton shared by all tests, so entries read by an earlier test must
        // not carry over.
        PortMap::instance().clearIniEntries();
    }
    QString iniPath() const { return dir.path() + QStringLiteral("/VUZedurivez.INI"); }
};

// Built once. Appended after kFullFile it forms that file's [ACCESS] section, in the order the
// writer uses, which the byte-for-byte test needs.
QByteArray accessLines() {
    static const QByteArray text =
        "EngineeringAccess=" + MakeSecretHash(QStringLiteral("BOVZLQD")).toLatin1() + "\r\n" +
        "DownloadPassword=" + MakeSecretHash(QStringLiteral("kelp")).toLatin1() + "\r\n" +
        "DepthPassword=" + MakeSecretHash(QStringLiteral("brine")).toLatin1() + "\r\n" +
        "CalibrationPassword=" + MakeSecretHash(QStringLiteral("brine")).toLatin1() + "\r\n";
    return text;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readRules_data();
    void readRules();
    void hostileLinesCostLittle();
    void numericOverflowEndsReading_data();
    void numericOverflowEndsReading();
    void readThenWriteIsByteForByte();
    void writeAfterSparseFile();
    void missingFileAskedToContinue_data();
    void missingFileAskedToContinue();
    void missingFileAlternativeChosen();
    void chooseIniFileNameRule_data();
    void chooseIniFileNameRule();
    void lineAndPathHelpers_data();
    void lineAndPathHelpers();
    void failedWriteToDirectoryIsReported();
    void failedWriteKeepsOldFile();
    void portsSection();
    void accessSection();
    void recordsSection();
};

// Each row is one file, one property read back through probe, and the text expected for it.
void TestIniFile::readRules_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port, any case")
        << QByteArray("[COMMS]\r\nTransponder=com3\r\n") << "TpdrComPort"
        << "3";
    QTest::newRow("others stay zero")
        << QByteArray("[COMMS]\r\nTransponder=com3\r\n") << "ToneboxComPort"
        << "0";
    QTest::newRow("others stay empty") << QByteArray("[COMMS]\r\nTransponder=com3\r\n") << "Baud"
                                       << "";
    // A later COM9 line is refused and leaves the COM2 read before it. The tonebox row shows the
    // same with COM5.
    QTest::newRow("COM9 refused") << QByteArray(
                                         "[COMMS]\r\nTransponder=COM2\r\nTransponder=COM9\r\n")
                                  << "TpdrComPort"
                                  << "2";
    QTest::newRow("Tonebox COM4") << QByteArray("[COMMS]\r\nTonebox=COM4\r\n") << "ToneboxComPort"
                                  << "4";
    QTest::newRow("Tonebox COM5 refused")
        << QByteArray("[COMMS]\r\nTonebox=COM1\r\nTonebox=COM5\r\n") << "ToneboxComPort"
        << "1";
    QTest::newRow("Setting baud") << QByteArray("[TRANSPONDER]\r\nSetting=9600,N,8,1\r\n") << "Baud"
                                  << "9600";
    QTest::newRow("Setting bits") << QByteArray("[TRANSPONDER]\r\nSetting=9600,N,8,1\r\n") << "Bits"
                                  << "N,8,1";
    // A setting without a comma puts back both defaults, 1200 and N,8,1. A bad baud (9601) only
    // replaces the baud and keeps E,7,1.
    QTest::newRow("Setting without comma")
        << QByteArray("[TRANSPONDER]\r\nSetting=9600\r\n") << "Baud"
        << "1200";
    QTest::newRow("Setting without comma bits")
        << QByteArray("[TRANSPONDER]\r\nSetting=9600\r\n") << "Bits"
        << "N,8,1";
    QTest::newRow("Setting comma first")
        << QByteArray("[TRANSPONDER]\r\nSetting=,E,7,1\r\n") << "Baud"
        << "1200";
    QTest::newRow("Setting comma first bits")
        << QByteArray("[TRANSPONDER]\r\nSetting=,E,7,1\r\n") << "Bits"
        << "N,8,1";
    QTest::newRow("Setting bad baud")
        << QByteArray("[TRANSPONDER]\r\nSetting=9601,E,7,1\r\n") << "Baud"
        << "1200";
    QTest::newRow("Setting bad baud bits")
        << QByteArray("[TRANSPONDER]\r\nSetting=9601,E,7,1\r\n") << "Bits"
        << "E,7,1";
    QTest::newRow("DownLoadSetting")
        << QByteArray("[TRANSPONDER]\r\nDownLoadSetting=19200,N,8,2\r\n") << "DownloadBits"
        << "N,8,2";
    // A space before "=" means the key is not matched, so the value stays 0, whereas spaces around
    // the whole line are trimmed.
    QTest::newRow("space before =")
        << QByteArray("[TRANSPONDER]\r\nTimeout = 2\r\n") << "TpdrTelemWait"
        << "0";
    QTest::newRow("surrounding spaces")
        << QByteArray("[TRANSPONDER]\r\n   Timeout=2.5  \r\n") << "TpdrTelemWait"
        << "2.5";
    // A value that is not numeric is skipped and leaves the earlier 2; a numeric later line
    // replaces it.
    QTest::newRow("non-numeric ignored")
        << QByteArray("[TRANSPONDER]\r\nTimeout=2\r\nTimeout=abc\r\n") << "TpdrTelemWait"
        << "2";
    QTest::newRow("later value wins")
        << QByteArray("[TRANSPONDER]\r\nTimeout=2\r\nTimeout=3\r\n") << "TpdrTelemWait"
        << "3";
    QTest::newRow("exponent") << QByteArray("[TEST PARAMS]\r\nSpeedOfSound=1.5E3\r\n")
                              << "SpeedOfSound"
                              << "1500";
    // A value outside its range leaves the field at zero rather than clipping it.
    QTest::newRow("DepthWait out of range")
        << QByteArray("[TONEBOX]\r\nDepthWait=20\r\n") << "ToneboxDepthWait"
        << "0";
    // 4 and 3.75 are both read as 4.5.
    QTest::newRow("RxAttenuation 4")
        << QByteArray("[TONEBOX]\r\nRxAttenuation=4\r\n") << "ToneboxRxAtten"
        << "4.5";
    QTest::newRow("RxAttenuation half-way")
        << QByteArray("[TONEBOX]\r\nRxAttenuation=3.75\r\n") << "ToneboxRxAtten"
        << "4.5";
    QTest::newRow("UpdateRate out of range")
        << QByteArray("[TEST PARAMS]\r\nUpdateRate=4000\r\n") << "ToneboxInterrogationRate"
        << "0";
    // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    QTest::newRow("PingRate 2.5 to even")
        << QByteArray("[TRANSPONDER]\r\nPingRate=2.5\r\n") << "PingRate"
        << "2";
    QTest::newRow("PingRate 3.5 to even")
        << QByteArray("[TRANSPONDER]\r\nPingRate=3.5\r\n") << "PingRate"
        << "4";
    QTest::newRow("Long -2.5 to even")
        << QByteArray("[TONEBOX]\r\nSampleTime=-2.5\r\n") << "ToneboxSampleTime"
        << "-2";
    // Only "true", in any case, reads as True. "yes" and an empty value read as False, and an
    // empty later line overrides an earlier True.
    QTest::newRow("Boolean yes") << QByteArray("[TRANSPONDER]\r\nDownloadListAll=yes\r\n")
                                 << "DownloadListAll"
                                 << "False";
    QTest::newRow("Boolean true any case")
        << QByteArray("[TRANSPONDER]\r\nDownloadListAll=true\r\n") << "DownloadListAll"
        << "True";
    QTest::newRow("Boolean empty")
        << QByteArray("[TRANSPONDER]\r\nDownloadListAll=True\r\nDownloadListAll=\r\n")
        << "DownloadListAll"
        << "False";
    // Keys match in any case, and path values keep their case.
    QTest::newRow("path keeps its case")
        << QByteArray("[TRANSPONDER]\r\nhexfilepath=/home/Bench/fw/Tp.hex\r\n") << "HexDownloadPath"
        << "/home/Bench/fw/Tp.hex";
    QTest::newRow("value after last =")
        << QByteArray("[TEST PARAMS]\r\nTcvrFile=a=b.txt\r\n") << "TcvrFile"
        << "b.txt";
    // Other text values are upper-cased, so "n" comes back as "N".
    QTest::newRow("other texts upper-cased")
        << QByteArray("[TRANSPONDER]\r\nSetting=9600,n,8,1\r\n") << "Bits"
        << "N,8,1";
    // TestChanType is read by name. A numeric 3 is not taken as a name and gives 0.
    QTest::newRow("TestChanType DualMode")
        << QByteArray("[TEST PARAMS]\r\nTestChanType=DualMode\r\n") << "TestChanType"
        << "2";
    QTest::newRow("TestChanType unknown")
        << QByteArray("[TEST PARAMS]\r\nTestChanType=3\r\n") << "TestChanType"
        << "0";
    // An unknown header does not end the current section, so RangeWait is still read as a
    // [TONEBOX] key.
    QTest::newRow("unknown header keeps section")
        << QByteArray("[TONEBOX]\r\n[OTHER]\r\nRangeWait=3\r\n") << "ToneboxRangeWait"
        << "3";
    // Keys before any header, keys under another section and lines starting with ";" are all
    // ignored.
    QTest::newRow("before any header")
        << QByteArray("RangeWait=3\r\n[TONEBOX]\r\n") << "ToneboxRangeWait"
        << "0";
    QTest::newRow("key of another section")
        << QByteArray("[COMMS]\r\nRangeWait=3\r\n") << "ToneboxRangeWait"
        << "0";
    QTest::newRow("comment") << QByteArray("[TONEBOX]\r\n;RangeWait=3\r\n") << "ToneboxRangeWait"
                             << "0";
    // Headers are trimmed and matched in any case; LF line ends and a last line without an end are
    // read too.
    QTest::newRow("header with spaces")
        << QByteArray("  [tonebox]  \r\nRangeWait=3\r\n") << "ToneboxRangeWait"
        << "3";
    QTest::newRow("LF line ends") << QByteArray("[TONEBOX]\nRangeWait=3\n") << "ToneboxRangeWait"
                                  << "3";
    QTest::newRow("last line without end")
        << QByteArray("[TONEBOX]\r\nRangeWait=3") << "ToneboxRangeWait"
        << "3";
}

void TestIniFile::readRules() {
    QFETCH(QByteArray, file);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    IniFixture f;
    writeBytes(f.iniPath(), file);
    // Every row must read with result 0 and show nothing, so a refused value is dropped silently.
    QCOMPARE(ReadINIParams(), int16_t(0));
    QCOMPARE(probe(f.settings, property), expected);
    QVERIFY(f.prompter.messages().isEmpty());
}

// A 2 MB value is skipped as a whole, without ending the read the way an overflow does.
void TestIniFile::hostileLinesCostLittle() {
    IniFixture f;
    // An endless line (here 2 MB) is passed over whole; the lines around it still read, and
    // an ordinary long path still fits.
    const QByteArray path = "c:\\" + QByteArray(900, 'p') + ".hex";
    QByteArray file = "[TRANSPONDER]\r\nTimeout=" + QByteArray(2 * 1024 * 1024, '9') +
                      "\r\nDelayBetweenCmds=2\r\nHexFilePath=" + path + "\r\n";
    writeBytes(f.iniPath(), file);
    QCOMPARE(ReadINIParams(), int16_t(0));
    QVERIFY(f.prompter.messages().isEmpty());
    QCOMPARE(f.settings.DelayBetweenCmds(), 2.0f);
    QCOMPARE(f.settings.HexDownloadPath(), QString::fromLatin1(path));
    // The huge Timeout is dropped, so the field keeps its zero.
    QCOMPARE(f.settings.TpdrTelemWait(), 0.0f);
}

void TestIniFile::numericOverflowEndsReading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("Integer") << QByteArray("[TRANSPONDER]\r\nPingRate=40000\r\nTimeout=2\r\n");
    QTest::newRow("Integer after rounding")
        << QByteArray("[TRANSPONDER]\r\nPingRate=32767.5\r\nTimeout=2\r\n");
    QTest::newRow("Long") << QByteArray(
        "[TONEBOX]\r\nSampleTime=3000000000\r\n[TRANSPONDER]\r\nTimeout=2\r\n");
    QTest::newRow("Single") << QByteArray(
        "[TEST PARAMS]\r\nSpeedOfSound=1E39\r\n[TRANSPONDER]\r\nTimeout=2\r\n");
    // Waits that would stall every command.
    QTest::newRow("reply wait of years")
        << QByteArray("[TRANSPONDER]\r\nTimeout=3.4E38\r\nTimeout=2\r\n");
    QTest::newRow("pause of hours")
        << QByteArray("[TRANSPONDER]\r\nDelayBetweenCmds=7200\r\nTimeout=2\r\n");
}

void TestIniFile::numericOverflowEndsReading() {
    QFETCH(QByteArray, file);
    IniFixture f;
    writeBytes(f.iniPath(), file);
    // Result 4 and a single error message. Reading stops there, so the Timeout=2 that follows is
    // never read.
    QCOMPARE(ReadINIParams(), int16_t(4));
    QCOMPARE(f.prompter.messages().size(), 1);
    QCOMPARE(f.prompter.messages()[0].title, QStringLiteral("Error: 6  Overflow"));
    QCOMPARE(
        f.prompter.messages()[0].text,
        QStringLiteral("Error from FileErrorHandler (FileHandler) trapped in CatchAll Errors."));
    QCOMPARE(f.settings.TpdrTelemWait(), 0.0f); // nothing after the overflow was read
}

// The full file must come back byte for byte, which pins key order, CRLF line ends and number
// forms such as ".79" and "-100000".
void TestIniFile::readThenWriteIsByteForByte() {
    IniFixture f;
    const QByteArray original = QByteArray(kFullFile) + accessLines();
    writeBytes(f.iniPath(), original);
    QCOMPARE(ReadINIParams(), int16_t(0));
    // ValidateTime=.79 and the largest 32-bit value for NumOfKTXInterrogations are read exactly.
    QCOMPARE(f.settings.ToneboxValTime(), 0.79f);
    QCOMPARE(f.settings.KTXNumOfInts(), 2147483647);
    writeBytes(f.iniPath(), QByteArray()); // the writer must not depend on the old text
    QVERIFY(WriteINIParams());
    QCOMPARE(readBytes(f.iniPath()), original);
    QVERIFY(f.prompter.messages().isEmpty());
}

// The file only names a few keys, yet the writer puts out every key with its default, each line
// ending in CRLF and the file ending in exactly one CRLF.
void TestIniFile::writeAfterSparseFile() {
    IniFixture f;
    writeBytes(f.iniPath(), "[COMMS]\r\nTransponder=com3\r\n[TRANSPONDER]\r\n"
                            "HexFilePath=c:\\fw\\tp.hex\r\n[TONEBOX]\r\nValidateTime=.79\r\n"
                            "TxPulseWidth1=10\r\n");
    QCOMPARE(ReadINIParams(), int16_t(0));
    QVERIFY(WriteINIParams());
    const QByteArray bytes = readBytes(f.iniPath());
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(!bytes.endsWith("\r\n\r\n"));
    QVERIFY(!bytes.contains("\r\r"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    QCOMPARE(lines[2], QByteArray("VUZedurivez V1.00\r"));
    QVERIFY(lines.contains("Transponder=COM3\r"));
    // A port of 0 is written as an empty value.
    QVERIFY(lines.contains("Tonebox=\r"));
    QVERIFY(lines.contains("Setting=1200,N,8,1\r"));
    QVERIFY(lines.contains("DownLoadSetting=1200,N,8,1\r"));
    QVERIFY(lines.contains("HexFilePath=c:\\fw\\tp.hex\r"));
    QVERIFY(lines.contains("ValidateTime=.79\r"));
    QVERIFY(lines.contains("TxPulseWidth1=10\r"));
    QVERIFY(lines.contains("DownloadListAll=False\r"));
    // The empty baud and bits texts were replaced in the settings too.
    QCOMPARE(f.settings.sTpdrComPortBaud(), QStringLiteral("1200"));
    QCOMPARE(f.settings.sTpdrComPortBits(), QStringLiteral("N,8,1"));
    // [TEST PARAMS] has every key; TestChanType 0 is an empty line.
    const int header = int(lines.indexOf("[TEST PARAMS]\r"));
    QVERIFY(header > 0);
    // Counting from the header: +1 is the empty TestChanType line, +29 is the last key, and +30 is
    // the blank line before [ACCESS].
    QCOMPARE(lines[header + 1], QByteArray("\r"));
    QCOMPARE(lines[header + 2], QByteArray("CCFOperatorOnly=False\r"));
    QCOMPARE(lines[header + 29], QByteArray("NumOfKTXInterrogations=0\r"));
    QCOMPARE(lines[header + 30], QByteArray("\r"));
    QCOMPARE(lines[header + 31], QByteArray("[ACCESS]\r")); // no [PORTS] without entries
}

// answer is the reply to the continue question, and chosen is the name the file dialog returns
// (empty when cancelled). result is 0 to carry on and 3 to stop.
void TestIniFile::missingFileAskedToContinue_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("result");
    QTest::newRow("dialog cancelled, continue") << int(MsgResult::Yes) << "" << 0;
    QTest::newRow("dialog cancelled, stop") << int(MsgResult::No) << "" << 3;
    // A name that breaks the PKB*.INI rule counts as no file, so the question is still asked.
    QTest::newRow("unacceptable name, continue") << int(MsgResult::Yes) << "/tmp/SETTINGS.INI" << 0;
    // A chosen file that does not exist brings the dialog back. That second dialog gets the extra
    // empty name queued below.
    QTest::newRow("chosen file missing too, stop")
        << int(MsgResult::No) << "/nonexistent/PKB9.INI" << 3;
}

void TestIniFile::missingFileAskedToContinue() {
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(int, result);
    IniFixture f;
    f.prompter.queueFileName(chosen);
    if (chosen.startsWith(QLatin1String("/nonexistent")))
        f.prompter.queueFileName(QString()); // asked again after the second miss
    f.prompter.queueAnswer(MsgResult(answer));
    QCOMPARE(ReadINIParams(), int16_t(result));
    // On failure, this prints the prompts that no queued answer was waiting for, joined by "|".
    QVERIFY2(f.prompter.unexpected().isEmpty(), qPrintable(f.prompter.unexpected().join('|')));
    const FileDialogRequest request = f.prompter.fileRequests().value(0);
    QCOMPARE(request.title, QStringLiteral("Super Beaconet .INI File"));
    QCOMPARE(request.filter, QStringLiteral("Super Beaconet INI Files (PKB*.INI)|PKB*.INI"));
    QVERIFY(request.mustExist);
    QCOMPARE(f.prompter.messages().size(), 1);
    const auto question = f.prompter.messages()[0];
    QCOMPARE(question.title, QStringLiteral("Super Beaconet Initialisation File"));
    QCOMPARE(question.text,
             QStringLiteral("You may continue without a .INI file if you wish.\n\nContinue?"));
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.icon, MsgIcon::Question);
    // Going on without a file applies the defaults; stopping leaves the settings alone.
    QCOMPARE(f.settings.TpdrTelemWait(), result == 0 ? 1.0f : 0.0f);
    // The built-in download word only matches when going on without a file applied the defaults.
    QCOMPARE(IsDownloadPassword(QStringLiteral("brine"), f.settings.DownloadPasswordHash()),
             result == 0);
}

// The chosen name has spaces around it, which are trimmed before it is read.
void TestIniFile::missingFileAlternativeChosen() {
    IniFixture f;
    QTemporaryDir other;
    const QString alternative = other.path() + QStringLiteral("/pkb5133.ini");
    writeBytes(alternative, "[TONEBOX]\r\nRangeWait=4\r\n");
    f.prompter.queueFileName(QStringLiteral("  ") + alternative + QStringLiteral(" "));
    QCOMPARE(ReadINIParams(), int16_t(0));
    QCOMPARE(f.settings.ToneboxRangeWait(), 4.0f);
    // The alternative file is read in place of the defaults, so a key it does not set stays zero.
    QCOMPARE(f.settings.TpdrTelemWait(), 0.0f); // no defaults when a file was read
    QVERIFY(f.prompter.messages().isEmpty());
    // Writing always goes to the program's own file.
    QVERIFY(WriteINIParams());
    QVERIFY(QFile::exists(f.iniPath()));
    // The alternative keeps its own bytes, because the write goes to the program's file.
    QCOMPARE(readBytes(alternative), QByteArray("[TONEBOX]\r\nRangeWait=4\r\n"));
}

// After trimming, a name is accepted only when its file part starts with PKB and ends in .INI, in
// any case. Anything else, or a cancel, gives an empty result.
void TestIniFile::chooseIniFileNameRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("result");
    QTest::newRow("shortest name") << "C:\\DATA\\PKB.INI"
                                   << "C:\\DATA\\PKB.INI";
    QTest::newRow("lower case") << "/home/op/pkb5133.ini"
                                << "/home/op/pkb5133.ini";
    QTest::newRow("trimmed") << "  C:\\PKB1.INI  "
                             << "C:\\PKB1.INI";
    QTest::newRow("no dot") << "C:\\DATA\\PKBINI"
                            << "";
    QTest::newRow("other prefix") << "C:\\DATA\\ABC1.INI"
                                  << "";
    QTest::newRow("other extension") << "C:\\DATA\\PKB1.TXT"
                                     << "";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestIniFile::chooseIniFileNameRule() {
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    IniFixture f;
    f.prompter.queueFileName(chosen);
    QCOMPARE(ChooseIniFile(), result);
}

// IniLineValue gives the trimmed text after the last "=". It gives an empty result when there is
// no "=" or when "=" is the first character after leading spaces. FileNameFromPath gives the
// trimmed text after the last "\" or "/".
void TestIniFile::lineAndPathHelpers_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("value") << "IniLineValue"
                           << "  Timeout= 2.5 "
                           << "2.5";
    QTest::newRow("value after last =") << "IniLineValue"
                                        << "A=B=C"
                                        << "C";
    QTest::newRow("no =") << "IniLineValue"
                          << "Timeout"
                          << "";
    QTest::newRow("= first only") << "IniLineValue"
                                  << " =5"
                                  << "";
    QTest::newRow("empty value") << "IniLineValue"
                                 << "Tonebox="
                                 << "";
    QTest::newRow("backslash path") << "FileNameFromPath"
                                    << " C:\\FW\\TP.HEX "
                                    << "TP.HEX";
    QTest::newRow("slash path") << "FileNameFromPath"
                                << "/opt/fw/tp.hex"
                                << "tp.hex";
    QTest::newRow("mixed separators") << "FileNameFromPath"
                                      << "C:\\a/b\\c.dat"
                                      << "c.dat";
    QTest::newRow("ends in separator") << "FileNameFromPath"
                                       << "C:\\FW\\"
                                       << "";
    QTest::newRow("empty path") << "FileNameFromPath"
                                << ""
                                << "";
    QTest::newRow("no separator") << "FileNameFromPath"
                                  << "TP.HEX"
                                  << "TP.HEX";
}

void TestIniFile::lineAndPathHelpers() {
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, output);
    // The function column picks which of the two helpers the row tests.
    QCOMPARE(function == "IniLineValue" ? IniLineValue(input) : FileNameFromPath(input), output);
}

void TestIniFile::failedWriteToDirectoryIsReported() {
    IniFixture f;
    // A folder with the settings file's name makes the write fail without touching permissions.
    QVERIFY(QDir().mkpath(f.iniPath())); // the settings file's name is taken by a folder
    f.settings.Defaults();
    QVERIFY(!WriteINIParams());
    QVERIFY(QFileInfo(f.iniPath()).isDir());
    QCOMPARE(f.prompter.messages().size(), 1);
    QVERIFY(f.prompter.messages()[0].title.startsWith(QLatin1String("Error: ")));
    QCOMPARE(f.prompter.messages()[0].text,
             QStringLiteral("Error from WriteINIParams (FileHandler) trapped in CatchAll Errors."));
    // No file is left in the folder, so a failed write leaves no temporary file behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList()); // no temporary left
}

// The write runs out of room part-way (a file-size limit works even for root): the
// previous file must be left exactly as it was.
void TestIniFile::failedWriteKeepsOldFile() {
    IniFixture f;
    const QByteArray original = QByteArray(kFullFile) + accessLines();
    writeBytes(f.iniPath(), original);
    QCOMPARE(ReadINIParams(), int16_t(0));
    // Changes a value so that the write would produce different bytes from the file on disk.
    f.settings.setTpdrTelemWait(9.0f);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 200 bytes is far smaller than the full file, so the write fails part-way through.
    small.rlim_cur = 200;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteINIParams();
    // The limit and the handler are put back before any check, so a failed check cannot leave
    // later file writes limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(readBytes(f.iniPath()), original);
    QCOMPARE(f.prompter.messages().size(), 1);
    QCOMPARE(f.prompter.messages()[0].text,
             QStringLiteral("Error from WriteINIParams (FileHandler) trapped in CatchAll Errors."));
    // Only the settings file remains, unchanged, so the partial write was never put in its place.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"VUZedurivez.INI"});
}

// Entries match COM in any case and trim spaces around "=". COM99 and a line without "=" are
// skipped. DepthSensor=3, written after the entries, still reaches the settings.
void TestIniFile::portsSection() {
    IniFixture f;
    writeBytes(f.iniPath(), "[TEST PARAMS]\r\nDepthSensor=1\r\n\r\n[PORTS]\r\n"
                            "COM2=/dev/Serial/By-Id/USB-A\r\ncom5 = /dev/ttyACM0\r\n"
                            "COM99=/dev/null\r\nnonsense\r\nDepthSensor=3\r\n");
    QCOMPARE(ReadINIParams(), int16_t(0));
    const QMap<int, QString> expected{{2, QStringLiteral("/dev/Serial/By-Id/USB-A")},
                                      {5, QStringLiteral("/dev/ttyACM0")}};
    QCOMPARE(PortMap::instance().iniEntries(), expected);
    // The original reader treats lines under [PORTS] as part of the section before it.
    QCOMPARE(f.settings.DepthSensor(), 3);
    QCOMPARE(PortMap::instance().deviceFor(2), QStringLiteral("/dev/Serial/By-Id/USB-A"));

    QVERIFY(WriteINIParams());
    const QByteArray bytes = readBytes(f.iniPath());
    // Entries are written as upper-case COMn after the last [TEST PARAMS] key, in their own
    // section between blank lines and before [ACCESS].
    QVERIFY(
        bytes.contains("NumOfKTXInterrogations=0\r\n\r\n[PORTS]\r\n"
                       "COM2=/dev/Serial/By-Id/USB-A\r\nCOM5=/dev/ttyACM0\r\n\r\n[ACCESS]\r\n"));
    PortMap::instance().clearIniEntries();
    // Reading back the written file gives the same map, so the section round-trips.
    QCOMPARE(ReadINIParams(), int16_t(0));
    QCOMPARE(PortMap::instance().iniEntries(), expected);
    // Cleared again because the singleton outlives this test.
    PortMap::instance().clearIniEntries();
}

// With no [ACCESS] section the built-in words are stored as hashes. The written file must not hold
// any word in plain text, and the engineering word is looked for in upper case because it is
// matched in any case.
void TestIniFile::accessSection() {
    IniFixture f;
    writeBytes(f.iniPath(), "[COMMS]\r\nTransponder=COM1\r\n");
    QCOMPARE(ReadINIParams(), int16_t(0));
    // Without [ACCESS] the built-in words apply, stored only as hashes.
    QVERIFY(IsAccessWord(QStringLiteral("bovzlqd"), f.settings.EngineeringAccessHash()));
    QVERIFY(IsDepthPassword(QStringLiteral("brine"), f.settings.DepthPasswordHash()));
    f.settings.setDownloadPasswordHash(MakeSecretHash(QStringLiteral("kelp")));
    QVERIFY(WriteINIParams());
    const QByteArray bytes = readBytes(f.iniPath());
    QVERIFY(!bytes.contains("brine"));
    QVERIFY(!bytes.contains("kelp"));
    QVERIFY(!bytes.toUpper().contains("BOVZLQD"));

    clsSettings reread;
    reread.setAppPath(f.dir.path());
    // The overload that takes a settings object reads into that object, so the reread can be
    // compared field by field with the settings that wrote the file.
    QCOMPARE(ReadINIParams(reread), int16_t(0));
    QCOMPARE(reread.DownloadPasswordHash(), f.settings.DownloadPasswordHash());
    QCOMPARE(reread.EngineeringAccessHash(), f.settings.EngineeringAccessHash());
    QVERIFY(IsDownloadPassword(QStringLiteral("kelp"), reread.DownloadPasswordHash()));
    QVERIFY(!IsDownloadPassword(QStringLiteral("brine"), reread.DownloadPasswordHash()));
    QVERIFY(IsCalibrationPassword(QStringLiteral("brine"), reread.CalibrationPasswordHash()));
    // The access word's length travels with its hash.
    QVERIFY(bytes.contains("\r\nEngineeringAccessLength=7\r\n"));
    QCOMPARE(reread.EngineeringAccessLength(), int16_t(7));

    // A damaged entry falls back to the built-in word rather than locking everyone out.
    writeBytes(f.iniPath(), "[ACCESS]\r\nDownloadPassword=kelp\r\n");
    clsSettings damaged;
    damaged.setAppPath(f.dir.path());
    QCOMPARE(ReadINIParams(damaged), int16_t(0));
    QVERIFY(IsDownloadPassword(QStringLiteral("brine"), damaged.DownloadPasswordHash()));
    QVERIFY(!IsDownloadPassword(QStringLiteral("kelp"), damaged.DownloadPasswordHash()));

    // Another word given with its hash alone has no known length until one is written.
    writeBytes(f.iniPath(), "[ACCESS]\r\nEngineeringAccess=" +
                                MakeSecretHash(QStringLiteral("KRILL")).toLatin1() + "\r\n");
    clsSettings other;
    other.setAppPath(f.dir.path());
    QCOMPARE(ReadINIParams(other), int16_t(0));
    QVERIFY(IsAccessWord(QStringLiteral("krill"), other.EngineeringAccessHash()));
    QCOMPARE(other.EngineeringAccessLength(), int16_t(0));
    writeBytes(f.iniPath(), "[ACCESS]\r\nEngineeringAccessLength=5\r\n");
    QCOMPARE(ReadINIParams(other), int16_t(0));
    QCOMPARE(other.EngineeringAccessLength(), int16_t(5));
}

// The records database's key keeps its case and everything after the first "=", and is
// written back only when set.
void TestIniFile::recordsSection() {
    IniFixture f;
    const QString uri =
        QStringLiteral("postgresql://Bench@%2Fvar%2Frun%2Fpostgresql:5433/Site?sslmode=require");
    writeBytes(f.iniPath(), "[TEST PARAMS]\r\nDepthSensor=1\r\n\r\n[RECORDS]\r\ndatabase = " +
                                uri.toLatin1() + "\r\n");
    QCOMPARE(ReadINIParams(), int16_t(0));
    QCOMPARE(f.settings.RecordsDatabase(), uri);
    QVERIFY(WriteINIParams());
    QVERIFY(
        readBytes(f.iniPath())
            .contains("\r\n\r\n[RECORDS]\r\nDatabase=" + uri.toLatin1() + "\r\n\r\n[ACCESS]\r\n"));
    f.settings.setRecordsDatabase(QString());
    QVERIFY(WriteINIParams());
    QVERIFY(!readBytes(f.iniPath()).contains("[RECORDS]"));
}

VUZ_TEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
