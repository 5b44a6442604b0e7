// The Tonebox driver against the simulated bench on the fake clock: its parameter checks, the
// commands it sends and the waits between them, the readings it takes from the water, and
// what the operator is told when the unit or its port fails.

#include "ToneboxWorldPort.h"
#include "support/FakeServices.h"
#include "testbench/clsTonebox.h"

#include <QtTest>

using sim::ToneboxFault;
using sim::TransponderProfile;

// Registers ToneboxFault with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// faults in data rows; QList<ToneboxFault> in badInput relies on it too.
Q_DECLARE_METATYPE(sim::ToneboxFault)

namespace {

// Error titles the prompter is expected to show, shared by the goAttempts and badInput rows so
// each row lists its messages in the order they appear.
const QString NotResponding = QStringLiteral("Custom Error: Tonebox Not Responding");
const QString NoGo = QStringLiteral("Custom Error: No response to Tonebox GO Command");
const QString FlagsUnreadable =
    QStringLiteral("Custom Error: Could Not Read the Tonebox's Detect & Validate Flags");
const QString TableUnreadable =
    QStringLiteral("Custom Error: Could Not Read the Tonebox's Range Table");

// The transponder on the bench: tone firmware with a depth sensor, on channel 1 unless told.
TransponderProfile Unit(double tat = 250.0, double depth = 0.0, int channel = 1) {
    // Starts from the tone firmware profile and overrides only what these tests vary: the type
    // number, channel, turn-around time and depth.
    TransponderProfile p = TransponderProfile::toneFirmware();
    p.typeNumber = QStringLiteral("5130-123-01-1");
    // Packs the channel's two decimal digits into the high and low nibbles: channel 12 becomes
    // 0x12, and channel 1 becomes 0x01.
    p.rs232Channel = quint8((channel / 10) << 4 | (channel % 10));
    p.turnAroundMs = tat;
    p.depthMetres = depth;
    return p;
}

// The four frequencies handed to Configure in this order, where a zero means that one is not used;
// readings treats a nonzero int2 as the two-pulse HPR400 case (unit on channel 12) and a nonzero
// reply2 as a depth reply.
struct Frequencies {
    float int1, int2, reply1, reply2;
};
// Channel 1 range only, channel 1 with a depth reply, and the HPR400 channel 12 set with depth;
// these are reused by configureTables and readings.
const Frequencies Channel1{20492, 0, 29762, 0};
const Frequencies Channel1Depth{20492, 0, 29762, 32468};
const Frequencies Channel12Depth{21000, 21500, 29250, 29750};

// FakeServices supplies the fake clock, settings and prompter that the port and driver are built
// on.
struct Bench : FakeServices {
    // Declaration order matters: members are built top to bottom, so the world exists before the
    // port that wraps it, and the port before the driver that is given its address.
    sim::BenchWorld world;
    ToneboxWorldPort port{clock, world};
    clsTonebox tonebox{&port};

    // Settings go to their defaults before anything is assigned, so each test changes only the
    // setting it names before calling assign or ready.
    explicit Bench(const TransponderProfile& unit = Unit()) {
        settings.Defaults();
        world.transponder().setProfile(unit);
    }
    // Uses the settings overload of AssignParameters, unlike assignParametersChecks, which passes
    // each value itself.
    int32_t assign() { return tonebox.AssignParameters(settings); }
    // Assigned, initialised and configured for the channel.
    bool ready(const Frequencies& f = Channel1) {
        // The && chain stops at the first nonzero result, so a false return means an earlier step
        // failed and the later ones never ran.
        return assign() == 0 && tonebox.Initialise() == 0 &&
               tonebox.Configure(f.int1, f.int2, f.reply1, f.reply2) == 0;
    }
    // The text of every command the simulated unit received, in arrival order; the index positions
    // used below (0 to 5 for Initialise, 6 on for Configure) depend on this order.
    QList<QByteArray> commands() const {
        QList<QByteArray> out;
        for (const auto& c : world.tonebox().receivedCommands())
            out << c.text;
        return out;
    }
    // Only the titles are kept, so tests compare the sequence of messages without their text or
    // icon.
    QStringList titles() const {
        QStringList out;
        for (const auto& m : prompter.messages())
            out << m.title;
        return out;
    }
};

// The -1 and false defaults make a value that the driver never wrote stand out in a failed
// comparison.
struct Reading {
    int32_t result = -1;
    bool validate = false;
    bool detect = false;
    float t1 = -1;
    float t2 = -1;
};

// One interrogation as the channel test makes it.
Reading Interrogate(Bench& b, bool depth) {
    // Each step runs only while the previous one returned 0, so result holds the first failure,
    // and the readings keep whatever the last successful call wrote.
    Reading r;
    r.result = b.tonebox.DetectAndValidate(r.validate, r.detect);
    if (r.result == 0)
        r.result = b.tonebox.StartTonebox(depth);
    if (r.result == 0)
        r.result = b.tonebox.DetectAndValidate(r.validate, r.detect);
    if (r.result == 0)
        r.result = b.tonebox.ReadRangeTable(r.t1, r.t2);
    return r;
}

} // namespace

