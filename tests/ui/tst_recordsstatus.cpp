/*
 * Checks the main window's records label against a real UnitRecords store installed as the global
 * recording target. In one test the database path cannot be used, so the finished operation must
 * stay queued, with a tooltip naming the cause and the path. In the other the path is writable,
 * and the label must report up to date once the store is flushed. Each test removes the installed
 * store before the store goes out of scope.
 */
#include "records/Recording.h"
#include "records/UnitRecords.h"
#include "support/FakeServices.h"
#include "ui/frmMain.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// The main window's status bar says whether the unit records keep up, and why not.
class TstRecordsStatus : public QObject {
    Q_OBJECT
private slots:
    void saysWhenEventsWait() {
        FakeServices fakes;
        fakes.settings.Defaults();
        QTemporaryDir dir;
        // A folder where the database file should be: every event waits in the queue.
        RecordsLocation location;
        location.file = dir.filePath("records.sqlite");
        // Creating a directory at the file's path stops the database from being opened there.
        QVERIFY(QDir().mkpath(location.file));
        UnitRecords records(location);
        // A long retry interval keeps the event waiting in the queue for the rest of the test.
        records.setRetryInterval(60000);
        recording::Install(&records);
        frmMain w;
        w.StartRecordsStatus();
        auto* label = w.findChild<QLabel*>("lblRecords");
        QVERIFY(label);

        Operation("status").finish(Result::Ok);
        // QTRY_COMPARE polls because the label follows the records state asynchronously.
        QTRY_COMPARE(label->text(), QStringLiteral("records: 1 queued"));
        QVERIFY2(label->toolTip().contains("database unreachable") &&
                     label->toolTip().contains(location.file),
                 qPrintable(label->toolTip()));
        // The install is removed before records is destroyed at the end of scope.
        recording::Install(nullptr);
    }
    void upToDateWithAWorkingDatabase() {
        FakeServices fakes;
        fakes.settings.Defaults();
        QTemporaryDir dir;
        RecordsLocation location;
        location.file = dir.filePath("records.sqlite");
        UnitRecords records(location);
        recording::Install(&records);
        frmMain w;
        w.StartRecordsStatus();
        Operation("status").finish(Result::Ok);
        // Flushing writes the queued event, so the state shows one stored record.
        records.flush();
        auto* label = w.findChild<QLabel*>("lblRecords");
        QTRY_COMPARE(label->text(), QStringLiteral("records: up to date"));
        QCOMPARE(records.state().stored, 1);
        recording::Install(nullptr);
    }
};

VUZ_TEST_MAIN(TstRecordsStatus)
#include "tst_recordsstatus.moc"
