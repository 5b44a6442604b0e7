/*
 * Checks that a row appended to the general field table reaches the settings window, the console's
 * get and set, and the unit report through that table alone. TestTable copies GeneralFields() and
 * appends a "turnaround" row, bound to the turn-around time through param 4. Fixture wires that
 * table into a GenSettingsSequence with a recording view, fills objects.general as after a read,
 * and copies it into generalEdit. Each test drives one consumer (CancelEdits and Entered,
 * ReportGroupFields, SetGroupField, UnitGroupOf) and checks what it gives for the new key.
 */
#include "cli/FieldConsole.h"
#include "params/GeneralFields.h"
#include "support/FakeServices.h"
#include "support/TaskFixture.h"
#include "tasks/GenSettingsSequence.h"
#include "tasks/GenSettingsView.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "tasks/UnitReport.h"

#include <QJsonDocument>
#include <QtTest>

// A field added to a group's table reaches the window, the console's get and set and the
// unit report through the table alone: the test adds a row that only it knows of.
class TstFieldTables : public QObject {
    Q_OBJECT

    struct RecorderView : GenSettingsView {
        // Every ShowField call is appended in order, so one row may appear many times.
        QList<FieldShown> fields;
        // The other view calls are ignored because the tests only look at shown fields.
        void ShowStatus(const QString&) override {}
        void ShowProgress(float) override {}
        void SetBusy(bool) override {}
        void ShowValues() override {}
        void ShowField(const FieldShown& shown) override { fields << shown; }
        // The last time the row was shown.
        FieldShown Last(const QString& key) const {
            // Searching from the end returns the newest showing. A key never shown yields a
            // default FieldShown.
            for (qsizetype i = fields.size() - 1; i >= 0; --i)
                if (fields[i].key == key)
                    return fields[i];
            return {};
        }
    };

    // The real general table and one more row: the turn-around time again, under a key, a
    // label, a unit and a control of its own.
    static const FieldTable<clsGeneral>& TestTable() {
        // Built once on first use and kept in a static, so the returned reference stays valid for
        // every fixture and test.
        static const FieldTable<clsGeneral> table = [] {
            FieldTable<clsGeneral> t = GeneralFields();
            FieldInfo<clsGeneral> row;
            row.key = "turnaround";
            row.label = "Turnaround (test)";
            row.unit = "ms";
            row.control = "txtTurnaround";
            // This number links the row to the sequence: the window test calls Entered(4), the
            // console's enter lambda passes row.param, and consoleSet checks Differs(4).
            row.param = 4;
            row.syntax.kind = FieldKind::Number;
            row.syntax.format = "##0.0";
            // The entries run from 62.5 to 875.0 in steps of 62.5. So 250 is four steps and 375 is
            // six, while 300 is 4.8 steps and is refused as falling between entries.
            row.syntax.minimum = 62.5;
            row.syntax.maximum = 875.0;
            row.syntax.step = 62.5;
            row.syntax.listed = true;
            // Returning a double lets the report's value compare equal to QJsonValue(250.0).
            row.get = [](const clsGeneral& g) { return QVariant(double(g.TAT())); };
            row.set = [](clsGeneral& g, const QVariant& v) { g.setTAT(float(v.toDouble())); };
            t.rows << row;
            return t;
        }();
        return table;
    }

    static constexpr int16_t kFirmware = 152; // Vers4.50S

