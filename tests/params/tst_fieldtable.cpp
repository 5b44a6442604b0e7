/*
 * Checks the text layer that every parameter field table shares. It covers how console or JSON
 * input becomes a stored value or a refusal with a message, how a stored value is formatted,
 * listed and compared, and how a row's get and set agree. Rows are looked up by key in
 * GeneralFields or DepthFields. A row's own Parse, Format, Json and SyntaxOf take a unit and a
 * firmware code, because a row's syntax can change with the firmware. The FieldText functions work
 * on a bare FieldSyntax and a key that is used only in messages. Every test builds its own unit,
 * so no state is shared between tests.
 */
#include "params/DepthFields.h"
#include "params/FieldTable.h"
#include "params/GeneralFields.h"

#include <QtTest>

// Registers Refusal as a metatype so that QTest can carry it in a data column and QFETCH can read
// it back in parse().
Q_DECLARE_METATYPE(FieldParse::Refusal)

// The text rules every walker of a field table shares: what a console or configuration text
// becomes, what is refused and why, and how a value is shown and compared.
class TstFieldTable : public QObject {
    Q_OBJECT

    static const FieldInfo<clsGeneral>& General(const char* key) {
        // Gives a General table row by reference for the tests that call its syntax or member
        // functions directly, converting the Latin-1 key to the QString that Find takes.
        return *GeneralFields().Find(QString::fromLatin1(key));
    }
    // A unit whose firmware is not known yet: four gain steps, the narrow variable TAT.
    static clsGeneral Unknown() { return clsGeneral(); }

private slots:
    // Each row names a key, the input text, the expected refusal kind, the value (read only when
    // the text is accepted) and the exact message, which is empty on success. Syntax refusals are
    // for text of the wrong form; Range refusals are for well-formed values that fall outside the
    // row's entries or limits.
    void parse_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<FieldParse::Refusal>("refusal");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        using R = FieldParse::Refusal;
        // For a list row the parsed value is the entry's position in the list: with
        // very-low|low|medium|high, "medium" is 2.
        QTest::newRow("list name") << "gain"
                                   << "medium" << R::None << QVariant(2) << "";
        // Names are matched case-sensitively, so "Medium" is a Syntax refusal, and the message
        // lists every settable name joined by "|".
        QTest::newRow("list names are lower case")
            << "gain"
            << "Medium" << R::Syntax << QVariant() << "gain is one of very-low|low|medium|high";
        // tat accepts a number only when it equals one of its entries; "375" and "875.0" both
        // become doubles, and 875 shows that the last entry is included.
        QTest::newRow("listed number") << "tat"
                                       << "375" << R::None << QVariant(375.0) << "";
        QTest::newRow("last entry") << "tat"
                                    << "875.0" << R::None << QVariant(875.0) << "";
        // Both "300" (between entries) and "937.5" (past the end) are valid numbers, so they are
        // Range refusals. The message echoes the text exactly as it was typed.
        QTest::newRow("between entries")
            << "tat"
            << "300" << R::Range << QVariant() << "tat=300 is not one of the window's entries";
        QTest::newRow("past the last entry")
            << "tat"
            << "937.5" << R::Range << QVariant() << "tat=937.5 is not one of the window's entries";
        // Text that is not a number on a numeric row is a Syntax refusal, and the message quotes
        // the offending text.
        QTest::newRow("not a number")
            << "block"
            << "x" << R::Syntax << QVariant() << "block needs a number, not \"x\"";
        QTest::newRow("number in range") << "pulse-width"
                                         << "4.0" << R::None << QVariant(4.0) << "";
        // A plain range row gives the shorter "is out of range" message; "12" is echoed as typed,
        // not reformatted as 12.0.
        QTest::newRow("number out of range")
            << "pulse-width"
            << "12" << R::Range << QVariant() << "pulse-width=12 is out of range";
        QTest::newRow("whole number") << "address"
                                      << "63" << R::None << QVariant(63) << "";
        // "4.5" is refused as Syntax rather than Range, so the whole-number test comes before the
        // range test; "64" is one past 63, which the row accepts.
        QTest::newRow("half an address")
            << "address"
            << "4.5" << R::Syntax << QVariant() << "address needs a whole number";
        QTest::newRow("address out of range")
            << "address"
            << "64" << R::Range << QVariant() << "address=64 is out of range";
        // Parse is called with firmware code 0 here, so only the entries available without a known
        // firmware apply: 30 is accepted and 35 is a Range refusal.
        QTest::newRow("variable TAT of the narrow range")
            << "variable-tat"
            << "30" << R::None << QVariant(30.0) << "";
        QTest::newRow("variable TAT of the wide range only")
            << "variable-tat"
            << "35" << R::Range << QVariant()
            << "variable-tat=35 is not one of the window's entries";
    }
    void parse() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(FieldParse::Refusal, refusal);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const FieldInfo<clsGeneral>* row = GeneralFields().Find(key);
        QVERIFY(row);
        // The unit and firmware code are passed because a row's syntax may depend on them; every
        // row here uses the default unit with firmware 0.
        const FieldParse p = row->Parse(Unknown(), 0, text);
        QCOMPARE(p.refusal, refusal);
        // The message is compared even on success, so an accepted parse must carry an empty
        // message.
        QCOMPARE(p.message, message);
        // Refused rows list an invalid QVariant, which is never compared, so the refused value's
        // content is left open.
        if (p.ok())
            QCOMPARE(p.value, value);
    }

    // A list whose entries stand for codes, and entries that are shown but never set.
    void codedLists() {
        // In this list an entry stands for a code rather than its position: "3000m/4000m" parses
        // to 4, and code 6 formats as "5000m/6000m".
        const FieldSyntax& sensors = DepthSensors();
        QCOMPARE(FieldText::Parse("sensor", sensors, "3000m/4000m").value, QVariant(4));
        QCOMPARE(FieldText::Format(sensors, 6), QString("5000m/6000m"));
        // A code that matches no entry formats as an empty string and becomes JSON null, rather
        // than producing an error.
        QCOMPARE(FieldText::Format(sensors, 255), QString());
        QVERIFY(FieldText::Json(sensors, 255).isNull());

        // The telemetry row formats code 4 as "not fitted", but parsing that same text is a Syntax
        // refusal. Its message lists only the settable names, so display-only entries are kept out
        // of the input vocabulary.
        const FieldSyntax telemetry = DepthFields().Find("telemetry")->syntax;
        QCOMPARE(FieldText::Format(telemetry, 4), QString("not fitted"));
        const FieldParse notSettable = FieldText::Parse("telemetry", telemetry, "not fitted");
        QCOMPARE(notSettable.refusal, FieldParse::Refusal::Syntax);
        QCOMPARE(notSettable.message, QString("telemetry is one of on|off|status"));
    }

    // The gain list follows the firmware: two steps on the firmware that has two.
    void syntaxFollowsTheFirmware() {
        constexpr int16_t kTwoStepFirmware = 440; // a code of the two-step gain band
        clsGeneral g;
        const FieldInfo<clsGeneral>& gain = General("gain");
        // Parameter 12 is the two-step gain, so this confirms that the chosen code falls in the
        // two-step band before the syntax is checked.
        QVERIFY(g.EnableOK(kTwoStepFirmware, 12));
        // SyntaxOf picks the syntax for this unit and firmware. Entries lists the display names
        // capitalised, while Parse and Format use the lower-case forms.
        QCOMPARE(FieldText::Entries(gain.SyntaxOf(g, kTwoStepFirmware)),
                 QStringList({"Low", "High"}));
        // "very-low" exists only in the four-step list, so under two-step firmware it is a Syntax
        // refusal.
        QCOMPARE(gain.Parse(g, kTwoStepFirmware, "very-low").refusal, FieldParse::Refusal::Syntax);
        g.setGain(1);
        // The same stored index 1 reads "high" on the two-step list and "low" on the four-step
        // list that applies with firmware 0.
        QCOMPARE(gain.Format(g, kTwoStepFirmware), QString("high"));
        QCOMPARE(gain.Format(g, 0), QString("low"));
    }

    void entriesAndAllowed() {
        const FieldSyntax block = General("block").syntax;
        // A stepped range is expanded by Entries into every step from 0.5 to 5.0, each with one
        // decimal, while Allowed summarises the same syntax in one phrase.
        QCOMPARE(FieldText::Entries(block), QStringList({"0.5", "1.0", "1.5", "2.0", "2.5", "3.0",
                                                         "3.5", "4.0", "4.5", "5.0"}));
        QCOMPARE(FieldText::Allowed(block), QString("0.5 to 5.0 in steps of 0.5"));
        // For a list, Allowed joins the names with "|"; for a whole-number range it gives only the
        // two ends, with no step.
        QCOMPARE(FieldText::Allowed(General("identity").syntax),
                 QString("directional|omni|remote"));
        QCOMPARE(FieldText::Allowed(General("address").syntax), QString("1 to 63"));
    }

    // JSON: numbers as the window shows them, list entries by name, no entry as null; and
    // back again.
    void json() {
        clsGeneral g;
        // 0.5243 is stored but JSON gives 0.5, because numbers are exported at the precision the
        // window shows.
        g.setRelayOnTime(0.5243f);
        g.setTAT(375.0f);
        // Gain -1 is not an entry, so its JSON is null; identity 2 is exported by name as
        // "remote".
        g.setGain(-1);
        g.setIdentity(2);
        QCOMPARE(General("relay-on-time").Json(g, 0), QJsonValue(0.5));
        QCOMPARE(General("tat").Json(g, 0), QJsonValue(375.0));
        QVERIFY(General("gain").Json(g, 0).isNull());
        QCOMPARE(General("identity").Json(g, 0), QJsonValue("remote"));

        const FieldSyntax tat = General("tat").syntax;
        // FromJson applies the same rules as text input: 437.5 is an entry, 400 is a number but
        // not an entry (Range), and a boolean is the wrong type (Syntax).
        QCOMPARE(FieldText::FromJson("tat", tat, QJsonValue(437.5)).value, QVariant(437.5));
        QCOMPARE(FieldText::FromJson("tat", tat, QJsonValue(400)).refusal,
                 FieldParse::Refusal::Range);
        QCOMPARE(FieldText::FromJson("tat", tat, QJsonValue(true)).refusal,
                 FieldParse::Refusal::Syntax);
    }

    // Exact: any difference in the stored value; shown: only what the window would show.
    void comparison() {
        const FieldSyntax relay = General("relay-on-time").syntax;
        // Exact sees 0.5243 and 0.5 as different, while Shown does not, because both display as
        // 0.5. Values 0.5 and 1.0 differ under both modes.
        QVERIFY(FieldText::Differ(FieldCompare::Exact, relay, 0.5243, 0.5));
        QVERIFY(!FieldText::Differ(FieldCompare::Shown, relay, 0.5243, 0.5));
        QVERIFY(FieldText::Differ(FieldCompare::Shown, relay, 0.5, 1.0));
        const FieldSyntax identity = General("identity").syntax;
        // List rows are compared by index under Exact, so 0 and 1 differ and 2 and 2 do not.
        QVERIFY(FieldText::Differ(FieldCompare::Exact, identity, 0, 1));
        QVERIFY(!FieldText::Differ(FieldCompare::Exact, identity, 2, 2));
    }

    // Every row of the real tables reads back what it stores: a getter and setter bound to
    // different members would show one value and write another.
    void rowsReadBackWhatTheyStore() {
        for (const FieldInfo<clsGeneral>& row : GeneralFields().rows) {
            clsGeneral g;
            // Choice rows and rows whose syntax is chosen per unit (syntaxAt) get 1, and the
            // others get 7. Comparing as doubles lets integer and float members match the same
            // QVariant.
            const QVariant value =
                row.syntax.kind == FieldKind::Choice || row.syntaxAt ? QVariant(1) : QVariant(7);
            row.set(g, value);
            // The row key is the failure message, so a failing row names itself.
            QVERIFY2(row.get(g).toDouble() == value.toDouble(), row.key);
        }
        for (const FieldInfo<clsDepth>& row : DepthFields().rows) {
            clsDepth d;
            // Every depth row is written and read back with 2.
            row.set(d, 2);
            QVERIFY2(row.get(d).toDouble() == 2.0, row.key);
        }
    }
};

// The moc output is included at the end because the Q_OBJECT class is defined in this source file.
VUZ_TEST_GUILESS_MAIN(TstFieldTable)
#include "tst_fieldtable.moc"
