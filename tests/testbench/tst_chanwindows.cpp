// The channel-test windows offscreen: the list editor's file menu and OK and Cancel (with the
// unsaved edits kept when the saved file is compared), the test window's controls when idle,
// and the preview's lines.

#include "config/clsSettings.h"
#include "support/FakeServices.h"
#include "tasks/ProgramObjects.h"
#include "testbench/ChannelList.h"
#include "testbench/frmChanPreview.h"
#include "testbench/frmChanSelect.h"
#include "testbench/frmChanTest.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Copies out the list the channelTest object holds now.
QVector<int16_t> List(const ProgramObjects& o) {
    QVector<int16_t> list;
    o.channelTest.TestChanArrayRead(list);
    return list;
}

} // namespace

class tst_ChanWindows : public QObject {
    Q_OBJECT
private slots:
    void saveThenOkKeepsUnsavedEdits();
    void openTidiesAndCancelPutsBack();
    void openSaysWhatWasLeftOut_data();
    void openSaysWhatWasLeftOut();
    void fileMenuRefusals();
    void testWindowIdle();
    void testWindowSaysWhyARateIsRefused();
    void testWindowSummaryHasUnits_data();
    void testWindowSummaryHasUnits();
    void previewLines();
};

// Save asks for the file name first and the title second, the same order the answers are queued
// in; a title holding '=' is kept.
void tst_ChanWindows::saveThenOkKeepsUnsavedEdits() {
    FakeServices services;
    QTemporaryDir dir;
    services.settings.setTestChanType(1);
    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1, 12});
    ChanSelect editor(objects);
    editor.Open();
    const QString path = dir.filePath(QStringLiteral("BENCH.DAT"));
    services.prompter.queueFileName(path);
    services.prompter.queueInput(QStringLiteral("Tank = 3"));
    QVERIFY(editor.Save());
    QCOMPARE(services.settings.TestChanFilename(), path);
    QCOMPARE(services.settings.TestTitle(), QStringLiteral("Tank = 3"));

    // Unchanged: OK asks nothing.
    editor.Ok();
    QVERIFY(services.prompter.messages().isEmpty());

    // An edit not saved: OK asks, and No keeps the edit rather than the file's list.
    editor.Delete(1);
    services.prompter.queueAnswer(MsgResult::No);
    editor.Ok();
    QCOMPARE(services.prompter.messages().size(), qsizetype(1));
    QCOMPARE(services.prompter.messages().first().text,
             QStringLiteral("Do you wish to save Test Channel setup?"));
    QCOMPARE(List(objects), QVector<int16_t>{1});
    QVERIFY(services.prompter.unexpected().isEmpty());
}

// The file holds 0, 5, 5, 7, so opening it gives {5, 7} and one message about the two lines
// dropped.
void tst_ChanWindows::openTidiesAndCancelPutsBack() {
    FakeServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HAND.dat"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ChanType=1\r\n0\r\n5\r\n5\r\n7\r\n");
    f.close();
    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1});
    services.settings.setTestChanType(1);
    frmChanSelect window(objects);
    services.prompter.queueFileName(path);
    // OpenFile writes the tidied list into the objects at once, before OK is pressed.
    QVERIFY(window.logic().OpenFile());
    QCOMPARE(List(objects), (QVector<int16_t>{5, 7}));
    QCOMPARE(services.prompter.messages().size(), qsizetype(1)); // two lines left out
    QVERIFY(services.prompter.messages().first().text.startsWith(QStringLiteral("2 channel")));
    auto* right = window.findChild<QListWidget*>(QStringLiteral("lstTestChannels"));
    QVERIFY(right);
    window.findChild<QPushButton*>(QStringLiteral("cmdSort"))->click();
    QCOMPARE(right->count(), 2);
    // The label shows only the file name, not the directory.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblChanFile"))->text(),
             QStringLiteral("HAND.dat"));

    window.findChild<QPushButton*>(QStringLiteral("cmdClear"))->click();
    QCOMPARE(right->count(), 0);
    window.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    // Cancel puts back the list held before the window opened, {1}, undoing both the open and the
    // clear.
    QCOMPARE(List(objects), QVector<int16_t>{1});
}

