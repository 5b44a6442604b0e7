// The engineering windows on the offscreen platform against a scripted unit: the calibration
// window through its five states with the real password window, the check window's values
// and verdict colours, and the tank test window's rows, its count check and its record.

#include "support/FakeServices.h"
#include "tasks/ProgramObjects.h"
#include "testbench/frmCalPassword.h"
#include "testbench/frmCalSelectors.h"
#include "testbench/frmCheckSelCal.h"
#include "testbench/frmKTXTankTest.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A unit that acknowledges every write and calibrate frame, answers the firmware read with
// the spanwave firmware, the selector reads with `table1` / `table2`, and other reads with
// zeros (the spanwave block with a tone block).
struct Unit {
    // Replies to an 'R' read at address 0xA0: byte 3 equal to 0x02 selects table2, any other value
    // table1. Both start equal, and checkWindowValuesAndVerdicts replaces table2 to get a FAIL on
    // selector 2 only.
    QByteArray table1 = QByteArray::fromHex("102840587088a0b8d0e8");
    QByteArray table2 = QByteArray::fromHex("102840587088a0b8d0e8");

    // A frame is '!', a letter, three bytes, a count at byte 5, then any payload. A frame that is
    // not well formed or has an unknown letter gets std::nullopt instead of a reply.
    std::optional<QByteArray> operator()(const QByteArray& w) const {
        if (w.size() < 6 || w.at(0) != '!')
            return std::nullopt;
        const char letter = w.at(1);
        const int count = quint8(w.at(5));
        int length = 6 + count;
        if (letter == 'C' || letter == 'I')
            length = 6;
        else if (letter == 'F')
            length = 7;
        if (w.size() != length)
            return std::nullopt;
        switch (letter) {
        case 'C':
        case 'W':
        case 'w':
        case 'F':
            // "?" is the acknowledgement the windows take as success;
            // refusedPositionShowsThePartialNote answers "X" to make one calibrate frame fail.
            return QByteArray("?");
        case 'V':
            // The firmware reply is cut to the count asked for; a count longer than the string
            // returns the whole string.
            return QByteArray("Vers2.05F").left(count);
        case 'R':
            if (quint8(w.at(2)) == 0xA0)
                return quint8(w.at(3)) == 0x02 ? table2 : table1;
            // Every other 'R' address gets count bytes, each 0x40, whatever the address.
            return QByteArray(count, '\x40');
        case 'r':
            // The 'r' read always gets this same fixed 20-byte block, whatever count was asked.
            return QByteArray::fromHex("00C800CB000B02C8FFFFFFFF0007E069FFFFFFFF");
        default:
            return std::nullopt;
        }
    }
};

// Each test builds its own fixture, so settings, port and prompter start fresh and no state passes
// between tests.
struct Fixture : FakeServices {
    Unit unit;
    Fixture() {
        settings.Defaults();
        // The typed password is checked against these default hashes. With them the tests expect
        // "brine" to pass and "BRINE" to be refused.
        settings.DefaultAccessHashes();
        // No pause between commands, so a ten-position calibration runs through its clicks without
        // waiting.
        settings.setDelayBetweenCmds(0.0f);
        settings.setTpdrTelemWait(1.0f);
        // The responder captures this fixture, so the fixture must outlive any use of the port. A
        // test can replace the responder and still fall back to unit.
        tpdrPort.responder = [this](const QByteArray& w) { return unit(w); };
        tpdrPort.responderDelay = 0.01;
    }
    QList<QByteArray> frames() const {
        // The port sees each byte as its own write; the frames are cut at each "!".
        QList<QByteArray> out;
        // For example, "!C....!W..." splits into "", "C....", "W..."; the empty piece before the
        // first '!' is dropped and '!' is put back on each frame.
        for (const QByteArray& part : tpdrPort.written().split('!'))
            if (!part.isEmpty())
                out << QByteArray("!") + part;
        return out;
    }
};

