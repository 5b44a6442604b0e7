#include "RecordsFixture.h"

#include "records/RecordQueue.h"
#include "records/RecordStore.h"
#include "records/UnitRecords.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <numeric>

// A program recording events is killed (SIGKILL) at some moment: the database is whole, every
// event the program had recorded is in the database or the queue, and after the next start
// the database holds each event once, none missing in between.
class TestRecordCrash : public QObject {
    Q_OBJECT
private slots:
    void killedAtAnyMoment_data();
    void killedAtAnyMoment();
};

namespace {

// The event numbers of the CRASH unit the database holds, in the order recorded.
QList<int> StoredNumbers(const RecordsLocation& location, QString* error) {
    RecordStore store(location);
    QList<UnitEvent> events;
    if (!store.open() || !store.history({.serialNumber = "CRASH"}, &events))
        *error = store.lastError();
    QList<int> numbers;
    for (const UnitEvent& e : events)
        numbers.prepend(e.details.value("n").toInt(-1));
    return numbers;
}

QString IntegrityCheck(const QString& file) {
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "integrity");
        db.setDatabaseName(file);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        if (!q.exec("PRAGMA integrity_check"))
            return q.lastError().text();
        while (q.next())
            result += q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
}

} // namespace

void TestRecordCrash::killedAtAnyMoment_data() {
    QTest::addColumn<int>("afterMs"); // after the first event was recorded
    for (int ms : {0, 40, 150, 400, 900})
        QTest::addRow("after %d ms", ms) << ms;
}

void TestRecordCrash::killedAtAnyMoment() {
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    RecordsLocation location;
    location.file = dir.filePath("records.sqlite");
    const QString queueFile = dir.filePath("queue.jsonl");

    QProcess writer;
    writer.start(qEnvironmentVariable("VUZ_BUILD_DIR") + "/records_writer",
                 {location.file, queueFile});
    QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
    QVERIFY(writer.waitForReadyRead(10000));
    QTest::qWait(afterMs);
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    // What it said it had recorded: whole lines only.
    QByteArray out = writer.readAllStandardOutput();
    out.truncate(out.lastIndexOf('\n') + 1);
    const int recorded = int(out.count('\n'));
    QVERIFY(recorded > 0);

    QCOMPARE(IntegrityCheck(location.file), QStringLiteral("ok"));
    QString error;
    const QList<int> stored = StoredNumbers(location, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<UnitEvent> waiting;
    QVERIFY2(RecordQueue(queueFile).pending(&waiting, &error), qPrintable(error));
    QSet<int> somewhere(stored.begin(), stored.end());
    for (const UnitEvent& e : waiting)
        somewhere.insert(e.details.value("n").toInt(-1));
    for (int n = 0; n < recorded; ++n)
        QVERIFY2(somewhere.contains(n), qPrintable(QStringLiteral("event %1 of %2 lost, %3 "
                                                                  "stored, %4 waiting")
                                                       .arg(n)
                                                       .arg(recorded)
                                                       .arg(stored.size())
                                                       .arg(waiting.size())));

    // The next start sends what waits: each event once, in order, none missing in between.
    {
        UnitRecords records(location, queueFile);
        const RecordsState state = records.flush();
        QCOMPARE(state.queued, 0);
    }
    const QList<int> after = StoredNumbers(location, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(after.size() >= recorded);
    QList<int> expected(after.size());
    std::iota(expected.begin(), expected.end(), 0);
    QList<int> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);
    QCOMPARE(IntegrityCheck(location.file), QStringLiteral("ok"));
    qInfo("killed after %d recorded: %lld in the database, %lld waiting; %lld after the restart",
          recorded, qsizetype(stored.size()), qsizetype(waiting.size()), qsizetype(after.size()));
}

VUZ_TEST_GUILESS_MAIN(TestRecordCrash)
#include "tst_recordcrash.moc"
