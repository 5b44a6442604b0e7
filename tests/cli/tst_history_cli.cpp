/*
 * Runs the console program's history and certificate commands as a child process against one
 * SQLite record file, and checks their JSON, CSV, text and PDF output and their refusals.
 * initTestCase writes the quick settings and five events once, keeping their ids in m_ids in
 * insertion order, so each data row names its expected results by index into that list. Every run
 * passes settings() so the program reads its settings from the temporary folder, and most add
 * --records to point at the shared file. Refusals are checked by exit code, by what standard error
 * says and by nothing being written.
 */
#include "support/CliProcess.h"

#include "records/PdfText.h"
#include "records/Recording.h"

#include "records/RecordStore.h"
#include "records/UnitEvent.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// vuzedurivez-cli history: the unit records from the database the setting or --records names,
// with no transponder on the bench.
class TestHistoryCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filters_data();
    void filters();
    void csvOnStandardOutput();
    void settingNamesTheDatabase();
    void refusals_data();
    void refusals();
    void unreachableDatabaseIsALinkFailure();
    void textShowsTheSummary();
    void certificate();
    void certificateRefusals_data();
    void certificateRefusals();

private:
    // The folder holds the settings file that initTestCase writes, so any run given this list
    // reads the quick settings and not the user's own.
    QStringList settings() const { return {"--settings-dir", m_dir.path()}; }
    QString m_file;
    // Index 0 is SN-1 status, 1 SN-1 write, 2 SN-2 status, 3 SN-1 download and 4 SN-2 ping, the
    // order initTestCase inserts them.
    QStringList m_ids; // minute 10, 20, 30, 40, 50
    // Kept for the whole test object, so the database file lives until the last test function has
    // run.
    QTemporaryDir m_dir;
};

namespace {

// The time is 08:00 UTC on the fixed day plus the minutes given; for example, minute 20 gives
// 08:20:00Z. The details text holds quotes and a newline, so the CSV and text tests can check how
// unit text is escaped.
UnitEvent Event(const QString& serial, const QString& kind, int minute) {
    UnitEvent e = UnitEvent::Make(kind);
    e.serialNumber = serial;
    e.firmware = QStringLiteral("V2.05F");
    e.at = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(60LL * minute);
    e.outcome = QStringLiteral("success");
    e.details = QJsonObject{{"text", "from the unit, \"quoted\", with a\nnewline"}};
    return e;
}

// Takes the id of each entry under "results" in document order, and is empty when there are none,
// so a comparison checks the order as well as the members.
QStringList ResultIds(const QJsonObject& doc) {
    QStringList ids;
    for (const QJsonValue& v : doc.value("results").toArray())
        ids << v.toObject().value("id").toString();
    return ids;
}

} // namespace

void TestHistoryCli::initTestCase() {
    WriteTestFile(m_dir.filePath("VUZedurivez.INI"), QuickSettingsIni());
    m_file = m_dir.filePath("records.sqlite");
    RecordsLocation location;
    location.file = m_file;
    RecordStore store(location);
    QVERIFY(store.open());
    // The write event's summary has a newline inside; textShowsTheSummary expects it printed on
    // the event's one line as "TAT 250 -> 375 ms, verified".
    UnitEvent write = Event("SN-1", "write", 20);
    write.details["summary"] = QStringLiteral("TAT 250 -> 375 ms,\nverified");
    const QList<UnitEvent> events{Event("SN-1", "status", 10), write, Event("SN-2", "status", 30),
                                  Event("SN-1", "download", 40)};
    QVERIFY2(store.insert(events), qPrintable(store.lastError()));
    for (const UnitEvent& e : events)
        m_ids << e.id;
    // A test of SN-2, for its certificate.
    UnitEvent ping = Event("SN-2", "ping", 50);
    ping.details["verdict"] = QStringLiteral("pass");
    // One measurement, 12.5 ms inside 10 to 15 and passed; certificate expects it in the PDF text
    // as "reply delay 12.5 ms 10 15 pass".
    ping.details["measurements"] =
        QJsonArray{recording::Measurement("reply delay", 12.5, "ms", 10, 15, true)};
    QVERIFY2(store.insert({ping}), qPrintable(store.lastError()));
    m_ids << ping.id;
}