// Returns null after a warning that names the control, so the log shows which object name was not
// found before any dereference.
template <typename T> T* child(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// Needs both visible within the window (the window's own state is ignored) and enabled; a control
// that is shown but disabled counts as not shown.
bool Shown(QWidget& w, const char* name) {
    QWidget* c = child<QWidget>(w, name);
    return c && c->isVisibleTo(&w) && c->isEnabled();
}

// Reads a status label's text; the label must exist, since the pointer is used directly.
QString Panel2(QWidget& w, const char* name) {
    return child<QLabel>(w, name)->text();
}

// The password window as the operator would fill it in.
void TypePassword(frmCalSelectors& w, const QString& text) {
    // Replaces the window's password hook with the real frmCalPassword parented to the window,
    // filled and clicked as an operator would. The lambda holds w by reference, so the window must
    // outlive any Start click.
    w.ShowPasswordWindow = [&w, text] {
        frmCalPassword password(&w);
        child<QLineEdit>(password, "txtPassword")->setText(text);
        child<QPushButton>(password, "cmdPassword")->click();
    };
}

} // namespace

class tst_EngineeringWindows : public QObject {
    Q_OBJECT
private slots:
    // Walks idle, adjust, ready to calibrate, ten calibrate steps and complete, checking which
    // controls each state shows or enables.
    void calibrationWindowStates() {
        Fixture fx;
        frmCalSelectors w;
        w.show();
        TypePassword(w, "brine");
        // Idle.
        QVERIFY(Shown(w, "cmdStart"));
        QVERIFY(!child<QWidget>(w, "cmdCalibrate")->isVisibleTo(&w));
        QVERIFY(!child<QWidget>(w, "cmdOK")->isEnabled());
        QVERIFY(!child<QWidget>(w, "lblComplete")->isVisibleTo(&w));
        QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"), QString("Stopped"));

        child<QPushButton>(w, "cmdStart")->click();
        // Adjust.
        QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"), QString("Please adjust Channel Selectors"));
        QVERIFY(Shown(w, "cmdOK") && Shown(w, "cmdAbort"));
        QVERIFY(!child<QWidget>(w, "cmdCalibrate")->isEnabled());
        QVERIFY(!child<QWidget>(w, "cmdBack")->isVisibleTo(&w));
        // The selector being adjusted is marked with the "fieldColour" property, not with a
        // stylesheet read back.
        QCOMPARE(child<QLabel>(w, "lblSelector0")->property("fieldColour").toString(),
                 QString("yellow"));
        QCOMPARE(child<QPushButton>(w, "cmdCalibrate")->text(), QString("&Calibrate 00"));

        for (int16_t p = 0; p < 10; ++p) {
            child<QPushButton>(w, "cmdOK")->click();
            QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"), QString("Calibrate when ready"));
            QVERIFY(Shown(w, "cmdCalibrate"));
            QVERIFY(!child<QWidget>(w, "cmdOK")->isEnabled());
            child<QPushButton>(w, "cmdCalibrate")->click();
            if (p < 9) {
                QCOMPARE(child<QLabel>(w, "lblSelector1")->text(), QString::number(p + 1));
                QCOMPARE(w.DialLines()[2].to, SelectorCalibration::DialPointer(0, p + 1).to);
                QCOMPARE(w.DialLines()[3].from,
                         SelectorCalibration::DialPointer(0, p + 1).from + QPoint(3120, 0));
            }
        }
        QCOMPARE(child<QPushButton>(w, "cmdCalibrate")->text(), QString("&Calibrate 9 9"));
        // Complete.
        QVERIFY(child<QWidget>(w, "lblComplete")->isVisibleTo(&w));
        QVERIFY(!child<QWidget>(w, "lblSelector0")->isVisibleTo(&w));
        QVERIFY(!child<QWidget>(w, "cmdOK")->isVisibleTo(&w));
        QVERIFY(Shown(w, "cmdStart") && Shown(w, "cmdCheckCal") && Shown(w, "cmdBack"));
        QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"), QString("Calibration complete"));
        // Exactly one frame per position and no reads. In the last one, byte 4 carries the
        // position (9) and the count is 0, giving a six-byte frame.
        QCOMPARE(fx.frames().size(), 10);
        QCOMPARE(fx.frames().last(), QByteArray("!C\x00\x00\x09\x00", 6));
        QVERIFY(fx.prompter.messages().isEmpty());
    }

