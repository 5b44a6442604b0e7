/*
 * Tests the plan reader. PlanFile::Parse turns JSON text into a PlanRead, whose plan holds a name
 * and the steps, each with its kind, its members as JSON, a stop-on-fail flag and the line where
 * it starts. ok() and Lines(prefix) report what was refused. A table of broken plans checks that
 * each problem names its line, column and step, and says what the member takes. ReadFile also
 * finds the files a step names, relative to the plan's own folder, and refuses missing ones.
 */
#include "production/TestPlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The test plan reader: the plan the README shows reads as it says; every refusal names its
// place and what the member takes.
class TstTestPlan : public QObject {
    Q_OBJECT

    static QByteArray Plan(const QByteArray& steps) {
        // Wraps the given steps in a valid plan, so each refusal row fails only because of its
        // step. The prefix is 42 characters long, so the first step's opening brace sits at column
        // 43, as the "missing member" row expects.
        return R"({"name": "Bench", "version": 1, "steps": [)" + steps + "]}";
    }

private slots:
    // The README's example must read with no problems, and its members must come through
    // unchanged.
    void readmeExample() {
        const QByteArray text = R"({ "name": "Standard bench test", "version": 1,
  "steps": [
    { "kind": "identify", "name": "Identify", "firmware": "Vers2.05*" },
    { "kind": "voltage", "name": "Battery", "min": 10.0, "max": 30.0 },
    { "kind": "chantest", "name": "Channel 1", "channels": [1], "count": 2, "rate": 3,
      "channelKind": "dual", "tat": { "nominal": 250.0, "tolerance": 1.0 }, "passShare": 1.0, "onFail": "stop" },
    { "kind": "range", "name": "Target", "channel": 5, "min": 10, "max": 12,
      "onFail": "continue" },
    { "kind": "calcheck", "name": "Selectors" },
    { "kind": "prompt", "name": "Tank", "text": "Put the unit in the tank" } ] })";
        const PlanRead read = PlanFile::Parse(text);
        // If the plan is refused, the failure message shows the reader's own lines.
        QVERIFY2(read.ok(), qPrintable(read.Lines("plan").join('\n')));
        QCOMPARE(read.plan.name, QString("Standard bench test"));
        QCOMPARE(read.plan.steps.size(), 6);
        const PlanStep& chantest = read.plan.steps.at(2);
        QCOMPARE(chantest.kind, QString("chantest"));
        // Nested objects such as "tat" stay as JSON objects in args, for the step to read.
        QCOMPARE(chantest.args["tat"].toObject()["nominal"].toDouble(), 250.0);
        QCOMPARE(chantest.args["channelKind"].toString(), QString("dual"));
        // "onFail": "stop" gives true, and "continue" on the next step gives false.
        QVERIFY(chantest.stopOnFail);
        QVERIFY(!read.plan.steps.at(3).stopOnFail);
        QCOMPARE(chantest.at.line, 5);
        QCOMPARE(read.plan.steps.at(0).args["firmware"].toString(), QString("Vers2.05*"));
    }

    // Each row pairs a plan text with a piece of the message expected among the refusal lines.
    void refusals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        // The text ends after 9 characters, so the error points at column 10, just past its end.
        QTest::newRow("not JSON") << QByteArray("{\"name\": ")
                                  << "plan: line 1, column 10: "
                                     "not valid JSON";
        // Column 29 is the "steps" key, so an empty list is reported where the member is named.
        QTest::newRow("no steps") << QByteArray(R"({"name": "B", "version": 1, "steps": []})")
                                  << "plan: line 1, column 29: the plan needs \"steps\"";
        QTest::newRow("no name") << QByteArray(R"({"version": 1, "steps": [{}]})")
                                 << "plan: line 1, column 1: the plan needs a \"name\"";
        // Column 44 is the "kind" key itself, one past the step's opening brace at 43.
        QTest::newRow("unknown kind")
            << Plan(R"({"kind": "bake", "name": "Oven"})")
            << "plan: line 1, column 44: step 1 (Oven): \"kind\" is one of identify, firmware, "
               "configure, voltage, chantest, calcheck, range, prompt";
        // Column 96 is where "mx" starts, 53 characters into the step, so an unknown member is
        // reported at its name.
        QTest::newRow("unknown member")
            << Plan(R"({"kind": "voltage", "name": "B", "min": 1, "max": 2, "mx": 3})")
            << "plan: line 1, column 96: step 1 (B): a voltage step has no \"mx\"; it takes "
               "kind, name, onFail, min, max";
        QTest::newRow("missing member") << Plan(R"({"kind": "voltage", "name": "B", "min": 1})")
                                        << "plan: line 1, column 43: step 1 (B): the step needs "
                                           "\"max\"";
        QTest::newRow("min above max")
            << Plan(R"({"kind": "voltage", "name": "B", "min": 30, "max": 10})")
            << "plan: line 1, column 43: step 1 (B): \"min\" is above \"max\"";
        // A quoted "5" is refused, not converted. Column 74 is the "channel" key, not its value.
        QTest::newRow("number as text")
            << Plan(R"({"kind": "range", "name": "R", "channel": "5", "min": 1, "max": 2})")
            << "plan: line 1, column 74: step 1 (R): \"channel\" needs a whole number from 1 to "
               "99";
        // Rows from here on check only the tail of the message, so their positions are left
        // unchecked.
        QTest::newRow("channel out of range")
            << Plan(R"({"kind": "chantest", "name": "C", "channels": [100], "tat": )"
                    R"({"nominal": 250, "tolerance": 1}})")
            << "step 1 (C): \"channels\" needs a list of channels 0 to 99";
        // Giving both "tat" and "depth" is refused: a chantest step measures against a single
        // limit.
        QTest::newRow("two limits")
            << Plan(R"({"kind": "chantest", "name": "C", "channels": [1], "tat": )"
                    R"({"nominal": 250, "tolerance": 1}, "depth": {"nominal": 5, "tolerance": 1}})")
            << "step 1 (C): a chantest step has one limit";
        QTest::newRow("no channels")
            << Plan(R"({"kind": "chantest", "name": "C", "tat": {"nominal": 250, "tolerance": 1}})")
            << "step 1 (C): a chantest step takes \"channels\" or \"list\"";
        QTest::newRow("negative tolerance")
            << Plan(R"({"kind": "chantest", "name": "C", "channels": [1], "tat": )"
                    R"({"nominal": 250, "tolerance": -1}})")
            << "\"tat\" needs {\"nominal\": N, \"tolerance\": T} with T from 0";
        QTest::newRow("share above one")
            << Plan(R"({"kind": "chantest", "name": "C", "channels": [1], "passShare": 2, )"
                    R"("tat": {"nominal": 250, "tolerance": 1}})")
            << "\"passShare\" needs a number from 0 to 1";
        QTest::newRow("onFail") << Plan(R"({"kind": "calcheck", "name": "S", "onFail": "panic"})")
                                << "step 1 (S): \"onFail\" is stop or continue";
        // Past what an int holds: refused, not read as some other number.
        QTest::newRow("version past any count")
            << QByteArray(R"({"name": "B", "version": 1e10, "steps": [{"kind": "calcheck", )"
                          R"("name": "S"}]})")
            << "plan: line 1, column 15: the plan needs a \"version\" (a whole number from 1";
        // With no name, the step is reported by its number alone, without the name in brackets.
        QTest::newRow("no step name")
            << Plan(R"({"kind": "calcheck"})") << "step 1: the step needs a \"name\"";
    }
    // The plan must be refused, and the joined lines must contain the row's message.
    void refusals() {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        const PlanRead read = PlanFile::Parse(text);
        QVERIFY(!read.ok());
        const QString lines = read.Lines("plan").join('\n');
        QVERIFY2(lines.contains(problem), qPrintable(lines));
    }

    // The files a plan names are found beside it, and a missing one is refused before it runs.
    void stepFiles() {
        // Each file is made in a fresh folder, so the plan's relative names can only resolve
        // there.
        QTemporaryDir dir;
        QFile hex(dir.filePath("unit.hex"));
        QVERIFY(hex.open(QIODevice::WriteOnly));
        hex.close();
        QFile plan(dir.filePath("plan.json"));
        QVERIFY(plan.open(QIODevice::WriteOnly));
        // Three steps: the first names an existing file, the second a missing file, and the third
        // the folder itself.
        plan.write(Plan(R"({"kind": "firmware", "name": "F", "file": "unit.hex", "version": "V2"},
                          {"kind": "configure", "name": "K", "file": "missing.json"},
                          {"kind": "configure", "name": "D", "file": "."})"));
        plan.close();
        // The read is refused, yet read.plan still holds its steps, as the next check relies on.
        const PlanRead read = PlanFile::ReadFile(plan.fileName());
        // A relative name resolves against the folder of the plan file.
        QCOMPARE(PlanFile::StepFile(read.plan, read.plan.steps.at(0), "file"),
                 dir.filePath("unit.hex"));
        const QStringList lines = read.Lines("plan");
        // Only the second and third steps are refused, one line each, so the existing unit.hex
        // passes.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains("step 2 (K): \"file\" names ") &&
                     lines.at(0).endsWith("missing.json, which does not exist"),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).endsWith("which is not a regular file"), qPrintable(lines.at(1)));
    }
};

VUZ_TEST_GUILESS_MAIN(TstTestPlan)
#include "tst_testplan.moc"
