// The download procedure against an in-memory port with a scripted transponder: the Start
// and Listen ways in, the sending rules, retries, aborts and the faults of the download loop.

#include "download/DownloadProcedure.h"
#include "download/HexFileBuilder.h"
#include "download/clsDownload.h"
#include "params/clsFirmware.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// Prefix of 32 spaces that the procedure puts before detail lines such as checksum replies,
// retries and "No reply" notes, so the expected log lines are built with it.
const QString kPad(32, QLatin1Char(' '));

// A view that keeps everything it is shown.
struct RecordingView : DownloadView {
    QStringList lines;
    QList<DownloadDisplay> displays;
    QString trace;
    double commandProgress = -1;
    double recordsProgress = -1;
    QString percent;
    QString statusText;
    bool statusVisible = false;
    bool listAll = false;

    // Each display is kept for later checks, and showing one hides the status label until
    // SetStatusVisible is called again; the status text is only replaced when the display carries
    // one.
    void ShowDisplay(const DownloadDisplay& d) override {
        displays << d;
        statusVisible = false;
        if (d.statusText)
            statusText = *d.statusText;
    }
    void AddLine(const QString& line) override { lines << line; }
    void ClearList() override { lines.clear(); }
    void ShowTrace(const QString& text) override { trace = text; }
    void SetCommandProgress(double f) override { commandProgress = f; }
    void SetRecordsProgress(double f) override { recordsProgress = f; }
    void ShowPercent(const QString& text) override { percent = text; }
    void SetStatusText(const QString& text) override { statusText = text; }
    void SetStatusVisible(bool visible) override { statusVisible = visible; }
    void SetListAllChecked(bool checked) override { listAll = checked; }
    // Gives a default display when nothing has been shown yet, so a check on last() never indexes
    // an empty list.
    DownloadDisplay last() const {
        return displays.isEmpty() ? DownloadDisplay{} : displays.last();
    }
};

// Stands in for the procedure's timer so each tick happens only when a test calls fire(), which
// keeps the step-by-step checks deterministic.
struct ManualTimer : DownloadTimer {
    bool on = false;
    void Start() override { on = true; }
    void Stop() override { on = false; }
    bool Enabled() const override { return on; }
    // A tick goes through only while the procedure has started the timer and has set its Tick
    // callback; firing a stopped timer does nothing, as a stopped real timer would.
    void fire() {
        if (on && Tick)
            Tick();
    }
};

// The transponder at the other end of the fake port: answers the firmware read and the
// download command, and acknowledges each record with "?" and the record's checksum.
struct FakeUnit {
    // Nine characters, the length of the default firmware read, so that read gets the string
    // exactly; longer reads get it padded with spaces.
    QByteArray version = "Vers2.05F";
    // The answer to the download command; std::nullopt makes the unit stay silent and any other
    // bytes are a wrong answer.
    std::optional<QByteArray> downloadReply = QByteArray("?E");
    // Record frames in order of arrival (retries included), and the record number of each.
    QList<QByteArray> frames;
    // Parallel to frames: entry i is the record number of frames[i], so a retry repeats the
    // previous number.
    QList<int> numbers;
    // Answer to attempt `attempt` of record `number` (from 1), given the right answer.
    std::function<std::optional<QByteArray>(int number, int attempt, const QByteArray& ack)> answer;
    // Called as each record frame arrives, before its reply, so a test can act in the middle of
    // the download loop.
    std::function<void(int number)> onRecord;
    // Counts ten-character firmware reads only, which is how the second read of a pending firmware
    // is seen.
    int versionReads10 = 0;
    int aborts = 0; // abort bytes received

    // Dispatches each write from the port by its shape; anything not matched, the abort byte
    // included, gets no reply.
    std::optional<QByteArray> operator()(const QByteArray& w) {
        // A firmware read is "!V" with the wanted reply length in byte 5 and exactly that many
        // bytes after the six-byte head; other lengths fall through unanswered.
        if (w.startsWith("!V") && w.size() >= 6 && w.size() == 6 + quint8(w.at(5))) {
            const int n = quint8(w.at(5));
            if (n == 10)
                ++versionReads10;
            // Truncates or pads the version to n characters: a 10-byte read of "Vers2.05F" gives
            // "Vers2.05F ".
            return version.leftJustified(n, ' ', true);
        }
        // Only this exact seven-byte write counts as the download command; the explicit length
        // keeps the embedded zero bytes.
        if (w == QByteArray("!E\0\0\0\x01\0", 7))
            return downloadReply;
        // Record frames start with ':' and are always 22 bytes long, whatever the record's data
        // count.
        if (w.startsWith(':') && w.size() == 22)
            return takeRecord(w);
        if (w == "A")
            ++aborts;
        return std::nullopt;
    }

