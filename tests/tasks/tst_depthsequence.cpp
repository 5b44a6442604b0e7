#include "support/TaskFixture.h"
#include "tasks/DepthSequence.h"
#include "tasks/DepthView.h"

#include <QtTest>

namespace {
struct RecorderView : DepthView {
    QStringList statusTexts;
    QList<bool> busy;
    int passwordAsked = 0;
    std::optional<QString> password;
    void ShowStatus(const QString& text) override { statusTexts << text; }
    void ShowProgress(float) override {}
    void SetBusy(bool b) override { busy << b; }
    void ShowValues() override {}
    std::optional<QString> AskDepthPassword() override {
        ++passwordAsked;
        return password;
    }
};

QByteArray DepthRead(int count) {
    QByteArray frame("!R");
    frame += Bytes({0xA0, 0x04, 0x00, count});
    frame += QByteArray(count, '\0');
    return frame;
}

// The block of a unit with a 2000 m sensor, zero offset 5, HPR400 scale byte 16.0.
const QByteArray kBlock = Bytes({0xD2, 0x05, 0x28, 0x50, 0x08, 0x10, 0x00});
// The same with the status byte of a unit sending status telemetry.
const QByteArray kStatusBlock = kBlock + Bytes({0x00, 0x00, 0x53});
const QByteArray kStatusWrite = QByteArray("!W") + Bytes({0xA0, 0x04, 0x09, 0x01, 0x00});
} // namespace

// The depth sequence against scripted replies: a refused block write, a cancel between the
// block and the status byte, a silent unit, the password.
class TstDepthSequence : public QObject {
    Q_OBJECT

    struct Fixture : TaskFixture {
        RecorderView view;
        DepthSequence seq{view, objects};
        // Reads the unit: the firmware, then the block.
        void Read(const QByteArray& version, const QByteArray& block) {
            Unit(version);
            Reply(DepthRead(int(block.size())), block);
            QCOMPARE(seq.Read(), Result::Ok);
            tpdrPort.clearWritten();
            view.busy.clear();
        }
    };

private slots:
    // A block the unit answers with anything but "?": the warning, the value stays orange
    // (the read copy keeps the old scale) and Set stays possible.
    void refusedBlockWrite() {
        Fixture f;
        f.Read(UnitText::TestMode, kBlock);
        QVERIFY(f.seq.Scale400Entered("0.5"));
        f.Reply(QByteArray("!W") + Bytes({0xA0, 0x04, 0x00, 0x07}), "X");
        QVERIFY(!f.seq.Write());

        QCOMPARE(f.Sent(), (QStringList{"21 57 A0 04 00 07 D2 05 28 28 08 08 00", Initialise}));
        QCOMPARE(f.Titles(), QStringList{"Depth Decode"});
        QCOMPARE(f.Texts(), QStringList{"Some Depth Parameters may not have been written."});
        QCOMPARE(f.objects.depth.Scale400(), 1.0f);
        QCOMPARE(f.seq.Colour(clsDepth::Scale400Param), DepthColour::Orange);
        QVERIFY(f.seq.SetAllowed());
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
        QCOMPARE(f.view.passwordAsked, 0);
    }

    // Cancel while the status byte waits for its answer: the block is written, the unit is not
    // initialised, no message, the window idle.
    void cancelBetweenBlockAndStatusByte() {
        Fixture f;
        f.Read(UnitText::Status, kStatusBlock);
        QCOMPARE(f.objects.depthEdit.OnOff(), int16_t(3));
        f.seq.ToggleOnOff(); // status on -> off
        f.Reply(QByteArray("!W") + Bytes({0xA0, 0x04, 0x00, 0x07}), "?");
        f.clock.onProcessEvents = [&f] {
            if (f.tpdrPort.written().endsWith(kStatusWrite))
                f.seq.Cancel();
        };
        QVERIFY(!f.seq.Write());

        QCOMPARE(f.Sent(),
                 (QStringList{"21 57 A0 04 00 07 00 05 28 50 08 10 00", "21 57 A0 04 09 01 00"}));
        QVERIFY2(f.prompter.messages().isEmpty(), qPrintable(f.Texts().join(" | ")));
        QCOMPARE(f.objects.depth.OnOff(), int16_t(2)); // the acknowledged block
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
        QVERIFY(!f.seq.Busy());
    }

    // A unit that answers its firmware but not the depth read: one message, nothing more is
    // sent, every field red and no Set.
    void silentUnit() {
        Fixture f;
        f.Unit(UnitText::TestMode);
        QCOMPARE(f.seq.Read(), ResultOf(LinkOutcome::NoReply));
        QCOMPARE(f.Texts(), QStringList{"No reply from Transponder."});
        QCOMPARE(f.Sent(), QStringList{"21 52 A0 04 00 07 00 00 00 00 00 00 00"});
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
        for (int16_t n = clsDepth::OnOffParam; n <= clsDepth::Byte400Param; ++n)
            QCOMPARE(f.seq.Colour(n), DepthColour::Red);
        QVERIFY(!f.seq.SetAllowed());
    }

    // Changing the sensor asks for the password; a wrong or cancelled one sends nothing and
    // leaves the edit in place for another try.
    void passwordGuardsTheSensor_data() {
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<bool>("sent");
        QTest::newRow("right") << std::optional<QString>("brine") << true;
        QTest::newRow("case differs") << std::optional<QString>("BRINE") << false;
        QTest::newRow("box cancelled") << std::optional<QString>() << false;
    }
    void passwordGuardsTheSensor() {
        QFETCH(std::optional<QString>, password);
        QFETCH(bool, sent);
        Fixture f;
        f.settings.DefaultAccessHashes();
        f.Read(UnitText::TestMode, kBlock);
        QVERIFY(f.seq.SensorChosen(4));
        QVERIFY(f.seq.NeedsPassword());
        f.view.password = password;
        f.Reply(QByteArray("!W") + Bytes({0xA0, 0x04, 0x00, 0x07}), "?");
        QCOMPARE(f.seq.Write(), sent);
        QCOMPARE(f.view.passwordAsked, 1);
        QCOMPARE(f.seq.PasswordRefused(), !sent);
        QCOMPARE(f.Sent().size(), sent ? 2 : 0);
        QCOMPARE(f.Titles(), sent ? QStringList{} : QStringList{"Password Incorrect"});
        QCOMPARE(f.objects.depthEdit.Sensor(), int16_t(4));
        QCOMPARE(f.view.busy.last(), false);
    }
};

VUZ_TEST_MAIN(TstDepthSequence)
#include "tst_depthsequence.moc"
