/*
 * Drives the firmware download window. Start checks the unit's firmware, verifies the hex file and
 * primes the transponder, then a timer polls the port until the unit announces it is ready. Listen
 * arms the same timer without checking or priming. When the announcement arrives, RunDownload
 * opens the port, hashes the file and hands it to SendFile. SendFile sends the records one by one
 * with retries, ending in FinishComplete, FinishFailed or AbandonDownload. Each step runs inside
 * the sequence's TrapThen, whose fallback returns the window to Dormant. An Operation record
 * collects the file, counts and digest, and every exit path closes it.
 */
#include "download/DownloadProcedure.h"

#include "config/FileHandler.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/Notice.h"
#include "core/OutsideFile.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "core/TraceSink.h"
#include "download/HexLineReader.h"
#include "download/clsDownload.h"
#include "link/LinkProcs.h"
#include "params/clsFirmware.h"
#include "records/Recording.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <exception>

namespace {

// Log lines about one record's reply are indented by this many spaces.
const QString kIndent(32, QLatin1Char(' '));

// One window layout per DownloadState. The table is indexed by the enum's value, so its rows must
// follow the enum's order.
struct StateRow {
    DownloadState state;
    bool listEnabled;
    bool recordsBarShown;
    bool commandsEnabled;
    bool exitShown;
    bool abortShown;
    bool percentShown;
    const char* filePrefix; // nullptr: the chosen file line of the dormant state
    const char* panelText;
    const char* statusText; // nullptr: the status label keeps its text
};

// Only Dormant enables the commands and shows Exit; every other state shows Abort instead. Only
// Downloading shows the records bar and the percentage.
constexpr std::array<StateRow, 5> kStates{{
    {DownloadState::Dormant, true, false, true, true, false, false, nullptr, "Dormant", nullptr},
    {DownloadState::Initialising, false, false, false, false, true, false, nullptr,
     "Initialising. Please wait...", nullptr},
    {DownloadState::Erasing, false, false, false, false, true, false, "Preparing to download ",
     "Erasing Transponder's memory. Please wait...", "ERASING TRANSPONDER MEMORY Please Wait..."},
    {DownloadState::Downloading, true, true, false, false, true, true, "Downloading ",
     "Downloading. Please wait...", nullptr},
    {DownloadState::Listening, false, false, false, false, true, false, nullptr,
     "Listening for Transponder. Please wait...", "LISTENING FOR TRANSPONDER   Please Wait..."},
}};

clsSettings& settings() {
    clsSettings* s = services().settings;
    // Settings are required; without them every step that needs them throws, and the surrounding
    // TrapThen reports the fault.
    if (!s)
        throw AppError(ErrNo::InvalidPropertyValue, QStringLiteral("No settings"));
    return *s;
}

Prompter* prompter() {
    return services().prompter;
}

void tell(const QString& title, const QString& text) {
    // With no prompter the warning is dropped.
    if (Prompter* p = prompter())
        p->message(title, text, MsgButtons::Ok, MsgIcon::Warning);
}

void processEvents() {
    if (Clock* clock = services().clock)
        clock->processEvents();
}

// Seconds since started on clock, across midnight.
double ElapsedSince(Clock& clock, double started) {
    // The clock's seconds restart at midnight, so a negative difference gets one day added.
    // Starting at 86390 and reading 5 gives 15 s.
    double elapsed = clock.preciseSecondsSinceMidnight() - started;
    if (elapsed < 0)
        elapsed += 86400.0;
    return elapsed;
}

} // namespace

// ", about 2 min 5 s left": the rest of the records at the pace of those sent so far. Nothing
// until the pace is known.
QString TimeLeftText(double elapsedSeconds, int32_t done, int32_t total) {
    // There is no estimate before the first record, at or past the last, or before any time has
    // passed.
    if (done <= 0 || done >= total || elapsedSeconds <= 0.0)
        return {};
    const qint64 left =
        static_cast<qint64>(std::ceil(elapsedSeconds / done * double(total - done)));
    if (left < 60)
        return QStringLiteral(", about %1 s left").arg(left);
    return QStringLiteral(", about %1 min %2 s left").arg(left / 60).arg(left % 60);
}

