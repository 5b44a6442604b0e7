/*
 * Checks the main window's message catalogue through ShowMainMessage and FindMainMessage, using
 * the scripted prompter. Each data row gives a code with its exact title, text, buttons and icon,
 * and the prompter records what was shown. Questions are answered No from the queue, and the
 * result must be that answer; Ok messages return Ok. Codes with no entry must show nothing.
 */
#include "support/FakeServices.h"
#include "tasks/MainMessages.h"

#include <QtTest>

// A sample of the catalogue where a slip is easy: line breaks, trailing spaces, icons,
// question buttons, and the codes without a message.
class TstMainMessages : public QObject {
    Q_OBJECT
private slots:
    // Texts are compared character for character, including \r\n breaks and the spaces before
    // them.
    void messages_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<MsgIcon>("icon");

        QTest::newRow("0") << 0 << "Invalid Firmware Version"
                           << "Invalid Firmware Version returned" << MsgButtons::Ok
                           << MsgIcon::Warning;
        QTest::newRow("1") << 1 << "Path not found"
                           << "The application's ini file path cannot be found.\r\n\r\n"
                              "About to quit the program."
                           << MsgButtons::Ok << MsgIcon::Critical;
        QTest::newRow("4") << 4 << "Invalid Spanwave Parameters"
                           << "The returned block of code representing the\r\n"
                              "Spanwave Parameters is invalid"
                           << MsgButtons::Ok << MsgIcon::Warning;
        QTest::newRow("14") << 14 << "Nothing Written"
                            << "No parameters were changed since the last Read,\r\n"
                               "so the Set operation did not take place"
                            << MsgButtons::Ok << MsgIcon::Warning;
        QTest::newRow("23") << 23 << "Invalid Tx Synthesiser Firmware Version"
                            << "The Transponder reply to a\r\nTx Synthesiser Firmware Version "
                               "Read\r\nwas invalid or unrecognised."
                            << MsgButtons::Ok << MsgIcon::Warning;
        QTest::newRow("24") << 24 << "Spanwave Type NOT IRS"
                            << "PC Software is about set Spanwave Type to a value other than "
                               "IRS.\r\n\r\nWould you like to set Spanwave Type to IRS?\r\n\r\n"
                               "(Suggested Response: Yes)"
                            << MsgButtons::YesNo << MsgIcon::Question;
        QTest::newRow("27") << 27 << "Write HPR Channel"
                            << "Would you like to write HPR Channel 1 to the Transponder?   "
                               "\r\n\r\n(Suggested Response: Yes)"
                            << MsgButtons::YesNo << MsgIcon::Question;
        QTest::newRow("28") << 28 << "Read the Channel"
                            << "Now Read the Channel" << MsgButtons::Ok << MsgIcon::Information;
        QTest::newRow("30") << 30 << "HPR Channel Written not written"
                            << "The HPR Channel has not been written" << MsgButtons::Ok
                            << MsgIcon::Information;
        QTest::newRow("31") << 31 << "Initialse Transponder"
                            << "Are you sure you want to initialise the Transponder?   "
                               "\r\n\r\n(Suggested Response: Yes)"
                            << MsgButtons::YesNo << MsgIcon::Question;
    }
    void messages() {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(MsgButtons, buttons);
        QFETCH(MsgIcon, icon);
        // The fakes last for this one row, so the prompter's record holds only this code's
        // message.
        FakeServices fakes;
        if (buttons == MsgButtons::YesNo)
            fakes.prompter.queueAnswer(MsgResult::No);
        const MsgResult answer = ShowMainMessage(static_cast<int16_t>(code));
        QCOMPARE(fakes.prompter.messages().size(), 1);
        const auto m = fakes.prompter.messages().first();
        QCOMPARE(m.title, title);
        QCOMPARE(m.text, text);
        QCOMPARE(m.buttons, buttons);
        QCOMPARE(m.icon, icon);
        QCOMPARE(answer, buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok);
    }

    void everyCatalogueCodeHasAMessage() {
        for (int16_t code = 0; code <= 31; ++code)
            QCOMPARE(FindMainMessage(code) != nullptr, code != 10);
    }

    void codesWithoutMessageShowNothing() {
        FakeServices fakes;
        // The codes checked are 10, a gap inside the range, 32, one past the end, and -1, a
        // negative code. Each returns Ok without prompting.
        for (int16_t code : {int16_t(10), int16_t(32), int16_t(-1)})
            QCOMPARE(ShowMainMessage(code), MsgResult::Ok);
        QVERIFY(fakes.prompter.messages().isEmpty());
    }
};

VUZ_TEST_GUILESS_MAIN(TstMainMessages)
#include "tst_mainmessages.moc"
