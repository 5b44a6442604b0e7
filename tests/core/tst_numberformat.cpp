/*
 * Tests the number and text helpers: SingleToText for float display, FormatNumber for
 * pattern-driven formatting, RoundHalfEven, and IsNumericText with LeadingNumericValue for
 * parsing. Rows fix the exact strings expected, including the dropped zero before the point, the
 * switch to exponent form, and how ties and signs round.
 */
#include "core/NumberFormat.h"

#include <QTest>
#include <cmath>

class TestNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void singleToText_data();
    void singleToText();
    void singleToTextReadsBack();
    void formatNumber_data();
    void formatNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void numericText_data();
    void numericText();
};

void TestNumberFormat::singleToText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // SingleToText drops the zero before the point, prints whole values without a point, and shows
    // negative zero as 0.
    QTest::newRow("below one") << 0.79f << ".79";
    QTest::newRow("0.2") << 0.2f << ".2";
    QTest::newRow("negative below one") << -0.5f << "-.5";
    QTest::newRow("whole") << 30.0f << "30";
    QTest::newRow("ten") << 10.0f << "10";
    QTest::newRow("fraction") << 1.5f << "1.5";
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("speed of sound") << 1500.0f << "1500";
    QTest::newRow("small") << 0.001f << ".001";
    QTest::newRow("seven digits") << 1234567.0f << "1234567";
    // 16777215 needs eight significant digits, so it is shown with a seven-digit mantissa and a
    // signed two-digit exponent.
    QTest::newRow("needs more than seven digits") << 16777215.0f << "1.677722E+07";
    QTest::newRow("one third keeps seven digits") << (1.0f / 3.0f) << ".3333333";
    // Very small values use exponent form too, with trailing zeros of the mantissa removed.
    QTest::newRow("tiny uses exponent") << 1.5e-7f << "1.5E-07";
}

void TestNumberFormat::singleToText() {
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(SingleToText(value), text);
}

// Every value with at most 7 significant digits comes back from its text unchanged.
void TestNumberFormat::singleToTextReadsBack() {
    // Values such as 2.35f and 0.79f have no exact binary form, yet their text must still read
    // back to the same float.
    const float values[] = {0.05f, 0.1f, 0.3f, 2.35f, 4.5f, 59.99f, 123.456f, 0.79f, 3.14159f};
    for (float v : values) {
        const QString text = SingleToText(v);
        QCOMPARE(text.toFloat(), v);
        QVERIFY2(!text.startsWith(QLatin1String("0")), qPrintable(text));
    }
}

void TestNumberFormat::formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("#0.0") << 3.14 << "#0.0"
                          << "3.1";
    // FormatNumber rounds half away from zero, so 0.25 gives 0.3 and -0.25 gives -0.3, unlike
    // RoundHalfEven.
    QTest::newRow("#0.0 below one") << 0.25 << "#0.0"
                                    << "0.3";
    QTest::newRow("#0.0 half away from zero") << -0.25 << "#0.0"
                                              << "-0.3";
    QTest::newRow("###0.0 large") << 12345.67 << "###0.0"
                                  << "12345.7";
    QTest::newRow("######0.000") << 1.5 << "######0.000"
                                 << "1.500";
    QTest::newRow("00 pads") << 7.0 << "00"
                             << "07";
    QTest::newRow("00 rounds") << 7.5 << "00"
                               << "08";
    QTest::newRow("0 rounds half up") << 2.5 << "0"
                                      << "3";
    // As a double, 1.005 is stored slightly below 1.005, yet the expected text is 1.01.
    QTest::newRow("#0.00") << 1.005 << "#0.00"
                           << "1.01";
    // double(2.35f) is slightly below 2.35, yet the expected text is 2.4.
    QTest::newRow("float value keeps its decimal") << double(2.35f) << "#0.0"
                                                   << "2.4";
    // Rounding can carry into a new integer digit: 9.96 gives 10.0.
    QTest::newRow("rounds up into new digit") << 9.96 << "#0.0"
                                              << "10.0";
    // A negative value that rounds to zero is shown without a minus sign.
    QTest::newRow("negative rounding to zero has no sign") << -0.04 << "#0.0"
                                                           << "0.0";
    // A '#' position shows no digit when the integer part is zero.
    QTest::newRow("# only drops zero") << 0.5 << "#.0"
                                       << ".5";
    QTest::newRow("literal suffix") << 4.5 << "0.0 dB"
                                    << "4.5 dB";
    // A comma in the pattern groups the integer digits in threes.
    QTest::newRow("grouping") << 1234567.0 << "#,##0"
                              << "1,234,567";
}

void TestNumberFormat::formatNumber() {
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(value, format), text);
}

void TestNumberFormat::roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    QTest::newRow("-0.4") << -0.4 << 0.0;
}

void TestNumberFormat::roundHalfEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void TestNumberFormat::numericText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("leading");
    // IsNumericText needs the whole trimmed text to be one number. LeadingNumericValue reads the
    // numeric start of the text and gives 0 when there is none.
    QTest::newRow("integer") << "9600" << true << 9600.0;
    QTest::newRow("signed fraction") << "-2.5" << true << -2.5;
    QTest::newRow("exponent") << "1.5E3" << true << 1500.0;
    QTest::newRow("point first") << ".79" << true << 0.79;
    QTest::newRow("surrounding spaces") << " 9600 " << true << 9600.0;
    QTest::newRow("trailing text") << "9600,N" << false << 9600.0;
    // 12E reads as 12, but the dangling exponent makes the text as a whole non-numeric.
    QTest::newRow("dangling exponent") << "12E" << false << 12.0;
    QTest::newRow("word") << "YES" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    // A comma is not treated as a thousands separator, so 1,200 reads as just 1.
    QTest::newRow("thousands separator") << "1,200" << false << 1.0;
}

void TestNumberFormat::numericText() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, leading);
    QCOMPARE(IsNumericText(text), numeric);
    QCOMPARE(LeadingNumericValue(text), leading);
}

VUZ_TEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
