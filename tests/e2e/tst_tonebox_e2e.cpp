// The Tonebox driver on the program's real serial port against the bench simulator on a
// pseudo-terminal (COM2): what crosses the wire for the examples of its commands, the
// readings it takes from the simulated water, and what the operator is told when the
// Tonebox or its port fails.

#include "app/ProgramSession.h"
#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "link/SystemSerialPort.h"
#include "sim/BenchSimulator.h"
#include "support/ScriptedPrompter.h"
#include "testbench/clsTonebox.h"

#include <QtTest>

using sim::ToneboxFault;
using sim::TransponderProfile;

namespace {

// Builds a simulated unit from the tone firmware profile with the given turnaround, depth and
// channel. The rest of the profile keeps the tone firmware defaults.
TransponderProfile Unit(double tat, double depth, int channel) {
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.typeNumber = QStringLiteral("5130-123-01-1"); // with a depth sensor
    // Packs the decimal channel as two digits in one byte, the tens in the high nibble. For
    // example, channel 12 gives (1 << 4) | 2 = 0x12, and channel 1 gives 0x01.
    p.rs232Channel = quint8((channel / 10) << 4 | (channel % 10));
    p.turnAroundMs = tat;
    p.depthMetres = depth;
    return p;
}

// Readings are compared as text with two decimals, so float noise below the second decimal cannot
// fail a row.
QString Shown(float ms) {
    return FormatNumber(double(ms), QStringLiteral("######0.00"));
}

} // namespace

class tst_ToneboxE2E : public QObject {
    Q_OBJECT

    ScriptedPrompter m_prompter;
    std::unique_ptr<ProgramSession> m_session;
    std::unique_ptr<clsTonebox> m_tonebox;

    // Dereferences the session's simulator, so it is only valid once initTestCase has started it.
    sim::BenchSimulator& simulator() { return *m_session->simulator(); }
    // Returns the text of every command the simulated Tonebox logged since init last cleared the
    // log, in arrival order.
    QList<QByteArray> Commands() const {
        QList<QByteArray> out;
        for (const auto& c : m_session->simulator()->toneboxCommands())
            out << c.text;
        return out;
    }
    // takeMessages empties the prompter's log, so each call returns only the titles said since the
    // previous call. This keeps the two halves of portMissingOrHeld apart.
    QStringList Titles() {
        QStringList out;
        for (const auto& m : m_prompter.takeMessages())
            out << m.title;
        return out;
    }

private slots:
    void initTestCase();
    void init();
    void initialiseOnTheWire();
    void configureOnTheWire();
    void readings_data();
    void readings();
    void silentTonebox();
    void portMissingOrHeld();
};

// One session and one Tonebox driver serve every test function; init resets the simulator's log,
// its faults and the prompter between them. AssignParameters returning 0 is success.
void tst_ToneboxE2E::initTestCase() {
    m_session = std::make_unique<ProgramSession>();
    QString error;
    QVERIFY2(m_session->startSimulator(&error), qPrintable(error));
    m_session->setPrompter(&m_prompter);
    m_session->settings().Defaults(); // the Tonebox on COM2
    m_tonebox = std::make_unique<clsTonebox>();
    QCOMPARE(m_tonebox->AssignParameters(m_session->settings()), 0);
}

// Runs before each test so that commands, faults and messages from one test are not seen by the
// next.
void tst_ToneboxE2E::init() {
    simulator().clearToneboxCommands();
    simulator().clearToneboxFaults();
    m_prompter.clear();
}

