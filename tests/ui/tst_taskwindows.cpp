/*
 * Checks the task windows offscreen, each built on a TaskFixture whose objects carry the firmware
 * version, decoded unit blocks and settings. A test sets up state through those objects, the
 * window's sequence, queued unit replies or button clicks, then compares one-line strings from
 * Controls and Colours against a table row. Replies queued with Reply and the unit text set with
 * Unit are what a click's command receives, so a click runs its whole command before returning.
 * The clock's onProcessEvents hook lets a test take a snapshot of the controls while a command is
 * still running. The file also checks the hex marking of status texts, the contrast of a
 * highlighted list entry, tool tips and preset matching.
 */
#include "config/clsSettings.h"
#include "support/TaskFixture.h"
#include "tasks/MainSequence.h"
#include "ui/frmBattLife.h"
#include "ui/frmDepth.h"
#include "ui/frmGenSettings.h"
#include "ui/frmMultiTAT.h"
#include "ui/frmRelease.h"
#include "ui/frmTimedRelease.h"
#include "widgets/WidgetKit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {
// The controls the operator can use, from a list: "+" enabled, "-" shown but disabled;
// hidden ones are left out.
QString Controls(QWidget& w, const QStringList& names) {
    // A missing control is written as name plus "?", so a renamed control shows up in the
    // comparison instead of being dropped. isVisibleTo is judged against the window, so the check
    // also works on a window that was never shown; for example, a hidden cmdProgressCancel simply
    // does not appear in the string.
    QStringList out;
    for (const QString& name : names) {
        auto* c = w.findChild<QWidget*>(name);
        if (!c)
            out << name + "?";
        else if (c->isVisibleTo(&w))
            out << name + (c->isEnabled() ? "+" : "-");
    }
    return out.join(' ');
}
// The colour each field is painted, in list order.
QString Colours(QWidget& w, const QStringList& names) {
    // A field without a "fieldColour" property gives an empty word, and a missing field gives name
    // plus "?".
    QStringList out;
    for (const QString& name : names) {
        auto* c = w.findChild<QWidget*>(name);
        out << (c ? c->property("fieldColour").toString() : name + "?");
    }
    return out.join(' ');
}
QString Tip(QWidget& w, const char* name) {
    return w.findChild<QWidget*>(QString::fromLatin1(name))->toolTip();
}

// The depth block that each row decodes as the unit's reply; the "no valid sensor" row differs
// from it only in its fifth byte.
const QByteArray kDepthBlock = Bytes({0xD2, 0x05, 0x28, 0x50, 0x08, 0x10, 0x00});
// Listed in the order of the colours column of the depth rows.
const QStringList kDepthFields{"lblOnOff",    "txtZeroOffset", "cboSensor",
                               "lblScale300", "txtScale400",   "txtByte400"};
// Listed in the order of the controls column; cmdProgressCancel appears in that column only when
// it is shown.
const QStringList kDepthControls{"cmdOnOff",     "txtZeroOffset",    "cboSensor",
                                 "txtScale400",  "txtByte400",       "cmdDepthWrite",
                                 "cmdDepthRead", "cmdProgressCancel"};

// Decoded as groups 1 and 2 of the multi-TAT table before every row, including the row that is not
// read.
const QByteArray kGroup1 = Bytes({0x09, 0xAF, 0x0E, 0x91, 0x13, 0x73, 0x18, 0x55, 0x1D, 0x37});
const QByteArray kGroup2 = Bytes({0x22, 0x19, 0x26, 0xFB, 0x2B, 0xDD, 0x30, 0xBF, 0x35, 0xA1});

// Builds a command frame of '!', the command letter and then the given bytes; Frame('r', {0x20,
// 0x00, 0x00, 0x02}) gives "!r" followed by those four bytes.
QByteArray Frame(char letter, std::initializer_list<int> rest) {
    QByteArray frame(1, '!');
    frame += letter;
    return frame + Bytes(rest);
}
} // namespace

