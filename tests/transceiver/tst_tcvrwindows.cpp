// The transceiver windows offscreen: what they show from the settings at opening, what their
// controls store, and the checks that send nothing.

#include "support/FakeServices.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/QtRangePlot.h"
#include "transceiver/RangeLog.h"
#include "transceiver/frmCommands.h"
#include "transceiver/frmCommands2.h"
#include "transceiver/frmTransceiver.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// Settings shared by every window test: a transponder-to-transponder test on channel 12 with TAT
// index 1, a repeat of 5, range wait 5, metres at 1500 m/s, address 1 and ICF channel 3. The
// opening values checked below come from these, such as channel 12, HPR400 and address text 0103.
struct Fixture : FakeServices {
    ProgramObjects objects;
    Fixture() {
        settings.setIsPKBTcvrTest(true);
        settings.setTcvrPKBChannel(12);
        settings.setTargetTAT(1);
        settings.setRepeatTcvrTime(5);
        settings.setTargetTpdrRangeWait(5);
        settings.setDisplayMetres(true);
        settings.setSpeedOfSound(1500.0f);
        settings.setAddressCode(1);
        settings.setICFChannel(3);
    }
    // Titles of every message the fake prompter was given, in order, so a test can compare the
    // whole sequence.
    QStringList titles() const {
        QStringList out;
        for (const auto& m : prompter.messages())
            out << m.title;
        return out;
    }
};
} // namespace

class tst_tcvrwindows : public QObject {
    Q_OBJECT

private slots:
    void transceiverWindowShowsTheSettings();
    void transceiverOpeningMends_data();
    void transceiverOpeningMends();
    void channelChoiceSetsItsTAT();
    void unitsFollowTheRangeOption();
    void startWithoutDataFileSendsNothing();
    void invalidDataByteSendsNothing();
    void commandWindowsCarryTheirButtons();
    void addressIsCheckedAsItIsLeft();
    void rangeLogAsCsv();
    void labelsShowNoStrayMarks();
};

// The channel list holds 99 entries for channels 1 to 99. The quorvat list uses the same names as
// QuorvatChanText, so index 16 is MF14. With valid settings the window opens without any message.
void tst_tcvrwindows::transceiverWindowShowsTheSettings() {
    Fixture f;
    frmTransceiver w(f.objects);
    QCOMPARE(w.windowTitle(), QStringLiteral("Transponder-to-Transponder Test Mode"));
    QCOMPARE(w.findChild<QComboBox*>("cboPKBChannel")->currentText(), QStringLiteral("12"));
    QCOMPARE(w.findChild<QComboBox*>("cboPKBChannel")->count(), 99);
    QCOMPARE(w.findChild<QComboBox*>("cboTAT")->currentText(), QStringLiteral("HPR400"));
    QCOMPARE(w.findChild<QComboBox*>("cboQuorvatRx")->itemText(16), QStringLiteral("MF14"));
    QVERIFY(w.findChild<QRadioButton*>("optTestType1")->isChecked());
    // Test type 1 leaves the quorvat channel frame disabled.
    QVERIFY(!w.findChild<QWidget*>("fraQuorvatChannel")->isEnabled());
    QCOMPARE(w.findChild<QLineEdit*>("txtRangeWait")->text(), QStringLiteral("5"));
    QCOMPARE(w.findChild<QLabel*>("staTcvr")->text(), QStringLiteral("Stopped"));
    QVERIFY(w.findChild<QPushButton*>("cmdStart")->isEnabled());
    QVERIFY(f.prompter.messages().isEmpty());
}

// Each row spoils one setting: TAT 16 is one past the list, and a repeat of 11 and channel 0 are
// out of range.
void tst_tcvrwindows::transceiverOpeningMends_data() {
    QTest::addColumn<int>("tat");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("TAT 16") << 16 << 5 << 12 << QStringList{"Turn-Around-Time Invalid"};
    QTest::newRow("repeat 11") << 1 << 11 << 12 << QStringList{"Invalid Interrogation Repeat Rate"};
    QTest::newRow("channel 0") << 1 << 5 << 0 << QStringList{"Channel Invalid"};
}

