/*
 * Works out what a transponder profile's firmware and type-number texts say about the unit, and
 * builds the named bench units. family() and version() both read the version digits through
 * versionAt. The download, gain, turn-around and band queries are built on those two, while the
 * depth-sensor and release queries split the type number with splitTypeNumber. Each factory fills
 * a default profile with a few fields, and kNamedUnits maps a name to each factory for unitNames()
 * and named().
 */
#include "sim/TransponderProfile.h"

namespace sim {

namespace {

// "d.dd" at `at` as hundredths, or -1.
int versionAt(const QString& text, int at) {
    // Needs four characters from `at` with a point in the second: "Vers2.05F" at 4 qualifies,
    // while "TestMode " at 4 fails because 'M' sits where the point belongs.
    if (text.size() < at + 4 || text.at(at + 1) != QLatin1Char('.'))
        return -1;
    int value = 0;
    // Reads the digits at the first, third and fourth places, so "2.05" folds to 2, 20, 205; any
    // non-digit among them gives -1.
    for (int i : {at, at + 2, at + 3}) {
        const QChar c = text.at(i);
        if (!c.isDigit())
            return -1;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// A type number reads model "-" field "-" option "-" rest: a model of four characters or
// more, a field of three or more, and an option code of two or more (exactly two when
// `optionOfTwoOnly`). False when the text does not have that shape.
struct TypeFields {
    QString model;
    QString option;
};

bool splitTypeNumber(const QString& text, bool optionOfTwoOnly, TypeFields* out) {
    // For "5130-123-05-1", first is 4, the rest "123-05-1" gives second 3 and the tail "05-1"
    // gives third 2, so the model is "5130" and the option "05". A missing dash makes indexOf
    // return -1, which fails every check, so the option must be followed by a dash.
    const int first = int(text.indexOf(QLatin1Char('-')));
    if (first < 4) // the model has at least four characters
        return false;
    const QString rest = text.mid(first + 1);
    const int second = int(rest.indexOf(QLatin1Char('-')));
    if (second < 3)
        return false;
    const QString tail = rest.mid(second + 1);
    const int third = int(tail.indexOf(QLatin1Char('-')));
    // An option of three characters such as "5130-123-005-1" fails here with `optionOfTwoOnly`,
    // yet passes the looser test that the depth-sensor check uses.
    if (optionOfTwoOnly ? third != 2 : third < 2)
        return false;
    out->model = text.left(first);
    out->option = tail.left(third);
    return true;
}

} // namespace

TransponderProfile::Family TransponderProfile::family() const {
    if (firmware.startsWith(QLatin1String("TestMode")))
        return Family::TestMode;
    // Tested before the plain "Vers" prefix, which "Vers_" also starts with, so "Vers_2.05" never
    // reaches the family letter.
    if (firmware.startsWith(QLatin1String("Vers_")))
        return versionAt(firmware, 5) >= 0 ? Family::Original : Family::Unknown;
    // The family letter sits at index 8, right after "Vers" and the four version characters, so at
    // least nine characters are needed.
    if (!firmware.startsWith(QLatin1String("Vers")) || versionAt(firmware, 4) < 0 ||
        firmware.size() < 9)
        return Family::Unknown;
    switch (firmware.at(8).toLatin1()) {
    case 'S':
        // 1.11 of family S is "Vers1.11Ss"; "Vers1.11S " is the first of family D.
        if (version() == 111 && firmware.mid(9, 1) != QLatin1String("s"))
            return Family::D;
        return Family::S;
    case 'P':
        return Family::P;
    case 'D':
        return Family::D;
    case 'F':
        return Family::F;
    default:
        return Family::Unknown;
    }
}

int TransponderProfile::version() const {
    const int v = firmware.startsWith(QLatin1String("Vers_")) ? versionAt(firmware, 5)
                                                              : versionAt(firmware, 4);
    // A text with no readable version gives -1 from versionAt, clamped to 0, so "TestMode " has
    // version 0.
    return qMax(0, v);
}

bool TransponderProfile::downloadAllowed() const {
    // Only S from 3.00, P at 1.12 or from 2.00, F and TestMode accept; Original, D and Unknown are
    // refused whatever their version.
    switch (family()) {
    case Family::S:
        return version() >= 300;
    case Family::P:
        return version() == 112 || version() >= 200;
    case Family::F:
    case Family::TestMode:
        return true;
    default:
        return false;
    }
}

bool TransponderProfile::twoStepGain() const {
    return family() == Family::F || family() == Family::TestMode;
}

bool TransponderProfile::variableTatAfterPowerLevel() const {
    // True for "Vers9.05F" of spanwaveFirmware, false for "Vers2.05F" of toneFirmware.
    return family() == Family::F && version() >= 900;
}

bool TransponderProfile::depthSensorFitted() const {
    TypeFields t;
    if (!splitTypeNumber(typeNumber, false, &t))
        return true; // a type number of another shape says nothing against a sensor
    const QString& o = t.option;
    // Each model lists the options that come without a sensor: toneFirmware's "5130-123-05-1"
    // gives false, superBeaconet's "5120-123-01-1" true, and an unlisted model such as 5131 is
    // always true.
    if (t.model == QLatin1String("5130"))
        return o != QLatin1String("05") && o != QLatin1String("06");
    if (t.model == QLatin1String("5133"))
        return o != QLatin1String("07") && o != QLatin1String("08");
    if (t.model == QLatin1String("5120") || t.model == QLatin1String("5121"))
        return o != QLatin1String("02") && o != QLatin1String("04") && o != QLatin1String("07") &&
               o != QLatin1String("08");
    return true;
}

bool TransponderProfile::releaseFitted() const {
    TypeFields t;
    // Unlike the sensor check, a type number of another shape or an option of other than two
    // characters means no release.
    if (!splitTypeNumber(typeNumber, true, &t))
        return false;
    // Option 04 gives a release only on 5120 and 5121, options 05 and 06 only on 5130; every other
    // pair has none, so spanwaveFirmware's "5120-123-04-1" has one and superBeaconet's
    // "5120-123-01-1" has not.
    if (t.option == QLatin1String("04"))
        return t.model == QLatin1String("5120") || t.model == QLatin1String("5121");
    if (t.option == QLatin1String("05") || t.option == QLatin1String("06"))
        return t.model == QLatin1String("5130");
    return false;
}

TransponderProfile TransponderProfile::superBeaconet() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers4.50S");
    p.typeNumber = QStringLiteral("5120-123-01-1");
    p.serialNumber = QStringLiteral("SN-S-0450");
    return p;
}

TransponderProfile TransponderProfile::statusTelemetryUnit() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers3.05P");
    p.typeNumber = QStringLiteral("5131-123-01-1");
    p.serialNumber = QStringLiteral("SN-P-0305");
    p.statusTelemetry = true;
    p.batteryType = 2;
    return p;
}

TransponderProfile TransponderProfile::timedReleaseUnit() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers9.00P");
    p.typeNumber = QStringLiteral("5130-123-06-1");
    p.serialNumber = QStringLiteral("SN-P-0900");
    p.batteryType = 2;
    return p;
}

