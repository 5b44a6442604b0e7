// The Tonebox parameters window (offscreen): what it shows on opening and the quiet check,
// each box's range, the sensor's depth-scale limits, the strict check on OK, the quit
// question, Cancel and Defaults.

#include "support/FakeServices.h"
#include "testbench/ToneboxParams.h"
#include "testbench/frmToneboxParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Each test starts from default settings, so the expected values below are the defaults.
struct Fixture : FakeServices {
    Fixture() { settings.Defaults(); }
};

// Returns null for an unknown name; callers dereference the result directly.
QLineEdit* box(QWidget& w, const char* name) {
    return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Focus tests need an active window. A failing QVERIFY here returns only from this helper, not
// from the calling test.
void activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class tst_ToneboxParams : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheSettings();
    void toolTips();
    void quietCheckOnOpening();
    void entries_data();
    void entries();
    void focusStaysOnABadValue_data();
    void focusStaysOnABadValue();
    void keysPassTheDigitFilter();
    void sensorChangeTripsTheStrictCheck();
    void closeBoxAsksFirst();
    void cancelRestoresWithoutAsking();
    void okKeepsAndDefaults();
};

void tst_ToneboxParams::opensWithTheSettings() {
    Fixture fx;
    frmToneboxParams w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tonebox Parameters"));
    const QList<std::pair<const char*, const char*>> shown = {{"txtRangeWait", "1.0"},
                                                              {"txtDepthWait", "1.0"},
                                                              {"txtPulseWidth1", "10.0"},
                                                              {"txtPulseWidth2", "10.0"},
                                                              {"txtHPR400PulsePeriod", "30.0"},
                                                              {"txtCCFDelay", "0.5"},
                                                              {"txtTxAtten", "0.0"},
                                                              {"txtRxAtten", "0.0"},
                                                              {"txtMemReadTime", "0.2"},
                                                              {"txtMemWriteTime", "0.2"},
                                                              {"txtValidateTime", "0.8"},
                                                              {"txtDepthScale", "1.000"}};
    for (const auto& [name, text] : shown)
        QCOMPARE(box(w, name)->text(), QString::fromLatin1(text));
    auto* sample = w.findChild<QComboBox*>("cboSampleTime");
    QCOMPARE(sample->count(), 10);
    QCOMPARE(sample->itemText(0), QStringLiteral("0.5"));
    QCOMPARE(sample->itemText(9), QStringLiteral("9.5"));
    QCOMPARE(sample->currentText(), QStringLiteral("2.5"));
    auto* sensor = w.findChild<QComboBox*>("cboDepthSensor");
    QCOMPARE(sensor->count(), 4);
    QCOMPARE(sensor->currentText(), QStringLiteral("1000m"));
    QVERIFY(w.findChild<QCheckBox*>("chkDisplayDepth")->isChecked());
    QVERIFY(fx.prompter.messages().isEmpty());
}