    // Numbers each record and counts attempts; a frame equal to the one just before it is taken as
    // a retry. Frames A, A, B get numbers 1, 1, 2 and attempts 1, 2, 1.
    std::optional<QByteArray> takeRecord(const QByteArray& frame) {
        const bool again = !frames.isEmpty() && frames.last() == frame;
        const int number = again ? numbers.last() : (numbers.isEmpty() ? 1 : numbers.last() + 1);
        // Counts earlier entries with this number before appending, so the first try is attempt 1.
        const int attempt = int(std::count(numbers.cbegin(), numbers.cend(), number)) + 1;
        frames << frame;
        numbers << number;
        if (onRecord)
            onRecord(number);
        // The record's own checksum follows its LL data bytes.
        const int count = quint8(frame.at(1));
        // Byte 1 is the data count, so the checksum sits at 5 + count: a count of 4 reads index 9,
        // a count of 16 reads index 21, and larger counts are held at 21, the frame's last byte.
        const QByteArray ack = QByteArray(1, '?') + frame.at(std::min(5 + count, 21));
        return answer ? answer(number, attempt, ack) : std::optional<QByteArray>(ack);
    }

    // Distinct records received, in order.
    QList<QByteArray> records() const {
        // Keeps the first frame of each run of equal numbers, so retries drop out and the list can
        // be compared with the records the file should yield.
        QList<QByteArray> out;
        for (int i = 0; i < frames.size(); ++i) {
            if (i == 0 || numbers.at(i) != numbers.at(i - 1))
                out << frames.at(i);
        }
        return out;
    }
};

// Turns hex-file lines into the frames the port should carry, for comparison with
// FakeUnit::records().
QList<QByteArray> framesFor(const QStringList& lines) {
    QList<QByteArray> out;
    for (const QString& line : lines)
        out << hexfile::frameFor(line);
    return out;
}

// The program with its fakes, one download window's worth.
struct Bench {
    FakeServices fx;
    RecordingView view;
    ManualTimer timer;
    clsDownload download;
    clsFirmware firmware;
    FakeUnit unit;
    // Built from members declared above it, so they exist before the procedure takes them.
    DownloadProcedure proc{view, timer, download, firmware};
    QTemporaryDir dir;

    // Fixes the settings every test relies on, routes each port write to the fake unit, and only
    // then loads the procedure so it reads these values.
    Bench() {
        clsSettings& s = fx.settings;
        s.Defaults();
        s.setTpdrComPort(1);
        // Commands go at 1200 baud and the download at 19200; the first test checks the port has
        // switched to the latter after the announcement.
        s.setsTpdrComPortBaud(QStringLiteral("1200"));
        s.setsTpdrComPortBits(QStringLiteral("N,8,1"));
        s.setsTpdrDownLoadComPortBaud(QStringLiteral("19200"));
        s.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
        // These three values appear in the log as "Wait upto 1 sec", "Retry upto 3 times" and a
        // delay of "Minimum".
        s.setDownloadWait(1);
        s.setRecordAttempts(3);
        s.setRecordDelay(0);
        // With ListAll on, every record and its checksum reply is logged; tests turn it off to
        // show that retries are logged anyway.
        s.setDownloadListAll(true);
        s.setAppPath(dir.path());
        fx.tpdrPort.responder = [this](const QByteArray& w) { return unit(w); };
        proc.Load();
    }

    // Writes the lines into the temporary folder and returns the path, so each bench has its own
    // file.
    QString file(const QStringList& lines, const QString& name = QStringLiteral("FW.DLD")) {
        const QString path = dir.filePath(name);
        hexfile::write(path, lines);
        return path;
    }
    // Queues the name the file dialog will return, then runs OpenFile, which asks for it.
    void choose(const QString& path) {
        fx.prompter.queueFileName(path);
        proc.OpenFile();
    }
    // Puts the bytes in the port's input and ticks once, which is when the procedure looks for the
    // announcement; with it found the whole download runs inside this call.
    void announce(const QByteArray& bytes = "Downl") {
        fx.tpdrPort.queueInput(bytes);
        timer.fire();
    }
    void listen() {
        // Listen asks a question first; a Yes is queued so it goes on to listen.
        fx.prompter.queueAnswer(MsgResult::Yes);
        proc.Listen();
    }
    // The messages shown, the Listen question left out.
    QList<ScriptedPrompter::Message> messages() const {
        // Only Ok-button messages are kept, which leaves out the Yes/No question asked by Listen.
        QList<ScriptedPrompter::Message> out;
        for (const auto& m : fx.prompter.messages()) {
            if (m.buttons == MsgButtons::Ok)
                out << m;
        }
        return out;
    }
    QStringList messageTitles() const {
        QStringList t;
        for (const auto& m : messages())
            t << m.title;
        return t;
    }
};