Q_DECLARE_METATYPE(Frequencies)

class tst_clsTonebox : public QObject {
    Q_OBJECT
private slots:
    void assignParametersChecks_data();
    void assignParametersChecks();
    void initialiseKeysAndWaits();
    void sampleTimeCode_data();
    void sampleTimeCode();
    void configureTables_data();
    void configureTables();
    void badWaveform();
    void readings_data();
    void readings();
    void goAttempts_data();
    void goAttempts();
    void cancelEndsQuietly();
    void cancelLetsTheSequenceFinish();
    void badInput_data();
    void badInput();
};

// Each row breaks one setting and gives the warning title and text expected; a row with an empty
// title is expected to pass.
void tst_clsTonebox::assignParametersChecks_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    // The shared tail of most prompts; the strings must match the driver's exactly, including the
    // \r\n line breaks.
    const QString menu = "\r\nfrom the Settings menu of the Select Channel(s) to Test form.";
    const QString time = "Check that a valid time is selected " + menu;
    const QString width = "Check that a valid Pulse Width value is selected " + menu;
    QTest::newRow("com port 0") << "port" << 0.0 << "Invalid Com Port"
                                << "Check that a valid Tonebox Com Port is selected from the Main "
                                   "Menu.";
    // Range wait values just below 0.1 and just above 10 both fail, matching the 0.1 used in the
    // limits row.
    QTest::newRow("range wait 0.09")
        << "range" << 0.09 << "Invalid Tonebox Range Wait Time" << time;
    QTest::newRow("range wait 10.1")
        << "range" << 10.1 << "Invalid Tonebox Range Wait Time" << time;
    QTest::newRow("depth wait 0") << "depth" << 0.0 << "Invalid Tonebox Depth Wait Time" << time;
    QTest::newRow("read time -0.1") << "read" << -0.1 << "Invalid Tonebox Memory Read Time" << time;
    QTest::newRow("write time 11")
        << "write" << 11.0 << "Invalid Tonebox Memory Write Time" << time;
    QTest::newRow("tx attenuation 61")
        << "tx" << 61.0 << "Invalid Tonebox Transmit Attenuation"
        << "Check that a valid Attenuation value is selected " + menu;
    QTest::newRow("rx attenuation -1") << "rx" << -1.0 << "Invalid Tonebox Receive Attenuation"
                                       << "Check that a valid Attenuation value is selected \r\n";
    QTest::newRow("no GO attempts") << "attempts" << 0.0 << "Invalid Number of Tonebox Retries"
                                    << "Check that a valid value is selected " + menu;
    QTest::newRow("11 GO attempts") << "attempts" << 11.0 << "Invalid Number of Tonebox Retries"
                                    << "Check that a valid value is selected " + menu;
    QTest::newRow("validate time 0.05")
        << "validate" << 0.05 << "Invalid Tonebox Validate Time"
        << time + "\r\n\r\nThe Tonebox will display this time from its opening menu by pressing C.";
    QTest::newRow("sample time 10") << "sample" << 10.0 << "Invalid Tonebox Sample Time" << time;
    QTest::newRow("pulse width 1 of 20.5")
        << "width1" << 20.5 << "Invalid HPR300, or 1st HPR400 Tonebox Pulse Width" << width;
    QTest::newRow("pulse width 2 of 0")
        << "width2" << 0.0 << "Invalid 2nd HPR400 Tonebox Pulse Width" << width;
    QTest::newRow("period 19.9") << "period" << 19.9 << "Invalid HPR400 Interrogation Pulse Period"
                                 << "Check that a valid value is selected " + menu;
    // The "limits" setting matches no branch below, so it takes the else that loads the boundary
    // set.
    QTest::newRow("all valid at the limits") << "limits" << 0.0 << ""
                                             << "";
}