// Each row gives the file bytes, the list left after opening and the parts that must appear in
// order in one message.
void tst_ChanWindows::openSaysWhatWasLeftOut_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<int16_t>>("list");
    QTest::addColumn<QStringList>("said"); // in the one message, in order
    QTest::newRow("a line holding 200") << QByteArray("ChanType=1\r\n5\r\n200\r\n7\r\n")
                                        << QVector<int16_t>{5, 7} << QStringList{"1 line(s)"};
    // No line is a channel, so the list becomes {-1} and the message also says there is no channel
    // to test.
    QTest::newRow("garbage") << QByteArray("this is not\na channel list\n") << QVector<int16_t>{-1}
                             << QStringList{"2 line(s)", "No channel to test"};
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\x00\x00\x00\xff",
                                          11)
                            << QVector<int16_t>{-1} << QStringList{"1 line(s)", "No channel"};
    // The repeat 5 is dropped by tidying and the 200 is skipped by the reader; the channel count
    // comes before the line count.
    QTest::newRow("mixed: a repeat, a 200") << QByteArray("5\n5\n200\n") << QVector<int16_t>{5}
                                            << QStringList{"1 channel line(s)", "1 line(s)"};
}

void tst_ChanWindows::openSaysWhatWasLeftOut() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<int16_t>, list);
    QFETCH(QStringList, said);
    FakeServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ODD.DAT"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    services.settings.setTestChanType(1);
    services.settings.setTestTitle(QStringLiteral("Last file's title"));
    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1});
    ChanSelect editor(objects);
    editor.Open();
    services.prompter.queueFileName(path);
    QVERIFY(editor.OpenFile());
    QCOMPARE(List(objects), list);
    QCOMPARE(services.prompter.messages().size(), qsizetype(1));
    const QString text = services.prompter.messages().first().text;
    qsizetype at = 0;
    // Each search starts where the last part was found, which enforces the order.
    for (const QString& part : said) {
        at = text.indexOf(part, at);
        QVERIFY2(at >= 0, qPrintable(text));
    }
    // None of these files names a title: the last file's title is not carried over.
    QCOMPARE(services.settings.TestTitle(), QString());
}

// The three refusals must come in this order: wrong extension, missing file, read-only file.
void tst_ChanWindows::fileMenuRefusals() {
    FakeServices services;
    QTemporaryDir dir;
    services.settings.setTestChanType(1);
    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1});
    ChanSelect editor(objects);
    editor.Open();
    services.prompter.queueFileName(dir.filePath(QStringLiteral("LIST.TXT")));
    QVERIFY(!editor.OpenFile());
    services.prompter.queueFileName(dir.filePath(QStringLiteral("NONE.DAT")));
    QVERIFY(!editor.OpenFile());
    // A file marked read-only is refused before anything is asked.
    const QString locked = dir.filePath(QStringLiteral("LOCKED.DAT"));
    QFile f(locked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));
    services.prompter.queueFileName(locked);
    // Only a file name is queued, no title, so the read-only file is refused before the title is
    // asked.
    QVERIFY(!editor.Save());
    QStringList seen;
    for (const auto& m : services.prompter.messages())
        seen << m.title + QLatin1String(": ") + m.text;
    QCOMPARE(seen, (QStringList{"Invalid Filename: Filename extension must be DAT.",
                                "Cannot find file: File doesn't exist.",
                                "Read-Only File: Cannot overwright a Read-Only file."}));
}