// A file that exercises every sending rule: a type 4 record and a record below the start
// address (neither sent), a short data record at the start address (padded), a type 2
// record, a full record, the next-to-last record (not sent) and the end-of-file record.
QStringList mixedFile() {
    // Indexes 0 to 6 are the records in the order given above; with the start at 0x0200, indexes
    // 2, 3, 4 and 6 go out.
    return {hexfile::linearAddress(),  hexfile::data(0x0100), hexfile::data(0x0200, 4),
            hexfile::segmentAddress(), hexfile::data(0x0210), hexfile::data(0x0220),
            hexfile::endOfFile()};
}

} // namespace

class tst_DownloadProcedure : public QObject {
    Q_OBJECT

private slots:
    void startDownloadsTheFile();
    void recordsSent_data();
    void recordsSent();
    void unacknowledgedRecord_data();
    void unacknowledgedRecord();
    void abort_data();
    void abort();
    void startRefused_data();
    void startRefused();
    void pendingFirmwareIsReadAgain();
    void announcementAmongOtherBytesIsIgnored();
    void listenWithoutAFile();
    void portFaultWhileSendingARecord();
    void fileChangedDuringTheDownload();
    void openFile();
    void badFileNamesTheLine_data();
    void badFileNamesTheLine();
    void startWaitsForAFile();
    void timeLeft_data();
    void timeLeft();
    void downloadShowsTimeLeft();
};

void tst_DownloadProcedure::startDownloadsTheFile() {
    Bench b;
    const QStringList lines = mixedFile();
    b.choose(b.file(lines));
    // Choosing a file only shows its name; nothing is written to the port yet.
    QCOMPARE(b.view.last().fileText, QStringLiteral("Filename selected: FW.DLD"));

    b.proc.Start();
    QVERIFY(b.messages().isEmpty());
    // The written bytes begin with the firmware read and end with the download command, so both
    // ran in this order within Start.
    QVERIFY(b.fx.tpdrPort.written().startsWith(QByteArray("!V\xA0\0\0\x09", 6)));
    QVERIFY(b.fx.tpdrPort.written().endsWith(QByteArray("!E\0\0\0\x01\0", 7)));
    // Start returns after the "?E" reply and waits in Erasing; the records only go once the unit
    // announces itself.
    QCOMPARE(b.proc.State(), DownloadState::Erasing);
    QCOMPARE(b.view.last().fileText, QStringLiteral("Preparing to download FW.DLD"));
    QCOMPARE(b.view.last().statusText, QStringLiteral("ERASING TRANSPONDER MEMORY Please Wait..."));
    QVERIFY(!b.view.last().commandsEnabled && b.view.last().abortShown);
    QVERIFY(b.timer.Enabled());
    QVERIFY(b.proc.DownloadStarted());
    QCOMPARE(b.view.trace, QStringLiteral("?E"));

    // While erasing the label blinks and nothing else happens.
    b.timer.fire();
    QVERIFY(b.view.statusVisible);
    b.timer.fire();
    QVERIFY(!b.view.statusVisible);

    // The announcement stops the timer, switches the port to the download settings and sends every
    // record in one go.
    b.announce();
    QVERIFY(!b.timer.Enabled());
    QCOMPARE(b.fx.tpdrPort.settings(), QStringLiteral("19200,N,8,1"));
    const QList<QByteArray> sent = framesFor({lines[2], lines[3], lines[4], lines[6]});
    QCOMPARE(b.unit.records(), sent);
    // As many frames as distinct records, so no record was sent twice.
    QCOMPARE(b.unit.frames.size(), sent.size());

    QStringList expected{
        QStringLiteral("Checking Firmware"),
        QStringLiteral("Firmware OK"),
        QStringLiteral("Verifying file to download..."),
        QStringLiteral("File OK"),
        QStringLiteral("Priming the Transponder..."),
        QStringLiteral("Waiting for Transponder memory to erase..."),
        QStringLiteral("Transponder message received requesting to begin download"),
        QStringLiteral("Verifying file to download..."),
        QStringLiteral("File OK"),
        QStringLiteral("Wait upto 1 sec for a Data Record Checksum reply"),
        QStringLiteral("Retry upto 3 times for a valid Data Record Checksum reply"),
        QStringLiteral("Delay between successive Data Record transmissions = Minimum"),
        QStringLiteral("Downloading now...")};
    // These are 1-based line numbers in the file, so "Sending Record" names the file line, 3, 4, 5
    // and 7 here, not a count of records sent.
    for (int i : {3, 4, 5, 7}) {
        const QString shaped = hexfile::shaped(lines[i - 1]);
        expected << QStringLiteral("Sending Record %1   %2").arg(i).arg(shaped);
        const QByteArray frame = hexfile::frameFor(lines[i - 1]);
        // Rebuilds the acknowledgement FakeUnit gave for this frame, since the log shows the reply
        // bytes in upper-case hex separated by spaces.
        const QByteArray ack =
            QByteArray(1, '?') + frame.at(std::min(5 + int(quint8(frame.at(1))), 21));
        expected << kPad + QStringLiteral("Checksum Reply: ") +
                        QString::fromLatin1(ack.toHex(' ').toUpper());
    }
    expected << QStringLiteral("Downloading complete");
    QCOMPARE(b.view.lines, expected);

    // A finished download goes back to Dormant, shows 100% and leaves the status label visible.
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    QCOMPARE(b.view.last().panelText, QStringLiteral("Downloading complete"));
    QCOMPARE(b.view.statusText, QStringLiteral("Download complete"));
    QVERIFY(b.view.statusVisible);
    QCOMPARE(b.view.percent, QStringLiteral("100% complete"));
    QCOMPARE(b.view.recordsProgress, 1.0);
    QCOMPARE(b.unit.aborts, 0);
    QVERIFY(b.messages().isEmpty());
}