    // The password differs only in case and is refused before anything reaches the port, leaving
    // the window idle.
    void wrongPasswordInTheWindow() {
        Fixture fx;
        frmCalSelectors w;
        w.show();
        TypePassword(w, "BRINE");
        child<QPushButton>(w, "cmdStart")->click();
        QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"),
                 QString("Invalid password. Cannot continue."));
        QVERIFY(Shown(w, "cmdStart"));
        QVERIFY(!child<QWidget>(w, "cmdOK")->isEnabled());
        QVERIFY(fx.tpdrPort.written().isEmpty());
    }

    void refusedPositionShowsThePartialNote() {
        Fixture fx;
        // Only the calibrate frame for position 2 (byte 4) gets "X"; every other frame goes to the
        // normal unit.
        fx.tpdrPort.responder = [&fx](const QByteArray& w) -> std::optional<QByteArray> {
            if (w.size() == 6 && w.at(1) == 'C' && w.at(4) == 2)
                return QByteArray("X");
            return fx.unit(w);
        };
        frmCalSelectors w;
        w.show();
        TypePassword(w, "brine");
        child<QPushButton>(w, "cmdStart")->click();
        // Three rounds: positions 0 and 1 are acknowledged and position 2 is refused, so the note
        // reports 0 to 1 as stored.
        for (int i = 0; i < 3; ++i) {
            child<QPushButton>(w, "cmdOK")->click();
            child<QPushButton>(w, "cmdCalibrate")->click();
        }
        QCOMPARE(Panel2(w, "staCalChanSelectorPanel2"), QString("Calibration procedure failed."));
        // The failure raises exactly one message, and the window returns to a state where Start
        // and Back work.
        QCOMPARE(fx.prompter.messages().size(), 1);
        QCOMPARE(fx.prompter.messages().first().text,
                 QString("Transponder returned an unexpected reply."));
        QVERIFY(child<QLabel>(w, "lblPartial")->isVisibleTo(&w));
        QVERIFY(child<QLabel>(w, "lblPartial")->text().contains("Positions 0 to 1 were stored"));
        // The window is usable again.
        QVERIFY(Shown(w, "cmdStart") && Shown(w, "cmdBack"));
    }

    // The check window reads both tables and shows each byte in uppercase hex with no leading zero
    // (table2's 0x05 shows as "5"). One failing selector turns the overall result red.
    void checkWindowValuesAndVerdicts() {
        Fixture fx;
        fx.unit.table2 = QByteArray::fromHex("00051530405060708090"); // 5 to 0x15 is 16
        fx.unit.table2[4] = char(0x3F);                               // 0x30 to 0x3F is 15
        frmCheckSelCal w;
        w.show();
        QVERIFY(!child<QWidget>(w, "lblResult")->isVisibleTo(&w));
        child<QPushButton>(w, "cmdStart")->click();
        QCOMPARE(Panel2(w, "staCheckCalPanel2"), QString("Calibration Check complete"));
        QCOMPARE(child<QLabel>(w, "lblSelector1_0")->text(), QString("10"));
        QCOMPARE(child<QLabel>(w, "lblSelector1_9")->text(), QString("E8"));
        QCOMPARE(child<QLabel>(w, "lblSelector2_1")->text(), QString("5"));
        QCOMPARE(child<QLabel>(w, "lblResult1")->text(), QString("PASS"));
        QCOMPARE(child<QLabel>(w, "lblResult1")->property("fieldColour").toString(),
                 QString("yellow"));
        QCOMPARE(child<QLabel>(w, "lblResult2")->text(), QString("FAIL"));
        QCOMPARE(child<QLabel>(w, "lblResult")->property("fieldColour").toString(), QString("red"));
        QVERIFY(child<QLabel>(w, "lblSelector1_0")->font().bold());
        // Two frames in all, one table read per selector.
        QCOMPARE(fx.frames().size(), 2);
    }

    // A long text in the first status panel must not widen the window.
    void checkWindowKeepsItsWidth() {
        Fixture fx;
        frmCheckSelCal w;
        w.show();
        // Waits for exposure so that width() holds the laid-out width and not a pre-show size.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int before = w.width();
        child<QPushButton>(w, "cmdStart")->click();
        QCOMPARE(Panel2(w, "staCheckCalPanel2"), QString("Calibration Check complete"));
        QVERIFY(!child<QLabel>(w, "staCheckCalPanel1")->text().isEmpty());
        // Lets pending layout requests run before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), before);
    }

    // The tank window with a stored interrogation count of 0, then a refused and an accepted
    // count, one run of SL 5, the CSV record, and the close question.
    void tankWindowRowsCountAndRecord() {
        Fixture fx;
        fx.settings.setKTXNumOfInts(0);
        ProgramObjects objects;
        frmKTXTankTest w(objects);
        w.show();
        // An invalid stored count opens as 1.
        QCOMPARE(child<QLineEdit>(w, "txtNumOfInterrogations")->text(), QString("1"));
        QCOMPARE(child<QLabel>(w, "lblTAT")->text(), QString("125.0"));
        QCOMPARE(child<QPushButton>(w, "cmdResetKTX")->text(), QString("&Configure for HPR 01"));
        QCOMPARE(child<QLabel>(w, "lblSL_Test5")->text(), QString("34000 Hz"));
        QCOMPARE(child<QLabel>(w, "lblSL_Written5")->text(), QString("26882 Hz"));
        QCOMPARE(child<QLabel>(w, "lblSL_Written0")->text(), QString("30120 Hz"));
        QCOMPARE(child<QLabel>(w, "lblRxSens_Gain0")->text(), QString("Low"));
        QCOMPARE(child<QLabel>(w, "lblSL_Power2")->text(), QString("High + Ext Pwr"));
        QCOMPARE(Panel2(w, "staKTXPanel2"), QString("Dormant"));

        // 100001 is one over the accepted maximum; the refusal titles one message and nothing is
        // sent to the unit.
        child<QLineEdit>(w, "txtNumOfInterrogations")->setText("100001");
        child<QPushButton>(w, "cmdSL_Go0")->click();
        QCOMPARE(fx.prompter.messages().size(), 1);
        QCOMPARE(fx.prompter.messages().first().title, QString("Invalid Number of Interrogations"));
        QVERIFY(fx.tpdrPort.written().isEmpty());

        child<QLineEdit>(w, "txtNumOfInterrogations")->setText("100000");
        child<QPushButton>(w, "cmdSL_Go5")->click();
        // An accepted run also stores the count in the settings.
        QCOMPARE(fx.settings.KTXNumOfInts(), 100000);
        // A finished row is shown through the "highlight" and "done" properties. After the run,
        // Exit is enabled and Cancel is not.
        QCOMPARE(child<QLabel>(w, "lblSL_Power5")->property("highlight").toBool(), true);
        QCOMPARE(child<QPushButton>(w, "cmdSL_Go5")->property("done").toBool(), true);
        QVERIFY(child<QPushButton>(w, "cmdExit")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "cmdCancel")->isEnabled());
        const QString log = child<QPlainTextEdit>(w, "txtLog")->toPlainText();
        QVERIFY2(log.contains("SL 5: , 26882 Hz written, power High  OK"), qPrintable(log));
        // The log also holds the frames sent, as spaced hex bytes.
        QVERIFY2(log.contains("21 57 E0 00 0A 01 FF"), qPrintable(log));

        // The record as CSV, where the operator chose.
        QTemporaryDir dir;
        const QString csv = dir.filePath("tank.csv");
        // The prompter hands this path to the save dialog, so the file lands in the temporary
        // directory, which is removed with dir.
        fx.prompter.queueFileName(csv);
        child<QPushButton>(w, "cmdSaveLog")->click();
        QFile saved(csv);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The unit, its firmware, the test and its time head the file, then the table.
        const QList<QByteArray> lines = saved.readAll().split('\n');
        // value() returns an empty array past the end, so a short file fails the check instead of
        // crashing.
        QVERIFY2(lines.value(0).startsWith("Unit,"), lines.value(0).constData());
        QCOMPARE(lines.value(3), QByteArray("Test,KTX Tank Test\r"));
        QVERIFY2(lines.value(4).startsWith("Time,20"), lines.value(4).constData());
        QCOMPARE(lines.value(5), QByteArray("\r"));
        QCOMPARE(lines.value(6), QByteArray("Time,Step,Result,Frames\r"));
        QVERIFY2(lines.value(7).contains(",\"Preparation\",\"OK\",\"21 57 E0 00 03 02 0C 20; "),
                 lines.value(7).constData());

        // Exit offers the restore; No closes and writes nothing more.
        const int before = fx.frames().size();
        // The queued No answers the restore question that closing asks.
        fx.prompter.queueAnswer(MsgResult::No);
        // The close box asks as Exit does, once.
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(fx.prompter.messages().last().title, QString("Restore Transponder Settings"));
        // Counts every restore question, to prove the close box and Exit do not both ask.
        int asked = 0;
        for (const auto& m : fx.prompter.messages())
            asked += m.title == QLatin1String("Restore Transponder Settings");
        QCOMPARE(asked, 1);
        QCOMPARE(fx.frames().size(), before);
    }
};

VUZ_TEST_MAIN(tst_EngineeringWindows)
#include "tst_engineeringwindows.moc"
