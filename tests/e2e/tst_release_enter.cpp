// Releases against the simulator with the program's own message boxes: an Enter pressed by
// habit, on a question or in the window, never releases anything.

#include "core/Services.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/frmCommands.h"
#include "transceiver/frmCommands2.h"
#include "ui/QtPrompter.h"
#include "ui/frmRelease.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The program's prompter in place of the scripted one while it lives.
struct QtPrompterInstalled {
    QtPrompter prompter;
    Prompter* saved = services().prompter;
    QtPrompterInstalled() { services().prompter = &prompter; }
    ~QtPrompterInstalled() { services().prompter = saved; }
};

// Presses Enter on the next message box, as an operator answering by habit, and keeps what
// the box showed. Gives up after about five seconds without a box.
class EnterOnNextBox : public QObject {
public:
    QString title, text, defaultButton;
    bool seen = false;

    EnterOnNextBox() {
        QTimer::singleShot(20, this, [this] { Poll(50 * 5); });
    }

private:
    void Poll(int triesLeft) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                QTimer::singleShot(20, this, [this, triesLeft] { Poll(triesLeft - 1); });
            return;
        }
        seen = true;
        title = box->windowTitle();
        text = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    }
};

// The frames of the unit that fire something: the remote commands ("r", "s", "c") and the
// release window's close and release ("L", "O").
QStringList FiringFrames(SimLink& link) {
    QStringList out;
    for (const QByteArray& f : link.simulator().receivedFrames())
        if (f.size() > 1 && QByteArray("rscLO").contains(f.at(1)))
            out << QString::fromLatin1(f.toHex(' '));
    return out;
}

void Settle(SimLink& link) {
    qsizetype count = -1;
    while (count != link.simulator().receivedFrames().size()) {
        count = link.simulator().receivedFrames().size();
        QTest::qWait(80);
    }
}

} // namespace

class tst_release_enter : public QObject {
    Q_OBJECT

private slots:
    void enterOnTheCommandQuestionDoesNotRelease_data();
    void enterOnTheCommandQuestionDoesNotRelease();
    void enterOnNotFittedDoesNotArm();
    void enterWhileArmedDoesNotRelease();
};

void tst_release_enter::enterOnTheCommandQuestionDoesNotRelease_data() {
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("index");
    QTest::newRow("commands, Release") << false << int(clsCommands::PrimaryRelease);
    QTest::newRow("extended, Primary Release") << true << int(clsCommands::PrimaryRelease);
    QTest::newRow("extended, Secondary Release") << true << int(clsCommands::SecondaryRelease);
}

void tst_release_enter::enterOnTheCommandQuestionDoesNotRelease() {
    QFETCH(bool, extended);
    QFETCH(int, index);
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.setProfile(sim::TransponderProfile::transceiverB());
    clsSettings& s = link.settings();
    s.setAddressCode(5);
    s.setICFChannel(14);
    s.setTcvrPKBChannel(12);
    s.setTargetTpdrRangeWait(1);
    ProgramObjects objects;
    QtPrompterInstalled qt;
    std::unique_ptr<frmCommandsCommon> w;
    if (extended)
        w = std::make_unique<frmCommands2>(objects);
    else
        w = std::make_unique<frmCommands>(objects);
    QPushButton* release = w->StartButton(int16_t(index));
    QVERIFY(release);
    EnterOnNextBox enter;
    release->click();
    Settle(link);
    QVERIFY(enter.seen);
    QCOMPARE(enter.defaultButton, QStringLiteral("&No"));
    QVERIFY2(enter.text.contains(QStringLiteral("address 5, channel 14 (full address 0514)")),
             qPrintable(enter.text));
    QVERIFY(FiringFrames(link).isEmpty());
    QVERIFY(link.simulator().targetCommandsHeard().isEmpty());
}

void tst_release_enter::enterOnNotFittedDoesNotArm() {
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.setProfile(sim::TransponderProfile::spanwaveFirmware()); // release type 2
    ProgramObjects objects;
    QtPrompterInstalled qt;
    frmRelease w(objects);
    EnterOnNextBox enter;
    w.findChild<QPushButton*>(QStringLiteral("cmdArm"))->click();
    Settle(link);
    QVERIFY(enter.seen);
    QCOMPARE(enter.title, QStringLiteral("Release Mechanism not fitted"));
    QCOMPARE(enter.defaultButton, QStringLiteral("&No"));
    QVERIFY(!w.sequence().Armed());
    QVERIFY(FiringFrames(link).isEmpty());
}

void tst_release_enter::enterWhileArmedDoesNotRelease() {
    SimLink link;
    QVERIFY2(link.isReady(), qPrintable(link.error()));
    link.setProfile(sim::TransponderProfile::timedReleaseUnit());
    ProgramObjects objects;
    frmRelease w(objects);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* arm = w.findChild<QPushButton*>(QStringLiteral("cmdArm"));
    arm->setFocus();
    // Space arms (Arm has the focus); Enter or Space again, pressed by habit, must not release.
    QTest::keyClick(arm, Qt::Key_Space);
    Settle(link);
    QVERIFY(w.sequence().Armed());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
        Settle(link);
    }
    QVERIFY(FiringFrames(link).isEmpty());
    QVERIFY(!link.simulator().releaseOpen());
}

VUZ_TEST_MAIN(tst_release_enter)
#include "tst_release_enter.moc"