void tst_ToneboxParams::toolTips() {
    Fixture fx;
    frmToneboxParams w;
    const QList<std::pair<const char*, const char*>> tips = {
        {"txtRangeWait", "Maximum time to wait for acoustic range replies (0.1 - 10.0 Seconds)"},
        {"txtDepthWait", "Maximum time to wait for acoustic depth replies (0.1 - 10.0 Seconds)"},
        {"txtPulseWidth1",
         "Transmit Pulse Width of HPR300 pulse or first HPR400 pulse (0.1 - 20.0 mSec)"},
        {"txtPulseWidth2", "Transmit Pulse Width of second HPR400 pulse (0.1 - 20.0 mSec)"},
        {"txtHPR400PulsePeriod", "Time between start of 1st & start of 2nd HPR400 interrogation "
                                 "pulses (20.0 - 40.0 mSec)"},
        {"txtCCFDelay", "Delay following CCF pulse (0.0 - 10.0 Seconds)"},
        {"txtTxAtten", "Transmit Attenuation (0.0 - 60.0 dB)"},
        {"txtRxAtten", "Receive Attenuation (0.0 - 60.0 dB)"},
        // The driver waits these in seconds.
        {"txtMemReadTime", "Delay following Tonebox memory read (0.1 - 10.0 Seconds)"},
        {"txtMemWriteTime", "Delay following Tonebox memory write (0.0 - 10.0 Seconds)"},
        {"cboSampleTime", "Time required for Tonebox to sample a received pulse (0.5 - 9.5 mSec)"},
        {"txtValidateTime", "Time required for Tonebox to validate a received pulse (0.1 - 10.0 "
                            "mSec)"},
        {"cboDepthSensor", "Select Depth Sensor"},
        {"txtDepthScale", "HPR400 Sensor Scale (0.125 - 2.488mSec/m)"},
        {"chkDisplayDepth", "Check to display depth in metres when Depth Testing"}};
    for (const auto& [name, tip] : tips) {
        QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(c, name);
        QCOMPARE(c->toolTip(), QString::fromLatin1(tip));
    }
    // The depth-scale tip follows the sensor: index 3 gives a narrower range, and -1 (no sensor)
    // asks for one.
    QCOMPARE(ToneboxParams::DepthScaleToolTip(3),
             QStringLiteral("HPR400 Sensor Scale (0.021 - 0.400mSec/m)"));
    QCOMPARE(ToneboxParams::DepthScaleToolTip(-1), QStringLiteral("Please select a Depth Sensor"));
}

// Three stored values are out of range. Opening raises one summary message rather than one per
// field, blanks those boxes, leaves the sample combo with no selection, and still shows the valid
// values.
void tst_ToneboxParams::quietCheckOnOpening() {
    Fixture fx;
    fx.settings.setToneboxRangeWait(12.0f);
    fx.settings.setToneboxSampleTime(12);
    fx.settings.setDepthScale(3.0f);
    frmToneboxParams w;
    QCOMPARE(fx.prompter.messages().size(), 1);
    QCOMPARE(fx.prompter.messages().first().title, QStringLiteral("Invalid Parameter"));
    QCOMPARE(fx.prompter.messages().first().text,
             QStringLiteral("At least one parameter is invalid."));
    QVERIFY(box(w, "txtRangeWait")->text().isEmpty());
    QVERIFY(box(w, "txtDepthScale")->text().isEmpty());
    QCOMPARE(w.findChild<QComboBox*>("cboSampleTime")->currentIndex(), -1);
    QCOMPARE(box(w, "txtDepthWait")->text(), QStringLiteral("1.0"));
}

void tst_ToneboxParams::entries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // A refused entry leaves the setting as it was; an accepted one may be adjusted before it is
    // stored.
    QTest::addColumn<float>("stored"); // what the setting holds afterwards
    QTest::newRow("range wait 12") << "txtRangeWait"
                                   << "12" << false << 1.0f;
    QTest::newRow("range wait 0.1") << "txtRangeWait"
                                    << "0.1" << true << 0.1f;
    QTest::newRow("period 19.9") << "txtHPR400PulsePeriod"
                                 << "19.9" << false << 30.0f;
    // The attenuation is moved onto its step before storing, so 4 is kept as 4.5.
    QTest::newRow("attenuation to its step") << "txtTxAtten"
                                             << "4" << true << 4.5f;
    // Every memory read would time out.
    QTest::newRow("read time 0 refused") << "txtMemReadTime"
                                         << "0" << false << 0.2f;
    QTest::newRow("validate 0.05") << "txtValidateTime"
                                   << "0.05" << false << 0.79f;
    QTest::newRow("depth scale over 1000m's limit") << "txtDepthScale"
                                                    << "2.5" << false << 1.0f;
    QTest::newRow("depth scale at 1000m's floor") << "txtDepthScale"
                                                  << "0.125" << true << 0.125f;
    // A comma is not taken as a decimal point, so "1,5" is not a number.
    QTest::newRow("not a number") << "txtCCFDelay"
                                  << "1,5" << false << 0.5f;
}

