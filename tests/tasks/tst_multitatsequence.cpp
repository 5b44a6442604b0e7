#include "support/TaskFixture.h"
#include "tasks/MultiTATSequence.h"
#include "tasks/MultiTATView.h"

#include <QtTest>

namespace {
struct RecorderView : MultiTATView {
    QList<bool> busy;
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void SetBusy(bool b) override { busy << b; }
    void ShowValues() override {}
};

QByteArray GroupFrame(char letter, int group) {
    QByteArray frame(1, '!');
    frame += letter;
    frame += Bytes({0xE2, 0x00, group == 1 ? 0x00 : 0x10, 0x0A});
    return frame;
}
QByteArray ReadFrame(int group) {
    return GroupFrame('R', group) + QByteArray(10, '\0');
}
// 100 to 300 ms, then 350 to 550 ms.
const QByteArray kGroup1 = Bytes({0x09, 0xAF, 0x0E, 0x91, 0x13, 0x73, 0x18, 0x55, 0x1D, 0x37});
const QByteArray kGroup2 = Bytes({0x22, 0x19, 0x26, 0xFB, 0x2B, 0xDD, 0x30, 0xBF, 0x35, 0xA1});
} // namespace

// The multi-TAT sequence against scripted replies: a second group the unit refuses, a
// cancel between the groups, a silent unit.
class TstMultiTATSequence : public QObject {
    Q_OBJECT

    struct Fixture : TaskFixture {
        RecorderView view;
        MultiTATSequence seq{view, objects};
        void Read() {
            Unit(UnitText::MultiTAT);
            Reply(ReadFrame(1), kGroup1);
            Reply(ReadFrame(2), kGroup2);
            QCOMPARE(seq.Read(), Result::Ok);
            tpdrPort.clearWritten();
            view.busy.clear();
            // Position 3 (group 1) and position 7 (group 2) edited.
            QVERIFY(seq.Entered(3, "700"));
            QVERIFY(seq.Entered(7, "600"));
        }
    };

private slots:
    // Group 1 acknowledged, group 2 answered with anything but "?": positions 0-4 hold the new
    // values, 5-9 the old ones, the warning, no initialise. The two groups go out back to
    // back, with no pause between commands before either.
    void refusedSecondGroup() {
        Fixture f;
        f.Read();
        f.settings.setDelayBetweenCmds(0.5f);
        f.Reply(GroupFrame('W', 1), "?");
        f.Reply(GroupFrame('W', 2), "X");
        const double start = f.clock.elapsed();
        QVERIFY(!f.seq.Write());
        QVERIFY2(f.clock.elapsed() - start < 0.1,
                 qPrintable(QString::number(f.clock.elapsed() - start)));

        QCOMPARE(f.Sent(), (QStringList{"21 57 E2 00 00 0A 09 AF 0E 91 13 73 44 47 1D 37",
                                        "21 57 E2 00 10 0A 22 19 26 FB 3A 83 30 BF 35 A1"}));
        QCOMPARE(f.Titles(), QStringList{"Turn-Around-Time Decode"});
        QCOMPARE(f.Texts(), QStringList{"Some Turn-Around-Times may not have been written."});
        const clsMultiTAT& r = f.objects.multiTAT;
        QCOMPARE(r.Value(3), 700.0f);
        QCOMPARE(r.Value(7), 450.0f);
        QCOMPARE(f.seq.Colour(3), TATColour::White);
        QCOMPARE(f.seq.Colour(7), TATColour::Orange);
        QVERIFY(f.seq.SetAllowed());
        QVERIFY(r.HasBeenRead());
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
    }

    // Cancel while group 2 waits for its answer: group 1 stays written, no initialise.
    void cancelBetweenTheGroups() {
        Fixture f;
        f.Read();
        f.Reply(GroupFrame('W', 1), "?");
        const QByteArray second = GroupFrame('W', 2);
        f.clock.onProcessEvents = [&f, second] {
            if (f.tpdrPort.written().contains(second))
                f.seq.Cancel();
        };
        QVERIFY(!f.seq.Write());
        QCOMPARE(f.Sent().size(), 2);
        QVERIFY(!f.Sent().contains(Initialise));
        QCOMPARE(f.objects.multiTAT.Value(3), 700.0f);
        QCOMPARE(f.objects.multiTAT.Value(7), 450.0f);
        QCOMPARE(f.Titles(), QStringList{"Turn-Around-Time Decode"});
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
    }

    // A unit that answers its firmware but not the table: the link's message, then the read
    // warning; group 2 is not asked for and every position is red.
    void silentUnit() {
        Fixture f;
        f.Unit(UnitText::MultiTAT);
        QCOMPARE(f.seq.Read(), ResultOf(LinkOutcome::NoReply));
        QCOMPARE(f.Sent(), QStringList{QString::fromLatin1(ReadFrame(1).toHex(' ').toUpper())});
        QCOMPARE(f.Texts(), (QStringList{"No reply from Transponder.",
                                         "Some Turn-Around-Times may not have been read,\n"
                                         "or have been read incorrectly and are invalid."}));
        for (int16_t p = 0; p < MultiTATSequence::Positions; ++p)
            QCOMPARE(f.seq.Colour(p), TATColour::Red);
        QVERIFY(!f.seq.SetAllowed());
        QCOMPARE(f.view.busy, (QList<bool>{true, false}));
    }
};

VUZ_TEST_MAIN(TstMultiTATSequence)
#include "tst_multitatsequence.moc"