void tst_tcvrwindows::transceiverOpeningMends() {
    QFETCH(int, tat);
    QFETCH(int, repeat);
    QFETCH(int, channel);
    QFETCH(QStringList, titles);
    Fixture f;
    f.settings.setTargetTAT(tat);
    f.settings.setRepeatTcvrTime(int16_t(repeat));
    f.settings.setTcvrPKBChannel(int16_t(channel));
    frmTransceiver w(f.objects);
    // There is exactly one message per spoiled setting, and the settings are rewritten to valid
    // values as the window opens.
    QCOMPARE(f.titles(), titles);
    QVERIFY(f.settings.TargetTAT() >= 0 && f.settings.TargetTAT() < 16);
    QVERIFY(f.settings.TcvrPKBChannel() >= 1);
    if (repeat != 5)
        QCOMPARE(f.settings.RepeatTcvrTime(), int16_t(1)); // RepeatDefault, as it always was
}

// setCurrentIndex does not emit activated, so each step sets the index and then emits the signal
// by hand, as an operator's choice would. Combo index i is channel i + 1. Channel 5 puts the TAT
// back to index 0, in both the combo and the settings, matching TATCombo(5) = 0. For channel 66,
// whose TATCombo is 16, the TAT chosen beforehand is kept.
void tst_tcvrwindows::channelChoiceSetsItsTAT() {
    Fixture f;
    frmTransceiver w(f.objects);
    auto* channel = w.findChild<QComboBox*>("cboPKBChannel");
    auto* tat = w.findChild<QComboBox*>("cboTAT");
    tat->setCurrentIndex(7);
    // The setting is kept in step with the combo, so the later check shows that the window changed
    // it.
    f.settings.setTargetTAT(7);
    channel->setCurrentIndex(4); // 5: a single digit
    emit channel->activated(4);
    QCOMPARE(f.settings.TcvrPKBChannel(), int16_t(5));
    QCOMPARE(tat->currentIndex(), 0);
    QCOMPARE(f.settings.TargetTAT(), 0);
    channel->setCurrentIndex(65); // 66: the TAT stays the operator's
    tat->setCurrentIndex(9);
    f.settings.setTargetTAT(9);
    emit channel->activated(65);
    QCOMPARE(f.settings.TargetTAT(), 9);
}

void tst_tcvrwindows::unitsFollowTheRangeOption() {
    Fixture f;
    frmTransceiver w(f.objects);
    QCOMPARE(w.findChild<QLabel*>("lblTextRangeUnits")->text(), QStringLiteral("metres"));
    // Choosing the two-way option switches the units to mSec and stores DisplayMetres as false at
    // once.
    w.findChild<QRadioButton*>("optRange1")->setChecked(true);
    QCOMPARE(w.findChild<QLabel*>("lblTextRangeUnits")->text(), QStringLiteral("mSec"));
    QVERIFY(!f.settings.DisplayMetres());
}

void tst_tcvrwindows::startWithoutDataFileSendsNothing() {
    Fixture f;
    QTemporaryDir empty;
    // The application path is an empty directory, so the data file cannot be found.
    f.settings.setAppPath(empty.path());
    f.settings.setTcvrFile(QStringLiteral("NONE.TXT"));
    frmTransceiver w(f.objects);
    w.findChild<QPushButton*>("cmdStart")->click();
    QVERIFY(f.titles().contains(QStringLiteral("Channel Data not found")));
    // Nothing reached the transponder port, and the window stays ready for another start.
    QVERIFY(f.tpdrPort.written().isEmpty());
    QVERIFY(w.findChild<QPushButton*>("cmdStart")->isEnabled());
    QCOMPARE(w.findChild<QLabel*>("staTcvr")->text(), QStringLiteral("Stopped"));
}

