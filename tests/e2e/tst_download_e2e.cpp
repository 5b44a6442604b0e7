// Firmware downloads through the download window against the bench simulator: the real port
// on a pseudo-terminal, the real clock and the window's own timer. The simulator keeps the
// records it accepted, so a download is checked against what the unit actually received.

#include "core/CommonProcs.h"
#include "download/HexFileBuilder.h"
#include "download/clsDownload.h"
#include "download/frmDownload.h"
#include "download/frmDownloadPassword.h"
#include "link/LinkProcs.h"
#include "params/clsFirmware.h"
#include "support/SimLink.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using sim::Fault;
using sim::TransponderProfile;
using sim::VirtualTransponder;

namespace {

// Long enough for a download of a few hundred records at the download speed.
constexpr int kDownloadTimeoutMs = 30000;

QStringList firmwareFile(int records) {
    QStringList lines{hexfile::linearAddress(), hexfile::data(0x0100)};
    for (int i = 0; i < records; ++i)
        lines << hexfile::data(0x0200 + 16 * i, i % 5 == 4 ? 7 : 16);
    lines << hexfile::data(0x7FF0) << hexfile::endOfFile();
    return lines;
}

// The frames the unit should have taken: from the first record at 0x0200 on, without type 4
// records and without the next-to-last line.
QList<QByteArray> expectedRecords(const QStringList& lines) {
    QList<QByteArray> out;
    bool started = false;
    for (int n = 1; n <= lines.size(); ++n) {
        const QByteArray frame = hexfile::frameFor(lines.at(n - 1));
        const int address = (quint8(frame.at(2)) << 8) | quint8(frame.at(3));
        const int type = quint8(frame.at(4));
        started = started || address == 0x0200;
        if (type == 1 || (started && type != 4 && n != lines.size() - 1))
            out << frame;
    }
    return out;
}

QString lastLine(QWidget& window) {
    auto* log = window.findChild<QListWidget*>(QStringLiteral("lstDownload"));
    return log && log->count() > 0 ? log->item(log->count() - 1)->text() : QString();
}

QStringList allLines(QWidget& window) {
    QStringList out;
    auto* log = window.findChild<QListWidget*>(QStringLiteral("lstDownload"));
    for (int i = 0; log && i < log->count(); ++i)
        out << log->item(i)->text();
    return out;
}

QString panel(QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("staDownloadPanel2"))->text();
}

void click(QWidget& window, const char* name) {
    window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// Runs fn on the first modal window of type T once it is open.
template <typename T> void whenModal(std::function<void(T&)> fn) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            fn(*w);
        }
    });
    poll->start();
}

} // namespace

class tst_DownloadE2E : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimLink> m_link;
    QTemporaryDir m_dir;
    clsFirmware m_firmware;

    QString writeFile(const QStringList& lines) {
        const QString path = m_dir.filePath(QStringLiteral("FIRMWARE.DLD"));
        hexfile::write(path, lines);
        return path;
    }
    // A download window with the file chosen through its Open menu.
    std::unique_ptr<frmDownload> openWindow(clsDownload& download, const QString& path) {
        auto window = std::make_unique<frmDownload>(download, m_firmware);
        window->show();
        m_link->prompter().queueFileName(path);
        window->Procedure().OpenFile();
        return window;
    }

private slots:
    void initTestCase();
    void init();
    void startDownloadsThroughTheEntry();
    void listenForAUnitThatAsks();
    void wrongChecksumUntilAttemptsRunOut();
    void abortWhileErasing();
    void abortWhileSending();
};

void tst_DownloadE2E::initTestCase() {
    m_link = std::make_unique<SimLink>();
    QVERIFY2(m_link->isReady(), qPrintable(m_link->error()));
    QVERIFY(m_dir.isValid());
}

void tst_DownloadE2E::init() {
    TransponderProfile unit = TransponderProfile::toneFirmware(); // takes a download
    unit.eraseTimeMs = 2000;
    unit.lineBaud = 9600;
    unit.downloadBaud = 19200; // records at any other speed are not understood
    m_link->setProfile(unit);
    clsSettings& s = m_link->settings();
    s.DefaultAccessHashes();
    s.setsTpdrDownLoadComPortBaud(QStringLiteral("19200"));
    s.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
    s.setDownloadWait(1);
    s.setRecordAttempts(3);
    s.setRecordDelay(0);
    s.setDownloadListAll(false);
    s.setAppPath(m_dir.path());
    m_link->prompter().clear();
    QCOMPARE(OpenTpdrCommPort(0), int16_t(0));
}

