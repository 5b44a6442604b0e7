/*
 * Exercises RegOp, a reader and writer of named values under one key, against a RegFileStore kept
 * as a JSON file in a fresh temporary directory, so each test starts from an empty store. The
 * Store helper owns both the directory and the backend. It reads raw typed bytes back to check
 * what RegOp actually wrote, and it plants existing values directly under the fixed key. Each test
 * builds RegOp on the shared backend, calls setKey before any read or write, and sometimes calls
 * setOptions. FakeServices captures message boxes, so tests can assert that failures stay silent
 * unless ShowErrors is set. The expansion checks rely on initTestCase having set one environment
 * variable.
 */
#include "config/RegFileStore.h"
#include "config/RegOp.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every test works under this one current-user path; backslashes separate its levels.
const QString kKey = QStringLiteral("Software\\Vendrakos Marine\\VUZedurivez");
// initTestCase sets this variable. Its name is used to build %name% references, which are expected
// to be stored as ExpandSz and, with ExpandEnvironment, read back as the variable's value.
const QString kEnvName = QStringLiteral("AAAVUZREGTEST");

// dir is declared before backend, so the temporary directory already exists when the backend's
// file path is built from it, because members initialise in declaration order.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<RegFileStore> backend =
        std::make_shared<RegFileStore>(dir.path() + QStringLiteral("/registry.json"));

    // Matches names ignoring case, as RegOp does. Returns nullopt when nothing matches, which
    // tests use to prove that a write was skipped.
    std::optional<RegRawValue> raw(const QString& name, const QString& path = kKey) {
        for (const RegRawValue& v : backend->values(RegRootKey::CurrentUser, path))
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    // Bypasses RegOp's type rules so a test can plant any type and raw bytes. The key is created
    // first so setValue has somewhere to write.
    void put(const QString& name, uint32_t type, const QByteArray& data) {
        backend->createKey(RegRootKey::CurrentUser, kKey, nullptr);
        backend->setValue(RegRootKey::CurrentUser, kKey, RegRawValue{name, type, data});
    }
};

// Builds little-endian UTF-16 by hand, low byte then high byte per code unit; for example 'A'
// (0x41) gives 41 00. No terminator is added, so callers append QChar(0) themselves.
QByteArray utf16(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}
} // namespace

// Lets RegValue serve as a QTest data column in writeTypeRules_data.
Q_DECLARE_METATYPE(RegValue)

class TestRegOp : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so each expansion check sees the variable already set.
    void initTestCase() { qputenv(kEnvName.toLatin1(), "expanded"); }
    void readingAbsentKeyCreatesItEmpty();
    void emptyTextIsOneNul();
    void writeTypeRules_data();
    void writeTypeRules();
    void unsupportedExistingTypeIsRefused();
    void readOptions();
    void sameKeyInOtherCaseDoesNotReopen();
    void failuresAreSilentUnlessAsked();
    void enumerationAndDeletion();
    void corruptStoreReadsEmpty();
    void outOfRangeEntriesAreSkipped();
};

void TestRegOp::readingAbsentKeyCreatesItEmpty() {
    FakeServices fakes;
    Store store;
    RegOp reg(store.backend);
    reg.setKey(kKey);
    QVERIFY(reg.Value(QStringLiteral("Engineering")).isEmpty());
    QCOMPARE(reg.ValueCount(), 0);
    // Reading through the absent key creates its whole path in the store, so the level below
    // Software now exists.
    QVERIFY(store.backend->subKeys(RegRootKey::CurrentUser, QStringLiteral("Software"))
                .contains(QStringLiteral("Vendrakos Marine")));
    // A missing value under a new key is not treated as an error, so no message box appears.
    QVERIFY(fakes.prompter.messages().isEmpty());

    // What one instance writes, a later one reads (names ignore case).
    reg.setValue(QStringLiteral("Engineering"), RegValue(QStringLiteral("ENG-1")));
    RegOp later(store.backend);
    later.setKey(kKey);
    QCOMPARE(later.Value(QStringLiteral("ENGINEERING")), RegValue(QStringLiteral("ENG-1")));
}

