/*
 * Tests the Unit History window against one SQLite records file that initTestCase writes and every
 * test then reads. The file holds ten events for two units; one event carries markup and a
 * terminal escape, and another carries a verdict. Each test builds a frmUnitHistory on that file
 * with FakeServices in place, drives it through child widgets found by object name, and checks the
 * grid, the status label, events() and what the fake prompter was asked or showed. Export and
 * certificate targets are queued on the prompter before each button click.
 */
#include "records/PdfText.h"
#include "records/RecordsFixture.h"
#include "support/FakeServices.h"

#include "records/RecordStore.h"
#include "ui/frmMain.h"
#include "ui/frmUnitHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The Unit History window on an SQLite file of its own.
class TstUnitHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void searches_data();
    void searches();
    void pagesWithMore();
    void showsTheSelectedEventAsPlainText();
    void exportsWhatIsListed();
    void certificateOfTheSelectedUnit();
    void unreadableDatabaseIsSaid();
    void openedFromTheMainWindow();

private:
    // Only the file is set, so each window opens the shared database written by initTestCase.
    RecordsLocation location() const {
        RecordsLocation l;
        l.file = m_file;
        return l;
    }
    // qFatal stops the whole run when no child has that object name, so a renamed widget fails
    // loudly instead of dereferencing null.
    template <typename T> static T* Find(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no %s", name);
        return child;
    }
    // Returns the text of one grid column, in the grid's row order.
    static QStringList Column(frmUnitHistory& w, int column) {
        auto* grid = Find<QTableWidget>(w, "grdEvents");
        QStringList cells;
        for (int r = 0; r < grid->rowCount(); ++r)
            cells << grid->item(r, column)->text();
        return cells;
    }

    // Lives as long as the test object, so the database file stays on disk across all test
    // functions.
    QTemporaryDir m_dir;
    QString m_file;
    // Kept in the same order as the window lists events, so comparisons with events() can be made
    // element by element.
    QList<UnitEvent> m_all; // newest first
    // A copy taken before the list is sorted; tests find its row again through indexOf.
    UnitEvent m_marked;
};

namespace {

// Every event shares firmware, type number and operator, so searches can only tell events apart by
// serial, kind, time and outcome; the summary is "<kind> of <serial>".
UnitEvent Event(const QString& serial, const QString& kind, const QDateTime& at,
                const QString& outcome = QStringLiteral("success")) {
    UnitEvent e = UnitEvent::Make(kind);
    e.serialNumber = serial;
    e.firmware = QStringLiteral("V2.05F");
    e.typeNumber = QStringLiteral("5130-123-05-1");
    e.at = at;
    e.outcome = outcome;
    e.operatorName = QStringLiteral("ann");
    e.details = QJsonObject{{"summary", QStringLiteral("%1 of %2").arg(kind, serial)}};
    return e;
}

// UTC, so exported times end in Z and the day boundaries used in searches do not move with the
// machine's time zone.
const QDateTime kDay1(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);

} // namespace

void TstUnitHistory::initTestCase() {
    m_file = m_dir.filePath("records.sqlite");
    const QStringList kinds{"status", "write", "chantest"};
    // Seven SN-1 events a minute apart cycle status, write, chantest (i = 0..6); only i = 4, a
    // write, has the "link failure" outcome.
    for (int i = 0; i < 7; ++i)
        m_all << Event("SN-1", kinds[i % 3], kDay1.addSecs(60 * i),
                       i == 4 ? QStringLiteral("link failure") : QStringLiteral("success"));
    // Both SN-2 events fall between SN-1 events, so sorting by time interleaves the units; the
    // last SN-1 write is two days later and is the only event off the first day.
    m_all << Event("SN-2", "status", kDay1.addSecs(30)) << Event("SN-2", "ping", kDay1.addSecs(90))
          << Event("SN-1", "write", kDay1.addDays(2));
    // Text from the unit with markup and a terminal's escape in it.
    m_all[1].details["summary"] = QStringLiteral("<b>TAT</b> 250 -> 375\x1b[31m");
    m_all[1].details["values"] =
        QJsonArray{QJsonObject{{"field", "tat"}, {"before", "250"}, {"after", "375"}}};
    // Taken after the markup is set but before the sort, while index 1 still means SN-1's write at
    // 08:01.
    m_marked = m_all[1];
    // Index 8 is still in insertion order here; the verdict is what the certificate test reads
    // back as PASS.
    m_all[8].details["verdict"] = QStringLiteral("pass"); // SN-2's ping
    RecordStore store(location());
    QVERIFY(store.open());
    QVERIFY(store.insert(m_all));
    // Strict greater-than is enough because no two of the ten times are equal.
    std::sort(m_all.begin(), m_all.end(),
              [](const UnitEvent& a, const UnitEvent& b) { return a.at > b.at; });
}

