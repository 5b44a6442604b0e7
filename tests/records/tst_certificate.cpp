/*
 * Tests the unit certificate by writing it as a PDF with WriteCertificate and reading it back
 * through pdftotext, checking which text appears and which does not. Helpers build test events
 * carrying a verdict and one measurement, and config events carrying one value change. Refusal
 * rows check that a bad target leaves nothing new behind. The last test fills a RecordStore with a
 * long history and checks that the few events CertificateEvents picks give the same HTML body as
 * the whole history.
 */
#include "PdfText.h"
#include "RecordsFixture.h"

#include "records/Certificate.h"
#include "records/RecordStore.h"
#include "records/Recording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The certificate of a unit, read back from its PDF as a person would see it.
class TestCertificate : public QObject {
    Q_OBJECT
private slots:
    void showsTheLatestOfEachKind();
    void configurationFallsBackToTheLatestRead();
    void refusals_data();
    void refusals();
    void fewQueriesGiveTheSameCertificate();

private:
    // One folder for the slots' PDFs and database; it lasts as long as the test object.
    QTemporaryDir m_dir;
};

namespace {

// The pass flag is given separately from the value, so a measurement can pass outside its 150 to
// 190 limits, as the 3.5 "range" event does.
UnitEvent Test(const QString& serial, const QString& kind, int minute, double value, bool pass) {
    UnitEvent e = TestEvent(serial, kind, minute, QStringLiteral("success"));
    e.details =
        QJsonObject{{"summary", QStringLiteral("%1 at minute %2").arg(kind).arg(minute)},
                    {"verdict", pass ? "pass" : "fail"},
                    {"measurements",
                     QJsonArray{recording::Measurement(QStringLiteral("%1 level").arg(kind), value,
                                                       QStringLiteral("dB"), 150, 190, pass)}}};
    return e;
}

// An applied configuration with one value change of general.tat from 250 to after. Its true flag
// shows as "yes" on the certificate.
UnitEvent Config(const QString& serial, int minute, const QString& after) {
    UnitEvent e = TestEvent(serial, QStringLiteral("config"), minute);
    e.details = QJsonObject{
        {"action", "apply"},
        {"values", QJsonArray{recording::ValueChange("general.tat", "250", after, true)}}};
    return e;
}

// Returns empty after a warning if writing or reading fails, so callers catch both with isEmpty.
// simplified() collapses the PDF layout's spacing, so a table row reads as single-spaced words,
// such as "chantest level 142.5 dB 150 190 fail".
QString Certificate(const QList<UnitEvent>& history, const QString& serial, const QString& file) {
    QString error;
    if (!WriteCertificate(history, serial, file, &error)) {
        qWarning("certificate: %s", qPrintable(error));
        return {};
    }
    const QString text = PdfText(file, &error);
    if (text.isEmpty())
        qWarning("%s", qPrintable(error));
    return text.simplified();
}

// The part of the HTML that depends on the events, not on when it was made.
QString Body(const QString& html) {
    // Keeps what comes before the first "<h2>Issued", so two renderings made at different moments
    // compare equal.
    return html.section(QStringLiteral("<h2>Issued"), 0, 0);
}

} // namespace

