/*
 * Tests GenSettingsSequence with fake services and a view that records status texts and busy
 * changes and can throw from a repaint. Each Fixture resets the settings, and Read fills both the
 * read copy and the edit copy as after a read on the unit. A test then edits generalEdit and calls
 * Entered for that parameter before asking for Colour, SetAllowed, Write or Read. Faults are
 * checked through the scripted prompter's messages and the last busy state.
 */
#include "support/FakeServices.h"
#include "support/TaskFixture.h"
#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"
#include "tasks/MainSequence.h"
#include "tasks/MainView.h"
#include "tasks/ProgramObjects.h"

#include <QtTest>
#include <stdexcept>

// Lets GenColour be used as a QTest data column.
Q_DECLARE_METATYPE(GenColour)

namespace {
struct RecorderView : GenSettingsView {
    QStringList statusTexts;
    // One entry is added per SetBusy call, in order, so {true, false} means a single busy period.
    QList<bool> busy;
    int shown = 0;
    // The next repaint during a command fails.
    bool failShow = false;
    void ShowStatus(const QString& text) override { statusTexts << text; }
    void ShowProgress(float) override {}
    void SetBusy(bool b) override { busy << b; }
    void ShowValues() override {
        ++shown;
        // A throw happens only while the last SetBusy was true, that is, during a command. The
        // flag is cleared first, so only one repaint fails.
        if (failShow && !busy.isEmpty() && busy.last()) {
            failShow = false;
            throw std::runtime_error("repaint failed");
        }
    }
};

constexpr int16_t kS450 = 152; // Vers4.50S: no power level
// These parameter numbers are what Entered and Colour take.
constexpr int16_t kTAT = 4;
constexpr int16_t kPulseWidth = 5;
constexpr int16_t kPowerLevel = 9;
} // namespace

// The general settings rules without a window or a unit: the colour of a parameter, when Set
// may run, and the branches of a write the simulator does not reach easily.
class TstGenSettings : public QObject {
    Q_OBJECT

