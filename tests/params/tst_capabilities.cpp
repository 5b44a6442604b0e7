/*
 * Checks, one capability per data row, that Supports accepts every firmware code listed as
 * supported and rejects every code listed as unsupported. bandEdges_data builds the table of
 * capability, supported codes and unsupported codes. bandEdges fetches one row and tests each code
 * in turn. Every row lists 0 as unsupported, so code 0 is checked to fall outside every
 * capability.
 */
#include "params/FirmwareCapabilities.h"

#include <QTest>

using Codes = QList<int>;
// Registers Capability as a meta-type so it can be an addColumn column and a QFETCH value; Codes
// needs no line of its own because QList of a known type is already usable.
Q_DECLARE_METATYPE(Capability)

// The codes just inside and just outside every band of every capability, as the parameter
// classes gated them before the bands became one table.
class TestCapabilities : public QObject {
    Q_OBJECT

private slots:
    void bandEdges_data();
    void bandEdges();
};

// Supported and unsupported codes pair up at each edge. For GeneralParams, 39 and 60 inside with
// 38 and 61 outside mark the band 39 to 60. The further pairs give 63 to 194, 197 to 329 and 380
// to 453, and 62, 195, 196, 330, 379 and 454 fall between or beyond them.
void TestCapabilities::bandEdges_data() {
    QTest::addColumn<Capability>("capability");
    QTest::addColumn<Codes>("supported");
    QTest::addColumn<Codes>("unsupported");
    QTest::newRow("TxFirmware") << Capability::TxFirmware << Codes{411, 453} << Codes{0, 410, 454};
    QTest::newRow("GeneralParams")
        << Capability::GeneralParams << Codes{39, 60, 63, 194, 197, 329, 380, 453}
        << Codes{0, 38, 61, 62, 195, 196, 330, 379, 454};
    // This row matches GeneralParams up to 329, but its top band is the single code 453, since 452
    // and 454 both fail.
    QTest::newRow("AddressCode") << Capability::AddressCode << Codes{39, 60, 63, 194, 197, 329, 453}
                                 << Codes{0, 38, 61, 62, 195, 196, 330, 452, 454};
    QTest::newRow("RelayOnTime") << Capability::RelayOnTime << Codes{121, 194, 329, 453}
                                 << Codes{0, 120, 195, 328, 330, 452, 454};
    QTest::newRow("ChannelCode") << Capability::ChannelCode << Codes{122, 194, 228, 329, 453}
                                 << Codes{0, 121, 195, 227, 330, 452, 454};
    QTest::newRow("PowerLevel") << Capability::PowerLevel << Codes{380, 453} << Codes{0, 379, 454};
    QTest::newRow("TwoStepGain") << Capability::TwoStepGain << Codes{380, 453}
                                 << Codes{0, 379, 454};
    QTest::newRow("VariableTAT") << Capability::VariableTAT << Codes{152, 442, 453}
                                 << Codes{0, 151, 153, 441, 454};
    QTest::newRow("WideVariableTAT")
        << Capability::WideVariableTAT << Codes{442, 452} << Codes{0, 441, 453};
    QTest::newRow("SpanwaveParams")
        << Capability::SpanwaveParams << Codes{380, 452} << Codes{0, 379, 453};
    QTest::newRow("NavSchemeChoice")
        << Capability::NavSchemeChoice << Codes{380, 453} << Codes{0, 379, 454};
    QTest::newRow("DepthTelemetry") << Capability::DepthTelemetry << Codes{1, 453} << Codes{0, 454};
    QTest::newRow("DepthZeroOffset")
        << Capability::DepthZeroOffset << Codes{2, 453} << Codes{0, 1, 454};
    QTest::newRow("DepthSensor") << Capability::DepthSensor << Codes{3, 453} << Codes{0, 2, 454};
    // An upper edge can fall below the newest codes: StatusTelemetry ends at 328, so 329 fails as
    // well as 200.
    QTest::newRow("StatusTelemetry")
        << Capability::StatusTelemetry << Codes{201, 328} << Codes{0, 200, 329};
    QTest::newRow("SpanwaveDepthBytes")
        << Capability::SpanwaveDepthBytes << Codes{381, 441} << Codes{0, 380, 442};
    QTest::newRow("NoSensorReply")
        << Capability::NoSensorReply << Codes{380, 452} << Codes{0, 379, 453};
    QTest::newRow("BatteryVoltage")
        << Capability::BatteryVoltage << Codes{4, 34, 39, 194, 197, 328, 349, 453}
        << Codes{0, 3, 35, 38, 195, 196, 329, 348, 454};
    QTest::newRow("BatteryType") << Capability::BatteryType << Codes{380, 452}
                                 << Codes{0, 379, 453};
    QTest::newRow("BatteryLife") << Capability::BatteryLife << Codes{4, 34, 39, 194, 349, 379, 453}
                                 << Codes{0, 3, 35, 38, 195, 348, 380, 452, 454};
    QTest::newRow("Release") << Capability::Release << Codes{197, 328, 380, 453}
                             << Codes{0, 196, 329, 379, 454};
    QTest::newRow("ReleaseType") << Capability::ReleaseType << Codes{380, 452}
                                 << Codes{0, 379, 453};
    QTest::newRow("MultiTAT") << Capability::MultiTAT << Codes{329, 379, 453}
                              << Codes{0, 328, 380, 452, 454};
    // A band can be one code wide: only 318 passes, and both of its neighbours fail.
    QTest::newRow("TimedRelease") << Capability::TimedRelease << Codes{318} << Codes{0, 317, 319};
    QTest::newRow("IdentityBlock")
        << Capability::IdentityBlock << Codes{380, 452} << Codes{0, 379, 453};
    // This row has the opposite shape: the listed codes pass except 0 and the band 380 to 452.
    // Both -1 and 454 pass, so no lower or upper firmware limit applies here.
    QTest::newRow("EndcapChannel")
        << Capability::EndcapChannel << Codes{-1, 1, 379, 453, 454} << Codes{0, 380, 452};
    QTest::newRow("DualModeChannel")
        << Capability::DualModeChannel << Codes{4, 34, 38, 194, 199, 379, 453}
        << Codes{0, 3, 35, 37, 195, 198, 380, 452, 454};
    QTest::newRow("SerialLinkChannel")
        << Capability::SerialLinkChannel << Codes{4, 34, 39, 194, 199, 453}
        << Codes{0, 3, 35, 38, 195, 198, 454};
    QTest::newRow("SmallChannelPlan")
        << Capability::SmallChannelPlan << Codes{329, 379} << Codes{0, 328, 380};
    QTest::newRow("DualModeChannelPlan")
        << Capability::DualModeChannelPlan << Codes{38, 194, 199, 328, 453}
        << Codes{0, 37, 195, 198, 329, 452, 454};
    QTest::newRow("VendrakosGapChannels")
        << Capability::VendrakosGapChannels << Codes{90, 328} << Codes{0, 89, 329};
    QTest::newRow("DecadeChannels")
        << Capability::DecadeChannels << Codes{380, 452} << Codes{0, 379, 453};
}

void TestCapabilities::bandEdges() {
    QFETCH(Capability, capability);
    QFETCH(Codes, supported);
    QFETCH(Codes, unsupported);
    // Codes are held as int and passed as int16_t; every listed value fits, so the cast changes
    // none. The code number is the failure message, so a failing row names the edge that broke.
    for (int code : supported)
        QVERIFY2(Supports(capability, int16_t(code)), qPrintable(QString::number(code)));
    for (int code : unsupported)
        QVERIFY2(!Supports(capability, int16_t(code)), qPrintable(QString::number(code)));
}

VUZ_TEST_APPLESS_MAIN(TestCapabilities)
#include "tst_capabilities.moc"