void tst_clsTonebox::assignParametersChecks() {
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(QString, title);
    QFETCH(QString, prompt);
    Bench b;
    // Every value but one valid, so the check named is the one that fails.
    struct P {
        int32_t port = 2;
        float range = 1, depth = 1, read = 0.2f, write = 0.2f, tx = 0, rx = 0;
        int16_t attempts = 3;
        float validate = 0.79f;
        int32_t sample = 2;
        float width1 = 10, width2 = 10, period = 30;
    } p;
    // Narrowed once to float for the float fields; the int fields cast the double themselves.
    const auto v = float(value);
    if (setting == "port")
        p.port = int32_t(value);
    else if (setting == "range")
        p.range = v;
    else if (setting == "depth")
        p.depth = v;
    else if (setting == "read")
        p.read = v;
    else if (setting == "write")
        p.write = v;
    else if (setting == "tx")
        p.tx = v;
    else if (setting == "rx")
        p.rx = v;
    else if (setting == "attempts")
        p.attempts = int16_t(value);
    else if (setting == "validate")
        p.validate = v;
    else if (setting == "sample")
        p.sample = int32_t(value);
    else if (setting == "width1")
        p.width1 = v;
    else if (setting == "width2")
        p.width2 = v;
    else if (setting == "period")
        p.period = v;
    else // the limits themselves are valid
        p = P{1, 0.1f, 10, 0, 10, 60, 60, 10, 0.1f, 9, 0.1f, 20, 40};
    // P's fields are declared in the same order as AssignParameters' arguments, which the
    // positional brace list in the else branch also relies on.
    const int32_t result =
        b.tonebox.AssignParameters(p.port, p.range, p.depth, p.read, p.write, p.tx, p.rx,
                                   p.attempts, p.validate, p.sample, p.width1, p.width2, p.period);
    // A passing row must leave the prompter untouched, not just return 0.
    if (title.isEmpty()) {
        QCOMPARE(result, 0);
        QVERIFY(b.prompter.messages().isEmpty());
        return;
    }
    // A rejected value returns 31, shows exactly one warning, and sends nothing to the port.
    QCOMPARE(result, 31);
    QCOMPARE(b.prompter.messages().size(), 1);
    QCOMPARE(b.prompter.messages().first().title, title);
    QCOMPARE(b.prompter.messages().first().text, prompt);
    QCOMPARE(b.prompter.messages().first().icon, MsgIcon::Warning);
    QVERIFY(b.port.written().isEmpty());
}

