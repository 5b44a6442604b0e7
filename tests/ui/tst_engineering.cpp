#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "ui/EngineeringMode.h"

#include <QtTest>

// The engineering mode's key logic: the access word typed anywhere in a run of keys enters
// the mode; in engineering mode any other key leaves it; in plain mode stray keys do nothing.
class TstEngineering : public QObject {
    Q_OBJECT

    static bool IsTestWord(const QString& candidate) { return candidate == "BOVZLQD"; }

    using Change = EngineeringMode::Change;

private slots:
    void keys_data() {
        QTest::addColumn<bool>("startEngineering");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("engineering");
        QTest::addColumn<QString>("typedAfter");

        QTest::newRow("word enters") << false << "BOVZLQD" << true << "";
        QTest::newRow("lower case enters") << false << "bovzlqd" << true << "";
        QTest::newRow("after stray keys") << false << "xx7BOVZLQD" << true << "";
        QTest::newRow("spaces trimmed") << false << "  BOVZLQD " << true << " ";
        QTest::newRow("line ends ignored") << false << "BOV\rZL\nQD" << true << "";
        QTest::newRow("stray keys in plain mode") << false << "HELLO" << false << "HELLO";
        QTest::newRow("partial word in plain mode") << false << "BOVZLQ" << false << "BOVZLQ";
        QTest::newRow("any key leaves") << true << "x" << false << "";
        QTest::newRow("space keeps engineering") << true << " " << true << " ";
        // Only the whole word is known, so its first letter already counts as a stray key.
        QTest::newRow("retyping the word leaves") << true << "BOVZLQD" << false << "OVZLQD";
        QTest::newRow("stray key then word") << true << "aBOVZLQD" << true << "";
    }
    void keys() {
        QFETCH(bool, startEngineering);
        QFETCH(QString, keys);
        QFETCH(bool, engineering);
        QFETCH(QString, typedAfter);

        EngineeringMode mode(&IsTestWord);
        mode.setEngineering(startEngineering);
        for (const QChar c : keys)
            mode.keyTyped(c);
        QCOMPARE(mode.engineering(), engineering);
        QCOMPARE(mode.typedKeys(), typedAfter);
    }

    void changesAreReported() {
        EngineeringMode mode(&IsTestWord);
        QCOMPARE(mode.keyTyped('B'), Change::None);
        QCOMPARE(mode.textTyped("OVZLQ"), Change::None);
        QCOMPARE(mode.keyTyped('D'), Change::Entered);
        QCOMPARE(mode.keyTyped('\r'), Change::None);
        QVERIFY(mode.engineering());
        // The user-mode menu leaves by testing "Cancel" as if typed.
        QCOMPARE(mode.textTyped("Cancel"), Change::Left);
        QVERIFY(!mode.engineering());
        QCOMPARE(mode.textTyped("Cancel"), Change::None);
    }

    void typedKeysAreCapped() {
        EngineeringMode mode(&IsTestWord);
        for (int i = 0; i < 200; ++i)
            mode.keyTyped('x');
        QCOMPARE(mode.typedKeys().size(), EngineeringMode::MaxTypedKeys);
        // The word still counts after a long run of stray keys.
        mode.textTyped("BOVZLQD");
        QVERIFY(mode.engineering());
    }

    // The same logic against the stored (hashed) access word of the settings.
    void hashedAccessWord() {
        clsSettings settings;
        settings.setEngineeringAccessHash(MakeSecretHash("BOVZLQD"));
        EngineeringMode mode([&settings](const QString& c) { return IsAccessWord(c, settings); });
        mode.textTyped("q bovzlqd");
        QVERIFY(mode.engineering());
        mode.keyTyped('z');
        QVERIFY(!mode.engineering());
    }
};

QTEST_GUILESS_MAIN(TstEngineering)
#include "tst_engineering.moc"