void tst_DownloadProcedure::recordsSent_data() {
    QTest::addColumn<QStringList>("lines");
    // The 1-based line numbers of the records expected on the port.
    QTest::addColumn<QList<int>>("sentLines");
    const QString eof = hexfile::endOfFile();
    QTest::newRow("only records below the start: only the end-of-file record")
        << QStringList{hexfile::data(0x0100), hexfile::data(0x0110), hexfile::data(0x01F0), eof}
        << QList<int>{4};
    // The next-to-last line is never sent, even when it is the only data record.
    QTest::newRow("two records: the first is the next-to-last")
        << QStringList{hexfile::data(0x0200), eof} << QList<int>{2};
    QTest::newRow("type 4 after the start is skipped, type 2 is sent")
        << QStringList{hexfile::data(0x0200), hexfile::linearAddress(), hexfile::segmentAddress(),
                       hexfile::data(0x0000), hexfile::data(0x0010),    eof}
        << QList<int>{1, 3, 4, 6};
    QTest::newRow("start reached stays reached")
        << QStringList{hexfile::data(0x01F0), hexfile::data(0x0200, 1), hexfile::data(0x0100, 3),
                       hexfile::data(0x0300), eof}
        << QList<int>{2, 3, 5};
}

void tst_DownloadProcedure::recordsSent() {
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, sentLines);
    Bench b;
    b.choose(b.file(lines));
    // Uses the Listen way in, so the records go out without Start's firmware read.
    b.listen();
    QCOMPARE(b.proc.State(), DownloadState::Listening);
    b.announce();

    QStringList expected;
    for (int n : sentLines)
        expected << lines.at(n - 1);
    QCOMPARE(b.unit.records(), framesFor(expected));
    QCOMPARE(b.view.lines.last(), QStringLiteral("Downloading complete"));
    QCOMPARE(b.view.percent, QStringLiteral("100% complete"));
}

void tst_DownloadProcedure::unacknowledgedRecord_data() {
    QTest::addColumn<int>("attempts");
    // How many attempts at record 2 get a bad or no answer before the right one.
    QTest::addColumn<int>("badReplies"); // for the second record sent
    QTest::addColumn<bool>("silent");    // no reply at all rather than a wrong checksum
    QTest::addColumn<bool>("completes");
    // Row by row, tries = min(badReplies + 1, attempts): 3, 3, 1 and 2.
    QTest::newRow("wrong checksum twice, third attempt accepted") << 3 << 2 << false << true;
    QTest::newRow("wrong checksum on every attempt") << 3 << 99 << false << false;
    QTest::newRow("one attempt allowed") << 1 << 1 << false << false;
    QTest::newRow("no reply on every attempt") << 2 << 99 << true << false;
}

