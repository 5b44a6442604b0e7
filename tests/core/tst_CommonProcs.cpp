/*
 * Qt Test cases for the shared helper routines: hex and text conversion, rounding, key filtering,
 * frame and acknowledgement decoding, and the routines that open, initialise and wait on the
 * transponder serial port. Each data-driven slot has a _data partner that fills rows with
 * QTest::newRow, and the test body reads one row at a time with QFETCH. Tests that touch the
 * prompter, settings, port, trace or clock first build a FakeServices object and then read its
 * members back. Messages are collected with takeMessages, so each case counts only what it
 * produced itself. Port faults are injected with failOn before the call under test runs.
 */
#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "link/LinkProcs.h"
#include "support/FakeServices.h"

#include <QtTest>
#include <cmath>

using Op = FakeSerialPort::Op;

// QtTest runs each private slot in declaration order and calls a slot's _data partner first to
// supply its rows.
class TestCommonProcs : public QObject {
    Q_OBJECT
private slots:
    void hexToDecimal_data();
    void hexToDecimal();
    void hexToDecimalOverflowReportsAndGivesZero_data();
    void hexToDecimalOverflowReportsAndGivesZero();
    void hexTexts_data();
    void hexTexts();
    void padAndLeadingZero_data();
    void padAndLeadingZero();
    void textTests_data();
    void textTests();
    void removeChars_data();
    void removeChars();
    void leadingAndTrailingNumber_data();
    void leadingAndTrailingNumber();
    void roundToStep_data();
    void roundToStep();
    void findComboItem();
    void digitKeyFilter_data();
    void digitKeyFilter();
    void frameStatusText_data();
    void frameStatusText();
    void writeAck_data();
    void writeAck();
    void showNotSupported();

    void openPortAppliesSettingsOfMode_data();
    void openPortAppliesSettingsOfMode();
    void openPortFaults_data();
    void openPortFaults();
    void initialiseWritesSixBytesOneByOne();
    void initialiseFaultStopsAndReports();
    void delayWaitsAtLeastAndIdles_data();
    void delayWaitsAtLeastAndIdles();
    void delayAcrossMidnight();
};

void TestCommonProcs::hexToDecimal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Empty text gives 0 and raises no error.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ff lower case") << "ff" << 255;
    QTest::newRow("trimmed") << "  1A  " << 26;
    // Parsing stops at the first non-hex character and keeps the value read so far, so 1G gives 1.
    // An inner space stops it the same way, while outer spaces are trimmed first.
    QTest::newRow("stops at G") << "1G" << 1;
    QTest::newRow("stops at inner space") << "1 2" << 1;
    QTest::newRow("non-hex first") << "x12" << 0;
    // 7FFFFFFF is the largest value a signed 32-bit int holds, so it is the top of the accepted
    // range.
    QTest::newRow("largest") << "7FFFFFFF" << 2147483647;
    // Leading zeros do not count toward overflow: twelve digits still give 16.
    QTest::newRow("leading zeros") << "000000000010" << 16;
}

void TestCommonProcs::hexToDecimal() {
    QFETCH(QString, text);
    QFETCH(int, value);
    FakeServices fx;
    QCOMPARE(HexToDecimal(text), value);
    // Valid input must not open any message box through the fake prompter.
    QVERIFY(fx.prompter.messages().isEmpty());
}

void TestCommonProcs::hexToDecimalOverflowReportsAndGivesZero_data() {
    QTest::addColumn<QString>("text");
    // 80000000 is one past the largest signed 32-bit value, so it is the smallest text that
    // overflows.
    QTest::newRow("80000000") << "80000000";
    QTest::newRow("FFFFFFFF") << "FFFFFFFF";
    QTest::newRow("very long") << "123456789ABCDEF0123";
}

void TestCommonProcs::hexToDecimalOverflowReportsAndGivesZero() {
    QFETCH(QString, text);
    FakeServices fx;
    // Overflow returns 0 instead of a wrapped value.
    QCOMPARE(HexToDecimal(text), 0);
    const auto shown = fx.prompter.takeMessages();
    // Exactly one message is shown for the overflow.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral("Error from HexToDecimal (CommonProcs) trapped in CatchAll Errors."));
    // The title starts with the error number 6 followed by two spaces.
    QVERIFY(shown[0].title.startsWith(QStringLiteral("Error: 6  ")));
}

