/*
 * Drives SessionLog with a fixed clock passed to its constructor, so each line's time stamp and
 * the day file it lands in can be predicted, and compares the in-memory lines, the listener's
 * panel and the day's file. Text from a unit is escaped before logging, line breaks are joined
 * with " / ", files older than the kept number of days are pruned, and a log whose folder cannot
 * be made keeps its lines in memory and reports the error. LoggedPrompter and ProgramSession are
 * checked for logging every prompt with its answer while never writing what was typed into an
 * input box.
 */
#include "app/ProgramSession.h"
#include "core/LoggedPrompter.h"
#include "core/Services.h"
#include "core/SessionLog.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The session log: its lines, its daily files and how long they are kept, and the prompts it
// records.
class TstSessionLog : public QObject {
    Q_OBJECT

    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // What a unit sends reaches the log as the console shows it: control bytes written out,
    // never raw; and the log is the owner's to read.
    void unitTextIsEscapedAndTheFileIsTheOwnersOnly_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("logged");
        // The ESC and BEL bytes, which a terminal would act on, must appear as \xNN text.
        QTest::newRow("escape sequence") << QStringLiteral("V2.05\x1b[2J\x1b]0;owned\x07")
                                         << QStringLiteral("V2.05\\x1b[2J\\x1b]0;owned\\x07");
        // NUL is added through QChar(0) because a string literal would end at it.
        QTest::newRow("NUL and DEL") << QStringLiteral("A") + QChar(0) + QStringLiteral("B\x7f")
                                     << QStringLiteral("A\\x00B\\x7f");
        // U+009B is a C1 control; it becomes one escape, \x9b.
        QTest::newRow("C1") << QStringLiteral("x\u009by") << QStringLiteral("x\\x9by");
        // CR LF counts as one break and a lone CR as another, each shown as " / ".
        QTest::newRow("line breaks stay joined")
            << QStringLiteral("one\r\ntwo\rthree") << QStringLiteral("one / two / three");
    }
    void unitTextIsEscapedAndTheFileIsTheOwnersOnly() {
        QFETCH(QString, sent);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QDateTime now(QDate(2026, 12, 13), QTime(9, 15, 0));
        // The clock lambda returns the fixed time, so both lines are stamped 09:15:00 and go to
        // that day's file.
        SessionLog log(dir.path(), 30, [&] { return now; });
        log.Value("Firmware", sent);
        log.Message("Unit says", sent, "Ok");
        // Value lines are the time, four spaces and "name = value"; Message lines add "message: ",
        // the title, the text and the chosen button in brackets.
        QCOMPARE(log.Lines().value(0), QStringLiteral("09:15:00    Firmware = ") + logged);
        QCOMPARE(log.Lines().value(1),
                 QStringLiteral("09:15:00    message: Unit says: ") + logged + " [Ok]");
        const QString file = log.FileFor(now.date());
        // The file holds exactly the lines in memory, each ended by a line feed.
        QCOMPARE(QString::fromUtf8(Read(file)), log.Lines().join('\n') + '\n');
        // Any permission beyond the owner's read and write, such as group or other access, fails
        // the comparison; ReadUser and WriteUser are masked as well, since Qt reports them for the
        // current user.
        QCOMPARE(QFile::permissions(file) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
    }

    void commandLinesGoToThePanelAndTheDaysFile() {
        QTemporaryDir dir;
        QDateTime now(QDate(2026, 12, 13), QTime(9, 15, 0));
        // The log folder does not exist yet; the clean WriteError at the end shows it was made for
        // the first write.
        SessionLog log(dir.filePath("log"), 30, [&] { return now; });
        QStringList panel;
        log.setListener([&](const QString& line) { panel << line; });

        log.CommandStarted("Get Status");
        // The clock is moved between calls, so each line shows the time it was written.
        now = now.addSecs(2);
        log.Message("Communication Error", "No reply\r\nfrom Transponder.");
        log.Value("Firmware", "V2.05F");
        // 2 s plus 21.5 s: CommandEnded reports 23.5 s since CommandStarted, stamped 09:15:23
        // since the seconds are cut, not rounded.
        now = now.addMSecs(21500);
        log.CommandEnded("No reply from Transponder.");
        // Midnight passes: the next line opens the next day's file.
        now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1));
        log.Note("after midnight");

        const QStringList expected{
            "09:15:00  Get Status: started",
            "09:15:02    message: Communication Error: No reply / from Transponder.",
            "09:15:02    Firmware = V2.05F",
            "09:15:23  Get Status: No reply from Transponder. (23.5 s)",
        };
        // Command lines use two spaces after the time, the lines inside a command four.
        QCOMPARE(panel.mid(0, 4), expected);
        // The panel gets every line, the one after midnight included, the same as Lines().
        QCOMPARE(log.Lines(), panel);
        QCOMPARE(Read(log.FileFor(QDate(2026, 12, 13))), (expected.join('\n') + '\n').toUtf8());
        QCOMPARE(Read(log.FileFor(QDate(2026, 12, 14))), QByteArray("00:00:01  after midnight\n"));
        QVERIFY(log.WriteError().isEmpty());
    }

    void keepsTheDaysItIsToldTo() {
        QTemporaryDir dir;
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
        SessionLog log(dir.path(), 7, [&] { return now; });
        // With 7 days kept, files 0 and 6 days old stay and those 7 and 40 days old go, so Prune
        // returns 2.
        for (int back : {0, 6, 7, 40}) {
            QFile f(log.FileFor(now.date().addDays(-back)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A file not named like a day file must be left alone.
        QFile other(dir.filePath("notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        QCOMPARE(log.Prune(), 2);
        QVERIFY(QFile::exists(log.FileFor(now.date())));
        QVERIFY(QFile::exists(log.FileFor(now.date().addDays(-6))));
        QVERIFY(!QFile::exists(log.FileFor(now.date().addDays(-7))));
        QVERIFY(QFile::exists(dir.filePath("notes.txt")));
    }

    void aFileThatCannotBeWrittenIsReportedAndThePanelGoesOn() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("log"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        // No clock is given, so the default one is used; only the count of lines is checked.
        SessionLog log(dir.filePath("log"), 30);
        log.Note("kept in memory");
        // The failed file write does not lose the line in memory.
        QCOMPARE(log.Lines().size(), 1);
        QVERIFY(!log.WriteError().isEmpty());
    }

    // Questions are logged with their answer; what is typed into an input box never is.
    void promptsAreLoggedWithoutWhatWasTyped() {
        QTemporaryDir dir;
        SessionLog log(dir.path(), 30);
        ScriptedPrompter operatorSide;
        LoggedPrompter prompter(&operatorSide, &log);
        // Answers are queued before the prompts: the message gets No, the input box gets the typed
        // text.
        operatorSide.queueAnswer(MsgResult::No);
        operatorSide.queueInput(QString("brine"));
        QCOMPARE(prompter.message("Initialse Transponder", "Are you sure?", MsgButtons::YesNo,
                                  MsgIcon::Question),
                 MsgResult::No);
        // The caller still gets the typed text; only the log leaves it out.
        QCOMPARE(prompter.inputBox("Password", "Depth", {}, true), std::optional<QString>("brine"));
        QVERIFY(log.Lines().at(0).endsWith("message: Initialse Transponder: Are you sure? [No]"));
        QVERIFY(log.Lines().at(1).endsWith("input: Depth: Password [entered]"));
        for (const QString& line : log.Lines())
            QVERIFY(!line.contains("brine"));
        // The file is named for today because this log uses the default clock.
        QVERIFY(!Read(log.FileFor(QDate::currentDate())).contains("brine"));
    }

    // The program session puts the log in front of whichever prompter it is given, before or
    // after the log starts, and takes both away when it ends.
    void theSessionLogsEveryMessage() {
        QTemporaryDir dir;
        ScriptedPrompter operatorSide;
        // Kept to check that the session puts back the prompter it found.
        Prompter* const before = services().prompter;
        {
            // Leaving this scope ends the session, and with it the log and the wrapping prompter.
            ProgramSession session;
            session.setPrompter(&operatorSide);
            SessionLog* log = session.startSessionLog(dir.path(), 30);
            QCOMPARE(services().sessionLog, log);
            // Through services(), the prompt reaches the operator side once and is logged.
            services().prompter->message("Title", "Text", MsgButtons::Ok, MsgIcon::Information);
            QCOMPARE(operatorSide.messages().size(), 1);
            QVERIFY(log->Lines().last().endsWith("message: Title: Text"));
            ScriptedPrompter another;
            // A prompter given after the log has started must also get the log in front of it.
            session.setPrompter(&another);
            services().prompter->message("Second", "Text", MsgButtons::Ok, MsgIcon::Information);
            QCOMPARE(another.messages().size(), 1);
            QVERIFY(log->Lines().last().endsWith("message: Second: Text"));
        }
        // After the session no log is registered and the earlier prompter is back.
        QVERIFY(services().sessionLog == nullptr);
        QCOMPARE(services().prompter, before);
    }
};

VUZ_TEST_GUILESS_MAIN(TstSessionLog)
#include "tst_sessionlog.moc"
