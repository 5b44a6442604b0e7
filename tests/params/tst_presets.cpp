/*
 * Checks SpanwavePresets, a table of presets indexed 1 to 9 that is empty until Fill, and its
 * MatchCurrent, which finds the preset equal to the current Spanwave and general settings. The
 * table tests read every field back after Fill, and an index outside the table yields a blank
 * preset and a subscript notice. The match tests set a clsSpanwaveParams and a clsGeneral by hand.
 * The last test sends each preset's TAT, pulse width and block through WriteEncode and ReadDecode,
 * then checks that the decoded values still match that preset.
 */
#include "NoticeCompare.h"
#include "params/SpanwavePresets.h"
#include "params/clsGeneral.h"
#include "params/clsSpanwaveParams.h"

#include <QTest>

class TestPresets : public QObject {
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void indexOutsideTableIsReported();
    void match_data();
    void match();
    void presetWrittenAndReadBackStillMatches();
};

// Each channel has three presets at full addresses ending 01, 03 and 05, with TAT 250, 375 and 500
// ms; MF9 uses 47xx, MF10 uses 46xx and MF0 uses 45xx.
void TestPresets::table_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("fullAddress");
    QTest::addColumn<float>("tat");
    QTest::newRow("1") << 1 << "A1"
                       << "MF9" << 4701 << 250.0f;
    QTest::newRow("2") << 2 << "A2"
                       << "MF9" << 4703 << 375.0f;
    QTest::newRow("3") << 3 << "A3"
                       << "MF9" << 4705 << 500.0f;
    QTest::newRow("4") << 4 << "B1"
                       << "MF10" << 4601 << 250.0f;
    QTest::newRow("5") << 5 << "B2"
                       << "MF10" << 4603 << 375.0f;
    QTest::newRow("6") << 6 << "B3"
                       << "MF10" << 4605 << 500.0f;
    QTest::newRow("7") << 7 << "C1"
                       << "MF0" << 4501 << 250.0f;
    QTest::newRow("8") << 8 << "C2"
                       << "MF0" << 4503 << 375.0f;
    QTest::newRow("9") << 9 << "C3"
                       << "MF0" << 4505 << 500.0f;
}

// A new table reports unfilled until Fill. Every preset shares pulse width 8, block 0.5, gain 1
// and power level 0, and the caption and tooltip are built from the name.
void TestPresets::table() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, channel);
    QFETCH(int, fullAddress);
    QFETCH(float, tat);
    SpanwavePresets presets;
    QVERIFY(!presets.IsFilled());
    presets.Fill();
    const SpanwavePreset p = presets.Preset(int16_t(index));
    QCOMPARE(p.Name, name);
    QCOMPARE(presets.Caption(int16_t(index)), name);
    QCOMPARE(presets.ToolTip(int16_t(index)), QStringLiteral("Click to select ") + name);
    QCOMPARE(presets.IntChanText(int16_t(index)), channel);
    QCOMPARE(p.FullAddress, fullAddress);
    QCOMPARE(p.TAT, tat);
    QCOMPARE(p.PulseWidth, 8.0f);
    QCOMPARE(p.Block, 0.5f);
    QCOMPARE(p.Gain, int16_t(1));
    QCOMPARE(p.PowerLevel, int16_t(0));
}

// Indexes 0, 10 and -1 all fall outside 1 to 9; each call yields a blank preset and one notice,
// three notices in all.
void TestPresets::indexOutsideTableIsReported() {
    SpanwavePresets presets;
    presets.Fill();
    for (int16_t index : {int16_t(0), int16_t(10), int16_t(-1)}) {
        const SpanwavePreset p = presets.Preset(index);
        QVERIFY(p.Name.isEmpty());
        QCOMPARE(p.FullAddress, 0);
    }
    const Notice fault = SubscriptNotice("Preset (SpanwavePresets)");
    QCOMPARE(presets.TakeNotices(), (QList<Notice>{fault, fault, fault}));
}