void TestCommonProcs::hexTexts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("spaced");
    // HexTrace puts | before every group and writes two upper-case hex digits per byte.
    // StringToHexText separates bytes with single spaces and adds no trailing space.
    QTest::newRow("empty") << QByteArray() << 1 << ""
                           << "";
    QTest::newRow("bang R") << QByteArray("!R") << 1 << "|21|52"
                            << "21 52";
    // The length argument is needed so that the embedded 0x00 byte is kept in the array.
    QTest::newRow("zero and FF") << QByteArray("\x00\xff\x0a", 3) << 1 << "|00|FF|0A"
                                 << "00 FF 0A";
    // With a group of two, the last group holds the odd byte alone: three bytes give |0102|03.
    QTest::newRow("groups of two, odd tail") << QByteArray("\x01\x02\x03", 3) << 2 << "|0102|03"
                                             << "01 02 03";
    // A group size of 0 behaves like 1.
    QTest::newRow("group zero taken as one") << QByteArray("ab") << 0 << "|61|62"
                                             << "61 62";
}

void TestCommonProcs::hexTexts() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, group);
    QFETCH(QString, trace);
    QFETCH(QString, spaced);
    QCOMPARE(HexTrace(bytes, group), trace);
    QCOMPARE(StringToHexText(bytes), spaced);
}

void TestCommonProcs::padAndLeadingZero_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("padded");
    QTest::addColumn<QString>("leading");
    // PadZeros trims the text and left-pads it with zeros up to length, never truncating.
    // AddLeadingZero trims the text and inserts 0 only when it starts with a point.
    QTest::newRow("short") << "7" << 3 << "007"
                           << "7";
    QTest::newRow("spaces trimmed") << " 12 " << 4 << "0012"
                                    << "12";
    QTest::newRow("already long") << "12345" << 3 << "12345"
                                  << "12345";
    QTest::newRow("point first") << ".5" << 4 << "00.5"
                                 << "0.5";
    // A length of 0 adds no padding, but the trimmed text still loses its spaces.
    QTest::newRow("spaced point") << "  .25" << 0 << ".25"
                                  << "0.25";
    // Empty text pads to 00, but AddLeadingZero leaves it empty.
    QTest::newRow("empty") << "" << 2 << "00"
                           << "";
    // The text -.5 is already three characters, so no padding is needed. It starts with a sign
    // rather than a point, so no zero is inserted either.
    QTest::newRow("negative not touched") << "-.5" << 2 << "-.5"
                                          << "-.5";
}

void TestCommonProcs::padAndLeadingZero() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, padded);
    QFETCH(QString, leading);
    QCOMPARE(PadZeros(text, length), padded);
    QCOMPARE(AddLeadingZero(text), leading);
}

void TestCommonProcs::textTests_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("isHex");
    QTest::addColumn<bool>("isDigits");
    QTest::addColumn<QString>("digitsOnly");
    // IsHexText accepts only upper-case hex digits, at most maxLength of them, and rejects empty
    // text. IsDigits needs one or more decimal digits. DigitsOnly keeps 0-9 and drops every other
    // character, including the sign and the point.
    QTest::newRow("empty") << "" << 4 << false << false << "";
    QTest::newRow("digits") << "0123" << 4 << true << true << "0123";
    // Five characters exceed the limit of 4, so the hex check fails while the digit check still
    // passes.
    QTest::newRow("too long for hex") << "01234" << 4 << false << true << "01234";
    QTest::newRow("upper hex") << "AF09" << 4 << true << false << "09";
    // Lower case is refused here even though HexToDecimal accepts ff.
    QTest::newRow("lower hex refused") << "ff" << 4 << false << false << "";
    QTest::newRow("G") << "1G" << 4 << false << false << "1";
    QTest::newRow("space inside") << "1 2" << 4 << false << false << "12";
    QTest::newRow("sign and point") << "-1.5" << 4 << false << false << "15";
}