    struct Fixture : FakeServices {
        NullMainView mainView;
        RecorderView view;
        ProgramObjects objects;
        // Members are built in declaration order, so mainView and objects exist before main and
        // seq take references to them.
        MainSequence main{mainView, objects};
        GenSettingsSequence seq{view, objects, main};
        Fixture() {
            settings.Defaults();
            settings.setDelayBetweenCmds(0.0f);
            settings.setTpdrTelemWait(0.3f);
        }
        // As after a read on a Vers4.50S unit: every value it holds valid, TAT 250 ms.
        void Read() {
            // The firmware version is set on both the firmware object and the general record.
            objects.firmware.setFWVersion(kS450);
            clsGeneral& r = objects.general;
            r.setFWVersion(kS450);
            r.setGain(1);
            r.setAddress(4);
            r.setIdentity(1);
            r.setTAT(250.0f);
            r.setPulseWidth(8.0f);
            r.setBlock(1.0f);
            r.setRelayOnTime(0.5243f);
            r.setChannelCode(1);
            r.setPowerLevel(-1);
            r.setVariableTAT(20.0f);
            // Parameters 1 to 10 are each marked valid on the read copy before it is copied.
            for (int16_t i = 1; i <= 10; ++i)
                r.ValidCheck(i);
            r.setHasBeenRead(true);
            // The edit copy is taken last, so it starts equal to the read values: colour White and
            // Set not allowed until something is changed.
            objects.generalEdit = r;
        }
    };

private slots:
    void colourRule_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<int16_t>("param");
        QTest::addColumn<float>("edited");
        QTest::addColumn<GenColour>("colour");
        QTest::newRow("unchanged") << true << kTAT << 250.0f << GenColour::White;
        QTest::newRow("changed and valid") << true << kTAT << 375.0f << GenColour::Orange;
        QTest::newRow("out of range") << true << kPulseWidth << 12.0f << GenColour::Red;
        QTest::newRow("not read yet: no colour")
            << false << kPulseWidth << 12.0f << GenColour::White;
        QTest::newRow("not held by the firmware")
            << true << kPowerLevel << 1.0f << GenColour::White;
    }
    void colourRule() {
        QFETCH(bool, read);
        QFETCH(int16_t, param);
        QFETCH(float, edited);
        QFETCH(GenColour, colour);
        Fixture f;
        f.Read();
        // Only the read copy's read flag is overridden; the edit copy keeps the flag it was copied
        // with.
        f.objects.general.setHasBeenRead(read);
        clsGeneral& e = f.objects.generalEdit;
        if (param == kTAT)
            e.setTAT(edited);
        else if (param == kPulseWidth)
            e.setPulseWidth(edited);
        else
            e.setPowerLevel(int16_t(edited));
        // Entered runs before Colour for the edited parameter.
        f.seq.Entered(param);
        QCOMPARE(f.seq.Colour(param), colour);
    }

    void setAllowed_data() {
        QTest::addColumn<float>("tat");
        QTest::addColumn<float>("pulseWidth");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("nothing changed") << 250.0f << 8.0f << true << false;
        QTest::newRow("TAT changed") << 375.0f << 8.0f << true << true;
        // A changed TAT is not enough while another entered value, the pulse width of 12, is out
        // of range.
        QTest::newRow("TAT changed, pulse width out of range") << 375.0f << 12.0f << true << false;
        QTest::newRow("nothing read") << 375.0f << 8.0f << false << false;
    }
    void setAllowed() {
        QFETCH(float, tat);
        QFETCH(float, pulseWidth);
        QFETCH(bool, read);
        QFETCH(bool, allowed);
        Fixture f;
        f.Read();
        f.objects.general.setHasBeenRead(read);
        f.objects.generalEdit.setTAT(tat);
        // Each edit is followed by its own Entered, so both parameters are judged.
        f.seq.Entered(kTAT);
        f.objects.generalEdit.setPulseWidth(pulseWidth);
        f.seq.Entered(kPulseWidth);
        QCOMPARE(f.seq.SetAllowed(), allowed);
    }

    // Nothing changed: Write sends nothing at all, not even the initialise.
    void writeWithNothingChangedSendsNothing() {
        Fixture f;
        f.Read();
        // Write reports success even though the port saw no bytes, and the view went busy and back
        // to idle once.
        QVERIFY(f.seq.Write());
        QVERIFY(f.tpdrPort.written().isEmpty());
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
    }

    // A value the encoder cannot hold is reported with the window's source and nothing is
    // sent; the window comes back idle.
    void writeFaultIsReportedWithItsSource() {
        Fixture f;
        f.Read();
        // With a TAT of 1.0e9, Write returns false, shows one prompt and writes nothing.
        f.objects.generalEdit.setTAT(1.0e9f);
        QVERIFY(!f.seq.Write());
        QVERIFY(f.tpdrPort.written().isEmpty());
        QCOMPARE(f.prompter.messages().size(), 1);
        QVERIFY2(f.prompter.messages()[0].text.contains("cmdGenWriteErrorHandler (frmGenSettings)"),
                 qPrintable(f.prompter.messages()[0].title + " " + f.prompter.messages()[0].text));
        QCOMPARE(f.view.busy.last(), false);
    }

    // A fault while a group's values are handed to the window is reported with the source of
    // that step, and the window comes back idle.
    void handleReadFaultIsReportedWithItsSource() {
        Fixture f;
        // Two scripted exchanges: the firmware read, then a parameter read answered with one byte;
        // failShow makes the repaint during that command throw.
        f.tpdrPort.addReply(FirmwareRead(), UnitText::TestMode);
        f.tpdrPort.addReply(QByteArray("!R") + Bytes({0xE0, 0x00, 0x00, 0x01, 0x00}),
                            Bytes({0x08}));
        f.view.failShow = true;
        f.seq.Read();
        QStringList sources;
        // Only messages naming an error handler are kept, and exactly one must remain, so the
        // fault is reported once.
        for (const ScriptedPrompter::Message& m : f.prompter.messages())
            if (m.text.contains("ErrorHandler"))
                sources << m.text;
        QCOMPARE(sources.size(), 1);
        QVERIFY2(sources[0].contains("HandleReadParamsErrorHandler (frmGenSettings)"),
                 qPrintable(sources[0]));
        QCOMPARE(f.view.busy.last(), false);
        // Besides the view going idle, the sequence itself must no longer report Busy.
        QVERIFY(!f.seq.Busy());
    }
};

VUZ_TEST_MAIN(TstGenSettings)
#include "tst_gensettings.moc"
