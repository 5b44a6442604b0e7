#include "core/SessionLog.h"
#include "ui/frmSessionLog.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

// The session log panel shows what the log held when it opened and every line after, and
// lets go of the log when it closes.
class TstSessionLogPanel : public QObject {
    Q_OBJECT
private slots:
    void followsTheLog() {
        SessionLog log(QString(), 30);
        log.CommandStarted("Get Status");
        QStringList seen;
        {
            frmSessionLog panel(log);
            log.Value("Firmware", "V2.05F");
            log.CommandEnded("completed");
            seen = panel.lines();
            panel.findChild<QPushButton*>("cmdCopy")->click();
        }
        QCOMPARE(seen, log.Lines());
        QCOMPARE(seen.size(), 3);
        QCOMPARE(QApplication::clipboard()->text(), log.Lines().join('\n') + '\n');
        log.Note("after the panel closed"); // no listener left behind
        QCOMPARE(log.Lines().size(), 4);
    }
};

VUZ_TEST_MAIN(TstSessionLogPanel)
#include "tst_sessionlogpanel.moc"
