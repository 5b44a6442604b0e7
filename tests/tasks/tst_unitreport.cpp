/*
 * Checks UnitReport: StateOf says how far one status value can be trusted, and text() and json()
 * render the same report. That report holds the values with their states, and the navigation when
 * it was read. Value builds a value marked shown, and Report builds a baseline with a fixed time,
 * program, connection and three read values; each slot adds what it needs.
 */
#include "tasks/UnitReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Lets StatusValue be a column type in the data-driven slot.
Q_DECLARE_METATYPE(StatusValue)

// The unit report: each value with how far it can be trusted, the navigation of the scheme
// shown, the same in text and in JSON.
class TstUnitReport : public QObject {
    Q_OBJECT

    static StatusValue Value(const QString& text, FieldColour state, bool stale = false,
                             bool notRead = false) {
        // Every value built here is marked shown, so only the default-constructed row reaches "not
        // shown".
        StatusValue v;
        v.text = text;
        v.state = state;
        v.shown = true;
        v.stale = stale;
        v.notRead = notRead;
        return v;
    }

    static UnitReport Report() {
        UnitReport r;
        // A fixed time lets the first line of text() and the taken field of json() be compared to
        // exact strings.
        r.taken = QDateTime(QDate(2026, 12, 13), QTime(6, 10, 0));
        r.program = "VUZedurivez 1.0";
        r.connection = "Transponder: COM1 /dev/ttyUSB0: open";
        r.status[StatusField::Firmware] = Value("V2.05F", FieldColour::Good);
        r.status[StatusField::TypeNumber] = Value("5130-123-05-1", FieldColour::Good);
        r.status[StatusField::SerialNumber] = Value("SN00000000012345", FieldColour::Good);
        r.status.firmwareCode = 205;
        return r;
    }

private slots:
    void stateOfAValue_data() {
        QTest::addColumn<StatusValue>("value");
        QTest::addColumn<QString>("state");
        // Colour alone does not decide the state: a Good value is "not read" when notRead is set
        // and "stale" when stale is set.
        QTest::newRow("read") << Value("V2.05F", FieldColour::Good) << "read";
        QTest::newRow("failed") << Value("Unrecognised", FieldColour::Failed) << "failed";
        QTest::newRow("awaiting") << Value("Unknown", FieldColour::Awaiting) << "not read";
        QTest::newRow("N/A on white") << Value("N/A", FieldColour::Good, false, true) << "not read";
        QTest::newRow("stale, white") << Value("V2.05F", FieldColour::Good, true) << "stale";
        QTest::newRow("never shown") << StatusValue{} << "not shown";
    }
    void stateOfAValue() {
        QFETCH(StatusValue, value);
        QFETCH(QString, state);
        QCOMPARE(UnitReport::StateOf(value), state);
    }

    void textAndJsonAgree() {
        UnitReport r = Report();
        // The stale voltage is printed as stale. Fields never set, such as Tx Firmware and Depth
        // Status, print "-" with "not shown", and in JSON such a value has a null text.
        r.status[StatusField::Voltage] = Value("3.60", FieldColour::Good, true);
        r.status.navigationRead = true;
        r.status.navigation.scheme = 3;
        r.status.navigation.addressText = "0401";
        // Each list pairs its entries with a selected index, so index 1 gives MF3 and MF5 in both
        // outputs.
        r.status.navigation.intChans = {{"MF1", "MF3"}, 1};
        r.status.navigation.replyChans = {{"MF4", "MF5"}, 1};

        QCOMPARE(r.text(), QString("Unit report, 2026-12-13T06:10:00\n"
                                   "VUZedurivez 1.0\n"
                                   "Transponder: COM1 /dev/ttyUSB0: open\n"
                                   "Firmware: V2.05F (read)\n"
                                   "Tx Firmware: - (not shown)\n"
                                   "Type Number: 5130-123-05-1 (read)\n"
                                   "Serial Number: SN00000000012345 (read)\n"
                                   "Depth Status: - (not shown)\n"
                                   "Battery Voltage: 3.60 (stale)\n"
                                   "Nav Scheme: Vendrakos Tone\n"
                                   "Interrogate: MF3\n"
                                   "Reply: MF5\n"
                                   "Address: 0401\n"));

        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.json(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o["taken"].toString(), QString("2026-12-13T06:10:00"));
        const QJsonObject values = o["values"].toObject();
        QCOMPARE(values["serialNumber"].toObject()["text"].toString(), QString("SN00000000012345"));
        // ok is true for the read serial number and false for the stale voltage.
        QCOMPARE(values["serialNumber"].toObject()["ok"].toBool(), true);
        QCOMPARE(values["batteryVoltage"].toObject()["state"].toString(), QString("stale"));
        QCOMPARE(values["batteryVoltage"].toObject()["ok"].toBool(), false);
        QVERIFY(values["txFirmware"].toObject()["text"].isNull());
        QCOMPARE(o["firmwareCode"].toInt(), 205);
        const QJsonObject nav = o["navigation"].toObject();
        QCOMPARE(nav["read"].toBool(), true);
        QCOMPARE(nav["scheme"].toString(), QString("Vendrakos Tone"));
        QCOMPARE(nav["interrogationChannel"].toString(), QString("MF3"));
        QCOMPARE(nav["replyChannel"].toString(), QString("MF5"));
        QCOMPARE(nav["address"].toString(), QString("0401"));
    }

    void navigationNotRead() {
        const UnitReport r = Report();
        // Without navigationRead, the text ends with a not-read line and the JSON navigation
        // object carries only the read flag, set to false.
        QVERIFY(r.text().endsWith("Navigation: not read\n"));
        const QJsonObject nav = QJsonDocument::fromJson(r.json()).object()["navigation"].toObject();
        QCOMPARE(nav.keys(), QStringList{"read"});
        QCOMPARE(nav["read"].toBool(), false);
    }
};

VUZ_TEST_GUILESS_MAIN(TstUnitReport)
#include "tst_unitreport.moc"
