#include "records/PdfText.h"
#include "records/Recording.h"
#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"
#include "records/UnitRecords.h"
#include "sim/BenchSimulator.h"
#include "support/CliProcess.h"
#include "support/SimLink.h"
#include "ui/frmMain.h"
#include "ui/frmProductionTest.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

// The production test window against the bench simulator (the unit and the Tonebox): a plan
// that passes, a limit tightened until its step fails, Cancel or the close box inside the
// channel test, a plan the reader refuses, and the certificate from the unit records.
class TstProductionTestSim : public QObject {
    Q_OBJECT

    std::unique_ptr<SimLink> m_link;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<frmProductionTest> m_window;
    QTemporaryDir m_dir;
    QList<UnitEvent> m_events;

    template <typename T> T* Find(const char* name) {
        T* child = m_window->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no %s", name);
        return child;
    }
    QString Outcome() const {
        const std::optional<PlanOutcome> outcome = m_window->LastOutcome();
        return outcome ? PlanOutcomeName(*outcome) : QStringLiteral("none");
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    QStringList Column(const char* table, int column) {
        auto* t = Find<QTableWidget>(table);
        QStringList cells;
        for (int r = 0; r < t->rowCount(); ++r)
            cells << (t->item(r, column) ? t->item(r, column)->text() : QString());
        return cells;
    }
    // The measurement table's row of a name: {value, unit, low, high, verdict}.
    QStringList Measurement(const QString& name) {
        auto* t = Find<QTableWidget>("tblMeasurements");
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == name) {
                QStringList cells;
                for (int c = 1; c < t->columnCount(); ++c)
                    cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
                return cells;
            }
        return {};
    }
    QList<UnitEvent> Plans() const {
        QList<UnitEvent> plans;
        for (const UnitEvent& e : m_events)
            if (e.kind == QLatin1String("plan"))
                plans << e;
        return plans;
    }
    int Interrogations() {
        int gos = 0;
        for (const auto& c : m_link->simulator().toneboxCommands())
            gos += c.text == "G" ? 1 : 0;
        return gos;
    }

    // A plan of identify, battery, a channel test of channel 1 and the steps after it.
    QString WritePlan(const char* name, int count, const char* tat, const QByteArray& after = {}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        WriteTestFile(path, QByteArray(R"({ "name": "Standard bench test", "version": 3,
  "steps": [
    { "kind": "identify", "name": "Identify", "firmware": "Vers2.05*" },
    { "kind": "voltage", "name": "Battery", "min": 10.0, "max": 30.0 },
    { "kind": "chantest", "name": "Channel 1", "channels": [1], "count": )") +
                                QByteArray::number(count) + R"(, "rate": 2, "tat": )" + tat + " }" +
                                after + "] }");
        return path;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_link = std::make_unique<SimLink>();
        QVERIFY2(m_link->isReady(), qPrintable(m_link->error()));
        m_link->settings().setRS232ChanChange(true);
        m_link->settings().setTestChanType(1);
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        unit.rs232Channel = 0x01;
        m_link->setProfile(unit);
        m_link->simulator().clearToneboxCommands();
        m_main = std::make_unique<frmMain>();
        m_window =
            std::make_unique<frmProductionTest>(m_main->sequence(), *m_main, m_main->objects());
        m_window->show();
        m_events.clear();
        recording::SetListener([this](const UnitEvent& e) { m_events << e; });
    }
    void cleanup() {
        recording::SetListener({});
        recording::Install(nullptr);
        SetOperatorName(QString());
        m_window.reset();
        m_main.reset();
        m_link.reset();
    }

    // Every step PASS as it ends, the measurements against their limits, the prompt asked,
    // the verdict, the operator typed in the record, and the unit's certificate from the
    // records with this run in it.
    void passingPlan() {
        const QString records = m_dir.filePath("records.sqlite");
        RecordsLocation location;
        location.file = records;
        UnitRecords store(location, m_dir.filePath("queue.jsonl"));
        recording::Install(&store);
        const QString plan = WritePlan(
            "pass.json", 2, R"({ "nominal": 250.0, "tolerance": 5.0 })",
            R"(, { "kind": "prompt", "name": "Tank", "text": "Put the unit in the tank" })");
        QVERIFY(m_window->LoadPlan(plan));
        QVERIFY(Text("lblPlan").contains("Standard bench test (version 3), 4 steps"));
        QCOMPARE(Column("tblSteps", 3), QStringList({"waiting", "waiting", "waiting", "waiting"}));
        Find<QLineEdit>("txtOperator")->setText("Ann Tester");
        m_link->prompter().queueAnswer(MsgResult::Yes);

        // What the window shows while the channel test runs: its first measurement as it
        // arrives, and the time left.
        QStringList seenRows;
        QString seenLeft;
        int seenProgress = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (Column("tblSteps", 3).value(2) != "running")
                return;
            if (seenLeft.isEmpty()) {
                seenLeft = Text("lblTimeLeft");
                seenProgress = Find<QProgressBar>("prgPlan")->value();
            }
            if (seenRows.isEmpty() && Find<QTableWidget>("tblMeasurements")->rowCount() == 1)
                seenRows = Column("tblMeasurements", 0);
        });
        watch.start(5);
        Find<QPushButton>("cmdStart")->click();
        watch.stop();

        QCOMPARE(Outcome(), QString("pass"));
        QCOMPARE(Column("tblSteps", 3), QStringList({"PASS", "PASS", "PASS", "PASS"}));
        QCOMPARE(Text("lblVerdict"), QString("PASS"));
        QCOMPARE(seenRows, QStringList({"channel 1 TAT #1"}));
        // As the channel test starts, its time is still ahead.
        QVERIFY2(QRegularExpression("^about [1-9][0-9]* s left$").match(seenLeft).hasMatch(),
                 qPrintable(seenLeft));
        QVERIFY(seenProgress > 0 && seenProgress < Find<QProgressBar>("prgPlan")->maximum());
        QCOMPARE(Find<QProgressBar>("prgPlan")->value(), Find<QProgressBar>("prgPlan")->maximum());
        QCOMPARE(m_link->prompter().messages().size(), 1);
        QCOMPARE(m_link->prompter().messages().first().text, QString("Put the unit in the tank"));
        QVERIFY(m_link->prompter().unexpected().isEmpty());

        // The last step that measured is shown at the end; choosing a step shows its own.
        QCOMPARE(Column("tblMeasurements", 0), QStringList({"confirmed"}));
        QCOMPARE(Text("lblMeasurements"), QString("Measurements of step 4 (Tank)"));
        Find<QTableWidget>("tblSteps")->selectRow(2);
        QCOMPARE(Column("tblMeasurements", 0),
                 QStringList({"channel 1 TAT #1", "channel 1 TAT #2", "channel 1 pass share"}));
        const QStringList tat = Measurement("channel 1 TAT #2");
        QCOMPARE(tat.value(1), QString("ms"));
        QCOMPARE(tat.mid(2), QStringList({"245.0", "255.0", "PASS"}));
        QVERIFY(std::abs(tat.value(0).toDouble() - 250.0) <= 5.0);
        Find<QTableWidget>("tblSteps")->selectRow(1);
        const QStringList volts = Measurement("battery voltage");
        QCOMPARE(volts.mid(1), QStringList({"V", "10.0", "30.0", "PASS"}));
        QVERIFY(volts.value(0).toDouble() >= 10.0);

        const QList<UnitEvent> plans = Plans();
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().details.value("verdict").toString(), QString("pass"));
        QCOMPARE(plans.first().details.value("file").toString(), plan);
        QCOMPARE(plans.first().operatorName, QString("Ann Tester"));