void tst_ToneboxE2E::initialiseOnTheWire() {
    QCOMPARE(m_tonebox->Initialise(), 0);
    // Six commands leave five gaps between arrivals, which the loop checks against the waits in
    // order.
    QCOMPARE(Commands(), (QList<QByteArray>{"\r", "\x1b", "\x1b", "5", "D", "2016/80,02,"}));
    QCOMPARE(simulator().toneboxMonitor(), sim::VirtualTonebox::Monitor::Memory);
    const auto log = simulator().toneboxCommands();
    // The second wait is 126 * 10.0 / 9600, about 0.131 s. The check accepts from 0.05 s under
    // each wait to 0.5 s over it, so a 1.0 s wait passes between 0.95 and 1.5 s.
    const double waits[] = {1.0, 126 * 10.0 / 9600, 3.0, 0.5, 0.5};
    for (int i = 0; i < 5; ++i) {
        const double gap = (log.at(i + 1).timeMs - log.at(i).timeMs) / 1000.0;
        qInfo("%s then %s: %.3f s", log.at(i).text.toHex().constData(),
              log.at(i + 1).text.toHex().constData(), gap);
        // The arrival stamps carry the delivery delay of a busy machine, which can make one gap
        // look a little shorter than the wait the program kept.
        QVERIFY2(gap > waits[i] - 0.05 && gap < waits[i] + 0.5,
                 qPrintable(QStringLiteral("gap %1: %2 s").arg(i).arg(gap)));
    }
    // Initialise must leave the Tonebox port closed when it returns.
    QVERIFY(!m_session->toneboxPort().isOpen());
    QVERIFY(m_prompter.messages().isEmpty());
}

void tst_ToneboxE2E::configureOnTheWire() {
    // Thirteen commas pad the end of the first command, and ten commas pad the second.
    const QByteArray c13(13, ',');
    QCOMPARE(m_tonebox->Configure(20492, 0, 29762, 0), 0);
    const QList<QByteArray> written = Commands();
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0), QByteArray("23DA/00,00,40," + c13));
    QCOMPARE(written.at(1), QByteArray("2390/08,01,08,01,17,40," + QByteArray(10, ',')));
    QVERIFY2(written.at(2).startsWith("2400/06,04,00,02,66,00,00,70,30,02,"), written.at(2));
    const auto log = simulator().toneboxCommands();
    // The write time is counted on the program's clock of about 2 ms steps, and the arrival
    // stamps carry the delivery delay of a busy machine.
    for (int i = 0; i + 1 < log.size(); ++i)
        QVERIFY2(log.at(i + 1).timeMs - log.at(i).timeMs > 190.0,
                 qPrintable(QString::number(log.at(i + 1).timeMs - log.at(i).timeMs)));
    // The simulator applies the first command to its memory, so the three values written after
    // "23DA/" are read back from address 0x23DA.
    QCOMPARE(simulator().toneboxMemory(0x23DA, 3), QByteArray("\x00\x00\x40", 3));

    // 60 dB each way.
    simulator().clearToneboxCommands();
    clsTonebox loud;
    clsSettings& s = m_session->settings();
    // The same port, with 60 and 60 where the shared driver has 0 and 0. These change the first
    // command's fields from "00,00,40" to "14,14,68".
    QCOMPARE(loud.AssignParameters(s.ToneboxComPort(), 1, 1, 0.2f, 0.2f, 60, 60, 3, 0.79f, 2, 10,
                                   10, 30),
             0);
    QCOMPARE(loud.Configure(20492, 0, 29762, 0), 0);
    QCOMPARE(Commands().first(), QByteArray("23DA/14,14,68," + c13));
    QVERIFY(m_prompter.messages().isEmpty());
}

void tst_ToneboxE2E::readings_data() {
    QTest::addColumn<double>("tat");
    QTest::addColumn<double>("depth");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("depthTest");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("delay"); // t2 - t1
    QTest::newRow("250 ms unit at L = 0") << 250.0 << 0.0 << 1 << false << "250.00"
                                          << "";
    QTest::newRow("depth 100 m on HPR300") << 250.0 << 100.0 << 1 << true << "250.00"
                                           << "175.00";
    QTest::newRow("TAT 262.5, the unit's lost carry") << 262.5 << 100.0 << 1 << true << "262.52"
                                                      << "175.00";
    QTest::newRow("depth 100 m on HPR400") << 250.0 << 100.0 << 12 << true << "250.00"
                                           << "225.00";
}