void tst_DownloadProcedure::unacknowledgedRecord() {
    QFETCH(int, attempts);
    QFETCH(int, badReplies);
    QFETCH(bool, silent);
    QFETCH(bool, completes);
    Bench b;
    b.fx.settings.setRecordAttempts(int16_t(attempts));
    b.fx.settings.setDownloadListAll(false);
    const QStringList lines{hexfile::data(0x0200), hexfile::data(0x0210), hexfile::data(0x0220),
                            hexfile::data(0x0230), hexfile::endOfFile()};
    // Only record 2 is disturbed, and only for its first badReplies attempts; every other answer
    // is the right acknowledgement.
    b.unit.answer = [&](int number, int attempt,
                        const QByteArray& ack) -> std::optional<QByteArray> {
        if (number != 2 || attempt > badReplies)
            return ack;
        if (silent)
            return std::nullopt;
        // XOR with 0x5A changes the checksum byte, so this answer never matches the right one.
        return QByteArray(1, '?') + char(quint8(ack.at(1)) ^ 0x5A);
    };
    b.choose(b.file(lines));
    b.listen();
    b.announce();

    // The last attempt allowed or the first good one ends the retries, which is why "Retry tries"
    // must not appear in the log.
    const int tries = std::min(badReplies + 1, attempts);
    QCOMPARE(int(std::count(b.unit.numbers.cbegin(), b.unit.numbers.cend(), 2)), tries);
    // Retries are logged even when not every detail is.
    const QString shaped = lines.at(1);
    for (int k = 1; k < tries; ++k)
        QVERIFY(
            b.view.lines.contains(kPad + QStringLiteral("Retry %1. Sending   ").arg(k) + shaped));
    QVERIFY(
        !b.view.lines.contains(kPad + QStringLiteral("Retry %1. Sending   ").arg(tries) + shaped));
    if (silent) {
        QVERIFY(b.view.lines.contains(kPad + QStringLiteral("Number of returned bytes = 0")));
        QVERIFY(b.view.lines.contains(kPad + QStringLiteral("No reply from Transponder")));
    }

    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    if (completes) {
        QCOMPARE(b.view.lines.last(), QStringLiteral("Downloading complete"));
        QCOMPARE(b.unit.records().size(), 4);
        QCOMPARE(b.unit.aborts, 0);
        return;
    }
    // Running out of attempts logs these two lines last, sends the abort byte and stops before
    // record 3.
    QCOMPARE(b.view.lines.mid(b.view.lines.size() - 2),
             (QStringList{QStringLiteral("Max number of attempts exceeded"),
                          QStringLiteral("Download aborted")}));
    QCOMPARE(b.unit.aborts, 1);
    QCOMPARE(b.fx.tpdrPort.writes().last(), QByteArray("A"));
    QCOMPARE(b.unit.records().size(), 2); // nothing after the failed record
    QCOMPARE(b.view.last().panelText, QStringLiteral("Download was unsuccessful"));
    QCOMPARE(b.view.statusText, QStringLiteral("Download unsuccessful"));
    QCOMPARE(b.view.percent, QStringLiteral("40% complete"));
    QVERIFY(b.messages().isEmpty());
}

void tst_DownloadProcedure::abort_data() {
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<bool>("abortByteSent");
    // Stopping while erasing or listening is logged as an operator abort with nothing sent; once
    // priming or sending, it ends as "Download aborted" and only sending sends the abort byte.
    QTest::newRow("while erasing") << "erasing"
                                   << "Operator aborted" << false;
    QTest::newRow("while listening") << "listening"
                                     << "Operator aborted" << false;
    QTest::newRow("while priming") << "priming"
                                   << "Download aborted" << false;
    QTest::newRow("while sending") << "sending"
                                   << "Download aborted" << true;
}

void tst_DownloadProcedure::abort() {
    QFETCH(QString, stage);
    QFETCH(QString, lastLine);
    QFETCH(bool, abortByteSent);
    Bench b;
    b.choose(b.file({hexfile::data(0x0200), hexfile::data(0x0210), hexfile::data(0x0220),
                     hexfile::data(0x0230), hexfile::endOfFile()}));

    if (stage == "listening") {
        // The timer is ticked before and after Abort so the listening tick and the tick after the
        // abort both run.
        b.listen();
        b.timer.fire();
        b.proc.Abort();
        b.timer.fire();
    } else if (stage == "priming") {
        // The operator presses Abort while the transponder has not yet answered "?E".
        b.unit.downloadReply = std::nullopt;
        // The unit keeps silent on the download command, so the procedure pumps events while it
        // waits; the hook presses Abort as soon as that command has been written.
        b.fx.clock.onProcessEvents = [&] {
            if (b.fx.tpdrPort.written().endsWith(QByteArray("!E\0\0\0\x01\0", 7)))
                b.proc.Abort();
        };
        b.proc.Start();
        // Aborting while waiting for "?E" must not also report a communication error.
        QVERIFY(!b.messageTitles().contains(QStringLiteral("Communication Error")));
    } else {
        b.proc.Start();
        QCOMPARE(b.proc.State(), DownloadState::Erasing);
        if (stage == "erasing") {
            b.proc.Abort();
            b.timer.fire();
        } else {
            // Abort is pressed as record 2 arrives, so that record still goes out but no later
            // one.
            b.unit.onRecord = [&](int number) {
                if (number == 2)
                    b.proc.Abort();
            };
            b.announce();
            QVERIFY(b.view.lines.contains(QStringLiteral("Operator stopped download")));
            QCOMPARE(b.unit.records().size(), 2);
        }
    }

    QCOMPARE(b.view.lines.last(), lastLine);
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    QVERIFY(!b.timer.Enabled());
    QCOMPARE(b.unit.aborts, abortByteSent ? 1 : 0);
    // After each abort the window's commands and exit are offered again.
    QVERIFY(b.view.last().commandsEnabled && b.view.last().exitShown);
}

