/*
 * Checks the unit-configuration reader from the JSON layer up. JsonPositions::Parse must report
 * each fault with a one-based line and column, and must give the position of any member by its
 * path. ConfigFile::Parse must refuse malformed or out-of-range files with a message placed at the
 * offending member. ConfigFile::Schema must equal the schema file kept in the resources, and
 * Format's output must parse back to the same configuration and then format to the same bytes.
 * Each *_data slot fills the rows that its namesake slot fetches with QFETCH, one run per row.
 */
#include "production/ConfigFile.h"
#include "production/JsonPositions.h"

#include <QJsonDocument>
#include <QtTest>

// The configuration file's reader: what it refuses, where it says the fault is, and that what
// it writes reads back the same.
class TstConfigFile : public QObject {
    Q_OBJECT

    static QByteArray File(const QByteArray& groups) {
        return "{\n  \"format\": \"vuzedurivez-configuration\",\n  \"version\": 1" + groups +
               "\n}\n";
    }

private slots:
    // Strict JSON with the place of every member; the place of a fault.
    void jsonPositions_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("empty") << QByteArray("") << "the file is empty" << 1 << 1;
        // A leading UTF-8 byte order mark is skipped and not counted, so a file holding only the
        // mark is as empty as one holding nothing.
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << "the file is empty" << 1 << 1;
        QTest::newRow("truncated object")
            << QByteArray("{\n  \"a\": 1,\n  \"b\"") << "expected ':' after \"b\"" << 3 << 6;
        // The end of input is placed one past the last character: "abc" ends at column 10, so the
        // report says 11.
        QTest::newRow("truncated text")
            << QByteArray("{\"a\": \"abc") << "the file ends inside a text" << 1 << 11;
        // The fault sits on the closing brace at column 9, where a name was expected after the
        // comma.
        QTest::newRow("trailing comma")
            << QByteArray("{\"a\": 1,}") << "expected a member name in quotes" << 1 << 9;
        QTest::newRow("key twice")
            << QByteArray("{\"a\": 1,\n \"a\": 2}") << "\"a\" is given twice" << 2 << 2;
        QTest::newRow("text after")
            << QByteArray("{} x") << "text after the end of the document" << 1 << 4;
        // A leading zero is not read as part of a longer number: 0 ends the value at column 2, and
        // the 1 at column 3 is then neither a comma nor a bracket.
        QTest::newRow("leading zero") << QByteArray("[01]") << "expected ',' or ']'" << 1 << 3;
        // Number faults, here and in the next row, are placed at the number's first digit, column
        // 2, not at the character that spoils it.
        QTest::newRow("bare point")
            << QByteArray("[1.]") << "a number needs digits after its point" << 1 << 2;
        QTest::newRow("huge number") << QByteArray("[1e999]") << "a number too large" << 1 << 2;
        // The raw tab is column 4; JSON allows a tab in a text only as an escape.
        QTest::newRow("control char")
            << QByteArray("[\"a\tb\"]") << "a control character inside a text" << 1 << 4;
        // An unpaired low half is placed at column 9, just past its six-character escape, with no
        // high half before it.
        QTest::newRow("lone surrogate")
            << QByteArray("[\"\\udc00\"]") << "half of a surrogate pair" << 1 << 9;
        // An invalid UTF-8 sequence is placed at the text's opening quote, column 2, rather than
        // at the bad byte.
        QTest::newRow("bad UTF-8")
            << QByteArray("[\"\xC3\x28\"]") << "a text that is not UTF-8" << 1 << 2;
        // Of the forty opening brackets, the 33rd is one past the 32-level limit, so the parse
        // stops at column 33.
        QTest::newRow("deep") << QByteArray(40, '[') << "nested deeper than 32 levels" << 1 << 33;
        QTest::newRow("single quotes")
            << QByteArray("{'a': 1}") << "expected a member name in quotes" << 1 << 2;
        // The é before the colon is two bytes but counts as one column, so tru starts at column 7,
        // not 8.
        QTest::newRow("column counts characters")
            << QByteArray("{\"é\": tru}") << "not a JSON value" << 1 << 7;
        // A clean parse with a BOM and escapes, including a surrogate pair, that must decode
        // correctly and still keep member positions.
        QTest::newRow("good") << QByteArray(
                                     "\xEF\xBB\xBF{\"a\": [1, {\"b\": \"\\u00e9\\ud83d\\ude00\"}]}")
                              << "" << 0 << 0;
    }
    void jsonPositions() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(int, line);
        QFETCH(int, column);
        const JsonRead read = JsonPositions::Parse(text);
        QCOMPARE(read.error, error);
        QCOMPARE(read.errorAt.line, line);
        QCOMPARE(read.errorAt.column, column);
        if (error.isEmpty()) {
            // The escapes in the "good" row must decode to the same two characters that these
            // UTF-8 bytes spell.
            QCOMPARE(read.value.toObject().value("a").toArray().at(1).toObject().value("b"),
                     QJsonValue(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80")));
            // The pointer /a/1/b names member b inside the second element of a. Its position is
            // its name's opening quote, column 12 counted from the brace after the BOM, so the
            // mark takes no column.
            QCOMPARE(read.At("/a/1/b").column, 12);
        }
    }

    // Every refusal names its place and what the field allows; nothing is half taken.
    void refusals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        // Every problem starts with the file name passed to Lines, then the line and column of the
        // fault; a document that is not an object is placed at its first character.
        QTest::newRow("not an object") << QByteArray("[1]")
                                       << "f: line 1, column 1: a configuration file is a JSON "
                                          "object, not a list";
        // A wrong format is placed at the "format" member's name, column 2; with no such member,
        // as in the next row, it is placed at the object's opening brace.
        QTest::newRow("another format")
            << QByteArray("{\"format\": \"plan\", \"version\": 1}")
            << "f: line 1, column 2: not a unit configuration: \"format\" is not "
               "\"vuzedurivez-configuration\"";
        QTest::newRow("no format") << QByteArray("{\"version\": 1}")
                                   << "f: line 1, column 1: not a unit configuration: "
                                      "\"format\" is not \"vuzedurivez-configuration\"";
        // Column 41 is the opening quote of "version". Faults in a member's value, here and in the
        // rows below, are placed at the member's name, not at its value.
        QTest::newRow("newer version")
            << QByteArray("{\"format\": \"vuzedurivez-configuration\", \"version\": 2}")
            << "f: line 1, column 41: version 2 is newer than this program reads (1)";
        QTest::newRow("version as text")
            << QByteArray("{\"format\": \"vuzedurivez-configuration\", \"version\": \"1\"}")
            << "f: line 1, column 41: \"version\" needs a whole number from 1";
        // The message lists the members a configuration allows, and for an unknown field the
        // fields of its group, so a misspelling can be matched by eye.
        QTest::newRow("unknown group")
            << File(",\n  \"genral\": {}")
            << "f: line 4, column 3: unknown member \"genral\"; a configuration holds format, "
               "version, savedAt, savedFrom, general, depth, multitat, timedRelease, navigation";
        QTest::newRow("unknown key")
            << File(",\n  \"general\": {\"tat\": 375, \"tatt\": 1}")
            << "f: line 4, column 27: general has no field \"tatt\"; its fields are gain, "
               "address, identity, tat, pulse-width, block, relay-on-time, channel-code, "
               "power-level, variable-tat";
        // Column 15 is the opening quote of "tat", not of the text value "375"; the message also
        // gives the field's allowed range and step.
        QTest::newRow("number as text") << File(",\n  \"general\": {\"tat\": \"375\"}")
                                        << "f: line 4, column 15: general: tat needs a number (tat "
                                           "allows 62.5 to 875.0 in steps of 62.5)";
        // Only a prefix of the message is compared, so the sensor names after the first are not
        // checked here.
        QTest::newRow("name as number")
            << File(",\n  \"depth\": {\"sensor\": 3}")
            << "f: line 4, column 13: depth: sensor needs a name (sensor allows 1000m|2000m|";
        QTest::newRow("out of range") << File(",\n  \"multitat\": {\"tat3\": 5000}")
                                      << "f: line 4, column 16: multitat: tat3=5000 is out of "
                                         "range (tat3 allows 62.5 to 875)";
        QTest::newRow("group not an object")
            << File(",\n  \"general\": [1]")
            << "f: line 4, column 3: general needs an object of fields, not a list";
        // A field the unit only reports cannot be set from a file; it is refused as an unknown
        // field.
        QTest::newRow("read-only field")
            << File(",\n  \"timedRelease\": {\"time-left\": 3}")
            << "f: line 4, column 20: timedRelease has no field \"time-left\"";
        QTest::newRow("savedFrom member")
            << File(",\n  \"savedFrom\": {\"serial\": \"1\"}")
            << "f: line 4, column 17: unknown member \"serial\" of savedFrom";
        // A truncated object is placed one past its last character: the 3 is at column 22, so the
        // fault is at column 23.
        QTest::newRow("truncated")
            << QByteArray("{\n  \"format\": \"vuzedurivez-configuration\",\n  \"version\": 1,\n"
                          "  \"general\": {\"tat\": 3")
            << "f: line 4, column 23: not valid JSON: the file ends inside an object";
        // Input over kMaxBytes is refused before any parsing, and the message carries no line or
        // column.
        QTest::newRow("too large") << QByteArray(ConfigFile::kMaxBytes + 1, ' ')
                                   << "f: larger than 1048576 bytes: not a unit configuration";
    }
    void refusals() {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        const ConfigFileRead read = ConfigFile::Parse(text);
        QVERIFY(!read.ok());
        // Lines formats the problems for a file called "f". Only the first line is checked, as a
        // prefix, and the whole list is shown if it does not match.
        const QStringList lines = read.Lines("f");
        QVERIFY2(lines.first().startsWith(problem), qPrintable(lines.join('\n')));
    }

    // The shipped JSON Schema is the one the tables make: a field added to a table is in it.
    void shippedSchema() {
        // QFINDTESTDATA resolves the path relative to the test's source or build directory.
        const QString path = QFINDTESTDATA("../../resources/unit-configuration.schema.json");
        const QByteArray made = ConfigFile::Schema();
        // With VUZ_WRITE_SCHEMA set, the test writes the generated schema into the source tree and
        // returns without comparing, so a changed field table can be regenerated in one run.
        if (qEnvironmentVariableIsSet("VUZ_WRITE_SCHEMA")) {
            QFile out(QStringLiteral(VUZ_SOURCE_DIR "/resources/unit-configuration.schema.json"));
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(made) == made.size());
            return;
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly),
                 "resources/unit-configuration.schema.json is missing: run this test with "
                 "VUZ_WRITE_SCHEMA=1 to write it");
        // The comparison is byte for byte, so a change only in formatting or member order also
        // fails.
        QVERIFY2(file.readAll() == made,
                 "resources/unit-configuration.schema.json is not what the field tables make: "
                 "run this test with VUZ_WRITE_SCHEMA=1 to write it again");
        // Spot checks on the generated schema: numeric fields are typed as numbers, and named
        // choices become an enum of their names.
        const QJsonObject general = QJsonDocument::fromJson(made)
                                        .object()["properties"]
                                        .toObject()["general"]
                                        .toObject()["properties"]
                                        .toObject();
        QCOMPARE(general["tat"].toObject()["type"].toString(), QString("number"));
        QCOMPARE(general["identity"].toObject()["enum"].toArray(),
                 QJsonArray({"directional", "omni", "remote"}));
    }

    // A file holds what it was given, in table order whatever the file's order, and what
    // Format writes reads back to the same.
    void roundTrip() {
        UnitConfiguration config;
        config.savedAt = "2026-12-13T15:00:00.000Z";
        // The serial number holds a quote and a backslash, so Format's escaping is exercised; it
        // must read back unchanged below.
        config.savedFrom = {"SN \"1\"\\", "V2.05F", "5130-123-05-1", "VUZedurivez V1.00"};
        // AddSection places sections in the field table's order, not in call order: navigation is
        // added first, yet general ends up first.
        ConfigSection& nav = config.AddSection("navigation");
        nav.values << ConfigValue{"scheme", "hpr", {}} << ConfigValue{"hpr-channel", "B05", {}};
        ConfigSection& general = config.AddSection("general");
        // Values given as gain, tat, address are read back in table order, with gain then address
        // first and tat later.
        general.values << ConfigValue{"gain", "low", {}} << ConfigValue{"tat", 375, {}}
                       << ConfigValue{"address", 5, {}};
        QCOMPARE(config.sections.first().group, QString("general"));

        const QByteArray text = ConfigFile::Format(config);
        const ConfigFileRead read = ConfigFile::Parse(text);
        // On failure, both the reader's problems and the formatted text are shown.
        QVERIFY2(read.ok(), qPrintable(read.Lines("f").join('\n') + "\n" + text));
        QCOMPARE(read.config.savedAt, config.savedAt);
        QCOMPARE(read.config.savedFrom.typeNumber, QString("5130-123-05-1"));
        QCOMPARE(read.config.sections.size(), 2);
        const ConfigSection* g = read.config.Section("general");
        QVERIFY(g);
        QCOMPARE(g->values.size(), 3);
        QCOMPARE(g->values.at(0).key, QString("gain"));
        QCOMPARE(g->values.at(1).key, QString("address"));
        QCOMPARE(g->Find("tat")->value.toDouble(), 375.0);
        QCOMPARE(g->Find("address")->value.toDouble(), 5.0);
        QCOMPARE(read.config.savedFrom.serialNumber, QString("SN \"1\"\\"));
        QCOMPARE(g->Find("tat")->at.line, 14);
        // Formatting what was read gives back the same bytes, so Format is stable once values are
        // in table order.
        QCOMPARE(ConfigFile::Format(read.config), text);
    }
};

VUZ_TEST_GUILESS_MAIN(TstConfigFile)
#include "tst_configfile.moc"