void TestCommonProcs::textTests() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(bool, isHex);
    QFETCH(bool, isDigits);
    QFETCH(QString, digitsOnly);
    QCOMPARE(IsHexText(text, maxLength), isHex);
    QCOMPARE(IsDigits(text), isDigits);
    QCOMPARE(DigitsOnly(text), digitsOnly);
}

void TestCommonProcs::removeChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<bool>("mode");
    QTest::addColumn<QString>("result");
    // Mixes the control codes 1, 9, 13, 10, 31 and 0 with letters and a space. With mode true,
    // codes 1 through 31 are dropped as well, but code 0 is expected to survive.
    const QString controls = QString(QChar(1)) + "A\tB\r\n" + QChar(31) + "C" + QChar(0) + " ";
    QTest::newRow("controls dropped")
        << controls << QChar('B') << true << QString("AC") + QChar(0) + " ";
    QTest::newRow("controls kept")
        << controls << QChar('B') << false
        << QString(QChar(1)) + "A\t\r\n" + QChar(31) + "C" + QChar(0) + " ";
    // Every occurrence is removed, including adjacent ones.
    QTest::newRow("every occurrence") << "a,b,,c" << QChar(',') << false << "abc";
    // Codes 32 and 127 lie outside the dropped control range.
    QTest::newRow("code 32 and 127 survive")
        << QString(" x") + QChar(127) << QChar('x') << true << QString(" ") + QChar(127);
}

void TestCommonProcs::removeChars() {
    QFETCH(QString, text);
    QFETCH(QChar, character);
    QFETCH(bool, mode);
    QFETCH(QString, result);
    QCOMPARE(RemoveChars(text, character, mode), result);
    QVERIFY(ContainsText(text, text));
    // Every expected result is checked to hold no copy of the removed character.
    QCOMPARE(ContainsText(result, QString(character)), false);
}

void TestCommonProcs::leadingAndTrailingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("trailing");
    // The rows expect LeadingNumber to read all but the last two characters of the trimmed text,
    // and TrailingNumber the last two. Each reads the whole text when it has two characters or
    // fewer, and letters read as 0.
    QTest::newRow("three chars: first only") << "512" << 5 << 12;
    QTest::newRow("four chars: first two") << "1234" << 12 << 34;
    QTest::newRow("trimmed to three") << "  512 " << 5 << 12;
    QTest::newRow("two chars") << "07" << 7 << 7;
    QTest::newRow("one char") << "9" << 9 << 9;
    QTest::newRow("letters") << "AB12" << 0 << 12;
    // The leading part .5x reads as 0.5 and the trailing .5 as 0.5. Both round half to even, down
    // to 0.
    QTest::newRow("half rounds to even") << ".5x.5" << 0 << 0;
    QTest::newRow("point five trailing") << "1.5" << 1 << 0;
    // The trailing two characters -5 keep their sign.
    QTest::newRow("negative trailing") << "AB-5" << 0 << -5;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TestCommonProcs::leadingAndTrailingNumber() {
    QFETCH(QString, text);
    QFETCH(int, leading);
    QFETCH(int, trailing);
    QCOMPARE(int(LeadingNumber(text)), leading);
    QCOMPARE(int(TrailingNumber(text)), trailing);
}

void TestCommonProcs::roundToStep_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("step");
    QTest::addColumn<float>("result");
    // The value rounds to the nearest multiple of step, with ties going up. For example, 1.25 /
    // 0.5 is 2.5 steps, which becomes 3 steps, giving 1.5.
    QTest::newRow("nearer lower") << 1.2f << 0.5f << 1.0f;
    QTest::newRow("nearer upper") << 1.4f << 0.5f << 1.5f;
    QTest::newRow("tie goes up") << 1.25f << 0.5f << 1.5f;
    QTest::newRow("exact multiple") << 2.0f << 0.5f << 2.0f;
    // 7 / 5 is 1.4 steps, which becomes 1 step, giving 5.
    QTest::newRow("whole steps") << 7.0f << 5.0f << 5.0f;
    // 7.5 / 5 is exactly 1.5 steps, which goes up to 2, giving 10.
    QTest::newRow("tie whole steps") << 7.5f << 5.0f << 10.0f;
    QTest::newRow("zero") << 0.0f << 0.25f << 0.0f;
    // A zero step returns the value unchanged instead of dividing by zero.
    QTest::newRow("zero step keeps value") << 3.3f << 0.0f << 3.3f;
}