// Checks Initialise's six keystrokes, the monitor mode it leaves the unit in, and the timing of
// each wait on the fake clock.
void tst_clsTonebox::initialiseKeysAndWaits() {
    Bench b;
    QList<float> progress;
    // Records every progress value; the cancel flag is ignored here.
    b.tonebox.PercentDone = [&](float p, bool&) { progress << p; };
    QCOMPARE(b.assign(), 0);
    QCOMPARE(b.tonebox.Initialise(), 0);
    // Taken right after Initialise returns, so the time after the last command can be measured.
    const double end = b.clock.elapsed();

    // Two escapes are sent; the first is followed by a wait for the menu to arrive and the second
    // by a fixed 3 s wait, per the gaps below.
    QCOMPARE(b.commands(), (QList<QByteArray>{"\r", "\x1b", "\x1b", "5", "D", "2016/80,02,"}));
    QCOMPARE(b.world.tonebox().monitor(), sim::VirtualTonebox::Monitor::Memory);
    QVERIFY(b.prompter.messages().isEmpty());
    // Each command goes out on a port opened for it, and the port is closed at the end.
    QCOMPARE(b.port.calls(FakeSerialPort::Op::Open), 6);
    QVERIFY(!b.port.isOpen());

    // The waits: 1 s after the carriage return, until the menu has come after the first
    // escape, 3 s after the second, 0.5 s after "5" and "D", the write time after the write.
    const auto log = b.world.tonebox().receivedCommands();
    // Command time stamps are in milliseconds; the gap is returned in seconds.
    auto gap = [&](int i) { return (log.at(i + 1).timeMs - log.at(i).timeMs) / 1000.0; };
    // Ten bit times per character at 9600 bits per second: 126 × 10 / 9600 ≈ 0.131 s.
    const double menuSeconds = 126 * 10.0 / 9600; // the escape key and 125 characters
    const double expected[] = {1.0, menuSeconds, 3.0, 0.5, 0.5};
    // Each gap may run up to 1 ms short or 30 ms long, which allows for the time taken to write
    // the command itself.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(gap(i) > expected[i] - 0.001 && gap(i) < expected[i] + 0.03,
                 qPrintable(QStringLiteral("gap %1: %2 s").arg(i).arg(gap(i))));
    // These checks take the default write time to be 0.2 s and allow 30 ms above it.
    const double afterWrite = end - log.last().timeMs / 1000.0;
    QVERIFY2(afterWrite >= 0.2 && afterWrite < 0.23, qPrintable(QString::number(afterWrite)));
    // Progress every 0.5 s of the waits that show it: the carriage return's second and the
    // second escape's three seconds.
    QCOMPARE(progress.size(), 2 + 6);
    // The carriage return's one-second wait reports 0.5 then 1.0; the three-second wait adds six
    // more points after those.
    QCOMPARE(progress.mid(0, 2), (QList<float>{0.5f, 1.0f}));
}

void tst_clsTonebox::sampleTimeCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("0") << 0 << QByteArray("2016/80,00,");
    QTest::newRow("9") << 9 << QByteArray("2016/80,09,");
}

// The sample time code appears as two decimal digits in the last Initialise command (0 becomes 00,
// 9 becomes 09), and the unit's memory at 0x2016 then holds 0x80 followed by the code.
void tst_clsTonebox::sampleTimeCode() {
    QFETCH(int, code);
    QFETCH(QByteArray, command);
    Bench b;
    b.settings.setToneboxSampleTime(code);
    QVERIFY(b.ready());
    QCOMPARE(b.commands().at(5), command);
    QCOMPARE(b.world.tonebox().readMemory(0x2016, 2), QByteArray("\x80", 1) + char(code));
}