// The rows pair address and channel codes the way the presets' full addresses read, 46 with 3 for
// 4603 and 47 with 1 for 4701, so one mismatch in channel, address, TAT or pulse width must give
// 0. Channel 0 does not count as MF0.
void TestPresets::match_data() {
    QTest::addColumn<int>("intChan"); // VendrakosIntChan: 11 is "MF10", 1 is "MF0"
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<float>("tat");
    QTest::addColumn<float>("pulseWidth");
    QTest::addColumn<int>("expected");
    QTest::newRow("B2") << 11 << 46 << 3 << 375.0f << 8.0f << 5;
    QTest::newRow("A1") << 10 << 47 << 1 << 250.0f << 8.0f << 1;
    QTest::newRow("C3") << 1 << 45 << 5 << 500.0f << 8.0f << 9;
    QTest::newRow("B2 with TAT 375.5") << 11 << 46 << 3 << 375.5f << 8.0f << 0;
    QTest::newRow("B2 with pulse width 4") << 11 << 46 << 3 << 375.0f << 4.0f << 0;
    QTest::newRow("B2 address on A channel") << 10 << 46 << 3 << 375.0f << 8.0f << 0;
    QTest::newRow("CIF is not MF0") << 0 << 45 << 5 << 500.0f << 8.0f << 0;
    QTest::newRow("channel 19") << 19 << 46 << 3 << 375.0f << 8.0f << 0;
    QTest::newRow("address sum 0") << 11 << 0 << 0 << 375.0f << 8.0f << 0;
    QTest::newRow("invalid address") << 11 << -1 << -1 << 375.0f << 8.0f << 0;
    QTest::newRow("TAT 0") << 11 << 46 << 3 << 0.0f << 8.0f << 0;
}

// MatchCurrent returns the matching preset's index, or 0 when none fits; block, gain and power
// level are set to values no preset holds.
void TestPresets::match() {
    QFETCH(int, intChan);
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(float, tat);
    QFETCH(float, pulseWidth);
    QFETCH(int, expected);
    SpanwavePresets presets;
    presets.Fill();
    clsSpanwaveParams s;
    s.setVendrakosIntChan(intChan);
    s.setAddressCode(int16_t(address));
    s.setChannelCode(int16_t(channel));
    clsGeneral g;
    g.setTAT(tat);
    g.setPulseWidth(pulseWidth);
    // Block, gain and power level take no part in the match.
    g.setBlock(3.5f);
    g.setGain(3);
    g.setPowerLevel(1);
    QCOMPARE(int(presets.MatchCurrent(s, g)), expected);
}

void TestPresets::presetWrittenAndReadBackStillMatches() {
    // A preset written to the transponder and read back must be recognised again: the
    // stored steps have to decode to exactly the preset's values.
    SpanwavePresets presets;
    presets.Fill();
    for (int16_t i = 1; i <= SpanwavePresets::Count; ++i) {
        const SpanwavePreset p = presets.Preset(i);
        clsGeneral edit;
        edit.setTAT(p.TAT);
        edit.setPulseWidth(p.PulseWidth);
        edit.setBlock(p.Block);
        // WriteEncode for parameters 4, 5 and 6 gives the TAT, pulse width and block frames; the
        // data after each six-byte header is what gets read back.
        const QByteArray tatFrame = edit.WriteEncode(4, false).frame;
        const QByteArray pwFrame = edit.WriteEncode(5, false).frame;
        const QByteArray blockFrame = edit.WriteEncode(6, false).frame;

        clsGeneral read;
        // The reply is a leading 'O' followed by the three data parts in the same order.
        read.ReadDecode(QByteArray("O") + tatFrame.mid(6) + pwFrame.mid(6) + blockFrame.mid(6), 2,
                        false);
        // The decode must mark all three parameters as OKToWrite before any match is tried.
        QVERIFY(read.OKToWrite(4) && read.OKToWrite(5) && read.OKToWrite(6));

        clsSpanwaveParams s;
        s.setSpanwaveType(1);
        // The full address goes in as text with SpanwaveType set to 1 first, and CmdAddressIsOK
        // must accept it before the match.
        s.setCmdAddressString(QString::number(p.FullAddress));
        QVERIFY(s.CmdAddressIsOK());
        s.setVendrakosIntChan(p.IntChan + 1); // "MF" n is interrogation channel n + 1
        QCOMPARE(int(presets.MatchCurrent(s, read)), int(i));
    }
}

VUZ_TEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
