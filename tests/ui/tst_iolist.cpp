/*
 * Tests the engineering command/reply list window by feeding it commands and replies directly
 * through IO_Command and IO_Reply and reading back its lines. Each test opens a ServicesScope or
 * FakeServices first, because the window makes itself the program's trace sink when built and
 * clears that sink again when it closes. The table-driven test encodes each call as a prefixed
 * string, so one list can mix commands and replies in order. Later tests cover the line cap and
 * the Clear button's enabling. The last one checks that a shared TraceLog keeps the lines and
 * their send times across windows for Copy and Save.
 */
#include "core/Services.h"
#include "support/FakeServices.h"
#include "ui/frmIOlist.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The command/reply list: one line per exchange, initialise commands skipped by default,
// at most 499 lines, and the program-wide switch that tells the senders it is open.
class TstIOlist : public QObject {
    Q_OBJECT

    static QPushButton* Button(frmIOlist& w, const char* name) {
        // The lookup is by object name and gives null when no QPushButton child has that name, so
        // the names used by the tests must match the window's.
        return w.findChild<QPushButton*>(name);
    }

private slots:
    void opensAndClosesTheSwitch() {
        ServicesScope scope;
        // The switch is reset first, so the check after construction proves that the constructor
        // sets it and that it is not left over from an earlier test.
        IOListActive = false;
        auto* w = new frmIOlist;
        QVERIFY(IOListActive);
        // The window registers itself as the trace sink, so commands and replies sent anywhere
        // through services() reach it.
        QCOMPARE(services().trace, static_cast<TraceSink*>(w));
        QCOMPARE(w->windowTitle(), QString("Engineering Mode Beacon Command/Reply List"));
        QSignalSpy unloaded(w, &frmIOlist::unloaded);
        // Closing through the button, before any delete, must already clear both the switch and
        // the sink and emit unloaded.
        Button(*w, "cmdClose")->click();
        QVERIFY(!IOListActive);
        QVERIFY(services().trace == nullptr);
        QCOMPARE(unloaded.count(), 1);
        delete w;
        // Deleting the window after it has closed must not emit unloaded a second time, so the
        // count stays at 1.
        QCOMPARE(unloaded.count(), 1);
    }