void TstUnitHistory::searches_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QDate>("from"); // invalid: not checked
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("rows");
    const QDate d1 = kDay1.date();
    // Expected counts come from the ten events: SN-2 has 2; SN-1 has 7 on the first day plus 1 two
    // days later; 9 fall on the first day; writes are i = 1, 4 and the late one; only i = 4
    // failed.
    QTest::newRow("everything") << "" << QDate() << QDate() << ""
                                << "" << 10;
    QTest::newRow("one unit") << "SN-2" << QDate() << QDate() << ""
                              << "" << 2;
    QTest::newRow("serial typed with spaces") << " SN-2 " << QDate() << QDate() << ""
                                              << "" << 2;
    QTest::newRow("to a day, inclusive") << "SN-1" << QDate() << d1 << ""
                                         << "" << 7;
    QTest::newRow("from a later day") << "" << d1.addDays(1) << QDate() << ""
                                      << "" << 1;
    QTest::newRow("one day") << "" << d1 << d1 << ""
                             << "" << 9;
    QTest::newRow("kind") << "" << QDate() << QDate() << "write"
                          << "" << 3;
    QTest::newRow("outcome") << "" << QDate() << QDate() << ""
                             << "link failure" << 1;
    QTest::newRow("nothing") << "SN-404" << QDate() << QDate() << ""
                             << "" << 0;
}

void TstUnitHistory::searches() {
    QFETCH(QString, serial);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    QFETCH(int, rows);
    FakeServices fakes;
    frmUnitHistory w(location());
    Find<QLineEdit>(w, "txtSerial")->setText(serial);
    // An invalid date unticks the box, so that bound is ignored whatever the date edit holds.
    Find<QCheckBox>(w, "chkFrom")->setChecked(from.isValid());
    Find<QDateEdit>(w, "dtpFrom")->setDate(from);
    Find<QCheckBox>(w, "chkTo")->setChecked(to.isValid());
    Find<QDateEdit>(w, "dtpTo")->setDate(to);
    if (!kind.isEmpty())
        Find<QComboBox>(w, "cboKind")->setCurrentText(kind);
    // An empty outcome leaves no outcome filter, which the per-event checks below also assume.
    Find<QComboBox>(w, "cboOutcome")->setCurrentText(outcome);
    Find<QPushButton>(w, "cmdSearch")->click();
    QCOMPARE(Find<QTableWidget>(w, "grdEvents")->rowCount(), rows);
    QCOMPARE(w.events().size(), rows);
    // Time texts are compared as strings, which holds as a check of newest-first order only if the
    // displayed format sorts like the times do.
    const QStringList times = Column(w, 0);
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QCOMPARE(times, sorted);
    for (const UnitEvent& e : w.events()) {
        // The serial is compared trimmed, matching the row where spaces around SN-2 still find its
        // 2 events.
        QVERIFY(serial.trimmed().isEmpty() || e.serialNumber == serial.trimmed());
        QVERIFY(kind.isEmpty() || e.kind == kind);
        QVERIFY(outcome.isEmpty() || e.outcome == outcome);
    }
    QCOMPARE(Find<QLabel>(w, "lblStatus")->text(),
             rows ? QStringLiteral("%1 events listed").arg(rows) : QStringLiteral("No events."));
}