void tst_DownloadProcedure::startRefused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("tail");   // the last lines of the log
    QTest::addColumn<QStringList>("titles"); // the messages shown
    QTest::addColumn<bool>("commandSent");   // the download command went out
    // The tail shared by the three firmware refusals.
    const QStringList aborted{QStringLiteral("Invalid Firmware"),
                              QStringLiteral("Download aborted")};
    QTest::newRow("firmware without download")
        << "oldFirmware" << aborted << QStringList{"Not Supported"} << false;
    QTest::newRow("firmware not recognised")
        << "unknownFirmware" << aborted << QStringList{"Firmware Version"} << false;
    QTest::newRow("firmware not read")
        << "silent" << aborted << QStringList{"Communication Error"} << false;
    QTest::newRow("file does not verify")
        << "badFile"
        << QStringList{"File does not verify correctly: Line 2: characters other than 0-9 and "
                       "A-F after the colon"}
        << QStringList{"Invalid file"} << false;
    // Start waits for a file: the transponder is not even asked for its firmware.
    QTest::newRow("no file chosen")
        << "noFile" << QStringList{} << QStringList{"Invalid filename"} << false;
    QTest::newRow("no answer to the download command")
        << "noPrimeReply" << QStringList{"Priming the Transponder...", "Download aborted"}
        << QStringList{"Communication Error"} << true;
    QTest::newRow("wrong answer to the download command")
        << "badPrimeReply" << QStringList{"Priming the Transponder...", "Download aborted"}
        << QStringList{"Invalid Reply"} << true;
}

void tst_DownloadProcedure::startRefused() {
    QFETCH(QString, fault);
    QFETCH(QStringList, tail);
    QFETCH(QStringList, titles);
    QFETCH(bool, commandSent);
    Bench b;
    QStringList lines{hexfile::data(0x0200), hexfile::data(0x0210), hexfile::endOfFile()};
    if (fault == "badFile")
        lines[1] = lines[1].toLower().replace(0, 1, QStringLiteral(":"));
    if (fault != "noFile")
        b.choose(b.file(lines));
    if (fault == "oldFirmware")
        b.unit.version = "Vers1.05P";
    if (fault == "unknownFirmware")
        b.unit.version = "Vers9.99Q";
    if (fault == "silent")
        b.fx.tpdrPort.responder = nullptr;
    if (fault == "noPrimeReply")
        b.unit.downloadReply = std::nullopt;
    if (fault == "badPrimeReply")
        b.unit.downloadReply = QByteArray("E?");

    b.proc.Start();
    if (fault == "noFile") {
        QVERIFY(b.fx.tpdrPort.written().isEmpty());
        QVERIFY(!b.view.last().startEnabled);
    }
    QCOMPARE(b.view.lines.mid(b.view.lines.size() - tail.size()), tail);
    QCOMPARE(b.messageTitles(), titles);
    QCOMPARE(b.fx.tpdrPort.written().contains(QByteArray("!E\0\0\0\x01\0", 7)), commandSent);
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    QVERIFY(!b.timer.Enabled());
    // When the command went out but the unit did not answer "?E", no reply is traced.
    if (commandSent)
        QCOMPARE(b.view.trace, QString());
    QVERIFY(b.unit.frames.isEmpty());
    // The flag says whether the main window must read the transponder again.
    QCOMPARE(b.proc.DownloadStarted(), commandSent);
}

void tst_DownloadProcedure::pendingFirmwareIsReadAgain() {
    Bench b;
    b.choose(b.file({hexfile::data(0x0200), hexfile::data(0x0210), hexfile::endOfFile()}));
    // A nine-character read gives "Vers1.11S"; the procedure then reads ten characters, which the
    // counter below records, and the refusal follows from that reading.
    b.unit.version = "Vers1.11Ss"; // nine characters read as "Pending"
    b.proc.Start();
    QCOMPARE(b.unit.versionReads10, 1);
    QCOMPARE(b.firmware.FWVersion(), int16_t(39));
    QCOMPARE(b.messageTitles(), QStringList{QStringLiteral("Not Supported")});
}

void tst_DownloadProcedure::announcementAmongOtherBytesIsIgnored() {
    Bench b;
    b.choose(b.file({hexfile::data(0x0200), hexfile::data(0x0210), hexfile::endOfFile()}));
    b.listen();
    // The announcement must come first in the input: with a byte before it, the input is consumed
    // without starting the download.
    b.announce("xDownl");
    QCOMPARE(b.proc.State(), DownloadState::Listening);
    QVERIFY(b.timer.Enabled());
    QVERIFY(b.fx.tpdrPort.buffered().isEmpty()); // consumed
    // Part of the announcement is left in the buffer for the next tick; "Dow" then "nl" make up
    // the whole announcement.
    b.announce("Dow");                           // not all there yet: left waiting
    QCOMPARE(b.fx.tpdrPort.buffered(), QByteArray("Dow"));
    b.announce("nl");
    QCOMPARE(b.view.lines.last(), QStringLiteral("Downloading complete"));
}