void TestHistoryCli::filters_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("expected"); // indexes into m_ids, newest first
    // SN-1 has events at minutes 10, 20 and 40, that is indexes 0, 1 and 3, listed newest first as
    // 3, 1, 0.
    QTest::newRow("one unit") << QStringList{"SN-1"} << QList<int>{3, 1, 0};
    QTest::newRow("every unit") << QStringList{} << QList<int>{4, 3, 2, 1, 0};
    // The bound is inclusive: the write at exactly 08:20 (index 1) is kept along with the download
    // at minute 40.
    QTest::newRow("since a time") << QStringList{"SN-1", "--since", "2026-12-01T08:20:00Z"}
                                  << QList<int>{3, 1};
    QTest::newRow("since a later day") << QStringList{"--since", "2026-12-02"} << QList<int>{};
    // Kinds are given as a comma list: the status events at minutes 10 and 30 and the download at
    // 40 give 3, 2, 0.
    QTest::newRow("kinds") << QStringList{"--kind", "status,download"} << QList<int>{3, 2, 0};
}

void TestHistoryCli::filters() {
    QFETCH(QStringList, args);
    QFETCH(QList<int>, expected);
    // --records and --json come before the command name, so both are accepted as options in front
    // of history.
    const CliResult run =
        RunCliProgram(settings() + QStringList{"--records", m_file, "--json", "history"} + args);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject doc = run.json();
    QCOMPARE(doc.value("command").toString(), QStringLiteral("history"));
    QCOMPARE(doc.value("outcome").toString(), QStringLiteral("success"));
    // The list of ports is empty: history talks to no transponder.
    QCOMPARE(doc.value("ports").toArray().size(), 0);
    QCOMPARE(doc.value("database").toString(), m_file);
    QStringList ids;
    for (int i : expected)
        ids << m_ids[i];
    QCOMPARE(ResultIds(doc), ids);
    // A first argument that does not start with "--" is the serial number, and then the document
    // names that unit.
    if (!args.isEmpty() && !args.first().startsWith("--"))
        QCOMPARE(doc.value("unit").toObject().value("serialNumber").toString(), args.first());
    // Checked only when there are rows; the first row is the newest, and its details text keeps
    // the raw newline in JSON.
    if (!ids.isEmpty()) {
        const QJsonObject first = doc.value("results").toArray().first().toObject();
        QCOMPARE(first.value("firmware").toString(), QStringLiteral("V2.05F"));
        QVERIFY(first.value("at").toString().endsWith('Z'));
        QVERIFY(first.value("details").toObject().value("text").toString().contains('\n'));
    }
}

// --csv is a flag here: CSV on standard output, one line per event, text from a unit quoted
// and its control characters shown, never passed to the terminal.
void TestHistoryCli::csvOnStandardOutput() {
    const CliResult run =
        RunCliProgram(settings() + QStringList{"--records", m_file, "history", "--csv", "SN-1"});
    QCOMPARE(run.exitCode, 0);
    // The CSV header plus SN-1's three events.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("at,kind,serialNumber,firmware,"));
    QVERIFY2(lines[1].startsWith("2026-12-01T08:40:00.000Z,download,SN-1,V2.05F,"),
             lines[1].constData());
    QVERIFY(lines[1].contains(m_ids[3].toLatin1()));
    // The quote in the unit's text comes out escaped with a backslash as in JSON, then each quote
    // is doubled inside a CSV field.
    QVERIFY2(lines[1].contains("\\\"\"quoted\\\"\""), lines[1].constData());
    QVERIFY(!run.out.contains('\x1b'));
}

void TestHistoryCli::settingNamesTheDatabase() {
    QTemporaryDir dir;
    // The [RECORDS] Database key names the file, and no --records is given.
    WriteTestFile(dir.filePath("VUZedurivez.INI"),
                  QuickSettingsIni() + "\r\n[RECORDS]\r\nDatabase=" + m_file.toLocal8Bit() +
                      "\r\n");
    const CliResult run =
        RunCliProgram({"--settings-dir", dir.path(), "--json", "history", "SN-2"});
    QCOMPARE(run.exitCode, 0);
    // SN-2's ping at minute 50 comes before its status at minute 30.
    QCOMPARE(ResultIds(run.json()), (QStringList{m_ids[4], m_ids[2]}));
}

void TestHistoryCli::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("password in the URI")
        << QStringList{"--records", "postgresql://bench:secret@db/records", "history"};
    QTest::newRow("json and csv") << QStringList{"history", "--json", "--csv"};
    QTest::newRow("csv to a file") << QStringList{"history", "--csv=out.csv"};
    QTest::newRow("bad date") << QStringList{"history", "--since", "yesterday"};
    QTest::newRow("since elsewhere") << QStringList{"status", "--since", "2026-12-01"};
    QTest::newRow("two serial numbers") << QStringList{"history", "SN-1", "SN-2"};
}