void TestCommonProcs::roundToStep() {
    QFETCH(float, value);
    QFETCH(float, step);
    QFETCH(float, result);
    // QCOMPARE on floats compares fuzzily, so small rounding in the step multiple still passes.
    QCOMPARE(RoundToStep(value, step), result);
}

void TestCommonProcs::findComboItem() {
    const QStringList items{"A", "B", "b", "B"};
    QCOMPARE(FindComboItem(items, "B"), 1); // first exact match
    QCOMPARE(FindComboItem(items, "b"), 2); // case matters
    // The search text is not trimmed, so a leading space finds nothing.
    QCOMPARE(FindComboItem(items, " B"), -1);
    // An empty list gives -1.
    QCOMPARE(FindComboItem({}, "A"), -1);
}

void TestCommonProcs::digitKeyFilter_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("allowPoint");
    QTest::addColumn<int>("result");
    // The filter returns the key when it is accepted and 0 to swallow it. Digits, 8 and 13 pass,
    // and 110 passes only when allowPoint is set.
    QTest::newRow("0") << int('0') << false << int('0');
    QTest::newRow("9") << int('9') << false << int('9');
    QTest::newRow("backspace") << 8 << false << 8;
    QTest::newRow("enter") << 13 << false << 13;
    QTest::newRow("110 refused") << 110 << false << 0;
    QTest::newRow("110 allowed") << 110 << true << 110;
    QTest::newRow("letter") << int('a') << true << 0;
    // The '.' character itself is refused even when allowPoint is true.
    QTest::newRow("point char") << int('.') << true << 0;
    // '/' and ':' sit just outside the digit range, so they test both of its ends.
    QTest::newRow("slash below 0") << int('/') << false << 0;
    QTest::newRow("colon above 9") << int(':') << false << 0;
}

void TestCommonProcs::digitKeyFilter() {
    QFETCH(int, key);
    QFETCH(bool, allowPoint);
    QFETCH(int, result);
    QCOMPARE(DigitKeyFilter(key, allowPoint), result);
}

void TestCommonProcs::frameStatusText_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("text");
    // FrameStatusText keeps the first two bytes as letters followed by one space. Each further
    // byte is written as two upper-case hex digits followed by one space.
    QTest::newRow("battery type read")
        << QByteArray("!R\xe0\x0a\x80\x01\x00", 7) << "!R E0 0A 80 01 00 ";
    // Builds a 22-byte frame, six header bytes and 16 zero bytes, and an expected text that adds
    // "00 " once for each zero byte.
    QByteArray typeRead("!R\xe0\x0a\x00\x10", 6);
    typeRead.append(16, '\0');
    QString typeText = "!R E0 0A 00 10 ";
    for (int i = 0; i < 16; ++i)
        typeText += "00 ";
    QTest::newRow("type number read") << typeRead << typeText;
    // The explicit size of 6 keeps the four embedded NUL bytes.
    QTest::newRow("initialise") << QByteArray("!I\0\0\0\0", 6) << "!I 00 00 00 00 ";
    QTest::newRow("letters only") << QByteArray("!v") << "!v ";
}

void TestCommonProcs::frameStatusText() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, text);
    QCOMPARE(FrameStatusText(frame), text);
}

void TestCommonProcs::writeAck_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    // DecodeWriteAck succeeds only when the trimmed reply is exactly one '?'. On failure the
    // status holds the first byte in hex without a leading zero, and an empty reply sets it to
    // empty.
    QTest::newRow("?") << QByteArray("?") << true << "?";
    QTest::newRow("spaced ?") << QByteArray(" ? ") << true << "?";
    QTest::newRow("wrong byte") << QByteArray("!") << false << "21";
    QTest::newRow("no leading zero") << QByteArray("\x05", 1) << false << "5";
    QTest::newRow("high byte") << QByteArray("\xfe?", 2) << false << "FE";
    QTest::newRow("two marks") << QByteArray("??") << false << "3F";
    QTest::newRow("empty") << QByteArray() << false << "";
}