namespace {

// The folder part of a path, its trailing separator included.
QString folderOf(const QString& path) {
    // Takes the later of the two separators, so both native and Qt paths work. With neither
    // present, cut is -1 and the result is empty.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

} // namespace

DownloadDisplay DownloadDisplay::For(DownloadState state, const QString& fileName,
                                     const QString& panelText) {
    const StateRow& row = kStates[static_cast<size_t>(state)];
    DownloadDisplay d;
    d.state = state;
    d.listEnabled = row.listEnabled;
    d.recordsBarShown = row.recordsBarShown;
    d.commandsEnabled = row.commandsEnabled;
    d.exitShown = row.exitShown;
    d.abortShown = row.abortShown;
    d.percentShown = row.percentShown;
    // Start needs both a state that enables the commands (only Dormant) and a chosen file.
    d.startEnabled = row.commandsEnabled && !fileName.isEmpty();
    // An empty name always shows the no-file text, whatever prefix the state has.
    if (fileName.isEmpty())
        d.fileText = QString::fromLatin1(DownloadText::NoFileSelected);
    else if (row.filePrefix)
        d.fileText = QString::fromLatin1(row.filePrefix) + fileName;
    else
        d.fileText = QStringLiteral("Filename selected: ") + fileName;
    // Panel text from the caller, such as an outcome, overrides the state's own text.
    d.panelText = panelText.isEmpty() ? QString::fromLatin1(row.panelText) : panelText;
    // When the row has no status text, statusText stays empty, which the table marks as keeping
    // the label's current text.
    if (row.statusText)
        d.statusText = QString::fromLatin1(row.statusText);
    return d;
}

DownloadProcedure::DownloadProcedure(DownloadView& view, DownloadTimer& timer,
                                     clsDownload& download, clsFirmware& firmware)
    : m_view(view), m_timer(timer), m_download(download), m_firmware(firmware), m_steps(view),
      m_seq(m_steps, QStringLiteral("frmDownload")), m_comms(services().tpdrPort) {
    // The timer drives Tick; the destructor clears this callback before the object goes away.
    m_timer.Tick = [this] { Tick(); };
    // The download holds its link for the raw access of the record loop; its waits report
    // and cancel through the sequence like every other exchange.
    m_comms.PercentDone = [this](float percent, bool& cancel) { OnPercentDone(percent, cancel); };
    m_comms.CancelRequested = [this] { return m_seq.CancelRequested(); };
}

DownloadProcedure::~DownloadProcedure() {
    // The timer is stopped and its callback dropped, so no tick can reach a destroyed procedure.
    m_timer.Stop();
    m_timer.Tick = nullptr;
}

void DownloadProcedure::BeginRecord() {
    // Only one record is open at a time: a record already opened by Start is kept when RunDownload
    // begins.
    if (m_record)
        return;
    m_record = std::make_unique<Operation>(QStringLiteral("download"));
    m_linesSent = 0;
    m_bytesSent = 0;
    QJsonObject& d = m_record->details();
    // Uses the path already stored in the download, or else the dialog's file name.
    const QString path = m_download.HexPathAndFile().isEmpty() ? m_dialogFileName.trimmed()
                                                               : m_download.HexPathAndFile();
    d["file"] = FileNameFromPath(path);
    d["path"] = path;
    // The unit's firmware as recorded before the download, for the summary.
    d["firmwareBefore"] = recording::Unit().firmware;
}

void DownloadProcedure::EndRecord(const QString& outcome) {
    if (!m_record)
        return;
    QJsonObject& d = m_record->details();
    d["linesSent"] = m_linesSent;
    d["bytesSent"] = m_bytesSent;
    const QString before = d.value("firmwareBefore").toString();
    // The procedure does not read the unit again after its download: the next Get Status does.
    QString summary = (before.isEmpty() ? QStringLiteral("unknown") : before) +
                      QStringLiteral(" -> not read from ") + d.value("file").toString();
    summary += QStringLiteral(", %1 lines sent, %2").arg(m_linesSent).arg(outcome);
    m_record->setSummary(summary);
    m_record->finish(outcome);
    // After the reset every EndRecord does nothing until the next BeginRecord.
    m_record.reset();
}

QString DownloadProcedure::FileName() const {
    return FileNameFromPath(m_download.HexPathAndFile());
}

void DownloadProcedure::ApplyState(DownloadState state, const QString& panelText) {
    m_state = state;
    // Every state change redraws the whole window from the table, using the currently chosen file.
    m_view.ShowDisplay(DownloadDisplay::For(state, FileName(), panelText));
}

void DownloadProcedure::ClearPortBuffers() {
    m_comms.ClearBuffers();
}

void DownloadProcedure::OnPercentDone(float percent, bool& cancel) {
    m_seq.OnPercentDone(percent, cancel);
}

// ---- window events --------------------------------------------------------------------

void DownloadProcedure::Load() {
    // A fresh window starts with no timer running and the status blink off.
    m_timer.Stop();
    m_blink = false;
    m_seq.TrapThen(
        "Form_Load", [&] { m_view.SetListAllChecked(settings().DownloadListAll()); }, [] {});
    ApplyState(DownloadState::Dormant);
}

void DownloadProcedure::SetListAll(bool checked) {
    m_seq.TrapThen(
        "chkList", [&] { settings().setDownloadListAll(checked); }, [] {});
}

void DownloadProcedure::OpenFile() {
    m_seq.TrapThen(
        "mnuOpen",
        [&] {
            clsSettings& s = settings();
            FileDialogRequest request;
            request.title = QStringLiteral("Existing Hex Files");
            // The console takes any Intel HEX file; the dialog offers the same.
            request.filter = QString::fromLatin1(DownloadText::FileFilter);
            request.initialDir = s.HexDownloadPath().isEmpty() ? s.AppPath() : s.HexDownloadPath();
            request.initialName = m_dialogFileName;
            // Without a prompter the path stays empty and nothing is chosen.
            const QString path = prompter() ? prompter()->openFileName(request) : QString();
            // A cancelled dialog leaves the choice as it was.
            if (path.isEmpty())
                return;
            m_dialogFileName = path;
            ChooseFile(path);
            // Redraws Dormant so that the new file name and Start's enablement appear; this
            // happens even if ChooseFile refused the file.
            ApplyState(DownloadState::Dormant);
        },
        [] {});
}

bool DownloadProcedure::ChooseFile(const QString& path) {
    const QString trimmed = path.trimmed();
    const QFileInfo info(trimmed);
    // Empty names, folders and missing files are refused with a message to the operator.
    if (trimmed.isEmpty() || !info.isFile()) {
        tell(QStringLiteral("Invalid filename"), QStringLiteral("File not found"));
        return false;
    }
    const QString full = QDir::toNativeSeparators(info.absoluteFilePath());
    // The native absolute path is stored, and its folder becomes the next dialog's starting
    // folder.
    m_download.setHexPathAndFile(full);
    settings().setHexDownloadPath(folderOf(full));
    return true;
}

bool DownloadProcedure::VerifyFile() {
    Log(QStringLiteral("Verifying file to download..."));
    // Checks the dialog's name again, since the file may have gone since it was chosen. On
    // refusal, both ChooseFile's message and this one are shown.
    if (!ChooseFile(m_dialogFileName)) {
        tell(QStringLiteral("Invalid filename"),
             QStringLiteral("Hex File to download invalid or not found"));
        ApplyState(DownloadState::Dormant);
        Log(QStringLiteral("File invalid or not found"));
        return false;
    }
    // The line at fault and why, so that a bad checksum and a file of garbage read differently.
    QString why;
    // VerifyFile reports lines through the callback, and only the last one reported is kept in
    // why.
    if (m_download.VerifyFile([&](const QString& line) { why = line; }).valid) {
        Log(QStringLiteral("File OK"));
        return true;
    }
    tell(QStringLiteral("Invalid file"),
         QStringLiteral("Hex File to download does not verify correctly") +
             (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    ApplyState(DownloadState::Dormant);
    Log(QStringLiteral("File does not verify correctly") +
        (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    return false;
}

// ---- firmware check -------------------------------------------------------------------

Result DownloadProcedure::ReadFirmware(int16_t intNumOfRxBytes) {
    // intNumOfRxBytes is the reply length the encoded command expects.
    const Encoded command = m_firmware.ReadEncode(intNumOfRxBytes);
    const StepReply reply = m_seq.SendNow(m_firmware, command);
    Result result = reply.code;
    if (reply.ok())
        result = m_seq.Decoded(m_firmware, m_firmware.ReadDecode(reply.bytes, command.replyLength));
    // Any failure leaves a known state, version 0 and caption "Unrecognised", which CheckFirmware
    // then refuses without the not-supported notice.
    if (result != Result::Ok) {
        m_firmware.setFWVersion(0);
        m_firmware.setCaption(QStringLiteral("Unrecognised"));
        return result;
    }
    // A read that returns version 0 still counts as Ok, but the operator is warned.
    if (m_firmware.FWVersion() == 0)
        tell(QStringLiteral("Firmware Version"),
             QStringLiteral("Invalid Firmware Version returned."));
    return Result::Ok;
}

bool DownloadProcedure::CheckFirmware() {
    bool ok = false;
    m_seq.TrapThen(
        "CheckFirmware",
        [&] {
            Delay(settings().DelayBetweenCmds());
            ReadFirmware(9);
            // When the first read returns PendingCode, the firmware is read once more, expecting
            // 10 reply bytes, and that read decides.
            if (m_firmware.FWVersion() == clsFirmware::PendingCode) {
                Delay(settings().DelayBetweenCmds());
                ReadFirmware(10);
            }
            const int16_t code = m_firmware.FWVersion();
            ok = m_download.EnableOK(code);
            // Version 0 fails without the not-supported notice; any other version that EnableOK
            // rejects shows the notice.
            if (!ok && code != 0)
                ShowNotSupported();
        },
        [&] { ok = false; });
    return ok;
}

// ---- start ----------------------------------------------------------------------------

void DownloadProcedure::Start() {
    m_seq.TrapThen(
        "cmdStart", [&] { StartSteps(); },
        [&] {
            m_timer.Stop();
            ApplyState(DownloadState::Dormant);
            EndRecord(recording::OutcomeOf(Result::FaultReported));
        });
}

void DownloadProcedure::StartSteps() {
    // Without a file there is nothing to download: the transponder is not even asked.
    if (m_dialogFileName.trimmed().isEmpty()) {
        tell(QStringLiteral("Invalid filename"), QString::fromLatin1(DownloadText::ChooseFirst));
        ApplyState(DownloadState::Dormant);
        return;
    }
    // Any record left from an earlier attempt is discarded before a new one opens, so each Start
    // records afresh.
    m_record.reset();
    BeginRecord();
    m_seq.ClearCancel();
    m_view.ClearList();
    m_view.ShowTrace(QString());
    Log(QStringLiteral("Checking Firmware"));
    ApplyState(DownloadState::Initialising);

    if (!CheckFirmware()) {
        Log(QStringLiteral("Invalid Firmware"));
        Log(QString::fromLatin1(DownloadText::DownloadAborted));
        ApplyState(DownloadState::Dormant);
        ClearPortBuffers();
        EndRecord(QStringLiteral("invalid firmware"));
        return;
    }
    Log(QStringLiteral("Firmware OK"));
    if (!VerifyFile()) {
        EndRecord(QStringLiteral("file refused"));
        return;
    }

    m_downloadStarted = true;
    Log(QStringLiteral("Priming the Transponder..."));
    const Encoded command = m_download.DownloadEncode();
    m_view.ShowTrace(m_download.StatusBarText());
    // After a one-second pause the port buffers are emptied, so old input is not read as the prime
    // reply.
    Delay(1.0f);
    ClearPortBuffers();
    const float wait = settings().TpdrTelemWait();
    const int16_t outcome =
        code(m_comms.SendAndReceive(command, wait, ExchangeOptions{.addExtraDelay = true}));
    // Shared exit for both prime failures: clears the trace, logs the abort, returns to Dormant
    // and closes the record as "not primed".
    auto abandon = [&] {
        m_view.ShowTrace(QString());
        Log(QString::fromLatin1(DownloadText::DownloadAborted));
        ApplyState(DownloadState::Dormant);
        ClearPortBuffers();
        EndRecord(QStringLiteral("not primed"));
    };
    if (outcome != 0) {
        abandon();
        return;
    }
    if (!m_download.DownloadDecodeOK(m_comms.TpdrReply())) {
        m_view.ShowTrace(m_download.StatusBarText());
        tell(QStringLiteral("Invalid Reply"), QStringLiteral("Invalid reply to Download command"));
        abandon();
        return;
    }
    ClearPortBuffers();
    m_view.ShowTrace(m_download.StatusBarText());
    Log(QStringLiteral("Waiting for Transponder memory to erase..."));
    Delay(1.0f);
    // In Erasing, the timer waits through Tick for the unit's ready announcement once its memory
    // is erased.
    ApplyState(DownloadState::Erasing);
    m_view.SetCommandProgress(0.0);
    ClearPortBuffers();
    m_timer.Start();
}

// ---- listen and the timer -------------------------------------------------------------

void DownloadProcedure::Listen() {
    m_seq.TrapThen(
        "cmdListen",
        [&] {
            const QString text =
                QStringLiteral("The PC is about to listen for a Transponder message to request a "
                               "memory download.\n\n"
                               "Please note that if a filename is selected, then that file will "
                               "automatically begin downloading\n"
                               "when the Transponder message is detected.\n\n"
                               "If a filename is not displayed, then the PC will just listen.\n\n"
                               "Continue?");
            // Without a prompter, or with any answer but Yes, nothing starts.
            if (!prompter() ||
                prompter()->message(QStringLiteral("Listening for Transponder message"), text,
                                    MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
                return;
            m_seq.ClearCancel();
            m_view.ClearList();
            Log(QStringLiteral("Listening for a Transponder message to request a download..."));
            ApplyState(DownloadState::Listening);
            m_view.SetCommandProgress(0.0);
            ClearPortBuffers();
            // Unlike Start, there is no firmware check, no priming and no record here; RunDownload
            // opens the record if the announcement arrives.
            m_timer.Start();
        },
        [&] {
            m_timer.Stop();
            ApplyState(DownloadState::Dormant);
        });
}

void DownloadProcedure::Tick() {
    m_seq.TrapThen(
        "tmrDownload",
        [&] {
            // Abort is polled on each tick. After a Listen no record is open, so EndRecord then
            // writes nothing.
            if (m_seq.CancelRequested()) {
                m_timer.Stop();
                ApplyState(DownloadState::Dormant);
                Log(QString::fromLatin1(DownloadText::OperatorAborted));
                EndRecord(recording::OutcomeOf(Result::Cancelled));
                return;
            }
            // The status label toggles on every tick, which makes it blink.
            m_blink = !m_blink;
            m_view.SetStatusVisible(m_blink);
            const QByteArray ready = m_download.ReadyForDownload().toLatin1();
            // Waits until at least the announcement's length has arrived.
            if (m_comms.InputCount() < ready.size())
                return;
            // Anything but the announcement alone is line noise and is dropped.
            if (m_comms.InputData() != ready)
                return;
            Log(QStringLiteral("Transponder message received requesting to begin download"));
            // RunDownload stops the timer first, so no later tick starts a second download.
            RunDownload();
        },
        // A port that fails on every tick would report on every tick: stop waiting.
        [&] {
            m_timer.Stop();
            ApplyState(DownloadState::Dormant);
            EndRecord(recording::OutcomeOf(Result::FaultReported));
        });
}

// ---- the download ---------------------------------------------------------------------

void DownloadProcedure::RunDownload() {
    m_timer.Stop();
    // Tells AbandonDownload whether the unit must be sent the abort byte.
    m_recordsSent = false;
    // A download the unit asked for while listening starts its record here.
    BeginRecord();
    m_seq.TrapThen(
        "DownloadErrorHandler",
        [&] {
            if (!VerifyFile()) {
                EndRecord(QStringLiteral("file refused"));
                return;
            }
            // Opens the transponder port with mode 1 before any record goes out; a nonzero result
            // means it did not open.
            if (OpenTpdrCommPort(1) != 0) {
                // The operator has been told why the port would not open.
                Log(QString::fromLatin1(DownloadText::DownloadAborted));
                ApplyState(DownloadState::Dormant, QString::fromLatin1(DownloadText::Unsuccessful));
                EndRecord(recording::OutcomeOf(Result::LinkFaultReported));
                return;
            }
            const clsSettings& s = settings();
            m_view.ShowTrace(QString());
            Log(QStringLiteral("Wait upto ") + AddLeadingZero(QString::number(s.DownloadWait())) +
                QStringLiteral(" sec for a Data Record Checksum reply"));
            Log(QStringLiteral("Retry upto ") + QString::number(s.RecordAttempts()) +
                QStringLiteral(" times for a valid Data Record Checksum reply"));
            Log(QStringLiteral("Delay between successive Data Record transmissions = ") +
                clsDownload::RecordDelayName(s.RecordDelay()));
            Log(QStringLiteral("Downloading now..."));
            ApplyState(DownloadState::Downloading);

            Delay(0.5f);
            QFile file;
            // The size limit MaxFileBytes is passed to the open. Any refusal is thrown, and the
            // fallback runs AbandonDownload.
            const FileOutcome opened =
                OutsideFile::Open(file, m_download.HexPathAndFile(), clsDownload::MaxFileBytes);
            if (!opened.ok())
                throw AppError(opened.number, opened.description);
            // The digest of the bytes this download reads, which are the bytes it sends.
            if (m_record) {
                QCryptographicHash digest(QCryptographicHash::Sha256);
                // Reads the whole file for the digest, then seeks back so that SendFile starts at
                // the first line. This is skipped when no record is open.
                digest.addData(&file);
                m_record->details()["sha256"] = QString::fromLatin1(digest.result().toHex());
                file.seek(0);
            }
            SendFile(file);
        },
        [&] { AbandonDownload(); });
}

void DownloadProcedure::SendFile(QIODevice& file) {
    const clsSettings& s = settings();
    // total is the download's record count; progress, the time estimate and the skipped
    // next-to-last line all depend on it.
    const int32_t total = m_download.NumOfRecords();
    const int16_t attempts = s.RecordAttempts();
    bool startReached = false;
    Clock* clock = services().clock;
    // With no clock, no time estimate is shown.
    const double started = clock ? clock->preciseSecondsSinceMidnight() : 0.0;
    HexLineReader reader(file);
    HexLineReader::Line line;
    // n counts every line read, sent or not, starting at 1.
    for (int32_t n = 1;; ++n) {
        // The file was verified a moment ago; running out before its end-of-file record
        // means it changed underneath us.
        if (!reader.next(line)) {
            if (reader.failed())
                throw AppError(ErrNo::DeviceIOError, QStringLiteral("Device I/O error"));
            throw AppError(ErrNo::InputPastEndOfFile, QStringLiteral("Input past end of file"));
        }
        const QString record = m_download.FormatRecord(line.text);
        const int16_t type = m_download.GetRecordType(record);
        // Once a record at the start address is seen, it and every later record may be sent.
        if (m_download.GetAddress(record) == m_download.StartAddress())
            startReached = true;
        const bool endOfFile = type == clsDownload::EndOfFileRecord;
        // Records below the start address belong to the loader and the next-to-last line is
        // never sent; the end-of-file record always is, or the transponder would wait on.
        const bool send =
            endOfFile ||
            (startReached && type != clsDownload::ExtLinearAddressRecord && n != total - 1);

        StopReason reason = StopReason::None;
        if (send) {
            const QByteArray ack = m_download.RecordAcknowledgement(record);
            // Each pass sends once. RecordError stops at once, and a reply without the
            // acknowledgement retries until attempts run out. Cancel is checked after every pass,
            // so even an acknowledged record can end the download as aborted.
            for (int attempt = 1;; ++attempt) {
                QByteArray reply;
                const RecordResult result = SendRecord(record, n, attempt, endOfFile, reply);
                if (result == RecordResult::RecordError) {
                    reason = StopReason::RecordError;
                    break;
                }
                // A record counts as acknowledged when a reply came back and contains the
                // acknowledgement bytes anywhere in it.
                const bool acknowledged = result == RecordResult::Reply && reply.contains(ack);
                // With attempts at 3, the first two tries may fail and retry, and a failed third
                // stops the download. With attempts at 0 or 1 there is a single try.
                if (!acknowledged && attempt + 1 > attempts) {
                    reason = StopReason::InvalidChecksum;
                    break;
                }
                processEvents();
                if (m_seq.CancelRequested()) {
                    reason = StopReason::OperatorAborted;
                    break;
                }
                if (acknowledged)
                    break;
            }
        }

        const double fraction = total > 0 ? static_cast<double>(n) / total : 1.0;
        m_view.SetRecordsProgress(fraction);
        QString percent = QString::number(static_cast<int>(std::nearbyint(fraction * 100.0))) +
                          QStringLiteral("% complete");
        // What is left, while the download goes on.
        if (clock && reason == StopReason::None && !endOfFile)
            percent += TimeLeftText(ElapsedSince(*clock, started), n, total);
        m_view.ShowPercent(percent);

        // A stop is handled after the progress is drawn, so the window shows where the download
        // stopped.
        if (reason != StopReason::None) {
            file.close();
            FinishFailed(reason);
            return;
        }
        if (endOfFile) {
            file.close();
            FinishComplete();
            return;
        }
    }
}

DownloadProcedure::RecordResult DownloadProcedure::SendRecord(const QString& record, int32_t n,
                                                              int attempt, bool endOfFile,
                                                              QByteArray& reply) {
    RecordResult result = RecordResult::RecordError;
    m_seq.TrapThen(
        "SendRecordErrorHandler",
        [&] {
            const clsSettings& s = settings();
            // The configured delay comes before every send, retries included.
            const float pause = clsDownload::RecordDelaySeconds(s.RecordDelay());
            if (pause > 0.0f)
                Delay(pause);
            // Retries are always logged; first attempts are logged only when listing everything is
            // on.
            if (attempt > 1)
                Log(kIndent + QStringLiteral("Retry %1. Sending   ").arg(attempt - 1) + record);
            else if (s.DownloadListAll())
                Log(QStringLiteral("Sending Record %1   ").arg(n) + record);

            const Encoded command = m_download.RecordEncode(record);
            ClearPortBuffers();
            const float wait = static_cast<float>(s.DownloadWait());
            // A cancelled exchange keeps the link's previous reply; this record's reply starts
            // empty so the log never shows the last record's acknowledgement as this one's.
            m_comms.setTpdrReply(QByteArray());
            // Set before the exchange, so a fault inside it still makes AbandonDownload send the
            // abort byte.
            m_recordsSent = true;
            // Only first attempts count toward lines and bytes sent, so retries do not inflate the
            // record.
            if (attempt == 1) {
                ++m_linesSent;
                m_bytesSent += command.frame.size();
            }
            // The link shows no error here because the retries decide. Only the end-of-file record
            // gets the extra delay and the wait after flushing.
            const int16_t outcome =
                code(m_comms.SendAndReceive(command, wait,
                                            ExchangeOptions{.displayErrMsg = false,
                                                            .addExtraDelay = endOfFile,
                                                            .waitAfterFlushing = endOfFile}));
            reply = m_comms.TpdrReply();
            const QString hex = StringToHexText(reply);
            ClearPortBuffers();
            // A failed exchange is logged with what came back and returns NoReply, which the
            // caller retries like a missing acknowledgement.
            if (outcome != 0) {
                Log(kIndent + QStringLiteral("Number of returned bytes = %1").arg(reply.size()));
                Log(kIndent + (reply.isEmpty() ? QStringLiteral("No reply from Transponder")
                                               : QStringLiteral("Invalid reply: ") + hex));
                result = RecordResult::NoReply;
                return;
            }
            if (s.DownloadListAll())
                Log(kIndent + QStringLiteral("Checksum Reply: ") + hex);
            m_view.ShowTrace(hex);
            result = RecordResult::Reply;
        },
        [&] {
            // A thrown fault ends the record's attempts at once.
            Log(kIndent + QStringLiteral("Error in code"));
            m_view.ShowTrace(QString());
            result = RecordResult::RecordError;
        });
    return result;
}

void DownloadProcedure::FinishFailed(StopReason reason) {
    // The abort byte goes out for every stop reason and is echoed to the trace window when it is
    // open.
    const QByteArray abortByte(1, clsDownload::AbortByte);
    m_comms.OutputData(abortByte);
    if (IOListActive && services().trace)
        services().trace->IO_Command(QString::fromLatin1(abortByte));
    switch (reason) {
    case StopReason::RecordError:
        Log(QStringLiteral("PC software error"));
        break;
    case StopReason::InvalidChecksum:
        Log(QString::fromLatin1(DownloadText::MaxAttempts));
        break;
    case StopReason::OperatorAborted:
        Log(QStringLiteral("Operator stopped download"));
        break;
    case StopReason::None:
        break;
    }
    Log(QString::fromLatin1(DownloadText::DownloadAborted));
    ApplyState(DownloadState::Dormant, QString::fromLatin1(DownloadText::Unsuccessful));
    m_view.SetStatusText(QStringLiteral("Download unsuccessful"));
    m_view.SetStatusVisible(true);
    // The record's outcome follows the reason; a record error is closed as a reported fault.
    switch (reason) {
    case StopReason::OperatorAborted:
        EndRecord(recording::OutcomeOf(Result::Cancelled));
        break;
    case StopReason::InvalidChecksum:
        EndRecord(QStringLiteral("max attempts exceeded"));
        break;
    default:
        EndRecord(recording::OutcomeOf(Result::FaultReported));
        break;
    }
}

void DownloadProcedure::FinishComplete() {
    Log(QString::fromLatin1(DownloadText::Complete));
    ApplyState(DownloadState::Dormant, QString::fromLatin1(DownloadText::Complete));
    m_view.SetStatusText(QStringLiteral("Download complete"));
    m_view.SetStatusVisible(true);
    // The unit restarts on its new firmware; what it is is known again at the next Get Status.
    EndRecord(recording::OutcomeOf(Result::Ok));
}

void DownloadProcedure::AbandonDownload() {
    // Once records have gone out the transponder is told the download is over.
    if (m_recordsSent) {
        try {
            m_comms.OutputData(QByteArray(1, clsDownload::AbortByte));
        } catch (const AppError&) {
            // The port fault has just been reported; there is nothing more to tell.
        }
    }
    Log(QString::fromLatin1(DownloadText::DownloadAborted));
    ApplyState(DownloadState::Dormant, QString::fromLatin1(DownloadText::Unsuccessful));
    m_view.SetStatusText(QStringLiteral("Download unsuccessful"));
    m_view.SetStatusVisible(true);
    EndRecord(recording::OutcomeOf(Result::FaultReported));
}