void TestRegOp::emptyTextIsOneNul() {
    Store store;
    RegOp reg(store.backend);
    reg.setKey(kKey);
    reg.setValue(QStringLiteral("Engineering"), RegValue(QString()));
    const auto raw = store.raw(QStringLiteral("Engineering"));
    QVERIFY(raw.has_value());
    QCOMPARE(raw->type, RegType::Sz);
    // An empty string is stored as Sz holding a single UTF-16 NUL (two zero bytes), not as
    // zero-length data.
    QCOMPARE(raw->data, QByteArray(2, '\0'));
    QCOMPARE(reg.Value(QStringLiteral("Engineering")), RegValue(QString()));

    // An unassigned value writes nothing.
    reg.setValue(QStringLiteral("Other"), RegValue());
    QVERIFY(!store.raw(QStringLiteral("Other")).has_value());
}

// existingType 0 means no existing value.
void TestRegOp::writeTypeRules_data() {
    // Columns: the planted value's type and raw bytes, the option bits, the value name, what
    // setValue receives, the raw type expected in the store, and what Value returns afterwards.
    QTest::addColumn<uint32_t>("existingType");
    QTest::addColumn<QByteArray>("existingData");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegValue>("written");
    QTest::addColumn<uint32_t>("storedType");
    QTest::addColumn<RegValue>("readBack");
    const QByteArray none;
    // Raw Sz bytes for an earlier text value, NUL-terminated.
    const QByteArray sz = utf16(QStringLiteral("old") + QChar(0));
    // Little-endian Dword 5; the row for a word written into a number value expects this 5 to
    // survive.
    const QByteArray dword("\x05\0\0\0", 4);
    // MultiSz layout: each item is NUL-terminated, followed by one extra closing NUL.
    const QByteArray multi = utf16(QStringLiteral("a") + QChar(0) + QChar(0));
    // Uses the lower-cased variable name. The row still expects ExpandSz, so matching the
    // reference to a set variable ignores case.
    const QString ref = QLatin1Char('%') + kEnvName.toLower() + QStringLiteral("%\\x");

    QTest::newRow("text") << 0u << none << 0 << "V" << RegValue("abc") << RegType::Sz
                          << RegValue("abc");
    // Text with a %name% pair naming a set variable is stored as ExpandSz, and by default Value
    // returns it unexpanded.
    QTest::newRow("environment reference")
        << 0u << none << 0 << "V" << RegValue(ref) << RegType::ExpandSz << RegValue(ref);
    // A lone percent sign, or a %name% whose variable is not set, stays plain Sz.
    QTest::newRow("single percent")
        << 0u << none << 0 << "V" << RegValue("50%") << RegType::Sz << RegValue("50%");
    QTest::newRow("unknown name between percents")
        << 0u << none << 0 << "V" << RegValue("%NO_SUCH_VAR_XYZ%") << RegType::Sz
        << RegValue("%NO_SUCH_VAR_XYZ%");
    // A negative int32 is stored as Dword and keeps its sign on reading.
    QTest::newRow("number") << 0u << none << 0 << "V" << RegValue(int32_t(-7)) << RegType::Dword
                            << RegValue(int32_t(-7));
    // Narrower integers widen: int16 300 is stored as Dword and reads back as int32 300.
    QTest::newRow("16-bit number") << 0u << none << 0 << "V" << RegValue(int16_t(300))
                                   << RegType::Dword << RegValue(int32_t(300));
    // Option value 1 makes a number go in as Sz text, so 42 reads back as "42".
    QTest::newRow("number as text option")
        << 0u << none << 1 << "V" << RegValue(int32_t(42)) << RegType::Sz << RegValue("42");
    // An existing value's type decides the outcome: a number written over Sz text is stored as
    // text.
    QTest::newRow("number into text value")
        << RegType::Sz << sz << 0 << "V" << RegValue(int32_t(42)) << RegType::Sz << RegValue("42");
    // Text that parses as a number converts into the existing Dword, so "17" becomes 17.
    QTest::newRow("numeric text into number value")
        << RegType::Dword << dword << 0 << "V" << RegValue("17") << RegType::Dword
        << RegValue(int32_t(17));
    // Text that does not parse leaves the existing Dword 5 in place, and by default nothing is
    // reported.
    QTest::newRow("word into number value is not written")
        << RegType::Dword << dword << 0 << "V" << RegValue("abc") << RegType::Dword
        << RegValue(int32_t(5));
    // With option value 2 a MultiSz reads back as a list. Without it, as in the next row, Value
    // joins the items with a NUL.
    QTest::newRow("list") << 0u << none << 2 << "V"
                          << RegValue(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                          << RegType::MultiSz
                          << RegValue(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("list read as one text")
        << 0u << none << 0 << "V" << RegValue(QStringList{QStringLiteral("a"), QStringLiteral("b")})
        << RegType::MultiSz << RegValue(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    // A plain string written over a MultiSz value changes the stored type to Sz, unlike the Dword
    // case, where the old type is kept.
    QTest::newRow("text into list value")
        << RegType::MultiSz << multi << 0 << "V" << RegValue("z") << RegType::Sz << RegValue("z");
    // The empty name takes text even for a number, so 9 is stored as Sz "9".
    QTest::newRow("default value takes text")
        << 0u << none << 0 << "" << RegValue(int32_t(9)) << RegType::Sz << RegValue("9");
    // Doubles and Booleans are written as text; true becomes "True".
    QTest::newRow("floating point as text")
        << 0u << none << 0 << "V" << RegValue(2.5) << RegType::Sz << RegValue("2.5");
    QTest::newRow("Boolean as text")
        << 0u << none << 0 << "V" << RegValue(true) << RegType::Sz << RegValue("True");
}

void TestRegOp::writeTypeRules() {
    QFETCH(uint32_t, existingType);
    QFETCH(QByteArray, existingData);
    QFETCH(int, options);
    QFETCH(QString, name);
    QFETCH(RegValue, written);
    QFETCH(uint32_t, storedType);
    QFETCH(RegValue, readBack);
    Store store;
    // Only rows with a nonzero existingType plant an earlier value.
    if (existingType != 0)
        store.put(name, existingType, existingData);
    RegOp reg(store.backend);
    reg.setKey(kKey);
    reg.setOptions(options);
    reg.setValue(name, written);
    const auto raw = store.raw(name);
    QVERIFY(raw.has_value());
    QCOMPARE(raw->type, storedType);
    QCOMPARE(reg.Value(name), readBack);
    // Exactly one value exists afterwards, so writing over an existing name replaces that value
    // and adds no second entry.
    QCOMPARE(reg.ValueCount(), 1);
}

void TestRegOp::unsupportedExistingTypeIsRefused() {
    FakeServices fakes;
    Store store;
    const QByteArray bytes("\x01\x02\x03", 3);
    store.put(QStringLiteral("Engineering"), RegType::Binary, bytes);
    RegOp reg(store.backend);
    reg.setKey(kKey);
    // A Binary value reads as a fixed placeholder string instead of its bytes.
    QCOMPARE(reg.Value(QStringLiteral("Engineering")), RegValue("(unsupported data format)"));
    reg.setValue(QStringLiteral("Engineering"), RegValue("BOVZLQD"));
    // Writing over it leaves both bytes and type untouched, and without ShowErrors the refusal is
    // silent.
    QCOMPARE(store.raw(QStringLiteral("Engineering"))->data, bytes);
    QCOMPARE(store.raw(QStringLiteral("Engineering"))->type, RegType::Binary);
    QVERIFY(fakes.prompter.messages().isEmpty());

    // With ShowErrors the same refused write raises exactly one message, with this title and text.
    reg.setOptions(RegOp::ShowErrors);
    reg.setValue(QStringLiteral("Engineering"), RegValue("BOVZLQD"));
    QCOMPARE(store.raw(QStringLiteral("Engineering"))->data, bytes);
    QCOMPARE(fakes.prompter.messages().size(), 1);
    QCOMPARE(fakes.prompter.messages()[0].title, QStringLiteral("Registry Error"));
    QCOMPARE(
        fakes.prompter.messages()[0].text,
        QStringLiteral("Existing value has unsupported data type and will not be overwritten"));
}

void TestRegOp::readOptions() {
    Store store;
    const QString ref = QLatin1Char('%') + kEnvName + QStringLiteral("%\\x");
    // Raw data continues past an embedded NUL; reading must stop at the first NUL and drop the
    // junk.
    store.put(QStringLiteral("E"), RegType::ExpandSz,
              utf16(ref + QChar(0) + QStringLiteral("junk")));
    store.put(QStringLiteral("S"), RegType::Sz,
              utf16(QStringLiteral("cut") + QChar(0) + QStringLiteral("junk")));
    // All-ones Dword bytes read as signed -1, not as 4294967295.
    store.put(QStringLiteral("D"), RegType::Dword, QByteArray("\xFF\xFF\xFF\xFF", 4));
    RegOp reg(store.backend);
    reg.setKey(kKey);
    QCOMPARE(reg.Value(QStringLiteral("E")), RegValue(ref));
    QCOMPARE(reg.Value(QStringLiteral("S")), RegValue("cut"));
    QCOMPARE(reg.Value(QStringLiteral("D")), RegValue(int32_t(-1)));
    // A separate instance with ExpandEnvironment returns the variable's value in place of the
    // %name% reference and keeps the trailing text.
    RegOp expanding(store.backend);
    expanding.setKey(kKey);
    expanding.setOptions(RegOp::ExpandEnvironment);
    QCOMPARE(expanding.Value(QStringLiteral("E")), RegValue("expanded\\x"));
    // Out-of-range option bits are ignored.
    expanding.setOptions(16);
    // Options still reports ExpandEnvironment, so a value with bits outside the known set does not
    // replace the current options.
    QCOMPARE(expanding.Options(), int(RegOp::ExpandEnvironment));
}

void TestRegOp::sameKeyInOtherCaseDoesNotReopen() {
    Store store;
    store.put(QStringLiteral("V"), RegType::Sz, utf16(QStringLiteral("one") + QChar(0)));
    RegOp reg(store.backend);
    reg.setKey(kKey);
    QCOMPARE(reg.Value(QStringLiteral("V")), RegValue("one"));
    // Changed behind the object's back: the cache still holds the old value until reopened.
    store.put(QStringLiteral("V"), RegType::Sz, utf16(QStringLiteral("two") + QChar(0)));
    // A path differing only in case counts as the current key, so the cached values stay and the
    // stale "one" is returned.
    reg.setKey(kKey.toUpper());
    QCOMPARE(reg.Value(QStringLiteral("V")), RegValue("one"));
    // Switching to another key and back forces a reopen, which now reads "two".
    reg.setKey(QStringLiteral("Software\\Other"));
    reg.setKey(kKey);
    QCOMPARE(reg.Value(QStringLiteral("V")), RegValue("two"));
}

void TestRegOp::failuresAreSilentUnlessAsked() {
    FakeServices fakes;
    Store store;
    // Without any setKey call, reading, writing and deleting all fail quietly.
    RegOp noKey(store.backend);
    QVERIFY(noKey.Value(QStringLiteral("Engineering")).isEmpty());
    noKey.setValue(QStringLiteral("Engineering"), RegValue("x"));
    QVERIFY(!noKey.DeleteValue(QStringLiteral("Engineering")));
    RegOp badKey(store.backend);
    // The doubled backslash leaves an empty path level, which the test expects to fail to open.
    badKey.setKey(QStringLiteral("Software\\\\Broken"));
    QVERIFY(badKey.Value(QStringLiteral("V")).isEmpty());
    QCOMPARE(badKey.ValueCount(), 0);
    QVERIFY(fakes.prompter.messages().isEmpty());

    noKey.setOptions(RegOp::ShowErrors);
    badKey.setOptions(RegOp::ShowErrors);
    // Each failing read now raises one message, in call order: the missing-key text first, then
    // the open failure as a warning.
    QVERIFY(noKey.Value(QStringLiteral("V")).isEmpty());
    QVERIFY(badKey.Value(QStringLiteral("V")).isEmpty());
    const auto messages = fakes.prompter.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].text, QStringLiteral("No Key name specified!"));
    QCOMPARE(messages[1].text, QStringLiteral("Could not open Registry Key!"));
    QCOMPARE(messages[1].title, QStringLiteral("Registry Error"));
    QCOMPARE(messages[1].icon, MsgIcon::Warning);
}

void TestRegOp::enumerationAndDeletion() {
    Store store;
    RegOp reg(store.backend);
    // Writing under a deep path creates both Child and Grandchild, which gives kKey one subkey.
    reg.setKey(kKey + QStringLiteral("\\Child\\Grandchild"));
    reg.setValue(QStringLiteral("G"), RegValue(int32_t(1)));
    reg.setKey(kKey);
    reg.setValue(QStringLiteral("A"), RegValue("x"));
    reg.setValue(QStringLiteral("B"), RegValue(int32_t(2)));
    // KeyCount and AllKeys count only direct children; Grandchild is not listed.
    QCOMPARE(reg.ValueCount(), 2);
    QCOMPARE(reg.KeyCount(), 1);
    QCOMPARE(reg.AllKeys(), QStringList{QStringLiteral("Child")});
    // AllValues returns parallel name and value lists in matching order, with numbers kept as
    // numbers.
    const RegOp::ValueTable table = reg.AllValues();
    QCOMPARE(table.names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(table.values, (QList<RegValue>{RegValue("x"), RegValue(int32_t(2))}));

    // Deletion matches the name ignoring case, and returns false once the value is already gone.
    QVERIFY(reg.DeleteValue(QStringLiteral("a")));
    QVERIFY(!reg.DeleteValue(QStringLiteral("a")));
    QCOMPARE(reg.ValueCount(), 1);

    // Deleting a key takes its sub-keys with it and leaves the object on the parent.
    reg.setKey(kKey + QStringLiteral("\\Child"));
    QVERIFY(reg.DeleteKey());
    QCOMPARE(reg.Key(), kKey);
    QVERIFY(reg.AllKeys().isEmpty());
    // The parent's own values survive the deletion of its child.
    QCOMPARE(reg.Value(QStringLiteral("B")), RegValue(int32_t(2)));

    RegOp single(store.backend);
    single.setKey(QStringLiteral("Software"));
    QVERIFY(!single.DeleteKey()); // no parent in the path
    // A trailing backslash leaves an empty last level, and deletion is still refused.
    single.setKey(QStringLiteral("Software\\"));
    QVERIFY(!single.DeleteKey());
}

void TestRegOp::corruptStoreReadsEmpty() {
    FakeServices fakes;
    Store store;
    QFile file(store.backend->filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Truncated JSON; the store must treat an unparsable file as empty rather than fail.
    file.write("{\"keys\": [ {\"root\": 2147483649, \"path\": ");
    file.close();
    RegOp reg(store.backend);
    reg.setKey(kKey);
    QVERIFY(reg.Value(QStringLiteral("Engineering")).isEmpty());
    // A write after that succeeds and a new instance reads it back, so the unreadable content does
    // not block later writes.
    reg.setValue(QStringLiteral("Engineering"), RegValue("ENG-1"));
    RegOp again(store.backend);
    again.setKey(kKey);
    QCOMPARE(again.Value(QStringLiteral("Engineering")), RegValue("ENG-1"));
    QVERIFY(fakes.prompter.messages().isEmpty());
}

void TestRegOp::outOfRangeEntriesAreSkipped() {
    FakeServices fakes;
    Store store;
    QFile file(store.backend->filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A root past 32 bits, a negative value type, a fractional type: each entry is skipped;
    // the good value beside them still reads.
    file.write(R"({"keys": [
        {"root": 4294967296, "path": "Software\\Vendrakos Marine\\VUZedurivez",
         "values": [{"name": "Engineering", "type": 1, "data": "RQBOAEcALQAxAAAA"}]},
        {"root": 2147483649, "path": "Software\\Vendrakos Marine\\VUZedurivez",
         "values": [{"name": "Bad", "type": -1, "data": ""},
                    {"name": "Half", "type": 1.5, "data": ""},
                    {"name": "Good", "type": 1, "data": "RwBPAE8ARAAAAA=="}]}]})");
    file.close();
    RegOp reg(store.backend);
    reg.setKey(kKey);
    // The first entry is dropped together with all its values, even though its path matches kKey.
    QVERIFY(reg.Value(QStringLiteral("Engineering")).isEmpty());
    QVERIFY(reg.Value(QStringLiteral("Bad")).isEmpty());
    QVERIFY(reg.Value(QStringLiteral("Half")).isEmpty());
    // Good sits in the same values list as the skipped entries, yet it still reads back.
    QCOMPARE(reg.Value(QStringLiteral("Good")), RegValue("GOOD"));
}

VUZ_TEST_GUILESS_MAIN(TestRegOp)
#include "tst_regop.moc"