void tst_ToneboxParams::entries() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(float, stored);
    Fixture fx;
    frmToneboxParams w;
    QLineEdit* b = box(w, qPrintable(name));
    b->setText(text);
    QCOMPARE(w.Validate(b), accepted);
    // FindControl maps a box's object name to its field, whose get reads the value from the
    // settings.
    const ToneboxParams::Field* field = ToneboxParams::FindControl(name);
    QVERIFY(field);
    const float now = float(field->get(fx.settings).toDouble());
    QCOMPARE(now, stored);
}

void tst_ToneboxParams::focusStaysOnABadValue_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inForce");
    QTest::addColumn<QString>("said");
    QTest::newRow("range wait 12") << "txtRangeWait"
                                   << "txtDepthWait"
                                   << "12"
                                   << "1.0"
                                   << "Range Wait is 0.1 to 10.0 s: \"12\" was not taken.";
    QTest::newRow("tx attenuation 200")
        << "txtTxAtten"
        << "txtRxAtten"
        << "200"
        << "0.0"
        << "Tx Attenuation is 0.0 to 60.0 dB: \"200\" was not taken.";
}

// Moving focus off a bad value is refused. Focus returns to the box, the setting is unchanged, the
// box shows the value in force selected, and Cancel still closes.
void tst_ToneboxParams::focusStaysOnABadValue() {
    QFETCH(QString, control);
    QFETCH(QString, next);
    QFETCH(QString, typed);
    QFETCH(QString, inForce);
    QFETCH(QString, said);
    Fixture fx;
    frmToneboxParams w;
    activate(w);
    QLineEdit* edited = box(w, control.toLatin1().constData());
    const ToneboxParams::Field* field = ToneboxParams::FindControl(control);
    QVERIFY(field);
    const QVariant before = field->get(fx.settings);
    edited->setFocus();
    QTRY_VERIFY(edited->hasFocus());
    edited->setText(typed);
    box(w, next.toLatin1().constData())->setFocus();
    QTRY_VERIFY(edited->hasFocus());
    QCOMPARE(field->get(fx.settings), before);
    // The refusal names the field and what it takes; the box shows the value in force.
    QCOMPARE(fx.prompter.messages().size(), qsizetype(1));
    QCOMPARE(fx.prompter.messages().first().text, said);
    QCOMPARE(edited->text(), inForce);
    QCOMPARE(edited->selectedText(), inForce);
    fx.prompter.clear();
    // Cancel is never trapped by it.
    QTest::mouseClick(w.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(fx.prompter.messages().isEmpty());
}

// Letters and '-' are dropped as typed while digits and '.' get through, and Backspace still
// edits.
void tst_ToneboxParams::keysPassTheDigitFilter() {
    Fixture fx;
    frmToneboxParams w;
    activate(w);
    QLineEdit* scale = box(w, "txtDepthScale");
    scale->setFocus();
    scale->clear();
    QTest::keyClicks(scale, QStringLiteral("1a.n5-"));
    QCOMPARE(scale->text(), QStringLiteral("1.5"));
    QTest::keyClick(scale, Qt::Key_Backspace);
    QCOMPARE(scale->text(), QStringLiteral("1."));
}

void tst_ToneboxParams::sensorChangeTripsTheStrictCheck() {
    Fixture fx;
    frmToneboxParams w;
    activate(w);
    auto* sensor = w.findChild<QComboBox*>("cboDepthSensor");
    sensor->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal
    // is sent by hand. The sensor is stored at once and the scale's tip follows it.
    emit sensor->activated(3);
    QCOMPARE(fx.settings.DepthSensor(), 3);
    QLineEdit* scale = box(w, "txtDepthScale");
    QCOMPARE(scale->toolTip(), QStringLiteral("HPR400 Sensor Scale (0.021 - 0.400mSec/m)"));
    // The stored 1.000 lies outside sensor 3's range of 0.021 to 0.400, so OK keeps the window
    // open and moves focus to the scale with its text selected.
    w.cmdOK();
    QVERIFY(w.isVisible());
    QTRY_VERIFY(scale->hasFocus());
    QCOMPARE(scale->selectedText(), QStringLiteral("1.000"));
    // Corrected, OK closes and keeps what was entered.
    scale->setText(QStringLiteral("0.4"));
    // setText clears the modified flag, so it is set again for the box to count as edited.
    scale->setModified(true);
    w.cmdOK();
    QVERIFY(!w.isVisible());
    QCOMPARE(fx.settings.DepthScale(), 0.4f);
    QCOMPARE(fx.settings.DepthSensor(), 3);
    QVERIFY(fx.prompter.messages().isEmpty());
}

// The close box asks first. No keeps the window open with the validated 5.0 in force; Yes closes
// and restores the 1.0 there was on opening.
void tst_ToneboxParams::closeBoxAsksFirst() {
    Fixture fx;
    frmToneboxParams w;
    w.show();
    QLineEdit* range = box(w, "txtRangeWait");
    range->setText(QStringLiteral("5"));
    QVERIFY(w.Validate(range));
    fx.prompter.queueAnswer(MsgResult::No);
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(fx.settings.ToneboxRangeWait(), 5.0f);
    fx.prompter.queueAnswer(MsgResult::Yes);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(fx.settings.ToneboxRangeWait(), 1.0f);
    QCOMPARE(fx.prompter.messages().size(), 2);
    const auto& q = fx.prompter.messages().first();
    QCOMPARE(q.title, QStringLiteral("Tonebox Parameters"));
    QCOMPARE(q.text, QStringLiteral("Do you really want to quit before saving?"));
    QCOMPARE(q.buttons, MsgButtons::YesNo);
    QCOMPARE(q.icon, MsgIcon::Warning);
    QVERIFY(fx.prompter.unexpected().isEmpty());
}

// Changes made through validated boxes, the sample combo and the checkbox all reach the settings
// at once; Cancel puts back the snapshot from before opening without asking.
void tst_ToneboxParams::cancelRestoresWithoutAsking() {
    Fixture fx;
    fx.settings.setToneboxTxAtten(3.0f);
    const ToneboxParams::Values before = ToneboxParams::Remember(fx.settings);
    frmToneboxParams w;
    w.show();
    for (auto [name, text] :
         {std::pair{"txtTxAtten", "7.5"}, {"txtValidateTime", "2"}, {"txtMemWriteTime", "1"}}) {
        box(w, name)->setText(QString::fromLatin1(text));
        QVERIFY(w.Validate(box(w, name)));
    }
    emit w.findChild<QComboBox*>("cboSampleTime")->activated(7);
    w.findChild<QCheckBox*>("chkDisplayDepth")->click();
    QVERIFY(!(ToneboxParams::Remember(fx.settings) == before));
    w.findChild<QPushButton*>("cmdCancel")->click();
    QVERIFY(!w.isVisible());
    QVERIFY(ToneboxParams::Remember(fx.settings) == before);
    QVERIFY(fx.prompter.messages().isEmpty());
}

void tst_ToneboxParams::okKeepsAndDefaults() {
    Fixture fx;
    fx.settings.setToneboxRangeWait(2.0f);
    fx.settings.setDisplayDepth(false);
    {
        frmToneboxParams w;
        w.show();
        // Defaults resets the boxes, including the unchecked display-depth box and the 2.0 range
        // wait, and OK keeps them.
        w.findChild<QPushButton*>("cmdDefaults")->click();
        QCOMPARE(box(w, "txtRangeWait")->text(), QStringLiteral("1.0"));
        QVERIFY(w.findChild<QCheckBox*>("chkDisplayDepth")->isChecked());
        w.findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(!w.isVisible());
    }
    clsSettings defaults;
    defaults.Defaults();
    QVERIFY(ToneboxParams::Remember(fx.settings) == ToneboxParams::Remember(defaults));
    QVERIFY(fx.prompter.messages().isEmpty());
}

VUZ_TEST_MAIN(tst_ToneboxParams)
#include "tst_toneboxparams.moc"