// A page at a time, in order, each event once; More goes out when there is no more.
void TstUnitHistory::pagesWithMore() {
    FakeServices fakes;
    frmUnitHistory w(location());
    // With 10 events and pages of 3, the first search lists 3 and three More clicks bring 6, 9,
    // then 10.
    w.setPageSize(3);
    auto* more = Find<QPushButton>(w, "cmdMore");
    QVERIFY(w.search());
    QCOMPARE(w.events().size(), 3);
    QVERIFY(more->isEnabled());
    QVERIFY2(Find<QLabel>(w, "lblStatus")->text().contains("more to come"),
             qPrintable(Find<QLabel>(w, "lblStatus")->text()));
    int clicks = 0;
    // The counter only increases when a click is made, because && short-circuits once More is
    // disabled; the limit of 10 stops a button that never turns off.
    while (more->isEnabled() && clicks++ < 10)
        more->click();
    QCOMPARE(clicks, 3); // 3 + 3 + 3 + 1
    // Equal id lists mean every event appears exactly once and in newest-first order across the
    // pages.
    QCOMPARE(Ids(w.events()), Ids(m_all));
    QCOMPARE(Find<QTableWidget>(w, "grdEvents")->rowCount(), m_all.size());
}

void TstUnitHistory::showsTheSelectedEventAsPlainText() {
    FakeServices fakes;
    frmUnitHistory w(location());
    QVERIFY(w.search());
    // Looked up rather than hardcoded because the grid is in time order, not insertion order.
    const qsizetype row = w.events().indexOf(m_marked);
    QVERIFY(row >= 0);
    Find<QTableWidget>(w, "grdEvents")->selectRow(int(row));
    const QString details = Find<QPlainTextEdit>(w, "txtDetails")->toPlainText();
    for (const char* expected : {"Serial number: SN-1", "Kind: write", "Operator: ann",
                                 "\"after\": \"375\"", "<b>TAT</b> 250 -> 375\\u001b[31m"})
        QVERIFY2(details.contains(QLatin1String(expected)), qPrintable(details));
    const QString summary = Column(w, 5).value(int(row));
    // The summary cell turns the escape byte into the visible text \x1b rather than passing it
    // through.
    QCOMPARE(summary, QStringLiteral("<b>TAT</b> 250 -> 375\\x1b[31m"));
}

void TstUnitHistory::exportsWhatIsListed() {
    FakeServices fakes;
    frmUnitHistory w(location());
    Find<QLineEdit>(w, "txtSerial")->setText("SN-2");
    QVERIFY(w.search());
    QTemporaryDir out;
    // One file name is queued before each export, so the prompter answers each save dialog in turn
    // and unexpected() stays empty.
    fakes.prompter.queueFileName(out.filePath("sn2.csv"));
    Find<QPushButton>(w, "cmdExportCsv")->click();
    fakes.prompter.queueFileName(out.filePath("sn2.json"));
    Find<QPushButton>(w, "cmdExportJson")->click();
    QVERIFY2(fakes.prompter.unexpected().isEmpty(),
             qPrintable(fakes.prompter.unexpected().join('\n')));
    // The suggested name is built from the searched serial.
    QCOMPARE(fakes.prompter.fileRequests().first().initialName, QStringLiteral("SN-2-history.csv"));

    QFile csv(out.filePath("sn2.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines[0], QByteArray("Unit,SN-2"));
    QCOMPARE(lines[3], QByteArray("Test,Unit history"));
    QVERIFY(lines[6].startsWith("at,kind,serialNumber,"));
    QVERIFY(lines[7].startsWith("2026-12-01T08:01:30.000Z,ping,SN-2,V2.05F,"));
    QVERIFY(lines[8].startsWith("2026-12-01T08:00:30.000Z,status,SN-2,"));

    QFile json(out.filePath("sn2.json"));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.readAll()).array())
        ids << v.toObject().value("id").toString();
    QCOMPARE(ids, Ids(w.events()));

    // A folder where the file should go: said, and nothing written.
    QVERIFY(QDir().mkpath(out.filePath("folder.json")));
    fakes.prompter.queueFileName(out.filePath("folder.json"));
    Find<QPushButton>(w, "cmdExportJson")->click();
    // Exactly one message in total, so neither of the two earlier exports reported anything.
    QCOMPARE(fakes.prompter.messages().size(), 1);
    QVERIFY2(fakes.prompter.messages().first().text.contains("not a regular file"),
             qPrintable(fakes.prompter.messages().first().text));
    QVERIFY(QFileInfo(out.filePath("folder.json")).isDir());
}