        const QString serial = recording::Unit().serialNumber;
        QVERIFY(!serial.isEmpty());
        const QString pdf = m_dir.filePath("cert.pdf");
        m_link->prompter().queueFileName(pdf);
        auto* certificate = Find<QPushButton>("cmdCertificate");
        QVERIFY(certificate->isEnabled());
        certificate->click();
        QVERIFY2(QFileInfo(pdf).isFile(), qPrintable(Text("lblStatus")));
        QString error;
        const QString text = PdfText(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(text.contains(serial), qPrintable(text));
        QVERIFY2(text.contains("channel 1 TAT #2"), qPrintable(text));
        QVERIFY(m_link->prompter().unexpected().isEmpty());
    }

    // A TAT limit the unit cannot meet: that step FAIL with the measurement outside its
    // limits, the step after it skipped, the verdict FAIL naming the step.
    void tightenedLimitFails() {
        QVERIFY(m_window->LoadPlan(WritePlan(
            "fail.json", 1, R"({ "nominal": 240.0, "tolerance": 1.0 })",
            R"(, { "kind": "voltage", "name": "Battery again", "min": 10, "max": 30 })")));
        Find<QPushButton>("cmdStart")->click();
        QCOMPARE(Outcome(), QString("fail"));
        QCOMPARE(Column("tblSteps", 3), QStringList({"PASS", "PASS", "FAIL", "skipped"}));
        QCOMPARE(Text("lblVerdict"), QString("FAIL"));
        QVERIFY2(Text("lblReason").contains("step 3 (Channel 1)"), qPrintable(Text("lblReason")));
        const QStringList tat = Measurement("channel 1 TAT #1");
        QCOMPARE(tat.mid(1), QStringList({"ms", "239.0", "241.0", "FAIL"}));
        QCOMPARE(Measurement("channel 1 pass share").value(4), QString("FAIL"));
        QCOMPARE(Plans().size(), 1);
        QCOMPARE(Plans().first().details.value("verdict").toString(), QString("fail"));
    }