    void linesFromTraces_data() {
        QTest::addColumn<bool>("showInit");
        QTest::addColumn<QStringList>("calls"); // "C:" command, "R:" reply
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("command and reply join")
            << false << QStringList{"C:!V|A0|00|00|09|", "R:Rx  <Vers2.05F>"}
            << QStringList{"!V|A0|00|00|09|  >>  Rx  <Vers2.05F>"};
        QTest::newRow("unanswered command stands alone")
            << false << QStringList{"C:!R|E0", "C:!R|E1", "R:Rx # Reply Timeout # "}
            << QStringList{"!R|E0", "!R|E1  >>  Rx # Reply Timeout # "};
        QTest::newRow("reply without command")
            << false << QStringList{"R:Rx  <?>"} << QStringList{"  >>  Rx  <?>"};
        QTest::newRow("initialise skipped, reply on its own line")
            << false << QStringList{"C:!I|00|00|00|00|", "R:Rx  <?>"}
            << QStringList{"  >>  Rx  <?>"};
        // The skipped initialise neither adds a line nor ends the pending "!V|A0" line, so the
        // later reply still joins that command.
        QTest::newRow("skipped initialise leaves earlier command waiting")
            << false << QStringList{"C:!V|A0", "C:!I|00|00|00|00|", "R:Rx  <x>"}
            << QStringList{"!V|A0  >>  Rx  <x>"};
        // The empty command adds no line of its own, and its reply is appended to the previous
        // exchange's line, giving two "  >>  " joins on one line.
        QTest::newRow("a listen's reply joins its exchange's line")
            << false << QStringList{"C:!T|00|0C", "R:Rx  <?>", "C:", "R:Rx  <61 A8>"}
            << QStringList{"!T|00|0C  >>  Rx  <?>  >>  Rx  <61 A8>"};
        QTest::newRow("initialise shown after toggle")
            << true << QStringList{"C:!I|00|00|00|00|", "C:!V|A0", "R:Rx  <x>"}
            << QStringList{"!I|00|00|00|00|", "!V|A0  >>  Rx  <x>"};
    }
    void linesFromTraces() {
        QFETCH(bool, showInit);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, expected);
        ServicesScope scope;
        frmIOlist w;
        // One click turns skipping off, as initToggleCaption shows.
        if (showInit)
            Button(w, "cmdInit")->click();
        for (const QString& call : calls) {
            // mid(2) strips the two-character prefix, so "C:!V|A0" sends "!V|A0".
            if (call.startsWith("C:"))
                w.IO_Command(call.mid(2));
            else
                w.IO_Reply(call.mid(2));
        }
        QCOMPARE(w.lines(), expected);
    }

    void initToggleCaption() {
        ServicesScope scope;
        frmIOlist w;
        QPushButton* cmdInit = Button(w, "cmdInit");
        QVERIFY(w.skipInitialiseCommands());
        // By default skipping is on and the caption reads "Skip Initialize Cmds". Each click flips
        // both the state and the caption.
        QCOMPARE(cmdInit->text(), QString("Skip Initialize Cmds"));
        cmdInit->click();
        QVERIFY(!w.skipInitialiseCommands());
        QCOMPARE(cmdInit->text(), QString("Display Init Cmds"));
        cmdInit->click();
        QCOMPARE(cmdInit->text(), QString("Skip Initialize Cmds"));
    }

    void keepsAtMost499Lines() {
        ServicesScope scope;
        frmIOlist w;
        // 500 unanswered commands make 500 separate lines, one more than MaxLines, so only the
        // oldest, "!R|1", is dropped.
        for (int i = 1; i <= 500; ++i)
            w.IO_Command(QString("!R|%1").arg(i));
        const QStringList lines = w.lines();
        QCOMPARE(lines.size(), frmIOlist::MaxLines);
        QCOMPARE(lines.first(), QString("!R|2"));
        QCOMPARE(lines.last(), QString("!R|500"));
        // A reply joins the newest line and does not push another line out.
        w.IO_Reply("Rx  <?>");
        QCOMPARE(w.lines().size(), frmIOlist::MaxLines);
        QCOMPARE(w.lines().last(), QString("!R|500  >>  Rx  <?>"));
    }

    void clearEmptiesAndDisables() {
        ServicesScope scope;
        frmIOlist w;
        QPushButton* cmdClear = Button(w, "cmdClear");
        // Clear is disabled while the list is empty and follows whether any line exists. A reply
        // on its own also makes a line and re-enables the button.
        QVERIFY(!cmdClear->isEnabled());
        w.IO_Command("!V|A0");
        QVERIFY(cmdClear->isEnabled());
        cmdClear->click();
        QVERIFY(w.lines().isEmpty());
        QVERIFY(!cmdClear->isEnabled());
        w.IO_Reply("Rx  <?>");
        QVERIFY(cmdClear->isEnabled());
    }

    // The lines outlive the window (leaving engineering mode closes it); each has the time its
    // command went out; Copy and Save give them whole, with their times.
    void linesKeptWithTimesCopiedAndSaved() {
        FakeServices fakes;
        QTime now(10, 20, 30, 250);
        // The log takes a clock function, and capturing now by reference lets the test move time
        // between calls.
        TraceLog log([&] { return now; });
        {
            // Handing the window the shared log keeps the lines in the log, so they survive this
            // window's destruction.
            frmIOlist w(nullptr, &log);
            w.IO_Command("!V|A0|00|00|09|");
            // The reply comes 500 ms later, yet the line shows 10:20:30.250, the time its command
            // went out.
            now = now.addMSecs(500);
            w.IO_Reply("Rx  <Vers2.05F, ready>");
            w.close();
        }
        // Closing clears the switch even though the log still holds the lines.
        QVERIFY(!IOListActive);
        frmIOlist again(nullptr, &log);
        const QStringList joined{"!V|A0|00|00|09|  >>  Rx  <Vers2.05F, ready>"};
        QCOMPARE(again.lines(), joined);
        auto* list = again.findChild<QTreeWidget*>("lstIO");
        QCOMPARE(list->topLevelItem(0)->text(0), QString("10:20:30.250"));
        // ElideNone keeps a long joined line shown whole, without being cut with an ellipsis.
        QCOMPARE(list->textElideMode(), Qt::ElideNone);

        Button(again, "cmdCopy")->click();
        // Copy writes each line as its time, a tab, the text and a newline.
        QCOMPARE(QApplication::clipboard()->text(), "10:20:30.250\t" + joined[0] + "\n");

        QTemporaryDir dir;
        const QString path = dir.filePath("TRACE.CSV");
        // The fake prompter answers the save dialog with this path. unexpected() stays empty only
        // if no other prompt was raised.
        fakes.prompter.queueFileName(path);
        Button(again, "cmdSave")->click();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The CSV has a header row and quotes the text field, which here contains a comma
        // ("Vers2.05F, ready").
        QCOMPARE(saved.readAll(),
                 QByteArray("time,line\n10:20:30.250,\"") + joined[0].toUtf8() + "\"\n");
        QVERIFY(fakes.prompter.unexpected().isEmpty());
    }
};

VUZ_TEST_MAIN(TstIOlist)
#include "tst_iolist.moc"
