/*
 * Drives the unit configuration window end to end against the bench simulator through SimLink,
 * which each test builds first and checks is ready. Each test writes a configuration file into a
 * temporary directory and builds frmUnitConfig from a fresh frmMain's sequence and objects, in
 * Save, Compare or Apply mode. It then calls Start and reads the window's table, labels and
 * LastResult. The simulator's received frames show what was sent: Writes counts the write frames,
 * and clearing the list first confines a check to one step. The prompter fake stands in for
 * message boxes and the file dialog.
 */
#include "production/ConfigFile.h"
#include "sim/BenchSimulator.h"
#include "support/CliProcess.h"
#include "support/SimLink.h"
#include "ui/frmMain.h"
#include "ui/frmUnitConfig.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The unit configuration window against the bench simulator: save, compare, apply with its
// read-back marks, and a Cancel between two writes.
class TstUnitConfigSim : public QObject {
    Q_OBJECT

    static QString Cell(frmUnitConfig& w, int row, int column) {
        // As the tests below read the table, column 1 holds the field name, 2 the unit's value, 3
        // the file's value and 4 the mark; a cell with no item reads as an empty string.
        const QTableWidgetItem* item = w.findChild<QTableWidget*>("tblFields")->item(row, column);
        return item ? item->text() : QString();
    }
    static int Rows(frmUnitConfig& w) {
        return w.findChild<QTableWidget*>("tblFields")->rowCount();
    }
    static int Writes(SimLink& link) {
        int n = 0;
        for (const QByteArray& f : link.simulator().receivedFrames())
            n += f.startsWith("!W") || f.startsWith("!F");
        return n;
    }
    static QString File(QTemporaryDir& dir, const QByteArray& groups) {
        const QString path = dir.filePath("c.json");
        WriteTestFile(path,
                      R"({"format": "vuzedurivez-configuration", "version": 1, )" + groups + "}");
        return path;
    }

private slots:
    // Save writes what it read; the table shows it.
    void save() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        QTemporaryDir dir;
        frmUnitConfig w(main.sequence(), main, main.objects(), frmUnitConfig::Mode::Save);
        w.Start(dir.filePath("saved.json"));
        QCOMPARE(w.LastResult(), Result::Ok);
        const ConfigFileRead read = ConfigFile::ReadFile(dir.filePath("saved.json"));
        QVERIFY2(read.ok(), qPrintable(read.Lines("saved").join('\n')));
        // 250 is the simulator's tat, the same value compareThenApply sees in the unit column.
        QCOMPARE(read.config.Section("general")->Find("tat")->value.toDouble(), 250.0);
        QVERIFY(Rows(w) >= 6);
        // Saving only reads, so no write frame goes out.
        QCOMPARE(Writes(link), 0);
        QVERIFY(!w.findChild<QPushButton*>("cmdApply")->isVisible());
    }

    // Compare marks what differs; Apply writes it, reads back and marks it verified; Apply
    // is offered only while something differs.
    void compareThenApply() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        QTemporaryDir dir;
        const QString path = File(dir, R"("general": {"tat": 375, "gain": "high"},
                                          "navigation": {"hpr-channel": "B05"})");
        frmUnitConfig w(main.sequence(), main, main.objects(), frmUnitConfig::Mode::Apply);
        w.show();
        w.Start(path);
        // Three fields from two groups: gain and tat under general, then hpr-channel, in that row
        // order.
        QCOMPARE(Rows(w), 3);
        QCOMPARE(Cell(w, 0, 1), QString("gain"));
        // The file's gain equals the unit's, so it is marked Same and is not among the rows Apply
        // writes.
        QCOMPARE(Cell(w, 0, 4), QString("Same"));
        QCOMPARE(Cell(w, 1, 1), QString("tat"));
        QCOMPARE(Cell(w, 1, 2), QString("250"));
        QCOMPARE(Cell(w, 1, 3), QString("375"));
        QCOMPARE(Cell(w, 1, 4), QString("Differs"));
        QCOMPARE(Cell(w, 2, 4), QString("Differs"));
        // Start in Apply mode only compares; nothing is written until Apply is clicked.
        QCOMPARE(Writes(link), 0);
        auto* apply = w.findChild<QPushButton*>("cmdApply");
        QVERIFY(apply->isEnabled());

        apply->click();
        QCOMPARE(w.LastResult(), Result::Ok);
        QCOMPARE(Cell(w, 1, 4), QString("Written, verified"));
        QCOMPARE(Cell(w, 2, 4), QString("Written, verified"));
        // After the read-back, the unit column holds the file's value.
        QCOMPARE(Cell(w, 2, 2), QString("B05"));
        QVERIFY(Writes(link) > 0);
        // With nothing left differing, Apply is disabled again.
        QVERIFY(!apply->isEnabled());
        // A successful apply raises no message box.
        QVERIFY(link.prompter().messages().isEmpty());
    }

    // Cancel while the first group is written: that write ends as it would, the next group is
    // not written, everything is read back, and the rows say what the unit holds.
    void cancelBetweenWrites() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        QTemporaryDir dir;
        const QString path = File(dir, R"("general": {"tat": 375},
                                          "navigation": {"hpr-channel": "B05"})");
        frmUnitConfig w(main.sequence(), main, main.objects(), frmUnitConfig::Mode::Apply);
        w.show();
        w.Start(path);
        // ApplyNow runs until the apply ends, so the cancel has to come from a timer served while
        // it waits. The timer polls lblStep every 5 ms and clicks Cancel once; the flag stops a
        // second click.
        QTimer watch;
        bool cancelled = false;
        connect(&watch, &QTimer::timeout, &w, [&] {
            if (!cancelled && w.findChild<QLabel*>("lblStep")->text().contains("Write general")) {
                cancelled = true;
                w.findChild<QPushButton*>("cmdCancel")->click();
            }
        });
        watch.start(5);
        // Frames from Start's compare are cleared, so the checks below cover only the apply.
        link.simulator().clearReceivedFrames();
        w.ApplyNow();
        QVERIFY(cancelled);
        QCOMPARE(w.LastResult(), Result::Cancelled);
        // No frame after the clear may start with !F, although Writes below still finds at least
        // one write frame.
        for (const QByteArray& f : link.simulator().receivedFrames())
            QVERIFY2(!f.startsWith("!F"), f.constData());
        QCOMPARE(Cell(w, 1, 1), QString("hpr-channel"));
        // hpr-channel was not written, so the read-back shows the unit's own B03 and the row is
        // NOT verified, while tat was written before the cancel took effect.
        QCOMPARE(Cell(w, 1, 2), QString("B03"));
        QCOMPARE(Cell(w, 1, 4), QString("NOT verified"));
        QCOMPARE(Cell(w, 0, 2), QString("375"));
        QCOMPARE(Cell(w, 0, 4), QString("Written, verified"));
        QVERIFY(Writes(link) > 0);
        QVERIFY(w.findChild<QLabel*>("lblStatus")->text().contains("Cancelled"));
    }

    // A refused file says where and why, and nothing is sent.
    void refusedFile() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        QTemporaryDir dir;
        // tat needs a number, so validation refuses the string value before any frame is sent.
        const QString path = File(dir, R"("general": {"tat": "fast"})");
        link.simulator().clearReceivedFrames();
        frmUnitConfig w(main.sequence(), main, main.objects(), frmUnitConfig::Mode::Compare);
        w.Start(path);
        QCOMPARE(w.LastResult(), Result::ValidationShown);
        QVERIFY(link.simulator().receivedFrames().isEmpty());
        QCOMPARE(link.prompter().messages().size(), 1);
        QVERIFY2(link.prompter().messages().first().text.contains("line 1, column"),
                 qPrintable(link.prompter().messages().first().text));
        QVERIFY(link.prompter().messages().first().text.contains("tat needs a number"));
    }

    // The menu asks for the file through the program's own file dialog.
    void menuAsksThroughTheProgramsDialog() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain main;
        QTemporaryDir dir;
        const QString path = File(dir, R"("general": {"tat": "fast"})");
        link.simulator().clearReceivedFrames();
        // The queued name answers the program's file dialog in place of a user.
        link.prompter().queueFileName(path);
        QTimer closer;
        // The window runs modally, so this timer closes it once it is not busy, which lets trigger
        // return.
        QObject::connect(&closer, &QTimer::timeout, [] {
            auto* w = qobject_cast<frmUnitConfig*>(QApplication::activeModalWidget());
            if (w && !w->Busy())
                w->close();
        });
        closer.start(50);
        QAction* compare = main.findChild<QAction*>("mnuCompareConfig");
        QVERIFY(compare);
        // Enabled by hand, since a disabled action ignores trigger.
        compare->setEnabled(true);
        compare->trigger();
        // The refused file stops the menu path just as it stops Start: one message and no frames.
        QVERIFY(link.simulator().receivedFrames().isEmpty());
        QCOMPARE(link.prompter().messages().size(), 1);
        QVERIFY2(link.prompter().messages().first().text.contains("tat needs a number"),
                 qPrintable(link.prompter().messages().first().text));
    }
};

VUZ_TEST_MAIN(TstUnitConfigSim)
#include "tst_unitconfig_sim.moc"