void TestCommonProcs::writeAck() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    // The status starts as "unchanged", so every row proves the routine overwrites it, the empty
    // reply included.
    QString text = "unchanged";
    QCOMPARE(DecodeWriteAck(reply, &text), ok);
    QCOMPARE(text, status);
}

void TestCommonProcs::showNotSupported() {
    FakeServices fx;
    ShowNotSupported();
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Not Supported"));
    QCOMPARE(shown[0].text,
             QStringLiteral("The Transponder firmware does not support this function."));
    // The message is a single information box with a fixed title and fixed text.
    QCOMPARE(shown[0].icon, MsgIcon::Information);
}

void TestCommonProcs::openPortAppliesSettingsOfMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("settings");
    // Mode 0 joins the normal baud and bits settings with a comma. Every other mode value,
    // negatives included, uses the download pair.
    QTest::newRow("normal") << 0 << "1200,N,8,1";
    QTest::newRow("download") << 1 << "19200,E,7,2";
    QTest::newRow("any other mode is download") << -3 << "19200,E,7,2";
}

void TestCommonProcs::openPortAppliesSettingsOfMode() {
    QFETCH(int, mode);
    QFETCH(QString, settings);
    FakeServices fx;
    fx.settings.setTpdrComPort(3);
    fx.settings.setsTpdrComPortBaud("1200");
    fx.settings.setsTpdrComPortBits("N,8,1");
    fx.settings.setsTpdrDownLoadComPortBaud("19200");
    fx.settings.setsTpdrDownLoadComPortBits("E,7,2");
    // One Close is therefore expected before the port reopens on port 3.
    QVERIFY(fx.tpdrPort.isOpen()); // an open port is closed before the number changes

    // Success returns 0.
    QCOMPARE(OpenTpdrCommPort(int16_t(mode)), int16_t(0));
    QCOMPARE(fx.tpdrPort.portNumber(), 3);
    QCOMPARE(fx.tpdrPort.settings(), settings);
    QVERIFY(fx.tpdrPort.isOpen());
    QCOMPARE(fx.tpdrPort.calls(Op::Close), 1);
    QVERIFY(fx.prompter.messages().isEmpty());
}

void TestCommonProcs::openPortFaults_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Known port faults 8002, 8005 and 8015 give outcome 3, with the fault's own title and the
    // catalogue words. Any other number gives outcome 4 and the generic box, whose title holds the
    // number and the fault's description.
    const QString port3 =
        "The Comm Port is either being used by another application or is invalid.";
    QTest::newRow("no such port") << int(Op::Open) << 8002 << 3 << "8002: Invalid Port Number"
                                  << port3;
    QTest::newRow("held elsewhere")
        << int(Op::Open) << 8005 << 3 << "8005: Port already Open" << port3;
    QTest::newRow("settings refused") << int(Op::SetSettings) << 8015 << 3
                                      << "8015: Could not set comm state, there may be one or more "
                                         "invalid communications parameters"
                                      << "New Comms Error";
    QTest::newRow("unknown fault") << int(Op::Open) << 13 << 4 << "Error: 13  boom"
                                   << "Error from OpenTpdrCommPort (CommonProcs) trapped in "
                                      "CatchAll Errors.";
}

void TestCommonProcs::openPortFaults() {
    QFETCH(int, op);
    QFETCH(int, number);
    QFETCH(int, outcome);
    QFETCH(QString, title);
    QFETCH(QString, text);
    FakeServices fx;
    // Starts from a closed port. After any fault the port is expected to stay closed.
    fx.tpdrPort.close();
    fx.tpdrPort.failOn(Op(op), AppError(number, "boom"));
    QCOMPARE(int(OpenTpdrCommPort(0)), outcome);
    const auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, title);
    // A port fault says what happened after the catalogue's words.
    QCOMPARE(shown[0].text, number == 13 ? text : text + QStringLiteral("\r\n\r\nboom"));
    QVERIFY(!fx.tpdrPort.isOpen());
}

