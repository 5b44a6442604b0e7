// How the main window's commands end, against the bench simulator through the real port,
// clock and link. Closing the window while a command runs: the command is cancelled, its
// exchange ends, no prompt is shown after the close, the port is closed and the program's
// event loop ends. A command that fails or is cancelled leaves what it could not refresh
// marked stale.

#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "download/HexFileBuilder.h"
#include "download/frmDownload.h"
#include "download/frmDownloadPassword.h"
#include "link/LinkProcs.h"
#include "sim/BenchSimulator.h"
#include "support/SimLink.h"
#include "tasks/MainSequence.h"
#include "ui/frmMain.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>

class TstMainCloseSim : public QObject {
    Q_OBJECT

    // Counts the frames the window sends and runs a hook after the n-th.
    struct FrameWatch : TraceSink {
        int frames = 0;
        int closeAt = 0;
        std::function<void()> atFrame;
        void IO_Command(const QString&) override {
            if (++frames == closeAt && atFrame)
                atFrame();
        }
        void IO_Reply(const QString&) override {}
    };

    // Runs the program's event loop until it ends, with a guard against a loop that never
    // does. False when the guard fired.
    static bool RunUntilQuit(int guardMs) {
        bool guarded = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guarded = true;
            QCoreApplication::exit(1);
        });
        guard.start(guardMs);
        const int rc = QCoreApplication::exec();
        return !guarded && rc == 0;
    }

    static void Settle(SimLink& link) {
        int count = -1;
        while (count != link.simulator().receivedFrames().size()) {
            count = link.simulator().receivedFrames().size();
            QTest::qWait(60);
        }
    }

    static QStringList StaleFields(frmMain& w) {
        QStringList out;
        for (const char* name : {"lblFirmware", "lblTxFirmware", "lblTypeNumber", "lblSerialNumber",
                                 "lblDepthOnOff", "lblVoltage"})
            if (w.findChild<QLabel*>(name)->property("stale").toBool())
                out << name;
        return out;
    }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(true); }

    void unrefreshedValuesAreStale_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("silent");  // the unit stops answering after Get Status
        QTest::addColumn<int>("cancelAt"); // the frame of the command that is cancelled, 0: none
        QTest::addColumn<QStringList>("stale");
        const QStringList allButFirmware{"lblTxFirmware", "lblTypeNumber", "lblSerialNumber",
                                         "lblDepthOnOff", "lblVoltage"};
        QTest::newRow("Get, the unit answers") << "cmdRead" << false << 0 << QStringList{};
        QTest::newRow("Get, the unit silent") << "cmdRead" << true << 0 << allButFirmware;
        QTest::newRow("Get Voltage, the unit answers")
            << "cmdVoltage" << false << 0 << QStringList{};
        QTest::newRow("Get Voltage, the unit silent")
            << "cmdVoltage" << true << 0
            << QStringList{"lblTxFirmware", "lblTypeNumber", "lblSerialNumber", "lblDepthOnOff"};
        QTest::newRow("Get Status, cancelled at the fourth frame")
            << "cmdStatus" << false << 4
            << QStringList{"lblSerialNumber", "lblDepthOnOff", "lblVoltage"};
        QTest::newRow("Get, cancelled at the first frame")
            << "cmdRead" << false << 1 << allButFirmware;
    }
    void unrefreshedValuesAreStale() {
        QFETCH(QString, command);
        QFETCH(bool, silent);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, stale);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        QCOMPARE(StaleFields(w), QStringList{});
        QCOMPARE(w.findChild<QLabel*>("lblTypeNumber")->property("fieldColour").toString(),
                 QString("white"));

        if (silent)
            link.simulator().injectFault(sim::Fault::noReply(100));
        FrameWatch watch;
        watch.closeAt = cancelAt;
        watch.atFrame = [&] { w.findChild<QPushButton*>("cmdCancel")->click(); };
        services().trace = &watch;
        IOListActive = true;
        w.findChild<QPushButton*>(command)->click();
        services().trace = nullptr;
        IOListActive = false;

        QCOMPARE(StaleFields(w), stale);
        const StatusReport& report = w.sequence().Report();
        for (int i = 0; i < kStatusFieldCount; ++i) {
            const auto field = static_cast<StatusField>(i);
            QCOMPARE(report[field].stale, stale.contains(StatusFieldControl(field)));
        }
        if (cancelAt > 0)
            QCOMPARE(w.findChild<QLabel*>("staMainPanel1")->text(), QString("Cancelled"));
    }

    // Get Status counts its steps: each frame after the identification is step n of N with its
    // name, N as the identified firmware takes it, and the progress bar runs once over the
    // whole command.
    void commandProgressCountsSteps() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        // A unit that takes fewer frames than the first guess.
        link.setProfile(sim::TransponderProfile::superBeaconet());
        link.settings().setDelayBetweenCmds(0.2f);
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        auto* step = w.findChild<QLabel*>("lblStep");
        auto* bar = w.findChild<QProgressBar*>("prgMain");
        QStringList steps;
        QList<int> bars;
        struct Sampler : TraceSink {
            std::function<void()> sample;
            void IO_Command(const QString&) override { sample(); }
            void IO_Reply(const QString&) override {}
        } sampler;
        sampler.sample = [&] {
            steps << step->text();
            bars << bar->value();
        };
        services().trace = &sampler;
        IOListActive = true;
        w.sequence().GetStatus();
        const QStringList first = steps;
        const QList<int> firstBars = bars;
        steps.clear();
        w.sequence().GetStatus();
        services().trace = nullptr;
        IOListActive = false;

        // The identification comes first, uncounted; the steps after it are counted from
        // what the identified firmware holds, so the first run already shows the count it
        // takes, rather than a guess made for another kind of unit.
        QCOMPARE(first.first(), QString());
        const int taken = int(first.size()) - 1;
        QVERIFY2(taken != 15, "a tone unit takes fewer steps than a spanwave unit");
        QVERIFY2(first.value(1).contains(QRegularExpression(
                     QString("^Step 1 of %1: Depth status, about \\d+ s left$").arg(taken))),
                 qPrintable(first.join('|')));
        QVERIFY2(first.last().startsWith(QString("Step %1 of %1: Initialise, about ").arg(taken)),
                 qPrintable(first.last()));
        // The bar rises over the whole command, not once per wait.
        for (int i = 1; i < firstBars.size(); ++i)
            QVERIFY2(firstBars[i] >= firstBars[i - 1], qPrintable(QString::number(i)));
        // The second run counts the same.
        QCOMPARE(int(steps.size()) - 1, taken);
        for (int i = 0; i < taken; ++i)
            QVERIFY2(steps[i + 1].startsWith(QString("Step %1 of %2").arg(i + 1).arg(taken)),
                     qPrintable(steps[i + 1]));
        QVERIFY(bars.last() >= 100 * (taken - 1) / taken);
        // Idle again: no step shown.
        QCOMPARE(step->text(), QString());
    }

    // Edits not yet written are marked; a Set ends saying what it wrote, and the marks go.
    void setShowsWhatItWrites() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        auto edited = [&w] {
            QStringList out;
            for (QWidget* c : w.findChildren<QWidget*>())
                if (c->property("edited").toBool())
                    out << c->objectName();
            out.sort();
            return out;
        };
        QCOMPARE(edited(), QStringList{});

        auto* intChan = w.findChild<QComboBox*>("cboVendrakosIntChan");
        auto* replyChan = w.findChild<QComboBox*>("cboVendrakosReplyChan");
        const int intIndex = (intChan->currentIndex() + 1) % intChan->count();
        const int replyIndex = (replyChan->currentIndex() + 2) % replyChan->count();
        const QString intName = intChan->itemText(intIndex);
        const QString replyName = replyChan->itemText(replyIndex);
        w.sequence().AddressEdited("0401");
        w.sequence().IntChanChosen(intIndex);
        w.sequence().ReplyChanChosen(replyIndex);
        QCOMPARE(edited(),
                 (QStringList{"cboVendrakosIntChan", "cboVendrakosReplyChan", "txtAddress"}));

        QVERIFY(w.sequence().SetNavParams());
        QCOMPARE(
            w.findChild<QLabel*>("staMainPanel1")->text(),
            QString("Written: address 0401, interrogation %1, reply %2").arg(intName, replyName));
        // The closing Get read back what was written: nothing is an edit any more.
        QCOMPARE(edited(), QStringList{});
        QCOMPARE(intChan->currentText(), intName);
    }

    // The values are selectable, and the unit report reaches the clipboard as text and JSON.
    void unitReportOnTheClipboard() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        for (const char* name : {"lblFirmware", "lblTxFirmware", "lblTypeNumber", "lblSerialNumber",
                                 "lblDepthOnOff", "lblVoltage"})
            QVERIFY(w.findChild<QLabel*>(name)->textInteractionFlags() & Qt::TextSelectableByMouse);
        const QString serial = w.findChild<QLabel*>("lblSerialNumber")->text();

        w.findChild<QPushButton*>("cmdCopyReport")->click();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY2(data->text().contains("Serial Number: " + serial + " (read)\n"),
                 qPrintable(data->text()));
        const QJsonObject json = QJsonDocument::fromJson(data->data("application/json")).object();
        QCOMPARE(json["values"].toObject()["serialNumber"].toObject()["text"].toString(), serial);
        QCOMPARE(json["navigation"].toObject()["scheme"].toString(), QString("Vendrakos Tone"));
    }

    void closingMidCommandEndsTheProgram_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("closeAt");
        // Get Status sends 16 frames on this unit, Get 6, the Set's writes 5 before its Get.
        QTest::newRow("Get Status, first frame") << "cmdStatus" << 1;
        QTest::newRow("Get Status, fourth frame") << "cmdStatus" << 4;
        QTest::newRow("Get Status, trailing initialise") << "cmdStatus" << 16;
        QTest::newRow("Get, first frame") << "cmdRead" << 1;
        QTest::newRow("Get, third frame") << "cmdRead" << 3;
        QTest::newRow("Set, first write") << "cmdSet" << 1;
        QTest::newRow("Set, in the closing Get") << "cmdSet" << 7;
    }
    void closingMidCommandEndsTheProgram() {
        QFETCH(QString, command);
        QFETCH(int, closeAt);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        auto* w = new frmMain;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmMain> window(w);
        // A window left open by a failure would keep the next row's loop alive.
        auto cleanup = qScopeGuard([&window] { delete window.data(); });
        w->sequence().ResetParams();
        w->sequence().Refresh();
        w->show();
        // Get and Set need a unit read first.
        w->findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        if (command == "cmdSet")
            w->sequence().AddressEdited("0302");
        link.simulator().clearReceivedFrames();
        link.prompter().clear();

        FrameWatch watch;
        watch.closeAt = closeAt;
        int framesAtClose = -1;
        qsizetype promptsAtClose = -1;
        watch.atFrame = [&] {
            framesAtClose = watch.frames;
            promptsAtClose = link.prompter().messages().size();
            // The close box, pressed while the exchange of this frame is under way.
            w->close();
            QVERIFY(window && window->Closing());
        };
        services().trace = &watch;
        IOListActive = true;
        QTimer::singleShot(0, w, [w, command] { w->findChild<QPushButton*>(command)->click(); });
        const bool ended = RunUntilQuit(20000);
        services().trace = nullptr;
        IOListActive = false;

        QVERIFY2(ended, "the event loop did not end after the close");
        QCOMPARE(framesAtClose, closeAt);
        // No frame went out after the one under way when the window was closed.
        QCOMPARE(watch.frames, closeAt);
        // Nothing was shown after the close.
        QCOMPARE(link.prompter().messages().size(), promptsAtClose);
        // The window is gone and the port closed.
        QTRY_VERIFY(!window);
        QVERIFY(!services().tpdrPort->isOpen());
    }

    // Closing the main window while the download window runs a download: the download is
    // aborted, the download window closes, no Get Status follows, and the program ends.
    void closingDuringADownload_data() {
        QTest::addColumn<int>("closeAtRecords"); // 0: while the unit erases
        QTest::newRow("while erasing") << 0;
        QTest::newRow("while sending records") << 5;
    }
    void closingDuringADownload() {
        QFETCH(int, closeAtRecords);
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
        // The window clears the port a second after the prime's reply: the unit erases longer.
        unit.eraseTimeMs = 2500;
        unit.lineBaud = 9600;
        unit.downloadBaud = 19200;
        link.setProfile(unit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        clsSettings& s = link.settings();
        s.DefaultAccessHashes();
        s.setsTpdrDownLoadComPortBaud("19200");
        s.setsTpdrDownLoadComPortBits("N,8,1");
        s.setDownloadWait(1);
        s.setRecordAttempts(3);
        s.setRecordDelay(1);
        s.setDownloadListAll(false);
        s.setAppPath(dir.path());
        QStringList lines{hexfile::linearAddress(), hexfile::data(0x0100)};
        for (int i = 0; i < 100; ++i)
            lines << hexfile::data(0x0200 + 16 * i);
        lines << hexfile::data(0x7FF0) << hexfile::endOfFile();
        const QString file = dir.filePath("FIRMWARE.DLD");
        QVERIFY(hexfile::write(file, lines));
        link.prompter().queueFileName(file);

        auto* w = new frmMain;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmMain> window(w);
        auto cleanup = qScopeGuard([&window] { delete window.data(); });
        w->sequence().ResetParams();
        w->sequence().Refresh();
        w->show();
        FrameWatch watch; // counts the frames sent after the close
        bool started = false;
        bool closed = false;
        int framesAtClose = -1;
        qsizetype promptsAtClose = -1;
        QPointer<frmDownload> downloadWindow;
        // The operator's hand: the password, the file and Start, then the close box.
        QTimer hand;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* password = qobject_cast<frmDownloadPassword*>(modal)) {
                password->findChild<QLineEdit*>("txtPassword")->setText("brine");
                password->findChild<QPushButton*>("cmdOK")->click();
            } else if (auto* d = qobject_cast<frmDownload*>(modal); d && !started) {
                started = true;
                downloadWindow = d;
                d->Procedure().OpenFile();
                d->findChild<QPushButton*>("cmdStart")->click(); // returns once erasing
            } else if (started && !closed &&
                       link.simulator().downloadedRecords().size() >= closeAtRecords) {
                closed = true;
                hand.stop();
                framesAtClose = watch.frames;
                promptsAtClose = link.prompter().messages().size();
                w->close();
            }
        });
        hand.start(10);
        QTimer::singleShot(0, w, [w] { w->findChild<QPushButton*>("cmdDownload")->click(); });
        const bool ended = RunUntilQuit(30000);

        QVERIFY2(ended, "the event loop did not end after the close");
        QVERIFY(closed);
        QTRY_VERIFY(!window);
        QVERIFY(!downloadWindow);
        QVERIFY(!services().tpdrPort->isOpen());
        QCOMPARE(link.prompter().messages().size(), promptsAtClose);
        // No Get Status after the download window: no frame of the main window's commands.
        QVERIFY2(watch.frames <= framesAtClose + 1, qPrintable(QString::number(watch.frames)));
        QVERIFY(link.simulator().lastDownload() !=
                sim::VirtualTransponder::DownloadResult::Complete);
        QVERIFY(link.simulator().downloadedRecords().size() < 100);
    }

    // The unit's device goes during Get Status (the simulator's pseudo-terminal is cut, as an
    // unplugged adapter): the connection bar shows it missing and offers nothing to reconnect.
    void unpluggedDeviceShows() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        link.setProfile(sim::TransponderProfile::toneFirmware());
        frmMain w;
        w.sequence().ResetParams();
        w.sequence().Refresh();
        w.show();
        auto* bar = w.findChild<QLabel*>("lblTpdrConnection");
        auto* reconnect = w.findChild<QPushButton*>("cmdReconnect");
        QCOMPARE(bar->property("portState").toString(), QString("open"));
        QVERIFY(!reconnect->isVisible());

        link.simulator().injectFault(sim::Fault::portClosed().only("V"));
        w.findChild<QPushButton*>("cmdStatus")->click();
        Settle(link);
        // Within the bar's one-second refresh. Tests run side by side, and another one may be
        // given the same pseudo-terminal number at once: the bar must then say the device is
        // back, otherwise that it is missing.
        const QString device = link.simulator().transponderDevice();
        const auto truthful = [&] {
            const QString state = bar->property("portState").toString();
            return QFileInfo::exists(device) ? state == QLatin1String("device back, not connected")
                                             : state == QLatin1String("device missing");
        };
        QTRY_VERIFY_WITH_TIMEOUT(truthful(), 2000);
        QVERIFY2(bar->text().startsWith("Transponder: COM1 /dev/"), qPrintable(bar->text()));
        if (bar->property("portState").toString() == QLatin1String("device missing")) {
            QVERIFY2(bar->text().endsWith("device missing, the device is not there (unplugged?)"),
                     qPrintable(bar->text()));
            QVERIFY(!reconnect->isVisible());
        }
    }

    void closingWhenIdleClosesAtOnce() {
        SimLink link;
        QVERIFY2(link.isReady(), qPrintable(link.error()));
        frmMain w;
        w.show();
        QVERIFY(services().tpdrPort->isOpen());
        // The connection bar names the port, its device and its state.
        const QString bar = w.findChild<QLabel*>("lblTpdrConnection")->text();
        QVERIFY2(bar.startsWith("Transponder: COM1 /dev/") && bar.endsWith(": open"),
                 qPrintable(bar));
        QVERIFY(w.close());
        QVERIFY(!w.Closing());
        QVERIFY(!w.isVisible());
        QVERIFY(!services().tpdrPort->isOpen());
    }
};

VUZ_TEST_MAIN(TstMainCloseSim)
#include "tst_mainclose_sim.moc"