// The task windows offscreen: the colour of each field and which controls answer, state by
// state, as tables; the tool tips; the preset matching of the quick page.
class TstTaskWindows : public QObject {
    Q_OBJECT

private slots:
    // Traces of frames and replies are marked as hexadecimal; other texts are left alone.
    void statusTextMarksHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Spaced or bar-separated byte pairs get the suffix, down to a single byte with its
        // trailing space.
        QTest::newRow("frame") << "!R A0 04 08 01 00 "
                               << "!R A0 04 08 01 00 (hex)";
        QTest::newRow("bar frame") << "!R|E2|00|00|0A|"
                                   << "!R|E2|00|00|0A| (hex)";
        QTest::newRow("one byte read") << "05 "
                                       << "05 (hex)";
        QTest::newRow("reply bytes") << "09 AF 0E 91 "
                                     << "09 AF 0E 91 (hex)";
        // The rows from here on stay unmarked, including four digits with no trailing space.
        QTest::newRow("acknowledgement") << "?"
                                         << "?";
        QTest::newRow("words") << "Transponder initialised."
                               << "Transponder initialised.";
        QTest::newRow("firmware text") << "Vers2.05D"
                                       << "Vers2.05D";
        QTest::newRow("a number") << "0450"
                                  << "0450";
        QTest::newRow("empty") << ""
                               << "";
    }
    void statusTextMarksHex() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(WidgetKit::StatusText(text), shown);
    }

    // The highlighted entry of a coloured list stands out from the list and its text can be
    // read, in every field colour.
    void highlightedEntryOfAColouredList_data() {
        // One row per field colour, so the highlight is checked against each list background.
        QTest::addColumn<int>("colour");
        QTest::newRow("white") << int(EditColour::White);
        QTest::newRow("orange") << int(EditColour::Orange);
        QTest::newRow("red") << int(EditColour::Red);
    }
    void highlightedEntryOfAColouredList() {
        QFETCH(int, colour);
        QWidget window;
        QComboBox* box = WidgetKit::Combo(&window, "cboGenTAT");
        box->addItems({"62.5", "125.0", "187.5", "250.0"});
        box->setStyleSheet(WidgetKit::EditColourStyle(EditColour(colour)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The popup has to be open before its view has rows with positions to measure.
        box->showPopup();
        QAbstractItemView* list = box->view();
        list->setCurrentIndex(list->model()->index(2, 0));
        // Gives the popup time to paint the new current row before it is grabbed.
        QTest::qWait(50);
        const QRect row = list->visualRect(list->currentIndex());
        const QRect other = list->visualRect(list->model()->index(0, 0));
        // The grab is taken in device pixels; scaling it to the viewport's size puts it back in
        // the same coordinates as visualRect.
        const QImage image = list->viewport()->grab().toImage().scaled(list->viewport()->size());
        // The row's background, right of its text, and the colours inside the row.
        const int edge = std::min(row.right(), image.width() - 1) - 2;
        // edge, set just above, lies two pixels inside the row's right end and is clamped to the
        // image. The row's centre there gives the highlight background, and row 0 at the same x
        // gives the plain one.
        const QColor highlight = image.pixelColor(edge, row.center().y());
        const QColor plain = image.pixelColor(edge, other.center().y());
        QVERIFY2(highlight != plain, qPrintable(highlight.name() + " on " + plain.name()));
        // Every pixel of the highlighted row left of edge is compared with the highlight
        // background, and the strongest contrast is kept. The text counts as readable when that
        // best value reaches 3.0; a row with nothing darker or lighter than its background stays
        // at the starting 1.0 and fails.
        double best = 1.0;
        for (int x = row.left(); x < edge; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                best = std::max(best, WidgetKit::ContrastRatio(image.pixelColor(x, y), highlight));
        QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
        box->hidePopup();
    }

    // ---- depth --------------------------------------------------------------------------
    void depthColoursAndEnabling_data() {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<QString>("controls");
        // The five editable entries enabled; rows add the state of Set and Read after them.
        const QString allOn = "cmdOnOff+ txtZeroOffset+ cboSensor+ txtScale400+ txtByte400+ ";
        QTest::newRow("not read: white, nothing to edit")
            << 453 << kDepthBlock << false << ""
            << "white white white white white white"
            << "cmdOnOff- txtZeroOffset- cboSensor- txtScale400- txtByte400- cmdDepthWrite- "
               "cmdDepthRead+";
        QTest::newRow("as read") << 453 << kDepthBlock << true << ""
                                 << "white white white white white white"
                                 << allOn + "cmdDepthWrite- cmdDepthRead+";
        // Editing the scale paints both txtScale400 and txtByte400 orange and opens Set.
        QTest::newRow("scale edited: orange until written")
            << 453 << kDepthBlock << true << "scale400=0.5"
            << "white white white white orange orange" << allOn + "cmdDepthWrite+ cmdDepthRead+";
        // On firmware 225 the block carries three more bytes, and toggling telemetry paints only
        // the on/off label.
        QTest::newRow("telemetry switched off on a status unit")
            << 225 << kDepthBlock + Bytes({0x00, 0x00, 0x53}) << true << "toggle"
            << "orange white white white white white" << allOn + "cmdDepthWrite+ cmdDepthRead+";
        // An invalid sensor paints the sensor and the three scale fields red and keeps Set closed
        // even though nothing was edited.
        QTest::newRow("no valid sensor in the unit: red, no Set")
            << 453 << Bytes({0xD2, 0x05, 0x28, 0x50, 0x07, 0x10, 0x00}) << true << ""
            << "white white red red red red" << allOn + "cmdDepthWrite- cmdDepthRead+";
        // With only the first byte decoded, the on/off button is the one entry left open.
        QTest::newRow("on/off byte only: the rest white and closed")
            << 1 << Bytes({0xD2}) << true << ""
            << "white white white white white white"
            << "cmdOnOff+ txtZeroOffset- cboSensor- txtScale400- txtByte400- cmdDepthWrite- "
               "cmdDepthRead+";
        // While busy, every other control closes and the progress Cancel is shown and enabled.
        QTest::newRow("busy: only the progress Cancel")
            << 453 << kDepthBlock << true << "busy"
            << "white white white white white white"
            << "cmdOnOff- txtZeroOffset- cboSensor- txtScale400- txtByte400- cmdDepthWrite- "
               "cmdDepthRead- cmdProgressCancel+";
    }
    void depthColoursAndEnabling() {
        QFETCH(int, firmware);
        QFETCH(QByteArray, block);
        QFETCH(bool, read);
        QFETCH(QString, edit);
        QFETCH(QString, colours);
        QFETCH(QString, controls);
        TaskFixture f;
        const int16_t fw = int16_t(firmware);
        f.objects.firmware.setFWVersion(fw);
        clsDepth& r = f.objects.depth;
        // The block is decoded the same way for every row; the read flag set next is what
        // separates "not read" from "as read".
        r.ReadDecode(block, fw, r.EnableStatusOK(fw));
        r.setHasBeenRead(read);
        frmDepth w(f.objects);
        // Clears edits before the row's own step, so only that step can change a colour.
        w.sequence().ResetEdits();
        // Scale400Entered returns whether the text was taken; "0.5" must be taken for the orange
        // row to mean anything.
        if (edit == "scale400=0.5")
            QVERIFY(w.sequence().Scale400Entered("0.5"));
        else if (edit == "toggle")
            w.sequence().ToggleOnOff();
        else if (edit == "busy")
            w.SetBusy(true);
        QCOMPARE(Colours(w, kDepthFields), colours);
        QCOMPARE(Controls(w, kDepthControls), controls);
    }

    // Each field's tip gives its range, which follows the sensor.
    void depthToolTips() {
        TaskFixture f;
        f.objects.firmware.setFWVersion(453);
        // Decoded without the status check, as in the firmware-453 rows of the table.
        f.objects.depth.ReadDecode(kDepthBlock, 453, false);
        f.objects.depth.setHasBeenRead(true);
        frmDepth w(f.objects);
        w.sequence().ResetEdits();
        QCOMPARE(Tip(w, "txtZeroOffset"),
                 QString("Zero Depth Offset (0 - 15)  Note: This is factory set!  Units are NOT "
                         "meters."));
        QCOMPARE(Tip(w, "cboSensor"), QString("Select Depth Sensor"));
        QCOMPARE(Tip(w, "lblScale300"), QString("HPR300 Scale (fixed at 0.5mSec/m)"));
        QCOMPARE(Tip(w, "txtByte400"), QString("HPR400 Scale Byte (1.000 - 19.900)"));
        QCOMPARE(Tip(w, "cmdOnOff"), QString("Click button to turn Depth Telemetry ON or OFF"));
        QCOMPARE(Tip(w, "cmdByte400"), QString("Toggle between HPR400 Depth Byte and HiPap Gain"));
        // Choosing sensor 4 widens the byte range in the tip from 19.900 to 32.000 and changes the
        // scale tip.
        QVERIFY(w.sequence().SensorChosen(4));
        QCOMPARE(Tip(w, "txtScale400"), QString("HPR400 Sensor Scale (0.031 - 1.000mSec/m)"));
        QCOMPARE(Tip(w, "txtByte400"), QString("HPR400 Scale Byte (1.000 - 32.000)"));
        // ToggleHiPap turns the same box into the gain entry, with its own tip and range.
        w.sequence().ToggleHiPap();
        QCOMPARE(Tip(w, "txtByte400"), QString("HiPap Gain (0.009 - 0.300)"));
    }

    // ---- multi-TAT ----------------------------------------------------------------------
    void multiTATColoursAndEnabling_data() {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("controls");
        QTest::newRow("not read") << 330 << false << "" << true << "white"
                                  << "cboTAT3- cmdTATWrite- cmdTATCancel- cmdTATRead+";
        QTest::newRow("as read") << 330 << true << "" << true << "white"
                                 << "cboTAT3+ cmdTATWrite- cmdTATCancel+ cmdTATRead+";
        // 700 lies inside the 62.5 to 875 range given in the tip, so it is taken, painted orange
        // and opens Set.
        QTest::newRow("700 ms: orange, Set") << 330 << true << "700" << true << "orange"
                                             << "cboTAT3+ cmdTATWrite+ cmdTATCancel+ cmdTATRead+";
        // 900 lies above 875: Entered returns false, the box turns red and Set stays closed.
        QTest::newRow("900 ms: red, no Set") << 330 << true << "900" << false << "red"
                                             << "cboTAT3+ cmdTATWrite- cmdTATCancel+ cmdTATRead+";
        // "7OO" is written with letter O, so it is not a number; it is refused and the box stays
        // white.
        QTest::newRow("not a number: refused") << 330 << true << "7OO" << false << "white"
                                               << "cboTAT3+ cmdTATWrite- cmdTATCancel+ cmdTATRead+";
        // On firmware 300 the table's controls stay closed even after a read; only Read answers.
        QTest::newRow("firmware without the table") << 300 << true << "" << true << "white"
                                                    << "cboTAT3- cmdTATWrite- cmdTATCancel- "
                                                       "cmdTATRead+";
    }
    void multiTATColoursAndEnabling() {
        QFETCH(int, firmware);
        QFETCH(bool, read);
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        QFETCH(QString, colour);
        QFETCH(QString, controls);
        TaskFixture f;
        f.objects.firmware.setFWVersion(int16_t(firmware));
        clsMultiTAT& r = f.objects.multiTAT;
        r.ReadDecode(kGroup1, 1);
        r.ReadDecode(kGroup2, 2);
        r.setHasBeenRead(read);
        frmMultiTAT w(f.objects);
        // Entered takes the position number, so 3 is the entry shown in cboTAT3.
        if (!entry.isEmpty())
            QCOMPARE(w.sequence().Entered(3, entry), accepted);
        QCOMPARE(Colours(w, {"cboTAT3"}), colour);
        QCOMPARE(Controls(w, {"cboTAT3", "cmdTATWrite", "cmdTATCancel", "cmdTATRead"}), controls);
        // The tip stays the same in every row, whatever was entered.
        QCOMPARE(w.findChild<QComboBox*>("cboTAT3")->toolTip(),
                 QString("Position 3 Turn-Around-Time (62.5 - 875 mSec)"));
    }

    // ---- release ------------------------------------------------------------------------
    // Idle (Release waits for Arm), busy (seen during the firmware read of Arm), armed, and
    // idle again after the countdown ran out.
    void releaseStates() {
        TaskFixture f;
        frmRelease w(f.objects);
        const QStringList names{"cmdClose", "cmdArm", "cmdRelease", "cmdBack", "cmdProgressCancel"};
        const QString idle = "cmdClose+ cmdArm+ cmdRelease- cmdBack+";
        QCOMPARE(Controls(w, names), idle);
        QString busy;
        // Runs each time the command lets events through; only the first snapshot is kept, so busy
        // holds the state seen at the start of the command.
        f.clock.onProcessEvents = [&] {
            if (busy.isEmpty())
                busy = Controls(w, names);
        };
        // Sets the unit text the Arm click reads, so the whole firmware read runs inside click().
        f.Unit(UnitText::TestMode);
        w.findChild<QPushButton*>("cmdArm")->click();
        QCOMPARE(busy, QString("cmdClose- cmdArm- cmdRelease- cmdProgressCancel+"));
        // Once armed, Release opens and the progress Cancel stays enabled while the countdown
        // runs.
        QCOMPARE(Controls(w, names), QString("cmdClose- cmdArm- cmdRelease+ cmdProgressCancel+"));
        QCOMPARE(w.findChild<QLabel*>("lblCount")->text(), QString("Armed: Release within 10 s"));
        QVERIFY(w.findChild<QTimer*>("tmrRelease")->isActive());
        // Ticks are called directly instead of waiting on tmrRelease, so the countdown of
        // ArmSeconds runs out at once.
        for (int i = 0; i < ReleaseSequence::ArmSeconds; ++i)
            w.sequence().Tick();
        QCOMPARE(Controls(w, names), idle);
        QCOMPARE(w.findChild<QLabel*>("lblCount")->text(), QString());
        QVERIFY(!w.findChild<QTimer*>("tmrRelease")->isActive());
        // Running out shows exactly one message, titled "Arming expired".
        QCOMPARE(f.Titles(), QStringList{"Arming expired"});
    }

    // ---- timed release ------------------------------------------------------------------
    // Not read, busy (during the read), ready, and after a Set (read back, ready again).
    void timedReleaseStates() {
        TaskFixture f;
        frmTimedRelease w(f.objects);
        const QStringList names{"txtTimedRelease", "optEnable0", "optEnable1",       "cmdRead",
                                "cmdWrite",        "cmdExit",    "cmdProgressCancel"};
        QCOMPARE(Controls(w, names),
                 QString("txtTimedRelease- optEnable0- optEnable1- cmdRead+ cmdWrite- cmdExit+"));
        QString busy;
        // The first snapshot taken during the Read click is the busy state.
        f.clock.onProcessEvents = [&] {
            if (busy.isEmpty())
                busy = Controls(w, names);
        };
        f.Unit(UnitText::TimedRelease);
        // Queued in the order the read sends its frames: the 'r' frame, then the 'U' frame, each
        // answered with two bytes.
        f.Reply(Frame('r', {0x20, 0x00, 0x00, 0x02}), Bytes({0x00, 0x2D}));
        f.Reply(Frame('U', {0x00, 0x00, 0x00, 0x02}), Bytes({0x00, 0x1E}));
        w.findChild<QPushButton*>("cmdRead")->click();
        QCOMPARE(busy, QString("txtTimedRelease- optEnable0- optEnable1- cmdRead- cmdWrite- "
                               "cmdProgressCancel+"));
        const QString ready =
            "txtTimedRelease+ optEnable0+ optEnable1+ cmdRead+ cmdWrite+ cmdExit+";
        QCOMPARE(Controls(w, names), ready);
        // The two replies come out as 1.5 in the hours box and 1.0 as the time left.
        QCOMPARE(w.findChild<QLineEdit*>("txtTimedRelease")->text(), QString("1.5"));
        QCOMPARE(w.findChild<QLabel*>("lblTimeLeft")->text(), QString("1.0"));
        QVERIFY(w.findChild<QAbstractButton*>("optEnable0")->isChecked());

        // After a Set the unit is read back: what it holds is shown and can be set again.
        f.Reply(Frame('w', {0x20, 0x00, 0x00, 0x02}), "?");
        f.Reply(Frame('r', {0x20, 0x00, 0x00, 0x02}), Bytes({0x01, 0x71}));
        f.Reply(Frame('U', {0x00, 0x00, 0x00, 0x02}), Bytes({0x01, 0x71}));
        // The three replies above answer the Set: the 'w' frame gets "?", then the read-back gets
        // the 'r' and 'U' replies. The hours box then shows what the read-back found.
        w.findChild<QLineEdit*>("txtTimedRelease")->setText("12.3");
        w.findChild<QPushButton*>("cmdWrite")->click();
        QCOMPARE(Controls(w, names), ready);
        QCOMPARE(w.findChild<QLineEdit*>("txtTimedRelease")->text(), QString("12.3"));
        QCOMPARE(w.findChild<QLabel*>("staTimedReleasePanel1")->text(),
                 QString("Timed release written, verified."));
        // Neither the read nor the Set raised a message.
        QVERIFY(f.Titles().isEmpty());
    }

    // A click in the hours box selects the whole value.
    void timedReleaseClickSelectsTheHours() {
        TaskFixture f;
        frmTimedRelease w(f.objects);
        // Ready opens the box without running a read.
        w.SetState(TimedReleaseView::State::Ready);
        auto* box = w.findChild<QLineEdit*>("txtTimedRelease");
        box->setText("12.3");
        // Clears the selection that setText may leave, so a selection can only come from the
        // click.
        box->deselect();
        QTest::mouseClick(box, Qt::LeftButton);
        // Retries until it times out, so a selection applied after the click returns still passes.
        QTRY_COMPARE(box->selectedText(), QString("12.3"));
    }

    // ---- battery life -------------------------------------------------------------------
    // Idle, pinging and measuring as the operator sees them; Cancel answers in both busy
    // states.
    void battLifeStates() {
        TaskFixture f;
        // One ping and temperature 2; the radio button for 2 must still be checked when the run
        // ends.
        f.settings.setBattLifePings(1);
        f.settings.setBattLifeTemperature(2);
        frmBattLife w(f.objects);
        const QStringList names{"optTemperature0", "optTemperature1", "optTemperature2",
                                "optTemperature3", "cmdGetLife",      "cmdSettings",
                                "cmdBack",         "cmdCancel"};
        const QString idle = "optTemperature0+ optTemperature1+ optTemperature2+ "
                             "optTemperature3+ cmdGetLife+ cmdSettings+ cmdBack+";
        QCOMPARE(Controls(w, names), idle);
        QMap<QString, QString> seen;
        auto* status = w.findChild<QLabel*>("staBattLifePanel1");
        // Keeps the first snapshot for each status text, so every phase the status label shows
        // gets its own state.
        f.clock.onProcessEvents = [&] {
            if (!seen.contains(status->text()))
                seen[status->text()] = Controls(w, names);
        };
        f.Unit(UnitText::TestMode);
        // The reply to the voltage frame; the same reply gives "12 hours" in the advice test.
        f.Reply(Frame('v', {0x00, 0x00, 0x00, 0x01, 0x00}), Bytes({0x80}));
        w.findChild<QPushButton*>("cmdGetLife")->click();
        const QString closed = "optTemperature0- optTemperature1- optTemperature2- "
                               "optTemperature3- cmdGetLife- cmdSettings- ";
        // While pinging, Back is shown but closed and only Cancel answers.
        QCOMPARE(seen.value("Pinging the Transponder. Please wait..."),
                 closed + "cmdBack- cmdCancel+");
        // While measuring, Back is hidden, so it drops out of the string, and Cancel still
        // answers.
        QCOMPARE(seen.value("Measuring the Battery Voltage."), closed + "cmdCancel+");
        QCOMPARE(Controls(w, names), idle);
        QVERIFY(w.findChild<QAbstractButton*>("optTemperature2")->isChecked());
    }

    // The advice: red and large below the threshold, blue above, the logo when it is off.
    void battLifeAdvice_data() {
        QTest::addColumn<bool>("advice");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("style");
        // The same reading of 12 hours is below a threshold of 15, so the red, larger warning is
        // shown.
        QTest::newRow("12 hours, threshold 15") << true << 15 << "CHARGE BATTERY!"
                                                << "color: rgb(255, 0, 0); font-size: 24pt;";
        // Above a threshold of 5 it gives the blue, smaller text.
        QTest::newRow("12 hours, threshold 5") << true << 5 << "NO NEED TO CHARGE BATTERY"
                                               << "color: rgb(0, 0, 255); font-size: 18pt;";
        // With the advice off, the warning is hidden and the logo shows instead.
        QTest::newRow("advice off") << false << 15 << ""
                                    << "";
    }
    void battLifeAdvice() {
        QFETCH(bool, advice);
        QFETCH(int, threshold);
        QFETCH(QString, warning);
        QFETCH(QString, style);
        TaskFixture f;
        f.settings.setBattLifePings(0);
        f.settings.setBattLifeTemperature(2);
        f.settings.setBattLifeAdvice(advice);
        f.settings.setBattChargeThreshold(int16_t(threshold));
        frmBattLife w(f.objects);
        f.Unit(UnitText::TestMode);
        f.Reply(Frame('v', {0x00, 0x00, 0x00, 0x01, 0x00}), Bytes({0x80}));
        QVERIFY(w.sequence().GetLife());
        QCOMPARE(w.findChild<QLabel*>("lblLifeLeft")->text(), QString("12 hours"));
        auto* label = w.findChild<QLabel*>("lblWarning");
        // A hidden label counts as empty text, so the "advice off" row compares an empty string.
        QCOMPARE(label->isVisibleTo(&w) ? label->text() : QString(), warning);
        QCOMPARE(w.findChild<QLabel*>("imgLogo")->isVisibleTo(&w), !advice);
        if (!style.isEmpty()) {
            // Both shown warnings also carry a white background.
            QVERIFY(label->styleSheet().contains("background-color: rgb(255, 255, 255)"));
            QVERIFY2(label->styleSheet().contains(style), qPrintable(label->styleSheet()));
        }
    }

    // The threshold is taken only from 0 to 999; OK closes only on a valid one.
    void battLifeSettingsThreshold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        // The three accepted rows are 15 and the two ends of the range; every refused row leaves
        // the stored 10.
        QTest::newRow("15") << "15" << true << 15;
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("999") << "999" << true << 999;
        // 1000 is one past the top of the range.
        QTest::newRow("1000") << "1000" << false << 10;
        QTest::newRow("negative") << "-1" << false << 10;
        // "l5" starts with a lower-case L, not a digit.
        QTest::newRow("not a number") << "l5" << false << 10;
        QTest::newRow("empty") << "" << false << 10;
    }
    void battLifeSettingsThreshold() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        TaskFixture f;
        // Starting at 10 makes a refused entry show up as an unchanged 10.
        f.settings.setBattChargeThreshold(10);
        frmBattLifeSettings w;
        QCOMPARE(w.findChild<QLineEdit*>("txtThreshold")->text(), QString("10"));
        w.findChild<QLineEdit*>("txtThreshold")->setText(text);
        w.findChild<QPushButton*>("cmdOK")->click();
        // result() is Accepted only when OK closed the dialog.
        QCOMPARE(w.result() == QDialog::Accepted, accepted);
        QCOMPARE(int(f.settings.BattChargeThreshold()), stored);
    }

    // The warning box is stored at once; Cancel puts both settings back.
    void battLifeSettingsCancel() {
        TaskFixture f;
        f.settings.setBattChargeThreshold(10);
        f.settings.setBattLifeAdvice(false);
        frmBattLifeSettings w;
        // The check box stores the advice at once, before OK or Cancel.
        w.findChild<QCheckBox*>("chkWarning")->click();
        QVERIFY(f.settings.BattLifeAdvice());
        w.findChild<QLineEdit*>("txtThreshold")->setText("20");
        f.settings.setBattChargeThreshold(20); // as when the box is left
        w.findChild<QPushButton*>("cmdCancel")->click();
        QVERIFY(!f.settings.BattLifeAdvice());
        // Cancel brings back the values from when the window opened: advice off and threshold 10.
        QCOMPARE(int(f.settings.BattChargeThreshold()), 10);
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // ---- general settings ---------------------------------------------------------------
    // Each control's tip, by firmware, and the command address tip in the spanwave scheme.
    void genSettingsToolTips_data() {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("spanwave");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tip");
        const QString channelTip =
            "Left 1 or 2 digits = Address Code (1-63). Right 2 digits = Channel (00-14)";
        // Firmware 152 gives the address-with-channel entry; firmware 50 gives the plain address
        // list.
        QTest::newRow("address with channel code") << 152 << false << "txtAddress" << channelTip;
        QTest::newRow("address alone") << 50 << false << "cboAddress"
                                       << "Address (1 - 63)";
        // In the spanwave scheme the tip keeps a leading and trailing space, and the comparison is
        // exact.
        QTest::newRow("spanwave command address")
            << 400 << true << "txtAddress"
            << " Left 2 digits = Address Code (1-15) and (33-47). Right 2 digits = Channel "
               "(01-14) ";
        QTest::newRow("gain, quick page") << 400 << true << "cboGain1"
                                          << "Select Receiver Gain";
        QTest::newRow("power level") << 400 << false << "cboPowerLevel0"
                                     << "Select Power Level";
        QTest::newRow("identity") << 152 << false << "cboIdentity"
                                  << "Select Transponder's Transducer configuration";
        QTest::newRow("TAT") << 152 << false << "cboGenTAT"
                             << "Turn-Around-Time (62.5 - 875.0mSec)";
        QTest::newRow("pulse width") << 152 << false << "txtPulseWidth"
                                     << "Reply Pulse Width (4.0 - 10.0mSec)";
        QTest::newRow("block") << 152 << false << "cboBlock"
                               << "Blocking Period (0.5 - 5.0Secs)";
        QTest::newRow("relay-on time") << 152 << false << "txtRelayOnTime"
                                       << "Relay-On Time (0.5 - 66.5 Seconds)";
        QTest::newRow("variable TAT") << 152 << false << "cboVariableTAT"
                                      << "Select Variable Turn-Around-Time (TAT), in mSec";
    }
    void genSettingsToolTips() {
        QFETCH(int, firmware);
        QFETCH(bool, spanwave);
        QFETCH(QString, control);
        QFETCH(QString, tip);
        TaskFixture f;
        NullMainView mainView;
        MainSequence main(mainView, f.objects);
        f.objects.firmware.setFWVersion(int16_t(firmware));
        // The same two scheme values that the preset test uses.
        if (spanwave) {
            f.objects.spanwave.setNavScheme(4);
            f.objects.spanwave.setSpanwaveType(1);
        }
        frmGenSettings w(f.objects, main, false);
        QCOMPARE(w.findChild<QWidget*>(control)->toolTip(), tip);
    }

    // The gain steps and the variable TAT range come with the firmware the read finds.
    void genSettingsListsFollowTheFirmware() {
        TaskFixture f;
        NullMainView mainView;
        MainSequence main(mainView, f.objects);
        frmGenSettings w(f.objects, main, false);
        // Collects a list's entries in order, so a whole list compares in one step.
        auto items = [&w](const char* name) {
            auto* box = w.findChild<QComboBox*>(name);
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        QCOMPARE(items("cboGain0"), (QStringList{"Very Low", "Low", "Medium", "High"}));
        f.Unit("Vers9.00F"); // 442: two-step gain, variable TAT up to 125 ms
        // Read fetches the unit text set just above and refills the lists for that firmware.
        w.sequence().Read();
        QCOMPARE(items("cboGain0"), (QStringList{"Low", "High"}));
        QCOMPARE(items("cboGain1"), (QStringList{"Low", "High"}));
        // Only the last entry is checked, as the top of the variable TAT range.
        QCOMPARE(items("cboVariableTAT").last(), QString("125.0"));
        f.Unit("Vers4.13P"); // 300: four-step gain
        w.sequence().Read();
        QCOMPARE(items("cboGain0"), (QStringList{"Very Low", "Low", "Medium", "High"}));
        QCOMPARE(items("cboVariableTAT").last(), QString("30.0"));
    }

    // cmdQuickSet matches the presets again: after an edit the highlight follows the values.
    void quickSetMatchesThePresetsAgain() {
        TaskFixture f;
        NullMainView mainView;
        MainSequence main(mainView, f.objects);
        f.objects.firmware.setFWVersion(400);
        f.objects.spanwave.setNavScheme(4);
        f.objects.spanwave.setSpanwaveType(1);
        frmGenSettings w(f.objects, main, false);
        // Clicking preset 5 sets the preset index to 5 and makes its button bold.
        auto* b2 = w.findChild<QPushButton*>("cmdQuick5");
        b2->click();
        QCOMPARE(w.sequence().PresetIndex(), int16_t(5));
        QVERIFY(b2->font().bold());

        w.ShowPage(frmGenSettings::Page::Advanced);
        // Changes only the TAT away from preset 5's values.
        f.objects.generalEdit.setTAT(250.0f); // B2 but for the TAT: no preset
        w.sequence().Entered(4);
        // Entering the value alone does not match the presets again; the index keeps 5.
        QCOMPARE(w.sequence().PresetIndex(), int16_t(5));
        // cmdQuickSet matches again: nothing fits, so the index becomes 0, the bold goes, and the
        // quick page picGeneral1 is shown.
        w.findChild<QPushButton*>("cmdQuickSet")->click();
        QCOMPARE(w.sequence().PresetIndex(), int16_t(0));
        QVERIFY(!b2->font().bold());
        QCOMPARE(w.findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("picGeneral1"));

        w.ShowPage(frmGenSettings::Page::Advanced);
        // 375 brings the values back to preset 5, so the next cmdQuickSet finds 5 and makes its
        // button bold again.
        f.objects.generalEdit.setTAT(375.0f);
        w.sequence().Entered(4);
        w.findChild<QPushButton*>("cmdQuickSet")->click();
        QCOMPARE(w.sequence().PresetIndex(), int16_t(5));
        QVERIFY(b2->font().bold());
    }
};

VUZ_TEST_MAIN(TstTaskWindows)
#include "tst_taskwindows.moc"