void tst_DownloadProcedure::listenWithoutAFile() {
    Bench b;
    // Listening needs no file; the procedure still waits for the unit and only then says the file
    // is missing.
    b.listen();
    QCOMPARE(b.view.last().fileText, QStringLiteral("No filename selected"));
    QCOMPARE(b.view.statusText, QStringLiteral("LISTENING FOR TRANSPONDER   Please Wait..."));
    b.announce();
    QCOMPARE(b.view.lines.last(), QStringLiteral("File invalid or not found"));
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    QVERIFY(b.unit.frames.isEmpty());

    // Declining the question changes nothing.
    Bench c;
    // A No to the question leaves the procedure Dormant with its timer off.
    c.fx.prompter.queueAnswer(MsgResult::No);
    c.proc.Listen();
    QCOMPARE(c.proc.State(), DownloadState::Dormant);
    QVERIFY(!c.timer.Enabled());
    const auto question = c.fx.prompter.messages().value(0);
    QCOMPARE(question.title, QStringLiteral("Listening for Transponder message"));
    QVERIFY(question.text.endsWith(
        QStringLiteral("\nwhen the Transponder message is detected.\n\nIf a filename is not "
                       "displayed, then the PC will just listen.\n\nContinue?")));
}

void tst_DownloadProcedure::portFaultWhileSendingARecord() {
    Bench b;
    b.choose(b.file({hexfile::data(0x0200), hexfile::data(0x0210), hexfile::data(0x0220),
                     hexfile::endOfFile()}));
    b.listen();
    // Once record 2 arrives, the next clearing of the port's buffers fails, which happens inside
    // the sending of that record.
    b.unit.onRecord = [&](int number) {
        if (number == 2)
            b.fx.tpdrPort.failOn(FakeSerialPort::Op::DiscardBuffers,
                                 AppError(ErrNo::ErrorReadingCommDevice, "Read error"));
    };
    b.announce();
    const auto messages = b.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text,
             QStringLiteral(
                 "Error from SendRecordErrorHandler (frmDownload) trapped in CatchAll Errors."));
    // A port failure in the loop is logged as a software error and ends with the abort byte being
    // sent.
    QCOMPARE(
        b.view.lines.mid(b.view.lines.size() - 3),
        (QStringList{kPad + QStringLiteral("Error in code"), QStringLiteral("PC software error"),
                     QStringLiteral("Download aborted")}));
    QCOMPARE(b.unit.aborts, 1);
    QCOMPARE(b.fx.tpdrPort.writes().last(), QByteArray("A"));
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
}

void tst_DownloadProcedure::fileChangedDuringTheDownload() {
    Bench b;
    const QString path = b.file({hexfile::data(0x0200), hexfile::data(0x0210),
                                 hexfile::data(0x0220), hexfile::endOfFile()});
    b.choose(path);
    b.listen();
    // Someone cuts the file short between its check and its reading.
    b.fx.clock.onProcessEvents = [&] {
        if (b.proc.State() == DownloadState::Downloading && QFileInfo(path).size() > 100)
            hexfile::write(path, {hexfile::data(0x0200), hexfile::data(0x0210)});
    };
    b.announce();
    const auto messages = b.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text,
             QStringLiteral(
                 "Error from DownloadErrorHandler (frmDownload) trapped in CatchAll Errors."));
    QCOMPARE(b.view.lines.last(), QStringLiteral("Download aborted"));
    QCOMPARE(b.proc.State(), DownloadState::Dormant);
    QVERIFY(b.view.last().commandsEnabled);
    QCOMPARE(b.unit.aborts, 1);
    QCOMPARE(b.fx.tpdrPort.writes().last(), QByteArray("A"));
    // The file is not held open: it can be replaced at once.
    QVERIFY(QFile::remove(path));
}

void tst_DownloadProcedure::openFile() {
    Bench b;
    // With no saved folder the dialog opens in the application path, which the bench set to the
    // temporary folder.
    b.fx.settings.setHexDownloadPath(QString());
    const QString path = b.file({hexfile::data(0x0200), hexfile::endOfFile()}, "NEW.DLD");
    // Spaces around the chosen name are trimmed before the file is checked and kept.
    b.choose(QStringLiteral("  ") + path + QStringLiteral(" "));
    const FileDialogRequest request = b.fx.prompter.fileRequests().value(0);
    QCOMPARE(request.title, QStringLiteral("Existing Hex Files"));
    // The hex files the console takes are offered too, whatever the case of their names.
    QCOMPARE(request.filter,
             QStringLiteral("Download Files (*.DLD;*.dld;*.HEX;*.hex)|*.DLD;*.dld;*.HEX;*.hex|"
                            "All Files (*)|*"));
    QCOMPARE(request.initialDir, b.dir.path());
    QCOMPARE(QDir::fromNativeSeparators(b.download.HexPathAndFile()), path);
    // The folder of the chosen file, with a trailing separator, is saved for the next dialog.
    QCOMPARE(QDir::fromNativeSeparators(b.fx.settings.HexDownloadPath()), b.dir.path() + "/");
    QCOMPARE(b.view.last().fileText, QStringLiteral("Filename selected: NEW.DLD"));

    // The next dialog starts in that folder; a missing file is refused.
    b.choose(b.dir.filePath("GONE.DLD"));
    QCOMPARE(QDir::fromNativeSeparators(b.fx.prompter.fileRequests().value(1).initialDir),
             b.dir.path() + "/");
    QCOMPARE(b.fx.prompter.messages().value(0).title, QStringLiteral("Invalid filename"));
    QCOMPARE(b.fx.prompter.messages().value(0).text, QStringLiteral("File not found"));
    QCOMPARE(b.view.last().state, DownloadState::Dormant);
}