void TestHistoryCli::refusals() {
    QFETCH(QStringList, args);
    const CliResult run = RunCliProgram(settings() + args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
    // Checked on every row; the URI row is the one holding the password, which must not be
    // repeated in the error.
    QVERIFY(!run.err.contains("secret"));
}

void TestHistoryCli::unreachableDatabaseIsALinkFailure() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("records.sqlite");
    // The path exists but is a folder, so it cannot be opened as a database file.
    QVERIFY(QDir().mkpath(folder)); // a directory where the database should be
    const CliResult run =
        RunCliProgram(settings() + QStringList{"--records", folder, "--json", "history"});
    // An unusable database is a link failure, exit 3, with exactly one message that starts
    // "records: " and names the path and its cause.
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.json().value("outcome").toString(), QStringLiteral("link failure"));
    const QJsonArray messages = run.json().value("messages").toArray();
    QCOMPARE(messages.size(), 1);
    const QString text = messages[0].toObject().value("text").toString();
    QVERIFY2(text.startsWith("records: ") && text.contains(folder) &&
                 text.contains("not a regular file"),
             qPrintable(text));
}

// The text lines end with the event's summary, on the event's own line.
void TestHistoryCli::textShowsTheSummary() {
    const CliResult run =
        RunCliProgram(settings() + QStringList{"--records", m_file, "history", "--kind", "write"});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    // The summary's newline is printed as a space, keeping the event on its own line.
    QVERIFY2(lines[0].startsWith("2026-12-01T08:20:00.000Z  write  SN-1  success") &&
                 lines[0].endsWith("  TAT 250 -> 375 ms, verified"),
             lines[0].constData());
}

void TestHistoryCli::certificate() {
    QTemporaryDir out;
    const QString pdf = out.filePath("SN-2.pdf");
    const CliResult run =
        RunCliProgram(settings() + QStringList{"--records", m_file, "--json", "certificate", "SN-2",
                                               "--pdf", pdf});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject doc = run.json();
    QCOMPARE(doc.value("command").toString(), QStringLiteral("certificate"));
    QCOMPARE(doc.value("file").toString(), pdf);
    QCOMPARE(doc.value("unit").toObject().value("serialNumber").toString(), QStringLiteral("SN-2"));
    // At least SN-2's status and ping events.
    QVERIFY(doc.value("results").toArray().size() >= 2);
    QString error;
    // simplified() collapses the PDF's line breaks and spacing, so table cells can be matched as
    // one space-separated string.
    const QString text = PdfText(pdf, &error).simplified();
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    for (const char* expected :
         {"SN-2", "V2.05F", "reply delay 12.5 ms 10 15 pass", "Verdict: PASS"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
}

// Nothing is written: no events of the unit, a target that is no regular file; a command line
// without --pdf, or --pdf elsewhere, is refused before anything is read.
void TestHistoryCli::certificateRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown unit") << QStringList{"certificate", "SN-404", "--pdf", "OUT"} << 5
                                  << "No records of unit SN-404";
    QTest::newRow("a folder") << QStringList{"certificate", "SN-2", "--pdf", "DIR"} << 5
                              << "not a regular file";
    QTest::newRow("no --pdf") << QStringList{"certificate", "SN-2"} << 2 << "--pdf";
    QTest::newRow("no serial") << QStringList{"certificate", "--pdf", "OUT"} << 2 << "arguments";
    QTest::newRow("--pdf elsewhere") << QStringList{"history", "--pdf", "OUT"} << 2 << "--pdf";
}

void TestHistoryCli::certificateRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // A fresh folder for each row, so the last check sees only what this run could have written.
    QTemporaryDir out;
    QVERIFY(QDir().mkpath(out.filePath("folder")));
    // OUT and DIR become paths in the fresh folder; DIR is an existing directory that --pdf must
    // refuse to write over.
    args.replaceInStrings(QRegularExpression("^OUT$"), out.filePath("cert.pdf"));
    args.replaceInStrings(QRegularExpression("^DIR$"), out.filePath("folder"));
    const CliResult run = RunCliProgram(settings() + QStringList{"--records", m_file} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // No file, hidden or not, appears for any row, whether it was refused with exit 2 or exit 5.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

VUZ_TEST_GUILESS_MAIN(TestHistoryCli)
#include "tst_history_cli.moc"