void tst_tcvrwindows::invalidDataByteSendsNothing() {
    Fixture f;
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("TCVR.TXT")));
    QVERIFY(data.open(QIODevice::WriteOnly));
    // Channel 12 takes 12 data bytes and the last one here is ZZ. The file is therefore refused
    // with a single message before anything is sent.
    data.write("12,00,08,20,7B,00,08,AD,83,00,0A,72,ZZ,\n");
    data.close();
    f.settings.setAppPath(dir.path());
    f.settings.setTcvrFile(QStringLiteral("TCVR.TXT"));
    frmTransceiver w(f.objects);
    w.findChild<QPushButton*>("cmdStart")->click();
    QCOMPARE(f.titles(), QStringList{"Invalid Data Byte"});
    QCOMPARE(f.prompter.messages()[0].text,
             QStringLiteral("At least one Data Byte extracted from file is invalid"));
    QVERIFY(f.tpdrPort.written().isEmpty());
}

// The basic window has buttons 0 to 6 plus the extended button. The extended window has buttons 2
// to 17 and no channel choice. The address field shows address 1 and channel 3 composed as 0103.
void tst_tcvrwindows::commandWindowsCarryTheirButtons() {
    Fixture f;
    frmCommands w(f.objects);
    QCOMPARE(w.windowTitle(), QStringLiteral("Transponder Commands & Interrogations"));
    for (int i = 0; i <= 6; ++i)
        QVERIFY2(w.findChild<QPushButton*>(QStringLiteral("cmdStart%1").arg(i)),
                 qPrintable(QString::number(i)));
    QVERIFY(!w.findChild<QPushButton*>("cmdStart7"));
    QVERIFY(w.findChild<QPushButton*>("cmdExtended"));
    QCOMPARE(w.findChild<QLineEdit*>("txtAddress")->text(), QStringLiteral("0103"));
    QCOMPARE(w.findChild<QLineEdit*>("txtAddress")->toolTip(), clsCommands::FullAddressToolTip());
    QCOMPARE(w.findChild<QComboBox*>("cboChannel")->currentText(), QStringLiteral("12"));
    frmCommands2 x(f.objects);
    QCOMPARE(x.windowTitle(), QStringLiteral("Transponder Commands & Interrogations - Extended"));
    for (int i = 2; i <= 17; ++i)
        QVERIFY(x.findChild<QPushButton*>(QStringLiteral("cmdStart%1").arg(i)));
    QVERIFY(!x.findChild<QPushButton*>("cmdStart0"));
    QVERIFY(!x.findChild<QComboBox*>("cboChannel"));
}

void tst_tcvrwindows::addressIsCheckedAsItIsLeft() {
    Fixture f;
    frmCommands2 w(f.objects);
    w.show();
    // The window is shown and activated so that focus changes inside it take effect offscreen.
    QApplication::setActiveWindow(&w);
    auto* address = w.findChild<QLineEdit*>("txtAddress");
    // Leaving for another command button, as a click on it would.
    auto* other = w.findChild<QPushButton*>("cmdStart7");
    // Moves focus to the other button and also sends the focus-out event directly. It then runs
    // pending events, so any handler queued by the event has finished before the settings are
    // read.
    auto leave = [&] {
        other->setFocus(Qt::TabFocusReason);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(address, &out);
        QCoreApplication::processEvents();
    };
    address->setText(QStringLiteral("6415")); // channel 15: refused, nothing stored
    leave();
    // The refused text leaves both stored values as the fixture set them.
    QCOMPARE(f.settings.AddressCode(), int16_t(1));
    QCOMPARE(f.settings.ICFChannel(), int16_t(3));
    address->setText(QStringLiteral("514"));
    leave();
    // '514' splits into address 5 and channel 14, and neither text raised a message.
    QCOMPARE(f.settings.AddressCode(), int16_t(5));
    QCOMPARE(f.settings.ICFChannel(), int16_t(14));
    QVERIFY(f.prompter.messages().isEmpty());
}