// Each row gives the three table writes Configure sends for one frequency set and attenuation,
// built from shared fragments so rows differ only where their tables do.
void tst_clsTonebox::configureTables_data() {
    QTest::addColumn<Frequencies>("channel");
    QTest::addColumn<float>("atten");
    QTest::addColumn<QList<QByteArray>>("tables");
    const QByteArray e0 = "00,02,66,00,00,";
    const QByteArray t1 = "70,30,02,00,00,";
    const QByteArray s = "04,02,66,00,00,";
    const QByteArray listen = "54,C0,C8,00,12,";
    const QByteArray v = "01,01,50,00,00,";
    // Runs of 13, 10 and 40 commas that close each table command.
    const QByteArray c13(13, ',');
    const QByteArray c10(10, ',');
    const QByteArray c40(40, ',');
    QTest::newRow("HPR300 channel 1 range")
        << Channel1 << 0.0f
        << QList<QByteArray>{"23DA/00,00,40," + c13, "2390/08,01,08,01,17,40," + c10,
                             "2400/06,04," + e0 + t1 + s + listen + v + e0 + c40};
    QTest::newRow("attenuations 60 and 60")
        << Channel1 << 60.0f
        << QList<QByteArray>{"23DA/14,14,68," + c13, "2390/08,01,08,01,17,40," + c10,
                             "2400/06,04," + e0 + t1 + s + listen + v + e0 + c40};
    // Only the middle table changes against channel 1; the first and third tables match it byte
    // for byte.
    QTest::newRow("HPR300 channel 55, halves to even")
        << Frequencies{26455, 0, 32468, 0} << 0.0f
        << QList<QByteArray>{"23DA/00,00,40," + c13, "2390/0A,56,0A,56,19,5E," + c10,
                             "2400/06,04," + e0 + t1 + s + listen + v + e0 + c40};
    // The depth rows add an extra field to the first table, an extra pair to the second, and a
    // second listen/v pair to the third.
    QTest::newRow("HPR300 depth") << Channel1Depth << 0.0f
                                  << QList<QByteArray>{"23DA/00,00,40,40," + c13,
                                                       "2390/08,01,08,01,17,40,19,5E," + c10,
                                                       "2400/08,04," + e0 + t1 + s + listen + v +
                                                           listen + v + e0 + c40};
    QTest::newRow("HPR400 range") << Frequencies{21000, 21500, 29250, 0} << 0.0f
                                  << QList<QByteArray>{"23DA/00,00,00,40," + c13,
                                                       "2390/08,34,08,34,08,66,16,DA," + c10,
                                                       "2400/08,04," + e0 + t1 +
                                                           "00,60,04,00,00,50,30,02,00,00," + s +
                                                           listen + v + e0 + c40};
    QTest::newRow("HPR400 depth") << Channel12Depth << 0.0f
                                  << QList<QByteArray>{"23DA/00,00,00,40,40," + c13,
                                                       "2390/08,34,08,34,08,66,16,DA,17,3E," + c10,
                                                       "2400/0A,04," + e0 + t1 +
                                                           "00,60,04,00,00,50,30,02,00,00," + s +
                                                           listen + v + listen + v + e0 + c40};
    // Interrogation frequency only, with no reply: each table shrinks and the third carries its
    // own single entry.
    QTest::newRow("channel-change pulse")
        << Frequencies{25510, 0, 0, 0} << 0.0f
        << QList<QByteArray>{"23DA/00,00," + c13, "2390/09,F7,09,F7," + c10,
                             "2400/03,04," + e0 + "70,48,03,00,00," + e0 + c40};
}

// The same attenuation goes to transmit and receive, so the 60 row shows both limits in the first
// table at once.
void tst_clsTonebox::configureTables() {
    QFETCH(Frequencies, channel);
    QFETCH(float, atten);
    QFETCH(QList<QByteArray>, tables);
    Bench b;
    b.settings.setToneboxTxAtten(atten);
    b.settings.setToneboxRxAtten(atten);
    QVERIFY(b.ready(channel));
    const auto log = b.world.tonebox().receivedCommands();
    // Index 6 skips the six Initialise commands, leaving only Configure's writes.
    QCOMPARE(b.commands().mid(6), tables);
    // Each write waits the write time, nothing read.
    for (int i = 6; i < log.size(); ++i) {
        // The last write is measured up to the clock's end, converted from seconds to milliseconds
        // to match the stamps.
        const double next = i + 1 < log.size() ? log.at(i + 1).timeMs : b.clock.elapsed() * 1000;
        QVERIFY2(next - log.at(i).timeMs >= 200.0,
                 qPrintable(QString::number(next - log.at(i).timeMs)));
    }
    QVERIFY(b.prompter.messages().isEmpty());
}

void tst_clsTonebox::badWaveform() {
    Bench b;
    QCOMPARE(b.assign(), 0);
    // A zero first interrogation frequency with a reply set is refused with 3 before anything is
    // sent.
    QCOMPARE(b.tonebox.Configure(0, 0, 29762, 0), 3);
    QCOMPARE(b.titles(), QStringList{"Custom Error: Bad Tonebox Waveform"});
    QVERIFY(b.port.written().isEmpty());
}