void tst_DownloadProcedure::badFileNamesTheLine_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("bad checksum") << "checksum"
                                  << "Line 2: checksum";
    QTest::newRow("garbage") << "garbage"
                             << "Line 1: not a valid record";
    QTest::newRow("no end") << "noEnd"
                            << "No end-of-file record";
}

void tst_DownloadProcedure::badFileNamesTheLine() {
    QFETCH(QString, fault);
    QFETCH(QString, why);
    Bench b;
    QStringList lines{hexfile::data(0x0200), hexfile::data(0x0210), hexfile::endOfFile()};
    QString path = b.file(lines);
    if (fault == "checksum") {
        QString& line = lines[1];
        // Swapping the last two characters for "01" or "00" always gives a different checksum from
        // the one written.
        line.replace(line.size() - 2, 2, line.endsWith("00") ? "01" : "00");
        path = b.file(lines);
    } else if (fault == "garbage") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x7f"
                "ELF\x02\x01 binary bytes, not records\n");
    } else {
        // Dropping the last line leaves a file without its end-of-file record.
        lines.removeLast();
        path = b.file(lines);
    }
    b.choose(path);
    b.proc.Start();
    const auto messages = b.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Invalid file"));
    // The reason appears both in the message text after a blank line and in the last log line.
    QVERIFY2(
        messages[0].text.startsWith("Hex File to download does not verify correctly\n\n" + why),
        qPrintable(messages[0].text));
    QVERIFY2(b.view.lines.last().startsWith("File does not verify correctly: " + why),
             qPrintable(b.view.lines.last()));
}

void tst_DownloadProcedure::startWaitsForAFile() {
    // Start needs a file and is off while listening; the commands, Listen among them, stay on
    // without a file.
    QVERIFY(!DownloadDisplay::For(DownloadState::Dormant, QString()).startEnabled);
    QVERIFY(DownloadDisplay::For(DownloadState::Dormant, "FW.DLD").startEnabled);
    QVERIFY(!DownloadDisplay::For(DownloadState::Listening, "FW.DLD").startEnabled);
    // Listening needs no file: it may only listen.
    QVERIFY(DownloadDisplay::For(DownloadState::Dormant, QString()).commandsEnabled);
}

void tst_DownloadProcedure::timeLeft_data() {
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // 10 records in 10 s is 1 s each, so 30 remaining take 30 s; 10 in 30 s is 3 s each, so 90
    // remaining take 270 s, shown as 4 min 30 s.
    QTest::newRow("a quarter in 10 s") << 10.0 << 10 << 40 << ", about 30 s left";
    QTest::newRow("minutes") << 30.0 << 10 << 100 << ", about 4 min 30 s left";
    // 3 records in 1 s leave one record at a third of a second, which rounds up to 1 s.
    QTest::newRow("rounded up") << 1.0 << 3 << 4 << ", about 1 s left";
    // With nothing sent the pace is unknown, and with everything sent nothing is left, so both
    // give an empty text.
    QTest::newRow("nothing sent yet") << 0.0 << 0 << 40 << "";
    QTest::newRow("done") << 50.0 << 40 << 40 << "";
}

void tst_DownloadProcedure::timeLeft() {
    QFETCH(double, elapsed);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(TimeLeftText(elapsed, done, total), text);
}

void tst_DownloadProcedure::downloadShowsTimeLeft() {
    // During a download the percentage says what is left once the pace is known.
    Bench b;
    b.choose(b.file({hexfile::data(0x0200), hexfile::data(0x0210), hexfile::data(0x0220),
                     hexfile::data(0x0230), hexfile::endOfFile()}));
    b.listen();
    QStringList shown;
    // Each record takes the unit a second.
    b.unit.onRecord = [&](int) {
        b.fx.clock.advance(1.0);
        shown << b.view.percent;
    };
    b.announce();
    // At least two of the recorded texts must carry a time left, since none can before the first
    // record's pace is known.
    QVERIFY2(shown.filter(QRegularExpression("^\\d+% complete, about \\d+ s left$")).size() >= 2,
             qPrintable(shown.join(" | ")));
}

VUZ_TEST_GUILESS_MAIN(tst_DownloadProcedure)
#include "tst_downloadprocedure.moc"
