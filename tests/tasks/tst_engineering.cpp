#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "tasks/EngineeringMode.h"

#include <QtTest>

// The engineering mode's key logic: the access word typed anywhere in a run of keys enters
// the mode; in engineering mode any other key leaves it; in plain mode stray keys do nothing.
class TstEngineering : public QObject {
    Q_OBJECT

    static bool IsTestWord(const QString& candidate) { return candidate == "BOVZLQD"; }

    using Change = EngineeringMode::Change;

private slots:
    void keys_data() {
        QTest::addColumn<int>("wordLength");
        QTest::addColumn<bool>("startEngineering");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("engineering");
        QTest::addColumn<QString>("typedAfter");

        // Each case runs with the word's length unknown (every trailing run is checked) and
        // known (only the run of that length is).
        for (const int length : {0, 7}) {
            const QByteArray suffix = length ? " (length known)" : "";
            QTest::newRow((QByteArray("word enters") + suffix).constData())
                << length << false << "BOVZLQD" << true << "";
            QTest::newRow((QByteArray("lower case enters") + suffix).constData())
                << length << false << "bovzlqd" << true << "";
            QTest::newRow((QByteArray("after stray keys") + suffix).constData())
                << length << false << "xx7BOVZLQD" << true << "";
            QTest::newRow((QByteArray("spaces trimmed") + suffix).constData())
                << length << false << "  BOVZLQD " << true << " ";
            QTest::newRow((QByteArray("line ends ignored") + suffix).constData())
                << length << false << "BOV\rZL\nQD" << true << "";
            QTest::newRow((QByteArray("stray keys in plain mode") + suffix).constData())
                << length << false << "HELLO" << false << "HELLO";
            QTest::newRow((QByteArray("partial word in plain mode") + suffix).constData())
                << length << false << "BOVZLQ" << false << "BOVZLQ";
            QTest::newRow((QByteArray("any key leaves") + suffix).constData())
                << length << true << "x" << false << "";
            QTest::newRow((QByteArray("space keeps engineering") + suffix).constData())
                << length << true << " " << true << " ";
            // Only the whole word is known, so its first letter already counts as a stray key.
            QTest::newRow((QByteArray("retyping the word leaves") + suffix).constData())
                << length << true << "BOVZLQD" << false << "OVZLQD";
            QTest::newRow((QByteArray("stray key then word") + suffix).constData())
                << length << true << "aBOVZLQD" << true << "";
        }
    }
    void keys() {
        QFETCH(int, wordLength);
        QFETCH(bool, startEngineering);
        QFETCH(QString, keys);
        QFETCH(bool, engineering);
        QFETCH(QString, typedAfter);

        EngineeringMode mode(&IsTestWord, [wordLength] { return wordLength; });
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

    // Each check is a slow hash: with the word's length known a key costs one check, and
    // without it no more than the longest run checked.
    void checksPerKey() {
        int checks = 0;
        auto counting = [&checks](const QString& c) {
            ++checks;
            return c == "BOVZLQD";
        };
        EngineeringMode known(counting, [] { return 7; });
        known.textTyped(QString(40, 'x'));
        checks = 0;
        known.keyTyped('y');
        QCOMPARE(checks, 1);
        EngineeringMode unknown(counting);
        unknown.textTyped(QString(40, 'x') + "abcdefghijklmnopqrstuvwxyz");
        checks = 0;
        unknown.keyTyped('y');
        QCOMPARE(checks, 16);
    }

    // The same logic against the stored (hashed) access word of the settings.
    void hashedAccessWord() {
        clsSettings settings;
        settings.setEngineeringAccessHash(MakeSecretHash("BOVZLQD"));
        EngineeringMode mode([&settings](const QString& c) {
            return IsAccessWord(c, settings.EngineeringAccessHash());
        });
        mode.textTyped("q bovzlqd");
        QVERIFY(mode.engineering());
        mode.keyTyped('z');
        QVERIFY(!mode.engineering());
    }
};

VUZ_TEST_GUILESS_MAIN(TstEngineering)
#include "tst_engineering.moc"