    struct Fixture : FakeServices {
        NullMainView mainView;
        RecorderView view;
        ProgramObjects objects;
        // These members are declared after mainView, view and objects because they are built from
        // them. Moving them earlier would hand over members not yet constructed.
        MainSequence main{mainView, objects};
        GenSettingsSequence seq{view, objects, main, TestTable()};
        // As after a read: TAT 250 ms, every value valid.
        Fixture() {
            settings.Defaults();
            objects.firmware.setFWVersion(kFirmware);
            clsGeneral& r = objects.general;
            r.setFWVersion(kFirmware);
            r.setGain(1);
            r.setAddress(4);
            r.setIdentity(1);
            r.setTAT(250.0f);
            r.setPulseWidth(8.0f);
            r.setBlock(1.0f);
            r.setRelayOnTime(0.5243f);
            r.setChannelCode(1);
            r.setVariableTAT(20.0f);
            // Marking params 1 to 10 valid gives the "good" state in the console report.
            for (int16_t i = 1; i <= 10; ++i)
                r.ValidCheck(i);
            r.setHasBeenRead(true);
            // The edit copy starts equal to the read values, so the window shows white until a
            // value is changed.
            objects.generalEdit = r;
        }
        // The console's set of one field, entered as the console enters it.
        bool Set(const QString& key, const QString& text, FieldRefusal* refusal) {
            // The lambda stores the value in generalEdit, then reports the entry to the sequence
            // by the row's param. Its result goes back to SetGroupField.
            auto enter = [this](const FieldInfo<clsGeneral>& row, const QVariant& v) {
                row.set(objects.generalEdit, v);
                return seq.Entered(row.param);
            };
            return SetGroupField(TestTable(), objects.generalEdit, kFirmware,
                                 QStringLiteral("general set"), key, text, enter, refusal);
        }
    };

private slots:
    void window() {
        Fixture f;
        // CancelEdits shows the row from generalEdit, formatted by "##0.0" as 250.0.
        f.seq.CancelEdits();
        FieldShown shown = f.view.Last("turnaround");
        QCOMPARE(shown.control, QString("txtTurnaround"));
        QCOMPARE(shown.text, QString("250.0"));
        QCOMPARE(shown.colour, EditColour::White);
        QVERIFY(shown.enabled);

        // Changing the edit copy to 375 and entering param 4 turns the row orange, since it now
        // differs from the value read.
        f.objects.generalEdit.setTAT(375.0f);
        f.seq.Entered(4);
        shown = f.view.Last("turnaround");
        QCOMPARE(shown.text, QString("375.0"));
        QCOMPARE(shown.colour, EditColour::Orange);
    }

    void consoleGet() {
        Fixture f;
        Report report;
        ReportGroupFields(report, TestTable(), f.objects.general, kFirmware, true,
                          InvalidLine::Suffix);
        const QJsonObject value = report.values["turnaround"].toObject();
        QCOMPARE(value["value"], QJsonValue(250.0));
        QCOMPARE(value["unit"].toString(), QString("ms"));
        QCOMPARE(value["state"].toString(), QString("good"));
        // The text line uses the key, not the label.
        QVERIFY(report.text.contains("turnaround: 250.0"));
        // The real rows are there as before.
        QVERIFY(report.text.contains("tat: 250.0"));
    }

    void consoleSet_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lines");
        // A taken value leaves no refusal lines, while the other two rows expect the Validation
        // and Usage codes and their messages.
        QTest::newRow("an entry") << "375" << true << 0 << QStringList{};
        QTest::newRow("between entries")
            << "300" << false << int(ExitCode::Validation)
            << QStringList{"general set: turnaround=300 is not one of the window's entries.",
                           "general set: turnaround allows 62.5 to 875.0 in steps of 62.5."};
        QTest::newRow("not a number") << "soon" << false << int(ExitCode::Usage)
                                      << QStringList{"general set: turnaround needs a number, "
                                                     "not \"soon\"."};
    }
    void consoleSet() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        Fixture f;
        FieldRefusal refusal;
        QCOMPARE(f.Set("turnaround", text, &refusal), taken);
        QCOMPARE(refusal.lines, lines);
        if (taken) {
            // On success the edit copy holds 375, and the sequence sees param 4 differ from the
            // read value. On refusal the edit copy keeps 250.
            QCOMPARE(f.objects.generalEdit.TAT(), 375.0f);
            QVERIFY(f.seq.Differs(4));
        } else {
            QCOMPARE(int(refusal.code), code);
            QCOMPARE(f.objects.generalEdit.TAT(), 250.0f);
        }
    }

    void unitReport() {
        Fixture f;
        UnitReport report;
        report.groups << UnitGroupOf(TestTable(), f.objects.general, kFirmware);
        // The text line uses the label, while the JSON nests the key under "general" with the
        // state "read".
        QVERIFY2(report.text().contains("\nTurnaround (test): 250.0 (read)\n"),
                 qPrintable(report.text()));
        const QJsonObject o = QJsonDocument::fromJson(report.json()).object();
        const QJsonObject field = o["general"].toObject()["turnaround"].toObject();
        QCOMPARE(field["value"], QJsonValue(250.0));
        QCOMPARE(field["unit"].toString(), QString("ms"));
        QCOMPARE(field["state"].toString(), QString("read"));
    }
};

VUZ_TEST_GUILESS_MAIN(TstFieldTables)
#include "tst_fieldtables.moc"
