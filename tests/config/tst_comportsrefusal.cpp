// A time refused in the serial port window says so: the field, the numbers it takes and the
// value still in force, whether the box is left or OK is pressed.

#include "config/ComPortsLogic.h"
#include "support/FakeServices.h"

#include <QtTest>

// Checks that a refused time names its field, the range it takes and the value still in force,
// both when the box is checked and when OK is pressed.
class tst_ComPortsRefusal : public QObject {
    Q_OBJECT
private slots:
    void refusalNamesFieldRangeAndValue_data() {
        // true checks the serial wait box and false the delay box, with different ranges and
        // values in force.
        QTest::addColumn<bool>("waitBox");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said"); // empty: taken, nothing said
        QTest::newRow("wait abc") << true << "abc"
                                  << "Serial Communications Wait: \"abc\" is not taken. Type a "
                                     "number of seconds from 0.1 to 10; 2 s is still in force.";
        QTest::newRow("wait 20") << true << "20"
                                 << "Serial Communications Wait: \"20\" is not taken. Type a "
                                    "number of seconds from 0.1 to 10; 2 s is still in force.";
        QTest::newRow("delay 5.5") << false << "5.5"
                                   << "Delay between commands: \"5.5\" is not taken. Type a "
                                      "number of seconds from 0 to 5; 0.5 s is still in force.";
        QTest::newRow("wait 3") << true << "3"
                                << "";
    }
    void refusalNamesFieldRangeAndValue() {
        QFETCH(bool, waitBox);
        QFETCH(QString, text);
        QFETCH(QString, said);
        FakeServices fakes;
        // These are the values the refusal texts quote as still in force (2 s and 0.5 s).
        fakes.settings.setTpdrTelemWait(2.0f);
        fakes.settings.setDelayBetweenCmds(0.5f);
        ComPortsLogic logic;
        const auto box =
            waitBox ? ComPortsLogic::TimeBox::TelemWait : ComPortsLogic::TimeBox::DelayBetweenCmds;
        // ValidateTime accepts the text exactly when no message is expected.
        QCOMPARE(logic.ValidateTime(box, text), said.isEmpty());
        // OK with the same text says the same.
        const auto failed = logic.Accept("9600", waitBox ? text : "1", waitBox ? "1" : text, 0, 0);
        // Accept gets the text under test in the box being tested and a valid "1" in the other
        // box, so any failure comes from the box being tested. A failure is returned as a value.
        QCOMPARE(failed.has_value(), !said.isEmpty());
        const auto messages = fakes.prompter.messages();
        if (said.isEmpty()) {
            QVERIFY(messages.isEmpty());
            return;
        }
        // Two messages: one from ValidateTime and one from Accept, with the same text.
        QCOMPARE(messages.size(), 2);
        for (const auto& m : messages) {
            QCOMPARE(m.title, QStringLiteral("Serial Port Settings"));
            QCOMPARE(m.text, said);
            QCOMPARE(m.icon, MsgIcon::Warning);
        }
    }
};

VUZ_TEST_GUILESS_MAIN(tst_ComPortsRefusal)
#include "tst_comportsrefusal.moc"