// Each row sets the unit's turn-around time and depth, the frequency set, whether the simulated
// tonebox has the carry quirk, and the transmit attenuation, then gives the expected validate
// flag, t1 and t2 − t1.
void tst_clsTonebox::readings_data() {
    QTest::addColumn<double>("tat");
    QTest::addColumn<double>("depth");
    QTest::addColumn<Frequencies>("channel");
    QTest::addColumn<bool>("quirk");
    QTest::addColumn<float>("atten");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<double>("t1");
    // Compared within 0.005, in the same units as t1.
    QTest::addColumn<double>("delay"); // t2 - t1; 0: t2 is 0
    QTest::newRow("250 ms at L = 0")
        << 250.0 << 0.0 << Channel1 << true << 0.0f << true << 250.0 << 0.0;
    QTest::newRow("depth 100 m on HPR300")
        << 250.0 << 100.0 << Channel1Depth << true << 0.0f << true << 250.0 << 175.0;
    QTest::newRow("TAT 262.5: the lost carry corrected")
        << 262.5 << 100.0 << Channel1Depth << true << 0.0f << true << 262.52 << 175.0;
    // Without the quirk, the second time comes out 65536 / 1229 ≈ 53.3 larger than with it, and t1
    // is the same.
    QTest::newRow("TAT 262.5 from a unit without the quirk")
        << 262.5 << 100.0 << Channel1Depth << false << 0.0f << true << 262.52
        << 175.0 + 65536 / 1229.0;
    QTest::newRow("depth 100 m on HPR400")
        << 250.0 << 100.0 << Channel12Depth << true << 0.0f << true << 250.0 << 225.0;
    // With 60 dB transmit attenuation the unit does not answer: both flags stay false and both
    // times read 0.
    QTest::newRow("60 dB out, not heard")
        << 250.0 << 0.0 << Channel1 << true << 60.0f << false << 0.0 << 0.0;
}

void tst_clsTonebox::readings() {
    QFETCH(double, tat);
    QFETCH(double, depth);
    QFETCH(Frequencies, channel);
    QFETCH(bool, quirk);
    QFETCH(float, atten);
    QFETCH(bool, validate);
    QFETCH(double, t1);
    QFETCH(double, delay);
    // A two-pulse set (int2 > 0) puts the unit on channel 12; otherwise it is on channel 1.
    Bench b(Unit(tat, depth, channel.int2 > 0 ? 12 : 1));
    // Set after the Bench is built and before ready, so every step of the sequence sees the chosen
    // behaviour.
    b.world.tonebox().setCarryQuirk(quirk);
    b.settings.setToneboxTxAtten(atten);
    QVERIFY(b.ready(channel));
    // The depth flag follows whether the set has a second reply frequency.
    const Reading r = Interrogate(b, channel.reply2 > 0);
    QCOMPARE(r.result, 0);
    QCOMPARE(r.validate, validate);
    // Detect is expected to match validate in every row.
    QCOMPARE(r.detect, validate);
    QVERIFY2(qAbs(r.t1 - t1) < 0.005, qPrintable(QString::number(r.t1, 'f', 4)));
    // An exact comparison, because an absent second reply must give exactly 0.
    if (delay == 0)
        QCOMPARE(r.t2, 0.0f);
    else
        QVERIFY2(qAbs(r.t2 - r.t1 - delay) < 0.005,
                 qPrintable(QString::number(r.t2 - r.t1, 'f', 4)));
    QVERIFY(b.prompter.messages().isEmpty());
    // The flags were cleared after each read, keeping the unit's own bits.
    QCOMPARE(quint8(b.world.tonebox().readMemory(0x00A7, 1).at(0)), quint8(0x81));
}