TransponderProfile TransponderProfile::multiTatUnit() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers2.05D");
    p.typeNumber = QStringLiteral("5133-123-01-1");
    p.serialNumber = QStringLiteral("SN-D-0205");
    p.rs232Channel = 0x02; // this firmware knows channels 1 to 3 only
    return p;
}

TransponderProfile TransponderProfile::toneFirmware() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers2.05F");
    p.typeNumber = QStringLiteral("5130-123-05-1");
    p.serialNumber = QStringLiteral("SN-F-0205");
    p.rs232Channel = 0x10; // the serial-link channel that selects the Vendrakos schemes
    return p;
}

TransponderProfile TransponderProfile::spanwaveFirmware() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers9.05F");
    p.txFirmware = QStringLiteral("TxV2.10F");
    p.typeNumber = QStringLiteral("5120-123-04-1");
    p.serialNumber = QStringLiteral("SN-F-0905");
    p.rs232Channel = 0x10;
    p.spanwaveReply = true;
    p.batteryType = 3;
    p.releaseType = 2;
    return p;
}

TransponderProfile TransponderProfile::testMode() {
    TransponderProfile p;
    // The trailing space is part of the text; family() needs only the "TestMode" prefix.
    p.firmware = QStringLiteral("TestMode ");
    p.typeNumber = QStringLiteral("5121-123-01-1");
    p.serialNumber = QStringLiteral("SN-TEST");
    p.rs232Channel = 0x12;
    return p;
}

TransponderProfile TransponderProfile::originalFirmware() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers_2.05");
    p.typeNumber = QStringLiteral("5120-123-01-1");
    p.serialNumber = QStringLiteral("SN-OLD");
    return p;
}

TransponderProfile::TransceiverBand TransponderProfile::transceiverBand() const {
    // Every other family, and S below 3.00 such as "Vers1.11Ss", has no band.
    if (family() != Family::S || version() < 300)
        return TransceiverBand::None;
    // So superBeaconet's 4.50 is band A and transceiverB's 5.05 band B.
    return version() >= 500 ? TransceiverBand::B : TransceiverBand::A;
}

TransponderProfile TransponderProfile::transceiverA() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers3.05S");
    p.typeNumber = QStringLiteral("5120-123-01-1");
    p.serialNumber = QStringLiteral("SN-S-0305");
    return p;
}

TransponderProfile TransponderProfile::transceiverB() {
    TransponderProfile p;
    p.firmware = QStringLiteral("Vers5.05S");
    p.typeNumber = QStringLiteral("5120-123-01-1");
    p.serialNumber = QStringLiteral("SN-S-0505");
    return p;
}

namespace {
struct NamedUnit {
    const char* name;
    TransponderProfile (*make)();
};
// The order here is the order unitNames() reports; each entry's function builds a new profile
// every time it is called.
const NamedUnit kNamedUnits[] = {
    {"tone", &TransponderProfile::toneFirmware},
    {"spanwave", &TransponderProfile::spanwaveFirmware},
    {"super-beaconet", &TransponderProfile::superBeaconet},
    {"status-telemetry", &TransponderProfile::statusTelemetryUnit},
    {"timed-release", &TransponderProfile::timedReleaseUnit},
    {"multi-tat", &TransponderProfile::multiTatUnit},
    {"test-mode", &TransponderProfile::testMode},
    {"original", &TransponderProfile::originalFirmware},
    {"transceiver-a", &TransponderProfile::transceiverA},
    {"transceiver-b", &TransponderProfile::transceiverB},
};
} // namespace

QStringList TransponderProfile::unitNames() {
    QStringList names;
    for (const NamedUnit& unit : kNamedUnits)
        names << QString::fromLatin1(unit.name);
    return names;
}

std::optional<TransponderProfile> TransponderProfile::named(const QString& name) {
    // The match is exact and case-sensitive, so "Tone" finds nothing; the first matching entry
    // wins.
    for (const NamedUnit& unit : kNamedUnits)
        if (name == QLatin1String(unit.name))
            return unit.make();
    return std::nullopt;
}

} // namespace sim