// The selected event's unit, whatever the search: here every unit is listed.
void TstUnitHistory::certificateOfTheSelectedUnit() {
    FakeServices fakes;
    frmUnitHistory w(location());
    QVERIFY(w.search());
    qsizetype row = -1;
    // Scans every row; SN-2's ping is the only ping, so row ends on that event.
    for (qsizetype i = 0; i < w.events().size(); ++i)
        if (w.events()[i].kind == QLatin1String("ping"))
            row = i;
    QVERIFY(row >= 0);
    Find<QTableWidget>(w, "grdEvents")->selectRow(int(row));
    QTemporaryDir out;
    fakes.prompter.queueFileName(out.filePath("cert.pdf"));
    Find<QPushButton>(w, "cmdCertificate")->click();
    QVERIFY2(fakes.prompter.messages().isEmpty(),
             qPrintable(fakes.prompter.messages().value(0).text));
    QCOMPARE(fakes.prompter.fileRequests().first().initialName,
             QStringLiteral("SN-2-certificate.pdf"));
    QString error;
    // simplified() collapses the whitespace that text extraction leaves, so the phrases can be
    // matched whole.
    const QString text = PdfText(out.filePath("cert.pdf"), &error).simplified();
    // The listing also holds SN-1 events, yet the certificate must cover only the selected event's
    // unit.
    QVERIFY2(text.contains("SN-2") && text.contains("Verdict: PASS") && !text.contains("SN-1"),
             qPrintable(text + error));
}

void TstUnitHistory::unreadableDatabaseIsSaid() {
    FakeServices fakes;
    QTemporaryDir dir;
    RecordsLocation folder;
    // A directory given as the database file, which cannot be opened as records.
    folder.file = dir.path();
    frmUnitHistory w(folder);
    // search() returns false on failure; the reason is put in the status label and export stays
    // disabled.
    QVERIFY(!w.search());
    const QString status = Find<QLabel>(w, "lblStatus")->text();
    QVERIFY2(status.startsWith("Records cannot be read: ") && status.contains("not a regular file"),
             qPrintable(status));
    QVERIFY(!Find<QPushButton>(w, "cmdExportCsv")->isEnabled());
}

void TstUnitHistory::openedFromTheMainWindow() {
    FakeServices fakes;
    // The main window takes the database from settings, so this points it at the shared file.
    fakes.settings.setRecordsDatabase(m_file);
    frmMain main;
    QAction* action = main.findChild<QAction*>("mnuUnitHistory");
    QVERIFY(action);
    action->trigger();
    auto* w = main.findChild<frmUnitHistory*>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The window has already searched by the time the action returns, listing all ten events.
    QCOMPARE(w->events().size(), m_all.size());
    // A second trigger must reuse the open window, leaving a single frmUnitHistory child.
    action->trigger(); // the same window again
    QCOMPARE(main.findChildren<frmUnitHistory*>().size(), 1);
}

VUZ_TEST_MAIN(TstUnitHistory)
#include "tst_unithistory.moc"