void tst_tcvrwindows::rangeLogAsCsv() {
    QTemporaryDir dir;
    // An entry that gave no range leaves count, two-way time, range and units empty in its row.
    RangeLogEntry silent;
    silent.time = QStringLiteral("12:00:00");
    silent.channel = QStringLiteral("Interrogation MF3 / Reply CRF");
    silent.alternative = 1;
    silent.result = QStringLiteral("Trying different channel");
    RangeLogEntry e;
    e.time = QStringLiteral("12:00:01");
    e.channel = QStringLiteral("Interrogation MF3 / Reply CRF");
    e.alternative = 2;
    e.result = QStringLiteral("1-way Range = 705.0 metres");
    e.ranged = true;
    e.counted = true;
    e.count = 25000;
    e.twoWayMs = 1000.0f;
    e.range = 705.0f;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    QString error;
    // The unit text holds a comma, so it is quoted in the file. The time is written in UTC in ISO
    // form with milliseconds.
    const CsvSubject subject{"SN, 7", "V2.05F", "5130-123-05-1", "Transponder-to-Transponder Test",
                             QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC)};
    QVERIFY(RangeLog::Save({silent, e}, subject, path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file has header lines, a blank line, the column row and then one row per entry. The
    // two-way time has two decimals and the range one.
    QCOMPARE(f.readAll(),
             QByteArray("Unit,\"SN, 7\"\nFirmware,V2.05F\nType,5130-123-05-1\n"
                        "Test,Transponder-to-Transponder Test\nTime,2026-12-13T12:00:00.000Z\n\n"
                        "Time,Channel,Alternative,Count,TwoWayMs,Range,Units,Result\n"
                        "12:00:00,Interrogation MF3 / Reply CRF,1,,,,,Trying different channel\n"
                        "12:00:01,Interrogation MF3 / Reply CRF,2,25000,1000.00,705.0,metres,"
                        "1-way Range = 705.0 metres\n"));
    // A path under a missing directory fails and fills in the error text.
    QVERIFY(
        !RangeLog::Save({e}, subject, dir.filePath(QStringLiteral("no/such/dir/r.csv")), &error));
    QVERIFY(!error.isEmpty());
    // One ranged entry adds one point to the plot.
    QtRangePlot plot;
    plot.Add(e);
    QCOMPARE(plot.PointCount(), 1);
}

// A "&" in a label is a mnemonic for its box, never shown; the reply lamp is a lamp, not a
// letter.
void tst_tcvrwindows::labelsShowNoStrayMarks() {
    // All three windows are built against the same fixture.
    Fixture f;
    frmCommands commands(f.objects);
    frmCommands2 extended(f.objects);
    frmTransceiver transceiver(f.objects);
    for (QWidget* w : {static_cast<QWidget*>(&commands), static_cast<QWidget*>(&extended),
                       static_cast<QWidget*>(&transceiver)}) {
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text().contains(QLatin1Char('&')))
                QVERIFY2(label->buddy(), qPrintable(w->objectName() + ": " + label->text()));
    }
    // The reply lamp in both command windows shows a picture and no text.
    for (QWidget* w : {static_cast<QWidget*>(&commands), static_cast<QWidget*>(&extended)}) {
        auto* lamp = w->findChild<QLabel*>(QStringLiteral("imgInactive"));
        QVERIFY(lamp);
        QCOMPARE(lamp->text(), QString());
        QVERIFY(!lamp->pixmap().isNull());
    }
    // found keeps the result for the last label with this text, and it is true only if that
    // label's buddy is the range wait field.
    auto* wait = commands.findChild<QLineEdit*>(QStringLiteral("txtRangeWait"));
    bool found = false;
    for (QLabel* label : commands.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Range &Wait"))
            found = label->buddy() == wait;
    QVERIFY(found);
}

VUZ_TEST_MAIN(tst_tcvrwindows)
#include "tst_tcvrwindows.moc"