// The inner scope destroys the first window before the second is built with other settings.
void tst_ChanWindows::testWindowIdle() {
    FakeServices services;
    ProgramObjects objects;
    services.settings.setToneboxDepthTest(true);
    {
        frmChanTest window(objects);
        QCOMPARE(window.windowTitle(), QStringLiteral("Channel Testing - Depth"));
        // An empty list: nothing to start.
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->isEnabled());
        // When idle, Stop is off and Cancel is hidden.
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdStop"))->isEnabled());
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isHidden());
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("lblTAT_14")));
    }
    services.settings.setToneboxDepthTest(false);
    objects.channelTest.TestChanArrayWrite({1});
    frmChanTest window(objects);
    QCOMPARE(window.windowTitle(), QStringLiteral("Channel Testing - Range"));
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->isEnabled());
    QCOMPARE(
        window.findChild<QLineEdit*>(QStringLiteral("txtRate"))->toolTip(),
        QStringLiteral("Tonebox Interrogation Rate (0 - 3600 Seconds) - 0 = fast as possible"));
    // An idle test allows the window to close.
    QVERIFY(window.test().CloseAllowed());
}

// The window is shown and made active so that focus really moves; the rate is checked when focus
// leaves the field.
void tst_ChanWindows::testWindowSaysWhyARateIsRefused() {
    FakeServices services;
    services.settings.setToneboxInterrogationRate(1);
    ProgramObjects objects;
    objects.channelTest.TestChanArrayWrite({1});
    frmChanTest window(objects);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* rate = window.findChild<QLineEdit*>(QStringLiteral("txtRate"));
    rate->setFocus();
    QTRY_VERIFY(rate->hasFocus());
    rate->setText(QStringLiteral("5000"));
    window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->setFocus();
    // After refusing 5000, which is above 3600, focus returns to the rate field, the setting stays
    // 1, the text goes back to "1" and one message explains why.
    QTRY_VERIFY(rate->hasFocus());
    QCOMPARE(services.settings.ToneboxInterrogationRate(), int16_t(1));
    QCOMPARE(services.prompter.messages().size(), qsizetype(1));
    QCOMPARE(services.prompter.messages().first().text,
             QStringLiteral("The Interrogation Rate is 0 to 3600 seconds (0 = as fast as "
                            "possible): \"5000\" was not taken."));
    QCOMPARE(rate->text(), QStringLiteral("1"));
}

// The summary's columns 4 and 5 carry the unit: metres only when depth is tested and shown, ms
// otherwise.
void tst_ChanWindows::testWindowSummaryHasUnits_data() {
    QTest::addColumn<bool>("depth");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("unit");
    QTest::newRow("range") << false << true << "(ms)";
    QTest::newRow("depth in metres") << true << true << "(m)";
    QTest::newRow("depth as a delay") << true << false << "(ms)";
}

void tst_ChanWindows::testWindowSummaryHasUnits() {
    QFETCH(bool, depth);
    QFETCH(bool, display);
    QFETCH(QString, unit);
    FakeServices services;
    services.settings.setToneboxDepthTest(depth);
    services.settings.setDisplayDepth(display);
    ProgramObjects objects;
    frmChanTest window(objects);
    auto* summary = window.findChild<QTableWidget*>(QStringLiteral("tblSummary"));
    QVERIFY(summary);
    QCOMPARE(summary->horizontalHeaderItem(4)->text(), QStringLiteral("Mean ") + unit);
    QCOMPARE(summary->horizontalHeaderItem(5)->text(), QStringLiteral("Spread ") + unit);
}

// A three-character number field, with 12 shown as "B12" and 7 padded as "  7", is followed by
// three spaces and the name, "Unknown" for 11.
void tst_ChanWindows::previewLines() {
    QCOMPARE(frmChanPreview::PreviewLine(12, 5), QStringLiteral("B12   HPR400"));
    QCOMPARE(frmChanPreview::PreviewLine(7, 11), QStringLiteral("  7   Unknown"));
}

VUZ_TEST_MAIN(tst_ChanWindows)
#include "tst_chanwindows.moc"