    // Cancel, or the close box, during the channel test: the test ends after the
    // interrogation under way, the steps after it are skipped, the verdict is CANCELLED; the
    // close box closes the window once the plan has stopped.
    void cancelInsideTheChannelTest_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelInsideTheChannelTest() {
        QFETCH(bool, closeBox);
        QVERIFY(m_window->LoadPlan(WritePlan(
            "cancel.json", 5, R"({ "nominal": 250.0, "tolerance": 5.0 })",
            R"(, { "kind": "voltage", "name": "Battery again", "min": 10, "max": 30 })")));
        bool stopped = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (stopped || Find<QTableWidget>("tblMeasurements")->rowCount() == 0 ||
                Column("tblSteps", 3).value(2) != "running")
                return;
            stopped = true;
            if (closeBox)
                m_window->close();
            else
                Find<QPushButton>("cmdCancel")->click();
        });
        watch.start(5);
        Find<QPushButton>("cmdStart")->click();
        watch.stop();
        QVERIFY(stopped);
        QCOMPARE(Outcome(), QString("cancelled"));
        QCOMPARE(Column("tblSteps", 3).mid(3), QStringList({"skipped"}));
        QCOMPARE(Column("tblSteps", 3).value(2), QString("FAIL"));
        QCOMPARE(Text("lblVerdict"), QString("CANCELLED"));
        QCOMPARE(Interrogations(), 1);
        QCOMPARE(m_window->isVisible(), !closeBox);
        QCOMPARE(Plans().size(), 1);
    }

    // A plan the reader refuses, chosen through the open dialog: its problem with its place,
    // Start disabled, nothing sent. A plan with a firmware step asks for the download password
    // and is refused without it; the field goes with the next plan that has none.
    void refusedPlans() {
        const QString bad = m_dir.filePath("bad.json");
        WriteTestFile(bad, R"({ "name": "Bad", "version": 1, "steps": [
  { "kind": "voltage", "name": "Battery", "min": 30, "max": 10 } ] })");
        m_link->simulator().clearReceivedFrames();
        m_link->prompter().queueFileName(bad);
        Find<QPushButton>("cmdChoosePlan")->click();
        QVERIFY2(Text("lblProblems").contains("bad.json: line 2, column"),
                 qPrintable(Text("lblProblems")));
        QVERIFY(Find<QLabel>("lblProblems")->isVisible());
        QVERIFY(!Find<QPushButton>("cmdStart")->isEnabled());
        Find<QPushButton>("cmdStart")->click();
        QCOMPARE(Outcome(), QString("none"));
        QVERIFY(m_link->simulator().receivedFrames().isEmpty());
        QVERIFY(Plans().isEmpty());

        WriteTestFile(m_dir.filePath("unit.hex"), ":00000001FF\n");
        const QString firmware = m_dir.filePath("firmware.json");
        WriteTestFile(firmware, R"({ "name": "Load", "version": 1, "steps": [
  { "kind": "firmware", "name": "Firmware", "file": "unit.hex", "version": "Vers2.05F" } ] })");
        m_link->prompter().queueFileName(firmware);
        Find<QPushButton>("cmdChoosePlan")->click();
        QVERIFY2(!Find<QLabel>("lblProblems")->isVisible(), qPrintable(Text("lblProblems")));
        QVERIFY(Find<QPushButton>("cmdStart")->isEnabled());
        QVERIFY(Find<QLineEdit>("txtPassword")->isVisible());
        // Without the download password it is refused, with the reason, before anything is sent.
        Find<QLineEdit>("txtPassword")->setText("not it");
        Find<QPushButton>("cmdStart")->click();
        QCOMPARE(Outcome(), QString("refused"));
        QCOMPARE(Text("lblVerdict"), QString("REFUSED"));
        QVERIFY2(Text("lblReason").contains("needs the download password"),
                 qPrintable(Text("lblReason")));
        QCOMPARE(Column("tblSteps", 3), QStringList({"skipped"}));
        QVERIFY(m_link->simulator().receivedFrames().isEmpty());
        QVERIFY(
            m_window->LoadPlan(WritePlan("good.json", 1, R"({"nominal": 250, "tolerance": 5})")));
        QVERIFY(!Find<QLineEdit>("txtPassword")->isVisible());
        QVERIFY(m_link->prompter().unexpected().isEmpty());
    }

    // The certificate says why there is none: no records kept, or no serial number.
    void certificateSaysWhyNot() {
        m_window->WriteUnitCertificate();
        RecordsLocation location;
        location.file = m_dir.filePath("empty.sqlite");
        UnitRecords store(location, m_dir.filePath("empty-queue.jsonl"));
        recording::Install(&store);
        recording::ForgetUnit();
        m_window->WriteUnitCertificate();
        const auto messages = m_link->prompter().messages();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.at(0).text.contains("No unit records"), qPrintable(messages.at(0).text));
        QVERIFY2(messages.at(1).text.contains("no serial number"), qPrintable(messages.at(1).text));
        QVERIFY(m_link->prompter().fileRequests().isEmpty());
    }

    // "Production Test..." in the Diagnostics menu opens the window.
    void openedFromTheDiagnosticsMenu() {
        auto* action = m_main->findChild<QAction*>("mnuProductionTest");
        QVERIFY(action);
        QVERIFY(m_main->findChild<QMenu*>("mnuDiagnostics")->actions().contains(action));
        QString opened;
        QTimer::singleShot(0, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        action->trigger();
        QCOMPARE(opened, QString("frmProductionTest"));
    }
};

VUZ_TEST_MAIN(TstProductionTestSim)
#include "tst_productiontest_sim.moc"