// Each row sets the number of GO attempts and a fault, then gives how many "G" commands go out,
// the titles shown, and StartTonebox's result.
void tst_clsTonebox::goAttempts_data() {
    QTest::addColumn<int>("attempts");
    QTest::addColumn<ToneboxFault>("fault");
    QTest::addColumn<int>("gos");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("result");
    QTest::newRow("one attempt, no XON")
        << 1 << ToneboxFault::noXon(0) << 1 << QStringList{NotResponding, NoGo} << 3;
    // With two XONs lost, the third "G" succeeds: each failed attempt adds one NotResponding title
    // and the final result is 0.
    QTest::newRow("ten attempts, two XONs lost")
        << 10 << ToneboxFault::noXon(2) << 3 << QStringList{NotResponding, NotResponding} << 0;
    // Still busy until its late XON, the unit does not hear the second "G".
    QTest::newRow("three attempts, XON 3 s late") << 3 << ToneboxFault::lateXon(3000, 0) << 2
                                                  << QStringList{NotResponding, NotResponding} << 3;
    // Mended: one message, not one per attempt and no GO message after it.
    QTest::newRow("no XOFF ends at once")
        << 3 << ToneboxFault::noXoff(0) << 1 << QStringList{NotResponding} << 3;
}

// The fault is injected after ready so that Initialise and Configure run clean and only
// StartTonebox meets it.
void tst_clsTonebox::goAttempts() {
    QFETCH(int, attempts);
    QFETCH(ToneboxFault, fault);
    QFETCH(int, gos);
    QFETCH(QStringList, titles);
    QFETCH(int, result);
    Bench b;
    b.settings.setToneboxGoAttempts(int16_t(attempts));
    QVERIFY(b.ready());
    b.world.tonebox().injectFault(fault);
    QCOMPARE(b.tonebox.StartTonebox(false), result);
    // Counts only commands that are exactly "G".
    QCOMPARE(b.commands().count("G"), gos);
    QCOMPARE(b.titles(), titles);
    // The port must end closed on both the success path and the failure path.
    QVERIFY(!b.port.isOpen());
}

// While CancelRequested returns true, each call returns 6 and shows no message; once it returns
// false, the next call works normally.
void tst_clsTonebox::cancelEndsQuietly() {
    Bench b;
    QVERIFY(b.ready());
    bool stop = true;
    b.tonebox.CancelRequested = [&] { return stop; };
    bool validate = false;
    bool detect = false;
    float t1 = -1;
    float t2 = -1;
    // Both reads return 6 at once when cancelled.
    QCOMPARE(b.tonebox.DetectAndValidate(validate, detect), 6);
    QCOMPARE(b.tonebox.ReadRangeTable(t1, t2), 6);
    // Cancelled while "G" waits for its XOFF: the sequence the unit may have started is
    // waited out.
    const double start = b.clock.elapsed();
    QCOMPARE(b.tonebox.StartTonebox(false), 6);
    // 1.1 s is the range wait plus 0.1 s, as cancelLetsTheSequenceFinish spells out.
    QVERIFY(b.clock.elapsed() - start >= 1.1);
    QVERIFY(b.prompter.messages().isEmpty());
    QVERIFY(!b.port.isOpen());
    // Shows the cancel left nothing pending: the same read now returns 0.
    stop = false;
    QCOMPARE(b.tonebox.DetectAndValidate(validate, detect), 0);
}

// Here the cancel comes through PercentDone's bool reference rather than CancelRequested.
void tst_clsTonebox::cancelLetsTheSequenceFinish() {
    Bench b;
    // Unheard, the unit listens out its whole range wait.
    b.settings.setToneboxTxAtten(60.0f);
    QVERIFY(b.ready());
    double cancelledAt = -1;
    // Sets cancel at every progress call but records only the first call's time.
    b.tonebox.PercentDone = [&](float, bool& cancel) {
        cancel = true;
        if (cancelledAt < 0)
            cancelledAt = b.clock.elapsed();
    };
    const double start = b.clock.elapsed();
    // Only one "G" goes out, so a cancel does not lead to another attempt.
    QCOMPARE(b.tonebox.StartTonebox(false), 6);
    QCOMPARE(b.commands().count("G"), 1);
    QVERIFY(b.prompter.messages().isEmpty());
    // Cancelled at the first progress point, it returns only once the sequence wait (range
    // wait and 0.1 s) is over, so the next command finds the unit free.
    QVERIFY(cancelledAt - start < 0.6);
    QVERIFY(b.clock.elapsed() - start >= 1.1);
    // Cleared so the following read runs without being cancelled.
    b.tonebox.PercentDone = nullptr;
    bool validate = false;
    bool detect = false;
    QCOMPARE(b.tonebox.DetectAndValidate(validate, detect), 0);
    QVERIFY(b.prompter.messages().isEmpty());
}