void tst_DownloadE2E::startDownloadsThroughTheEntry() {
    const QStringList lines = firmwareFile(40);
    const QString path = writeFile(lines);
    m_link->prompter().queueFileName(path);
    bool finished = false;
    QStringList log;
    whenModal<frmDownloadPassword>([&](frmDownloadPassword& w) {
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("brine"));
        w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        whenModal<frmDownload>([&](frmDownload& d) {
            d.Procedure().OpenFile();
            click(d, "cmdStart"); // returns once the unit is erasing
            // Close the window once the download has ended.
            auto* watch = new QTimer(&d);
            QObject::connect(watch, &QTimer::timeout, &d, [&d, watch, &finished, &log] {
                if (d.Procedure().Busy())
                    return;
                watch->stop();
                finished = true;
                log = allLines(d);
                click(d, "cmdCancel");
            });
            watch->start(20);
        });
    });
    const bool readAgain = RunFirmwareDownload(nullptr, m_firmware);

    QVERIFY(finished);
    QVERIFY2(log.endsWith(QStringLiteral("Downloading complete")), qPrintable(log.join('\n')));
    QVERIFY(readAgain); // a download was started and the port is back in normal mode
    QCOMPARE(m_link->simulator().lastDownload(), VirtualTransponder::DownloadResult::Complete);
    QCOMPARE(m_link->simulator().downloadedRecords(), expectedRecords(lines));
    QCOMPARE(m_link->simulator().downloadBaud(), 19200);
    QVERIFY(m_link->prompter().messages().isEmpty());

    // The unit answers normal commands again at the normal speed.
    QByteArray reply;
    QCOMPARE(m_link->exchange(QByteArray("!V\xA0\0\0\x09", 6) + QByteArray(9, '\0'), 15, 9, &reply),
             int16_t(0));
    QCOMPARE(reply, QByteArray("Vers2.05F"));
}

void tst_DownloadE2E::listenForAUnitThatAsks() {
    const QStringList lines = firmwareFile(10);
    clsDownload download;
    auto window = openWindow(download, writeFile(lines));
    m_link->prompter().queueAnswer(MsgResult::Yes);
    click(*window, "cmdListen");
    QCOMPARE(panel(*window), QStringLiteral("Listening for Transponder. Please wait..."));
    QTest::qWait(600); // a tick or two of nothing
    QVERIFY(window->Procedure().Busy());
    m_link->simulator().announceDownload(100);
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(*window), QStringLiteral("Downloading complete"),
                              kDownloadTimeoutMs);
    QCOMPARE(m_link->simulator().downloadedRecords(), expectedRecords(lines));
    QVERIFY(allLines(*window).contains(
        QStringLiteral("Transponder message received requesting to begin download")));
}

void tst_DownloadE2E::wrongChecksumUntilAttemptsRunOut() {
    m_link->settings().setRecordAttempts(2);
    const QStringList lines = firmwareFile(10);
    const QList<QByteArray> expected = expectedRecords(lines);
    m_link->simulator().injectFault(Fault::wrongChecksum(100).onRecord(3));
    clsDownload download;
    auto window = openWindow(download, writeFile(lines));
    click(*window, "cmdStart");
    QTRY_VERIFY_WITH_TIMEOUT(!window->Procedure().Busy(), kDownloadTimeoutMs);

    const QStringList log = allLines(*window);
    QCOMPARE(log.mid(log.size() - 2),
             (QStringList{QStringLiteral("Max number of attempts exceeded"),
                          QStringLiteral("Download aborted")}));
    QCOMPARE(panel(*window), QStringLiteral("Download was unsuccessful"));
    // The third record went out twice, nothing after it, and the unit was told to stop. The
    // abort byte is still crossing the line when the window goes dormant.
    QTRY_COMPARE_WITH_TIMEOUT(m_link->simulator().receivedFrames().last(), QByteArray("A"), 2000);
    const QList<QByteArray> frames = m_link->simulator().receivedFrames();
    QCOMPARE(int(frames.count(expected.at(2))), 2);
    QVERIFY(!frames.contains(expected.at(3)));
    QCOMPARE(frames.last(), QByteArray("A"));
    QCOMPARE(m_link->simulator().lastDownload(), VirtualTransponder::DownloadResult::Aborted);
}

void tst_DownloadE2E::abortWhileErasing() {
    clsDownload download;
    auto window = openWindow(download, writeFile(firmwareFile(5)));
    click(*window, "cmdStart");
    QCOMPARE(panel(*window), QStringLiteral("Erasing Transponder's memory. Please wait..."));
    click(*window, "cmdAbort");
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(*window), QStringLiteral("Operator aborted"), 2000);
    QCOMPARE(panel(*window), QStringLiteral("Dormant"));
    QTest::qWait(2500); // the unit finishes erasing and announces itself to nobody
    QVERIFY(!window->Procedure().Busy());
    QVERIFY(m_link->simulator().downloadedRecords().isEmpty());
}

void tst_DownloadE2E::abortWhileSending() {
    m_link->settings().setRecordDelay(1); // "Very Short": the download takes a few seconds
    const QStringList lines = firmwareFile(100);
    clsDownload download;
    auto window = openWindow(download, writeFile(lines));
    // The download runs inside the window's timer; the operator's click arrives while it
    // serves the user interface between records.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (m_link->simulator().downloadedRecords().size() >= 5) {
            operatorHand.stop();
            click(*window, "cmdAbort");
        }
    });
    operatorHand.start(10);
    click(*window, "cmdStart");
    QTRY_VERIFY_WITH_TIMEOUT(!window->Procedure().Busy(), kDownloadTimeoutMs);
    QVERIFY(!operatorHand.isActive());

    const QStringList log = allLines(*window);
    QCOMPARE(log.mid(log.size() - 2), (QStringList{QStringLiteral("Operator stopped download"),
                                                   QStringLiteral("Download aborted")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_link->simulator().lastDownload(),
                              VirtualTransponder::DownloadResult::Aborted, 2000);
    QVERIFY(m_link->simulator().downloadedRecords().size() < expectedRecords(lines).size());
}

VUZ_TEST_MAIN(tst_DownloadE2E)
#include "tst_download_e2e.moc"
