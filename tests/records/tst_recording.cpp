/*
 * Tests the recording layer. Each Operation, once it ends, becomes one UnitEvent that goes to the
 * listener installed with recording::SetListener, stamped with the unit and ports the layer last
 * heard of. init installs a listener that appends into m_heard and clears the remembered unit and
 * ports, and cleanup removes it again. So each slot starts with no unit and no listener left over
 * from an earlier slot. The slots check how an operation ends, which unit fields get filled in,
 * the one-line text form, the outcome words, and a session log that takes over the listening.
 */
#include "app/ProgramSession.h"
#include "core/SessionLog.h"
#include "records/Recording.h"

#include <QTemporaryDir>
#include <QTest>

// The recording layer every sequence records through: one event an operation, the unit
// identified last, and the session log hearing each one.
class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void operationEnds_data();
    void operationEnds();
    void unitAndPortsFilledIn();
    void lineIsPlainText();
    void outcomes_data();
    void outcomes();
    void sessionLogHearsEveryEvent();

private:
    // Every event the listener from init heard, in arrival order; emptied before each slot.
    QList<UnitEvent> m_heard;
};

void TestRecording::init() {
    m_heard.clear();
    recording::ForgetUnit();
    recording::SetPorts({});
    recording::SetListener([this](const UnitEvent& e) { m_heard << e; });
}

void TestRecording::cleanup() {
    recording::SetListener({});
    recording::ForgetUnit();
}

void TestRecording::operationEnds_data() {
    QTest::addColumn<int>("how"); // 0 finish, 1 out of scope, 2 dismiss, 3 finish twice
    QTest::addColumn<QStringList>("outcomes");
    // The expected list is every outcome heard. Finishing gives "no reply", leaving the scope
    // unfinished gives "incomplete" and dismissing gives nothing. A second finish adds no second
    // event, so the first result stands.
    QTest::newRow("finished") << 0 << QStringList{"no reply"};
    QTest::newRow("left early") << 1 << QStringList{"incomplete"};
    QTest::newRow("dismissed") << 2 << QStringList{};
    QTest::newRow("finished twice") << 3 << QStringList{"no reply"};
}

void TestRecording::operationEnds() {
    QFETCH(int, how);
    QFETCH(QStringList, outcomes);
    {
        Operation op(QStringLiteral("write"));
        op.addValue("tat", "250", "375", true);
        op.addMeasurement(recording::Measurement("TAT", 250.4, "ms", 249, 251, true));
        if (how == 0 || how == 3)
            op.finish(Result::LinkNoReply);
        if (how == 3)
            op.finish(Result::Ok);
        if (how == 2)
            op.dismiss();
    }
    QStringList heard;
    for (const UnitEvent& e : m_heard)
        heard << e.outcome;
    QCOMPARE(heard, outcomes);
    // A dismissed operation records no event, so there are no details to check.
    if (m_heard.isEmpty())
        return;
    const QJsonObject details = m_heard[0].details;
    QCOMPARE(m_heard[0].kind, QStringLiteral("write"));
    QCOMPARE(
        details["values"].toArray().at(0).toObject(),
        (QJsonObject{{"field", "tat"}, {"before", "250"}, {"after", "375"}, {"verified", true}}));
    // The verdict is "pass" because 250.4 lies between the limits 249 and 251.
    QCOMPARE(details["measurements"].toArray().at(0).toObject()["verdict"].toString(),
             QStringLiteral("pass"));
    QVERIFY(!m_heard[0].id.isEmpty());
    QVERIFY(m_heard[0].at.isValid());
}

void TestRecording::unitAndPortsFilledIn() {
    recording::SetPorts({"COM1 (/dev/pts/7)"});
    recording::SetUnit({"SN00000000012345", "Vers2.05F", "TY0001"});
    Operation("status").finish(Result::Ok);
    // A firmware read alone keeps the serial number while the firmware is the same; another
    // firmware may be another unit.
    recording::SetFirmware("Vers2.05F");
    Operation("download").finish(Result::Ok);
    recording::SetFirmware("Vers2.05E");
    Operation("write").finish(Result::Ok);
    // An event that names its own unit keeps it.
    UnitEvent own = UnitEvent::Make("plan");
    own.serialNumber = "SN-OTHER";
    recording::Record(own);
    QCOMPARE(m_heard.size(), 4);
    QCOMPARE(m_heard[0].serialNumber, QStringLiteral("SN00000000012345"));
    QCOMPARE(m_heard[0].typeNumber, QStringLiteral("TY0001"));
    QCOMPARE(m_heard[0].ports, QStringList{"COM1 (/dev/pts/7)"});
    QCOMPARE(m_heard[1].serialNumber, QStringLiteral("SN00000000012345"));
    QCOMPARE(m_heard[2].firmware, QStringLiteral("Vers2.05E"));
    QCOMPARE(m_heard[2].serialNumber, QString());
    QCOMPARE(m_heard[2].typeNumber, QString());
    QCOMPARE(m_heard[3].serialNumber, QStringLiteral("SN-OTHER"));
    // An event that carries its own serial number takes no firmware from the remembered unit
    // either.
    QCOMPARE(m_heard[3].firmware, QString());
}

void TestRecording::lineIsPlainText() {
    UnitEvent e = UnitEvent::Make("status");
    // The serial number and summary carry a control character and a newline, and EventLine must
    // leave both out of its single line.
    e.serialNumber = QStringLiteral("SN\x1b[2J12");
    e.outcome = "success";
    e.durationMs = 1250;
    e.details["summary"] = QStringLiteral("Serial Number SN\x1b[2J12\nnext");
    const QString line = recording::EventLine(e);
    QVERIFY2(!line.contains(QChar(0x1b)) && !line.contains('\n'), qPrintable(line));
    QVERIFY2(line.startsWith("status SN"), qPrintable(line));
    // A duration of 1250 ms shows with one decimal as "1.3 s", and the summary follows the
    // outcome.
    QVERIFY2(line.contains(": success, 1.3 s. Serial Number"), qPrintable(line));
}

void TestRecording::outcomes_data() {
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << Result::Ok << "success";
    QTest::newRow("no reply") << Result::LinkNoReply << "no reply";
    QTest::newRow("port") << Result::LinkFaultShown << "link failure";
    QTest::newRow("cancel") << Result::Cancelled << "cancelled";
    QTest::newRow("refused") << Result::ValidationShown << "refused";
    // A value with no named case reads as "result" followed by its number.
    QTest::newRow("decode") << static_cast<Result>(7) << "result 7";
}

void TestRecording::outcomes() {
    QFETCH(Result, result);
    QFETCH(QString, text);
    QCOMPARE(recording::OutcomeOf(result), text);
}

void TestRecording::sessionLogHearsEveryEvent() {
    // The listener from init is removed so that only the session log hears, which also keeps
    // m_heard empty to the end of the slot.
    recording::SetListener({});
    QTemporaryDir dir;
    {
        ProgramSession session;
        SessionLog* log = session.startSessionLog(dir.path(), 30);
        recording::SetUnit({"SN77", "Vers2.05F", ""});
        Operation op("calibration");
        op.setSummary("12 positions, 12 within limits");
        op.finish(Result::Ok);
        QVERIFY2(
            log->Lines().join('\n').contains(
                "calibration SN77 (Vers2.05F): success, 0.0 s. 12 positions, 12 within limits"),
            qPrintable(log->Lines().join('\n')));
    }
    // The session has ended: nobody hears events any more.
    Operation("ping").finish(Result::Ok);
    QVERIFY(m_heard.isEmpty());
}

VUZ_TEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