void TestCommonProcs::initialiseWritesSixBytesOneByOne() {
    FakeServices fx;
    // IOListActive turns on trace logging. While it is true, the initialise command is logged once
    // as a single line.
    IOListActive = true;
    InitialiseTpdr();
    // The command goes out as six single-byte writes: '!', 'I' and four NUL bytes.
    const QList<QByteArray> expected{"!",
                                     "I",
                                     QByteArray(1, '\0'),
                                     QByteArray(1, '\0'),
                                     QByteArray(1, '\0'),
                                     QByteArray(1, '\0')};
    QCOMPARE(fx.tpdrPort.writes(), expected);
    // In the trace line each NUL byte appears as |00, and the line ends with |.
    QCOMPARE(fx.trace.commands, QStringList{"!I|00|00|00|00|"});
    // Initialising reads no reply, so nothing is traced as one.
    QVERIFY(fx.trace.replies.isEmpty());
    QVERIFY(fx.prompter.messages().isEmpty());

    IOListActive = false;
    // With tracing off, the command is sent again but no second trace line is added.
    InitialiseTpdr();
    QCOMPARE(fx.trace.commands.size(), 1);
}

void TestCommonProcs::initialiseFaultStopsAndReports() {
    FakeServices fx;
    IOListActive = true;
    fx.tpdrPort.failOn(Op::Write, AppError(57, "Device I/O error"), 2);
    InitialiseTpdr();
    QCOMPARE(fx.tpdrPort.written(), QByteArray("!I")); // not completed after the fault
    // The interrupted command leaves no trace line.
    QVERIFY(fx.trace.commands.isEmpty());
    auto shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    // Error 57 is not a known port fault, so it goes to the generic error box.
    QCOMPARE(shown[0].text, QStringLiteral("Error from InitialiseTpdrErrorHandler (CommonProcs) "
                                           "trapped in CatchAll Errors."));

    // A known port fault shows its own message and nothing else.
    fx.tpdrPort.clearFailures();
    // Writing to a closed port raises the known not-open fault 8012, which shows its own titled
    // message.
    fx.tpdrPort.close();
    InitialiseTpdr();
    shown = fx.prompter.takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("8012: The device is not open"));
}

void TestCommonProcs::delayWaitsAtLeastAndIdles_data() {
    QTest::addColumn<float>("seconds");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("half") << 0.5f;
    QTest::newRow("one") << 1.0f;
}

void TestCommonProcs::delayWaitsAtLeastAndIdles() {
    QFETCH(float, seconds);
    FakeServices fx;
    // Delay must wait at least the given time on the fake clock and not much longer. It must call
    // processEvents at least once, even for zero.
    Delay(seconds);
    // The clock is single precision: allow its resolution at noon (about 4 ms).
    QVERIFY(fx.clock.elapsed() > seconds - 0.005);
    QVERIFY(fx.clock.elapsed() < seconds + 0.05);
    QVERIFY(fx.clock.processEventsCalls() >= 1);
    // The wait idles in slices of at most 20 ms rather than looping on the clock.
    QVERIFY(fx.clock.idleCalls() >= int(seconds / 0.02f) - 1);
    QVERIFY(fx.clock.idleCalls() <= int(seconds / 0.02f) + 3);
}

void TestCommonProcs::delayAcrossMidnight() {
    FakeServices fx;
    // Starts 0.1 s before the day's seconds counter wraps at 86400.
    fx.clock.setSeconds(86399.9);
    Delay(0.5f);
    // The start is taken again after midnight, so the wait runs its full length from there.
    QVERIFY(fx.clock.seconds() > 0.5 && fx.clock.seconds() < 0.6);
    // Total elapsed time is about 0.1 s before midnight plus 0.5 s after it, so it exceeds 0.59.
    QVERIFY(fx.clock.elapsed() > 0.59);
}

VUZ_TEST_GUILESS_MAIN(TestCommonProcs)
#include "tst_CommonProcs.moc"