// Each row names the operation to run, the unit faults or the failing port call (its error
// number), and the titles and result expected.
void tst_clsTonebox::badInput_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<ToneboxFault>>("faults");
    QTest::addColumn<int>("portFailure"); // error number of a failing port call, 0: none
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("result");
    using Faults = QList<ToneboxFault>;
    QTest::newRow("silent Tonebox")
        << "initialise" << Faults{ToneboxFault::noMenu(0)} << 0 << QStringList{NotResponding} << 3;
    QTest::newRow("short menu") << "initialise" << Faults{ToneboxFault::shortMenu(124, 0)} << 0
                                << QStringList{NotResponding} << 3;
    // A cut-short status read gives two titles: the unit not responding, then the flags being
    // unreadable.
    QTest::newRow("status read cut short") << "detect" << Faults{ToneboxFault::partialReply(3, 0)}
                                           << 0 << QStringList{NotResponding, FlagsUnreadable} << 3;
    QTest::newRow("range table without XON") << "range" << Faults{ToneboxFault::readWithoutXon(0)}
                                             << 0 << QStringList{TableUnreadable} << 3;
    // Losing the port in the middle of a read surfaces as the port's own 8020 error rather than a
    // custom one.
    QTest::newRow("unplugged during a read") << "detect" << Faults{ToneboxFault::portGone()} << 0
                                             << QStringList{"8020: Error reading comm device"} << 3;
    // Port errors are shown as "number: text"; the text given to failOn is not what appears in the
    // title.
    QTest::newRow("port missing") << "initialise" << Faults{} << int(ErrNo::InvalidPortNumber)
                                  << QStringList{"8002: Invalid Port Number"} << 3;
    QTest::newRow("port held") << "initialise" << Faults{} << int(ErrNo::PortAlreadyOpen)
                               << QStringList{"8005: Port already Open"} << 3;
    QTest::newRow("line settings refused")
        << "initialise" << Faults{} << int(ErrNo::CouldNotSetCommState)
        << QStringList{"8015: Could not set comm state, there may be one or more invalid "
                       "communications parameters"}
        << 3;
}

// ready runs before any fault is injected, and the prompter is cleared, so only the operation's
// own messages are compared.
void tst_clsTonebox::badInput() {
    QFETCH(QString, operation);
    QFETCH(QList<ToneboxFault>, faults);
    QFETCH(int, portFailure);
    QFETCH(QStringList, titles);
    QFETCH(int, result);
    Bench b;
    QVERIFY(b.ready());
    b.prompter.clear();
    for (const ToneboxFault& f : faults)
        b.world.tonebox().injectFault(f);
    if (portFailure != 0) {
        const AppError error(portFailure, QStringLiteral("refused"));
        // The comm-state error fails SetSettings; every other error number fails Open.
        b.port.failOn(portFailure == ErrNo::CouldNotSetCommState ? FakeSerialPort::Op::SetSettings
                                                                 : FakeSerialPort::Op::Open,
                      error);
    }
    int32_t got = -1;
    if (operation == "initialise") {
        got = b.tonebox.Initialise();
    } else if (operation == "detect") {
        bool validate = false;
        bool detect = false;
        got = b.tonebox.DetectAndValidate(validate, detect);
    } else {
        // The range case first needs a successful GO, so that the fault hits the range table read
        // itself.
        QCOMPARE(b.tonebox.StartTonebox(false), 0);
        float t1 = 0;
        float t2 = 0;
        got = b.tonebox.ReadRangeTable(t1, t2);
    }
    QCOMPARE(got, result);
    QCOMPARE(b.titles(), titles);
    QVERIFY(!b.port.isOpen());
    // The port's own failures, and only those, mark the line as gone.
    QCOMPARE(b.tonebox.PortFailed(), titles.first().startsWith(QLatin1String("80")));
}

// Runs the test class without a GUI.
VUZ_TEST_GUILESS_MAIN(tst_clsTonebox)
#include "tst_clsTonebox.moc"
