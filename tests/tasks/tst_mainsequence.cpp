#include "core/SessionLog.h"
#include "support/FakeServices.h"
#include "tasks/MainSequence.h"
#include "tasks/MainView.h"
#include "tasks/ProgramObjects.h"

#include <QtTest>

namespace {
// Records what the sequences show.
struct RecorderView : MainView {
    struct Field {
        QString text;
        FieldColour colour = FieldColour::Good;
    };
    QMap<QString, Field> fields;
    QStringList statusTexts;
    QList<float> progress;
    QMap<QString, ControlState> enabling;
    QString caption;
    int traceClosed = 0;

    void ShowField(const QString& f, const QString& text, FieldColour colour) override {
        fields[f] = {text, colour};
    }
    void ColourField(const QString& f, FieldColour colour) override { fields[f].colour = colour; }
    void ShowStatus(const QString& text) override { statusTexts << text; }
    void ShowProgress(float fraction) override { progress << fraction; }
    void ApplyEnabling(const QMap<QString, ControlState>& s) override { enabling = s; }
    void ShowCaption(const QString& c) override { caption = c; }
    void SetHourglass(bool) override {}
    void FocusControl(const QString&) override {}
    void CloseTraceWindow() override { ++traceClosed; }
};

QByteArray Reply(const char* text, int size) {
    QByteArray r(text);
    r.append(QByteArray(size - r.size(), ' '));
    return r;
}
} // namespace

// The status sequences against the in-memory port and the fake clock: the branches the
// bench simulator does not reach easily, the progress handler and cancel.
class TstMainSequence : public QObject {
    Q_OBJECT

    struct Fixture : FakeServices {
        RecorderView view;
        ProgramObjects objects;
        MainSequence seq{view, objects};
        Fixture() {
            settings.Defaults();
            settings.setDelayBetweenCmds(0.0f);
        }
    };

private slots:
    void progressMovesTenTimesPerWait() {
        Fixture f;
        // No reply: the whole wait of 1 s runs out.
        QCOMPARE(f.seq.FirmwareAssign(9), ResultOf(LinkOutcome::NoReply));
        QVERIFY(f.view.progress.size() >= 10);
        for (int i = 0; i < 10; ++i)
            QVERIFY2(qAbs(f.view.progress[i] - float(i + 1) / 10.0f) < 1e-4f,
                     qPrintable(QString::number(f.view.progress[i])));
        QCOMPARE(f.view.fields["lblFirmware"].colour, FieldColour::Failed);
        QCOMPARE(f.view.fields["lblFirmware"].text, QString("Unrecognised"));
        QCOMPARE(f.prompter.messages().size(), 1); // "No reply from Transponder."
    }

    void cancelAnswersWithinFiftyMilliseconds() {
        Fixture f;
        const double start = f.clock.elapsed();
        double cancelledAt = -1;
        f.clock.onProcessEvents = [&] {
            if (cancelledAt < 0 && f.clock.elapsed() - start >= 0.33) {
                cancelledAt = f.clock.elapsed();
                f.seq.Cancel();
            }
        };
        QCOMPARE(f.seq.FirmwareAssign(9), ResultOf(LinkOutcome::Cancelled));
        QVERIFY(cancelledAt > 0);
        QVERIFY2(f.clock.elapsed() - cancelledAt < 0.05,
                 qPrintable(QString::number(f.clock.elapsed() - cancelledAt)));
        QVERIFY(f.prompter.messages().isEmpty());
    }

    void getStatusClearsTheCancelFlag() {
        Fixture f;
        f.seq.Cancel();
        f.tpdrPort.addReply(QByteArray("!V\xA0\0\0\x09", 6) + QByteArray(9, '\0'), "Vers1.07S");
        f.seq.GetStatus();
        QVERIFY(!f.seq.CancelRequested());
        QCOMPARE(f.view.fields["lblFirmware"].text, QString("V1.07S"));
    }

    void unrecognisedTxFirmware() {
        Fixture f;
        f.objects.firmware.setFWVersion(416);
        f.tpdrPort.addReply(QByteArray("!A\0\0\0\x09", 6) + QByteArray(9, '\0'), "TxV3.00F");
        QCOMPARE(f.seq.ReadTxFirmware(), Result::Ok);
        QCOMPARE(f.view.fields["lblTxFirmware"].text, QString("Unrecognised"));
        QCOMPARE(f.view.fields["lblTxFirmware"].colour, FieldColour::Failed);
        QCOMPARE(f.prompter.messages().size(), 1);
        QCOMPARE(f.prompter.messages()[0].title,
                 QString("Invalid Tx Synthesiser Firmware Version"));
    }