// For each kind, the latest event by time wins, whatever its place in the list.
void TestCertificate::showsTheLatestOfEachKind() {
    UnitEvent newest = TestEvent("SN-7", "write", 90);
    newest.firmware = QStringLiteral("V3.10A");
    newest.typeNumber.clear(); // the type number comes from an older event
    UnitEvent marked = Test("SN-7", "range", 40, 3.5, true);
    // The markup characters must appear literally in the PDF text, not as formatting.
    marked.operatorName = QStringLiteral("<b>Ann</b> & co");
    const QList<UnitEvent> history{
        Test("SN-7", "chantest", 10, 171.25, true), // older: replaced by minute 50
        Test("SN-7", "chantest", 50, 142.5, false),
        Config("SN-7", 20, "375"),
        Config("SN-7", 60, "700"),
        marked,
        newest,
        Test("SN-8", "ping", 70, 123.75, true), // another unit's
    };
    // The list is not in time order: the chantest at minute 50 and the config at minute 60 must
    // still be the ones shown.
    const QString text = Certificate(history, "SN-7", m_dir.filePath("sn7.pdf"));
    QVERIFY(!text.isEmpty());
    // The ping event belongs to SN-8, so for SN-7 that test reads "Not tested.".
    for (const char* expected :
         {"Unit Certificate", "SN-7", "5130-123-05-1", "V3.10A", "general.tat 250 700 yes",
          "chantest level 142.5 dB 150 190 fail", "Verdict: FAIL", "chantest at minute 50",
          "range level 3.5 dB 150 190 pass", "Verdict: PASS", "<b>Ann</b> & co",
          "Responder trigger (ping) test Not tested."})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QLatin1String(expected) + QLatin1String("\n") + text));
    // Older values and the default firmware V2.05F, which only older events carry, must not
    // appear.
    for (const char* absent : {"171.25", "375", "123.75", "V2.05F"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    QVERIFY(text.contains(ProgramVersion()));
}

// The config event has no values, so the certificate falls back to the read event. The status
// event is not a configuration.
void TestCertificate::configurationFallsBackToTheLatestRead() {
    UnitEvent status = TestEvent("SN-9", "status", 5);
    status.details = QJsonObject{{"status", QJsonObject{{"batteryVoltage", "17.3"}}}};
    UnitEvent read = TestEvent("SN-9", "read", 6);
    read.details = QJsonObject{{"values", QJsonObject{{"address", "0103"}}}};
    // A configuration event without values (a compare that failed to read) is no configuration.
    UnitEvent empty = TestEvent("SN-9", "config", 7, "no reply");
    empty.details = QJsonObject{{"action", "compare"}};
    const QString text = Certificate({status, read, empty}, "SN-9", m_dir.filePath("sn9.pdf"));
    QVERIFY2(text.contains("From read (success)") && text.contains("address 0103"),
             qPrintable(text));
    QVERIFY(!text.contains("batteryVoltage"));
}

void TestCertificate::refusals_data() {
    // Each row names a target in a fresh folder and a piece of the expected error, compared
    // case-insensitively.
    QTest::addColumn<QString>("target"); // in the test's folder
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("error");
    QTest::newRow("no events of the unit") << "none.pdf"
                                           << "SN-404"
                                           << "No records of unit SN-404";
    QTest::newRow("a folder") << "folder"
                              << "SN-1"
                              << "not a regular file";
    QTest::newRow("a FIFO") << "fifo"
                            << "SN-1"
                            << "not a regular file";
    // The parent folder does not exist, so the file cannot be made.
    QTest::newRow("a missing folder") << "missing/cert.pdf"
                                      << "SN-1"
                                      << "missing";
}

void TestCertificate::refusals() {
    QFETCH(QString, target);
    QFETCH(QString, serial);
    QFETCH(QString, error);
    // A folder of its own per row, so the final count sees only this row's entries.
    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    if (target == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    if (target == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString why;
    // The history has one SN-1 event, so the SN-1 rows fail because of the target, not for lack of
    // events.
    QVERIFY(!WriteCertificate({TestEvent("SN-1", "status", 1)}, serial, path, &why));
    QVERIFY2(why.contains(error, Qt::CaseInsensitive), qPrintable(why));
    // Nothing made or replaced: the target is as it was, and no temporary file is left.
    const QFileInfo after(path);
    // The target exists afterwards only if this row made it beforehand.
    QCOMPARE(after.exists(), target == QLatin1String("folder") || target == QLatin1String("fifo"));
    QVERIFY(!after.exists() || !after.isFile());
    // With Files, Hidden and System the listing counts regular files, dot-files and special files
    // such as FIFOs. A leftover temporary file would raise the count above 1 for the FIFO row and
    // above 0 otherwise.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             target == QLatin1String("fifo") ? 1 : 0);
}

// The events CertificateEvents picks out of a long history make the certificate the whole
// history makes.
void TestCertificate::fewQueriesGiveTheSameCertificate() {
    RecordsLocation location;
    location.file = m_dir.filePath("long.sqlite");
    RecordStore store(location);
    QVERIFY(store.open());
    QList<UnitEvent> all;
    // Status, write and read events are added so the history holds events the certificate may not
    // need.
    const QStringList kinds = CertificateTestKinds() + QStringList{"status", "write", "read"};
    for (int i = 0; i < 400; ++i) {
        const QString kind = kinds[i % kinds.size()];
        // A save or a compare after each apply: configuration events without values.
        UnitEvent e = i % 37 == 0   ? Config("SN-1", i, QString::number(i))
                      : i % 37 == 1 ? TestEvent("SN-1", "config", i)
                                    : Test("SN-1", kind, i, i, i % 3 != 0);
        // Firmware goes from V2.0 to V2.3 as i passes each hundred, so the latest is V2.3.
        e.firmware = QStringLiteral("V2.%1").arg(i / 100);
        // 800 events in all. SN-2's events share the minutes, so the picking must keep to SN-1.
        all << e << Test("SN-2", kind, i, -i, true);
    }
    QVERIFY(store.insert(all));
    QList<UnitEvent> picked;
    QString error;
    QVERIFY2(CertificateEvents(store, "SN-1", &picked, &error), qPrintable(error));
    // At most 11 events out of 400 for SN-1, and at least one per test kind.
    QVERIFY(picked.size() <= 11);
    QVERIFY(picked.size() >= CertificateTestKinds().size());
    const QString fromAll = Body(CertificateHtml(all, "SN-1"));
    QVERIFY(fromAll.contains("V2.3"));
    // The body is compared, so the moment of issue does not matter.
    QCOMPARE(Body(CertificateHtml(picked, "SN-1")), fromAll);
}

// The application the console makes for a PDF.
VUZ_TEST_REGISTER(TestCertificate, const auto app = MakePrintingApplication(argc, argv);
                  app->setAttribute(Qt::AA_Use96Dpi, true);)
#include "tst_certificate.moc"
