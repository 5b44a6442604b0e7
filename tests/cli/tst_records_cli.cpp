#include "support/CliProcess.h"

#include "records/RecordQueue.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

// What a console command on the bench leaves in the unit records, and what it does when the
// records cannot be reached.
class TestRecordsCli : public QObject {
    Q_OBJECT
private slots:
    void statusIsRecordedBySerialNumber();
    void unreachableRecordsNeverFailTheCommand();
};

void TestRecordsCli::statusIsRecordedBySerialNumber() {
    CliBench bench;
    const QString file = bench.File("records.sqlite");
    const CliResult run =
        RunCliProgram(bench.Args() + QStringList{"--records", file, "--operator", "A. Tester",
                                                 "--json", "status"});
    QCOMPARE(run.exitCode, 0);
    const QString serial = run.json()["unit"].toObject()["serialNumber"].toString();
    QVERIFY(!serial.isEmpty());

    RecordsLocation location;
    location.file = file;
    RecordStore store(location);
    QVERIFY(store.open());
    QList<UnitEvent> events;
    QVERIFY(store.history({.serialNumber = serial}, &events));
    QCOMPARE(events.size(), 1);
    const UnitEvent& e = events[0];
    QCOMPARE(e.kind, QStringLiteral("status"));
    QCOMPARE(e.outcome, QStringLiteral("success"));
    QCOMPARE(e.operatorName, QStringLiteral("A. Tester"));
    QVERIFY(!e.firmware.isEmpty());
    QVERIFY(!e.bench.isEmpty());
    QVERIFY2(e.ports.value(0).startsWith("COM1 ("), qPrintable(e.ports.join(',')));
    QVERIFY(e.details["status"].toObject().contains("serialNumber"));
}

// A database that cannot be used: the command is done all the same, the event waits on disk,
// and the operator is told once.
void TestRecordsCli::unreachableRecordsNeverFailTheCommand() {
    CliBench bench;
    const QString folder = bench.File("records.sqlite");
    QVERIFY(QDir().mkpath(folder));
    const CliResult run =
        RunCliProgram(bench.Args() + QStringList{"--records", folder, "--json", "status"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json()["outcome"].toString(), QStringLiteral("success"));
    QVERIFY2(run.err.contains("records: queued 1") && run.err.contains(folder.toLocal8Bit()),
             run.err.constData());
    QCOMPARE(run.err.count("records: queued"), 1);
    RecordQueue queue(bench.File("records-queue.jsonl"));
    QList<UnitEvent> waiting;
    QString error;
    QVERIFY2(queue.pending(&waiting, &error), qPrintable(error));
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting[0].kind, QStringLiteral("status"));
}

VUZ_TEST_GUILESS_MAIN(TestRecordsCli)
#include "tst_records_cli.moc"