void tst_ToneboxE2E::readings() {
    QFETCH(double, tat);
    QFETCH(double, depth);
    QFETCH(int, channel);
    QFETCH(bool, depthTest);
    QFETCH(QString, t1);
    QFETCH(QString, delay);
    simulator().setProfile(Unit(tat, depth, channel));
    // Channel 12 rows use their own interrogation and reply values. A second reply value is only
    // set for depth tests, so the first row expects no second arrival.
    const float int2 = channel == 12 ? 21500.0f : 0.0f;
    const float reply1 = channel == 12 ? 29250.0f : 29762.0f;
    const float reply2 = !depthTest ? 0.0f : channel == 12 ? 29750.0f : 32468.0f;
    QCOMPARE(m_tonebox->Configure(channel == 12 ? 21000.0f : 20492.0f, int2, reply1, reply2), 0);

    bool validate = false;
    bool detect = false;
    // DetectAndValidate is called before and after StartTonebox, and only the second call's
    // validate flag is checked.
    QCOMPARE(m_tonebox->DetectAndValidate(validate, detect), 0);
    QCOMPARE(m_tonebox->StartTonebox(depthTest), 0);
    QCOMPARE(m_tonebox->DetectAndValidate(validate, detect), 0);
    QVERIFY(validate);
    float a1 = 0;
    float a2 = 0;
    QCOMPARE(m_tonebox->ReadRangeTable(a1, a2), 0);
    // A second arrival time above zero means the depth reply was heard; rows with an empty delay
    // require it to be exactly 0.
    if (a2 > 0)
        qInfo("t1 = %s ms, t2 = %s ms, t2 - t1 = %s ms", qPrintable(Shown(a1)),
              qPrintable(Shown(a2)), qPrintable(Shown(a2 - a1)));
    else
        qInfo("t1 = %s ms, no second arrival", qPrintable(Shown(a1)));
    QCOMPARE(Shown(a1), t1);
    if (delay.isEmpty())
        QCOMPARE(a2, 0.0f);
    else
        QCOMPARE(Shown(a2 - a1), delay);
    QVERIFY(m_prompter.messages().isEmpty());
}

void tst_ToneboxE2E::silentTonebox() {
    // With the menu never shown, Initialise gives up after the carriage return and one escape, and
    // returns 3.
    simulator().injectToneboxFault(ToneboxFault::noMenu(0));
    QCOMPARE(m_tonebox->Initialise(), 3);
    QCOMPARE(Titles(), QStringList{"Custom Error: Tonebox Not Responding"});
    QCOMPARE(Commands(), (QList<QByteArray>{"\r", "\x1b"}));
    QVERIFY(!m_session->toneboxPort().isOpen());
}

void tst_ToneboxE2E::portMissingOrHeld() {
    clsSettings& s = m_session->settings();
    // Held by another program.
    SystemSerialPort other;
    // Opening the Tonebox's port number here first makes it unavailable to the driver.
    other.setPortNumber(s.ToneboxComPort());
    other.open();
    bool validate = false;
    bool detect = false;
    QCOMPARE(m_tonebox->DetectAndValidate(validate, detect), 3);
    // The port's message is the one said: the flags that could not be read add nothing.
    QCOMPARE(Titles(), QStringList{"8005: Port already Open"});
    QVERIFY(m_tonebox->PortFailed());
    // Frees the port so that later tests can open it.
    other.close();

    // A port number with no device behind it.
    m_session->mapPort(7, QStringLiteral("/nonexistent/tonebox"));
    clsTonebox missing;
    QCOMPARE(missing.AssignParameters(7, 1, 1, 0.2f, 0.2f, 0, 0, 3, 0.79f, 2, 10, 10, 30), 0);
    QCOMPARE(missing.Initialise(), 3);
    QCOMPARE(Titles(), QStringList{"8002: Invalid Port Number"});
    QVERIFY(Commands().isEmpty());
}

VUZ_TEST_GUILESS_MAIN(tst_ToneboxE2E)
#include "tst_tonebox_e2e.moc"