    // A type number lost on the link: the serial number is not read and, as for any failed
    // identity read, the voltage shows N/A.
    void typeNumberLinkFailure() {
        Fixture f;
        f.objects.firmware.setFWVersion(400); // F family without transmitter firmware
        QCOMPARE(f.seq.ReadStatus(), ResultOf(LinkOutcome::NoReply));
        QCOMPARE(f.view.fields["lblTypeNumber"].colour, FieldColour::Failed);
        QVERIFY(!f.view.fields.contains("lblSerialNumber"));
        QCOMPARE(f.view.fields["lblVoltage"].text, QString("N/A"));
        // On white, as the window has it, but the report does not count it as read.
        QVERIFY(f.seq.Report()[StatusField::Voltage].notRead);
        QVERIFY(!f.seq.Report()[StatusField::TypeNumber].notRead);
        QCOMPARE(f.tpdrPort.writes().size(), 22); // one frame, byte by byte
    }

    void serialNumberAfterTypeNumber() {
        Fixture f;
        f.objects.firmware.setFWVersion(400);
        f.tpdrPort.addReply(QByteArray("!R\xE0\x0A\x00\x10", 6) + QByteArray(16, '\0'),
                            Reply("  5120-1 ", 16));
        f.tpdrPort.addReply(QByteArray("!R\xE0\x0A\x20\x10", 6) + QByteArray(16, '\0'),
                            Reply("A17", 16));
        f.seq.ReadStatus();
        QCOMPARE(f.view.fields["lblTypeNumber"].text, QString("5120-1"));
        QCOMPARE(f.view.fields["lblSerialNumber"].text, QString("A17"));
        QCOMPARE(f.view.fields["lblSerialNumber"].colour, FieldColour::Good);
        // The initialise command sits between the two reads.
        QVERIFY(f.tpdrPort.written().contains(QByteArray("!I\0\0\0\0", 6)));
        QVERIFY(f.view.statusTexts.contains("Transponder initialised."));
    }

    // A command that failed ends on a status text that says why, not on the trace of its
    // last frame; one that went well keeps its own last text.
    void failedCommandSaysSoInTheStatusBar() {
        Fixture f; // nothing answers
        f.seq.GetVoltage();
        QCOMPARE(f.view.statusTexts.last(), QString("No reply from Transponder."));
        QVERIFY(!f.seq.Busy());

        f.clock.onProcessEvents = [&] { f.seq.Cancel(); };
        f.seq.Get();
        QCOMPARE(f.view.statusTexts.last(), QString("Cancelled"));

        f.clock.onProcessEvents = nullptr;
        f.seq.InitialiseCommand();
        QCOMPARE(f.view.statusTexts.last(), QString("Transponder initialised."));
    }

    // Each command of the window is one entry of the session log: started, the values it left
    // on show, and how it ended.
    void commandsAreLogged() {
        Fixture f;
        SessionLog log(QString(), 30); // no folder: the panel's lines only
        services().sessionLog = &log;
        f.seq.GetVoltage();
        f.seq.InitialiseCommand();
        services().sessionLog = nullptr;
        QStringList texts;
        for (const QString& line : log.Lines())
            texts << line.mid(10); // after "hh:mm:ss  "
        QCOMPARE(texts.value(0), QString("Get Voltage: started"));
        QVERIFY2(texts.contains("  Voltage = Invalid (failed)"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("Initialise: started"));
        QVERIFY(texts.value(texts.indexOf("Initialise: started") - 1)
                    .startsWith("Get Voltage: No reply from Transponder."));
        // Initialise reads no value: its entry holds none.
        QVERIFY2(texts.last().startsWith("Initialise: completed"), qPrintable(texts.join('|')));
        QCOMPARE(texts.at(texts.size() - 2), QString("Initialise: started"));
    }

    void initialiseCommand() {
        Fixture f;
        f.seq.InitialiseCommand();
        QCOMPARE(f.tpdrPort.written(), QByteArray("!I\0\0\0\0", 6));
        QCOMPARE(f.view.statusTexts,
                 (QStringList{"Transponder initialising...", "Transponder initialised."}));
        QVERIFY(!f.seq.Busy());
    }

    void leavingEngineeringClosesTheTraceWindow() {
        Fixture f;
        f.settings.DefaultAccessHashes();
        for (const QChar c : QString("bovzlqd"))
            f.seq.KeyTyped(c);
        QVERIFY(f.seq.EngineeringOn());
        QCOMPARE(f.view.caption, QString("VUZedurivez V1.00 : Engineering Mode"));
        QVERIFY(f.view.enabling["mnuDiagnosticsIO"].visible);
        f.seq.KeyTyped('x');
        QVERIFY(!f.seq.EngineeringOn());
        QCOMPARE(f.view.traceClosed, 1);
        QCOMPARE(f.view.caption, QString("VUZedurivez V1.00"));
        QVERIFY(!f.view.enabling["mnuDiagnosticsIO"].visible);
    }
};

VUZ_TEST_GUILESS_MAIN(TstMainSequence)
#include "tst_mainsequence.moc"
