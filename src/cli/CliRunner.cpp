/*
 * Runs one console command from its command line to its printed report. RunCli parses the
 * arguments, answers an unusable line or --help, and otherwise builds a ProgramSession and a Run.
 * Run::Execute calls StartUp, which maps ports, may start the simulator, sets up trace, the
 * MainSequence and the Ctrl-C handler. It then serves the records-only commands directly, or loads
 * the settings, checks the transponder port, starts the unit records and dispatches the command by
 * name. Each task registers its Cancel in m_cancelTask (the download in m_download) while it runs.
 * The exit code is the worst of the prompter's messages and the report's code, replaced by a
 * RunStopped code or by an interrupt; Finish prints the report.
 */
#include "cli/CliRunner.h"

#include "app/ProgramSession.h"
#include "records/Recording.h"
#include "records/RecordsLocation.h"
#include "records/UnitRecords.h"

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/ConsoleBattLife.h"
#include "cli/ConsoleCalibrate.h"
#include "cli/ConsoleCertificate.h"
#include "cli/ConsoleChanTest.h"
#include "cli/ConsoleCommand.h"
#include "cli/ConsoleConfig.h"
#include "cli/ConsoleDepth.h"
#include "cli/ConsoleDownload.h"
#include "cli/ConsoleGeneral.h"
#include "cli/ConsoleHistory.h"
#include "cli/ConsoleMainView.h"
#include "cli/ConsoleMultiTAT.h"
#include "cli/ConsolePing.h"
#include "cli/ConsolePlan.h"
#include "cli/ConsolePrompter.h"
#include "cli/ConsoleRange.h"
#include "cli/ConsoleRelease.h"
#include "cli/ConsoleSettingsFields.h"
#include "cli/ConsoleTankTest.h"
#include "cli/ConsoleTimedRelease.h"
#include "cli/ConsoleTrace.h"
#include "cli/EngineeringAccess.h"
#include "cli/ExitCode.h"
#include "cli/FieldApplication.h"
#include "cli/Interrupts.h"
#include "cli/PasswordReader.h"
#include "cli/SetFields.h"
#include "config/FileHandler.h"
#include "config/PortMap.h"
#include "config/RegFileStore.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/SafeFile.h"
#include "core/Services.h"
#include "download/clsDownload.h"
#include "link/LinkProcs.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <cstdio>
#include <functional>
#include <termios.h>
#include <unistd.h>

namespace {

// Local 8-bit text, flushed at once so it is not held back behind the other stream.
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// How long the console waits for "Downl" after the download command, unless --timeout says.
constexpr double kEraseWaitSeconds = 120.0;

// "COM1 (/dev/ttyUSB0)", or "Not Used".
QString PortDescription(int32_t number) {
    // Port number 0 means the settings give no port.
    if (number == 0)
        return QStringLiteral("Not Used");
    // The device name is whatever PortMap holds for that number.
    return QStringLiteral("COM%1 (%2)").arg(number).arg(PortMap::instance().deviceFor(number));
}

// Commands that drive the Tonebox as well as the transponder.
bool UsesTonebox(const QString& command) {
    // Only these two commands list the Tonebox port, in the port note and in the report's ports.
    return command == QLatin1String("chantest") || command == QLatin1String("run-plan");
}

// One command's state for the whole run; not copyable, because it registers its prompter as the
// current one and clears it on destruction.
class Run {
public:
    Run(const CliOptions& options, ProgramSession& session)
        : m_options(options), m_session(session), m_settings(session.settings()),
          m_view(m_progress) {
        // The prompter shares the progress line and takes the --answer given for questions, if
        // any.
        m_prompter.setProgress(&m_progress);
        m_prompter.setAnswer(options.answer);
        m_report.command = CommandTitle(options.command, options.arguments);
        // Time is taken at construction, so the duration includes start-up and settings loading.
        m_report.startedAt = QDateTime::currentDateTimeUtc();
        m_clock.start();
        m_prompter.setCommandTitle(m_report.command);
        ConsolePrompter::SetCurrent(&m_prompter);
    }
    ~Run() { ConsolePrompter::SetCurrent(nullptr); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    int Execute();

private:
    bool StartUp(QString* error);
    void RunCommand();
    // Reads the status the sequence left, so it belongs after a sequence command.
    void ReportFields(const QList<const FieldRow*>& rows, bool withFirmwareCode) {
        ::ReportFields(m_report, m_sequence->Report(), rows, withFirmwareCode);
    }
    void Status();
    void Initialise();
    void Get();
    void Voltage();
    void Set();
    void ReportNavigation(const char* key) {
        const StatusReport& status = m_sequence->Report();
        ::ReportNavigation(m_report, status.navigation, status.navigationRead, key);
    }
    void Download();
    void General() {
        ConsoleGeneral general(*m_sequence, m_objects, m_progress);
        // The lambda refers to the local task; resetting it after Run keeps Ctrl-C from reaching
        // the task once it is gone.
        m_cancelTask = [&general] { general.Cancel(); };
        general.Run(m_options.arguments, m_report);
        m_cancelTask = nullptr;
    }
    void MultiTAT() {
        ConsoleMultiTAT multiTAT(m_objects, m_progress);
        m_cancelTask = [&multiTAT] { multiTAT.Cancel(); };
        multiTAT.Run(m_options.arguments, m_report);
        m_cancelTask = nullptr;
    }
    void Depth() {
        ConsoleDepth depth(m_objects, m_progress, m_options.passwordFile);
        m_cancelTask = [&depth] { depth.Cancel(); };
        depth.Run(m_options.arguments, m_report);
        m_cancelTask = nullptr;
    }
    void Config() {
        ConsoleConfig::Options options;
        options.groups = m_options.configGroups;
        options.dryRun = m_options.dryRun;
        options.passwordFile = m_options.passwordFile;
        ConsoleConfig config(*m_sequence, m_view, m_objects, m_progress, options);
        m_cancelTask = [&config] { config.Cancel(); };
        config.Run(m_options.arguments, m_report);
        m_cancelTask = nullptr;
    }
    void Release() {
        ConsoleRelease release(m_objects, m_progress);
        m_cancelTask = [&release] { release.Cancel(); };
        release.Run(m_options.arguments, m_options.confirm, m_report);
        m_cancelTask = nullptr;
    }
    void TimedRelease() {
        ConsoleTimedRelease timed(m_objects, m_progress);
        m_cancelTask = [&timed] { timed.Cancel(); };
        timed.Run(m_options.arguments, m_report);
        m_cancelTask = nullptr;
    }
    // The settings of the Tonebox parameters and transceiver windows, for this run only.
    void SettingsGroupCommand() {
        // Every command other than "tonebox" that reaches here, which in the dispatcher is only
        // "transceiver", takes the transceiver group.
        const bool tonebox = m_options.command == QLatin1String("tonebox");
        RunSettingsGroup(tonebox ? ToneboxGroup() : TransceiverGroup(), m_options.arguments,
                         m_settings, m_report);
    }
    void BatteryLife() {
        ConsoleBattLife life(m_objects, m_progress);
        m_cancelTask = [&life] { life.Cancel(); };
        life.Run(m_report);
        m_cancelTask = nullptr;
    }
    // The engineering commands, behind the access word.
    void Engineering() {
        // A refused access word ends the command with a validation code before any tool is made.
        if (!CheckEngineeringAccess(m_options.accessFile, m_settings)) {
            m_report.commandCode = ExitCode::Validation;
            return;
        }
        const QString& c = m_options.command;
        if (c == QLatin1String("calibrate")) {
            ConsoleCalibrate calibrate(m_progress, m_options.passwordFile,
                                       m_options.positionsReady);
            m_cancelTask = [&calibrate] { calibrate.Cancel(); };
            calibrate.Run(m_report);
        } else if (c == QLatin1String("calcheck")) {
            ConsoleCalCheck check(m_progress);
            m_cancelTask = [&check] { check.Cancel(); };
            check.Run(m_report);
        } else {
            ConsoleTankTest tank(m_objects, m_progress);
            m_cancelTask = [&tank] { tank.Cancel(); };
            tank.Run(m_options.arguments, m_report);
        }
        m_cancelTask = nullptr;
    }
    // The transceiver: range and remote commands through the unit on the bench.
    void Range() {
        ConsoleRange range(m_objects, m_progress);
        m_cancelTask = [&range] { range.Cancel(); };
        range.Run(m_options.tcvrChannel, m_options.rangeCount, m_options.csvPath, m_report);
        m_cancelTask = nullptr;
    }
    void RunPlan() {
        // A download inside the plan is allowed only when a password file is given, is read, and
        // its content matches the stored hash.
        bool downloadAllowed = false;
        if (!m_options.passwordFile.isEmpty()) {
            const std::optional<QString> password = ReadDownloadPassword(m_options.passwordFile);
            downloadAllowed =
                password && IsDownloadPassword(*password, m_settings.DownloadPasswordHash());
        }
        // The fifth argument is true in text mode and false with --json.
        ConsolePlan plan(*m_sequence, m_view, m_objects, m_progress, !m_options.json,
                         downloadAllowed);
        m_cancelTask = [&plan] { plan.Cancel(); };
        // The guard clears the cancel hook even when plan.Run throws, and before the certificate
        // step.
        const auto forget = qScopeGuard([this] { m_cancelTask = nullptr; });
        plan.Run(m_options.arguments.value(0), m_report);
        if (!m_options.pdfPath.isEmpty())
            PlanCertificate();
    }
    // run-plan --pdf: the certificate of the unit the plan identified, from its records with
    // this run's plan among them.
    void PlanCertificate() {
        // The serial is whatever the recording layer holds for the unit after the plan.
        const QString serial = recording::Unit().serialNumber.trimmed();
        if (serial.isEmpty()) {
            ConsoleError(QStringLiteral("run-plan: no certificate: the plan identified no "
                                        "serial number."));
            m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::Validation);
            return;
        }
        // Flushing first puts this run's events into the database the certificate reads.
        if (UnitRecords* records = m_session.records())
            records->flush();
        // A separate report keeps the certificate's values and members out of this run's; only its
        // text lines are joined, and only on success.
        Report certificate;
        const ExitCode code =
            RunConsoleCertificate({RecordsText(), serial, m_options.pdfPath}, certificate);
        m_report.commandCode = WorseOf(m_report.commandCode, code);
        if (code == ExitCode::Success) {
            m_report.json["certificate"] = m_options.pdfPath;
            m_report.text << certificate.text;
        }
    }
    void RemoteCommand() {
        ConsoleCommand command(m_objects, m_progress);
        m_cancelTask = [&command] { command.Cancel(); };
        command.Run(m_options.arguments.value(0), m_options.address, m_options.icf,
                    m_options.confirm, m_report);
        m_cancelTask = nullptr;
    }
    // The unit records need no port: only the settings file's [RECORDS], when there is one.
    // Where the records are: --records, else the settings' [RECORDS] Database.
    QString RecordsText() const {
        // --records wins; the settings' Database is used only when it is empty.
        return m_options.recordsUrl.isEmpty() ? m_settings.RecordsDatabase() : m_options.recordsUrl;
    }
    // The commands that read the records only: the settings file is read for its [RECORDS]
    // alone, when there is one.
    QString RecordsDatabase() {
        // The settings are read only when the INI file is in the settings folder; otherwise only
        // --records or the settings' default remain.
        const QDir folder(m_options.startup.settingsDir);
        if (QFileInfo(folder.filePath(QStringLiteral("VUZedurivez.INI"))).isFile()) {
            m_settings.setAppPath(QDir::cleanPath(folder.path()));
            ReadINIParams(m_settings);
        }
        return RecordsText();
    }
    ExitCode History() {
        HistoryRequest request;
        request.database = RecordsDatabase();
        // The serial is the optional first argument, empty when none is given.
        request.serialNumber = m_options.arguments.value(0);
        request.since = m_options.historySince;
        request.kinds = m_options.historyKinds;
        request.csv = m_options.historyCsv;
        return RunConsoleHistory(request, m_report);
    }
    ExitCode Certificate() {
        return RunConsoleCertificate(
            {RecordsDatabase(), m_options.arguments.value(0), m_options.pdfPath}, m_report);
    }
    bool ReadsRecordsOnly() const {
        return m_options.command == QLatin1String("history") ||
               m_options.command == QLatin1String("certificate");
    }
    // The unit records of this run. A location that cannot be used is said once; the
    // command still runs (its events reach nothing but this run's output).
    void StartRecords() {
        // The operator name is set only when --operator gives one.
        if (!m_options.operatorName.isEmpty())
            SetOperatorName(m_options.operatorName);
        QStringList ports;
        // Each used port is recorded as "COM3 (device)".
        for (const PortUse& port : PortsUsed())
            ports << QStringLiteral("COM%1 (%2)").arg(port.number).arg(port.device);
        recording::SetPorts(ports);
        const QString text = RecordsText();
        RecordsLocation location;
        QString error;
        // A location that does not parse and a session that cannot start both give the same single
        // note with its error; the run goes on.
        if (!RecordsLocation::Parse(text, &location, &error) ||
            !m_session.startRecords(location, &error))
            ConsoleNote(QStringLiteral("The unit records are not kept: ") + error);
    }
    void Finish(ExitCode code) {
        // The progress line is cleared first so it does not run into the report.
        m_progress.Clear();
        if (UnitRecords* records = m_session.records()) {
            // What the database could not take waits on disk for the next run: say so once.
            const RecordsState state = records->flush();
            if (!state.error.isEmpty())
                ConsoleNote(state.text());
        }
        if (m_trace)
            m_trace->Flush();
        m_report.durationMs = m_clock.elapsed();
        // Port numbers come from the settings, so they are listed only when those loaded.
        if (m_settingsLoaded)
            m_report.ports = PortsUsed();
        // history and certificate name the unit they were asked about; no unit was on the line.
        if (!ReadsRecordsOnly())
            m_report.unit = Identified();
        PrintReport(m_report, code, m_prompter.messages(), m_options.json);
    }
    QList<PortUse> PortsUsed() const {
        QList<PortUse> ports;
        auto add = [&ports](const char* role, int32_t number) {
            // Ports with number 0 are left out.
            if (number != 0)
                ports << PortUse{QLatin1String(role), number,
                                 PortMap::instance().deviceFor(number)};
        };
        add("transponder", m_settings.TpdrComPort());
        if (UsesTonebox(m_options.command))
            add("tonebox", m_settings.ToneboxComPort());
        return ports;
    }
    // What the shared objects learnt of the unit during the run.
    UnitIdentity Identified() const {
        UnitIdentity unit;
        // The firmware caption is given only when a version was read, that is, one that is not
        // zero.
        if (m_objects.firmware.FWVersion() != 0)
            unit.firmware = m_objects.firmware.Caption();
        unit.typeNumber = m_objects.genStatus.TypeNumber();
        unit.serialNumber = m_objects.genStatus.SerialNumber();
        return unit;
    }

    const CliOptions& m_options;
    ProgramSession& m_session;
    clsSettings& m_settings;
    ConsoleProgress m_progress;
    ConsolePrompter m_prompter;
    ConsoleMainView m_view;
    ProgramObjects m_objects;
    std::unique_ptr<ConsoleTrace> m_trace;
    std::unique_ptr<MainSequence> m_sequence;
    // The download under way, for Ctrl-C to abort.
    DownloadProcedure* m_download = nullptr;
    // The task window's sequence under way, for Ctrl-C to cancel as its Cancel button would.
    std::function<void()> m_cancelTask;
    std::unique_ptr<Interrupts> m_interrupts;
    Report m_report;
    QElapsedTimer m_clock;
    // True only after the sequence loaded the settings; Finish lists ports only then.
    bool m_settingsLoaded = false;
};

bool Run::StartUp(QString* error) {
    // Stale saves are cleared from the settings folder and from the folder of the register file
    // store's default path.
    ProgramSession::removeStaleSaves(
        {m_options.startup.settingsDir, QFileInfo(RegFileStore::defaultFilePath()).absolutePath()});
    // Port mappings go in before the simulator starts and before any port is opened.
    for (const auto& [number, device] : m_options.startup.ports)
        m_session.mapPort(number, device);
    if (m_options.startup.simulate) {
        QString why;
        // A simulator that cannot start ends start-up; Execute reports it as a link failure.
        if (!m_session.startSimulator(&why, m_options.startup.simUnit)) {
            *error = "The bench simulator could not start: " + why;
            return false;
        }
        ConsoleNote(m_session.simulatorBanner());
    }
    // The prompter and the trace reach the session before the MainSequence is made.
    m_session.setPrompter(&m_prompter);
    if (m_options.trace) {
        m_trace = std::make_unique<ConsoleTrace>(&m_progress);
        m_session.setTrace(m_trace.get());
    }
    m_sequence = std::make_unique<MainSequence>(m_view, m_objects);
    // Ctrl-C cancels the sequence, then any task or download registered at that moment; the null
    // checks cover the times between commands.
    m_interrupts = std::make_unique<Interrupts>([this] {
        m_sequence->Cancel();
        if (m_cancelTask)
            m_cancelTask();
        if (m_download)
            m_download->Abort();
    });
    return true;
}

void Run::Status() {
    m_sequence->GetStatus();
    QList<const FieldRow*> rows;
    for (const FieldRow& row : kStatusFields)
        rows << &row;
    ReportFields(rows, true);
    ReportNavigation("navigation");
}

void Run::Get() {
    m_sequence->Get();
    ReportNavigation("navigation");
    if (!m_sequence->NavigationRead())
        m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::RejectedReply);
}

void Run::Voltage() {
    m_sequence->GetVoltage();
    ReportFields({&StatusRow(StatusField::Voltage)}, false);
}

void Run::Set() {
    const SetFieldsResult parsed = ParseSetFields(m_options.arguments);
    if (!parsed.error.isEmpty()) {
        ConsoleError(parsed.error);
        m_report.commandCode = ExitCode::Usage;
        return;
    }
    // Set works on what a read has just shown, as in the window.
    m_sequence->Get();
    // A failed read stops Set before any field is applied, reporting what navigation shows.
    if (!m_sequence->NavigationRead()) {
        ReportNavigation("navigation");
        m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::RejectedReply);
        return;
    }
    for (const SetField& field : parsed.fields) {
        // The first field that cannot be applied ends the command with a usage code; nothing has
        // been written by then.
        if (!ApplySetField(field, *m_sequence, m_view)) {
            m_report.commandCode = ExitCode::Usage;
            return;
        }
    }
    // cmdSet is not offered in the spanwave scheme; its values belong to the settings window.
    if (m_view.Navigation().scheme == 4) {
        ConsoleError(QStringLiteral("set: the spanwave scheme is set through the settings "
                                    "window, not by Set"));
        m_report.commandCode = ExitCode::Usage;
        return;
    }
    const bool written = m_sequence->SetNavParams();
    // The chosen entries are cleared whether or not anything was written.
    m_view.ClearChosenEntries();
    // "Nothing Written" only says the unit already holds every value asked for: for a script
    // that is the wanted end state, not a failure.
    const QList<ShownMessage>& shown = m_prompter.messages();
    // Unchanged only when nothing was written and the last message shown is titled "Nothing
    // Written"; with no message at all it is false.
    const bool unchanged =
        !written && !shown.isEmpty() && shown.last().title == QLatin1String("Nothing Written");
    m_report.json["written"] = written;
    m_report.json["unchanged"] = unchanged;
    m_report.text << (written     ? QStringLiteral("Written")
                      : unchanged ? QStringLiteral("Nothing written: the unit already holds "
                                                   "these values")
                                  : QStringLiteral("Not written"));
    ReportNavigation("navigation");
}

void Run::Initialise() {
    m_sequence->InitialiseCommand();
    const QStringList& status = m_view.StatusTexts();
    // The last status line, or empty text when there is none.
    const QString last = status.isEmpty() ? QString() : status.last();
    m_report.json["status"] = last;
    m_report.text << last;
}

void Run::Download() {
    clsDownload download;
    // The flag starts false and becomes true only when the file is read and its content matches
    // the stored hash.
    download.setPassword(false);
    const std::optional<QString> password = ReadDownloadPassword(m_options.passwordFile);
    if (password && IsDownloadPassword(*password, m_settings.DownloadPasswordHash()))
        download.setPassword(true);
    // With no valid password only a warning is shown and nothing is attempted; that message
    // decides the exit code.
    if (!download.Password()) {
        m_prompter.message(QString::fromLatin1(DownloadText::Caption),
                           QString::fromLatin1(DownloadText::InvalidPassword), MsgButtons::Ok,
                           MsgIcon::Warning);
        return;
    }

    ConsoleDownloadView view(m_progress);
    // In text mode each log line is printed as it arrives; JSON gets all of them under "log".
    if (!m_options.json)
        view.OnLine = [](const QString& line) { Print(stdout, line + QLatin1Char('\n')); };
    ConsoleDownloadTimer timer;
    bool started = false;
    bool complete = false;
    bool timedOut = false;
    {
        DownloadProcedure procedure(view, timer, download, m_objects.firmware);
        m_download = &procedure;
        const auto forget = qScopeGuard([this] { m_download = nullptr; });
        // A Ctrl-C that came before the procedure existed is passed on by aborting it at once.
        if (m_interrupts && m_interrupts->Interrupted())
            procedure.Abort();
        procedure.Load();
        procedure.ClearDownloadStarted();
        const QString file = m_options.arguments.value(0);
        procedure.SetDialogFileName(file);
        // When no file is chosen there is no wait, and the run goes straight to the results.
        if (procedure.ChooseFile(file)) {
            if (m_options.listen)
                procedure.Listen();
            else
                procedure.Start();
            if (procedure.Busy()) {
                QEventLoop loop;
                // The wait for "Downl" (erasing, or listening) has an end on the console: no
                // operator watches the blinking text to give up by hand.
                const std::optional<double> limit = m_options.waitTimeout ? m_options.waitTimeout
                                                    : m_options.listen
                                                        ? std::nullopt
                                                        : std::optional<double>(kEraseWaitSeconds);
                // The wait clock restarts on every tick outside erasing or listening, so the limit
                // counts one continuous stretch in those states: with 120 s, the abort comes after
                // 120000 ms of ticks spent erasing.
                QElapsedTimer waiting;
                waiting.start();
                // The tick callback is the only place the loop ends: once the procedure is no
                // longer busy or the timer has stopped.
                timer.AfterTick = [&] {
                    const DownloadState state = procedure.State();
                    const bool awaiting =
                        state == DownloadState::Erasing || state == DownloadState::Listening;
                    if (!awaiting)
                        waiting.restart();
                    else if (limit && !timedOut && waiting.elapsed() > *limit * 1000.0) {
                        timedOut = true;
                        procedure.Abort();
                    }
                    if (!procedure.Busy() || timer.Stopped())
                        loop.quit();
                };
                // Runs Qt events here until a tick quits the loop.
                loop.exec();
                // Cleared because the callback captures locals of this block.
                timer.AfterTick = nullptr;
            }
            m_progress.Clear();
            // A stopped timer throws its stop reason, leaving Download before any result is
            // reported.
            if (timer.Stopped())
                throw timer.StopReason();
        }
        // Both results are read while the procedure and view still hold them.
        started = procedure.DownloadStarted();
        complete = view.PanelText() == QLatin1String(DownloadText::Complete);
    }

    QJsonArray log;
    for (const QString& line : view.AllLines())
        log.append(line);
    m_report.json["file"] = m_options.arguments.value(0);
    m_report.json["log"] = log;
    m_report.json["complete"] = complete;
    m_report.json["timedOut"] = timedOut;
    // The message names the limit used: --timeout, else 120 seconds.
    if (timedOut) {
        m_prompter.message(QStringLiteral("Communication Error"),
                           QStringLiteral("The transponder did not announce \"Downl\" within %1 "
                                          "seconds; the download was abandoned.")
                               .arg(m_options.waitTimeout.value_or(kEraseWaitSeconds)),
                           MsgButtons::Ok, MsgIcon::Critical);
    }
    m_report.json["result"] = view.PanelText();
    m_report.text << view.PanelText();
    // A download that never began (declined, no file, a file that does not verify) has told
    // its reason in a message box, whose kind decides the code; the log speaks only when no
    // message did.
    if (!complete && !view.AllLines().isEmpty() &&
        m_prompter.WorstExitCode() == ExitCode::Success) {
        // The reason is in the log when no message box said it.
        const bool noReply =
            view.AllLines().filter(QStringLiteral("No reply from Transponder")).size() > 0;
        // "No reply from Transponder" anywhere in the log gives a link failure; any other silent
        // failure gives a rejected reply.
        m_report.commandCode = noReply ? ExitCode::LinkFailure : ExitCode::RejectedReply;
    }

    // As after the download window: the port back in normal mode, then the status again.
    // After Ctrl-C the run ends now: the status read would keep the operator waiting.
    const bool interrupted = m_interrupts && m_interrupts->Interrupted();
    // The status is read again only when reopening the port returns 0, the download had started
    // and no Ctrl-C came.
    if (OpenTpdrCommPort(0) == 0 && started && !interrupted) {
        m_view.Clear();
        // The code before the status read is restored afterwards, so only the download decides it.
        const ExitCode before = m_report.commandCode;
        Status();
        // The status after a download is information, apart from the download's own values;
        // the download decides the code.
        m_report.json["statusAfter"] = m_report.values;
        // The status fields move under "statusAfter", leaving "values" empty.
        m_report.values = QJsonObject();
        m_report.commandCode = before;
    }
}

void Run::RunCommand() {
    const QString& c = m_options.command;
    // A results file that could never be written is refused before the test takes its time.
    for (const QString& out : {m_options.csvPath, m_options.chanCsv}) {
        if (out.isEmpty())
            continue;
        // Both CSV targets are checked before any command starts; the first one that cannot be
        // written ends the run with a validation code.
        const FileOutcome target = SafeFile::CheckTarget(out);
        if (!target.ok()) {
            ConsoleError(c + QStringLiteral(": the results cannot be saved: ") +
                         target.description);
            m_report.commandCode = ExitCode::Validation;
            return;
        }
    }
    // Dispatch is by exact command name; a name not listed falls to the last branch.
    if (c == QLatin1String("status"))
        Status();
    else if (c == QLatin1String("initialise"))
        Initialise();
    else if (c == QLatin1String("get"))
        Get();
    else if (c == QLatin1String("voltage"))
        Voltage();
    else if (c == QLatin1String("set"))
        Set();
    else if (c == QLatin1String("download"))
        Download();
    else if (c == QLatin1String("general"))
        General();
    else if (c == QLatin1String("multitat"))
        MultiTAT();
    else if (c == QLatin1String("depth"))
        Depth();
    else if (c == QLatin1String("config"))
        Config();
    else if (c == QLatin1String("release"))
        Release();
    else if (c == QLatin1String("timed-release"))
        TimedRelease();
    else if (c == QLatin1String("tonebox") || c == QLatin1String("transceiver"))
        SettingsGroupCommand();
    else if (c == QLatin1String("battery-life"))
        BatteryLife();
    else if (c == QLatin1String("calibrate") || c == QLatin1String("calcheck") ||
             c == QLatin1String("tanktest"))
        Engineering();
    else if (c == QLatin1String("range"))
        Range();
    else if (c == QLatin1String("command"))
        RemoteCommand();
    else if (c == QLatin1String("run-plan"))
        RunPlan();
    else if (c == QLatin1String("ping"))
        m_report.commandCode = RunConsolePing(m_options, m_settings, m_report, m_interrupts.get());
    else if (c == QLatin1String("chantest"))
        m_report.commandCode =
            RunConsoleChanTest(m_options, m_settings, m_objects, m_report, m_cancelTask);
    else {
        // Reached for a name the parser accepted that has no branch here.
        ConsoleError("The command \"" + c + "\" is not available in this build.");
        m_report.commandCode = ExitCode::Usage;
    }
}

int Run::Execute() {
    QString error;
    // A failed start-up still prints a report through Finish, with no settings loaded and so no
    // ports.
    if (!StartUp(&error)) {
        ConsoleError(error);
        Finish(ExitCode::LinkFailure);
        return static_cast<int>(ExitCode::LinkFailure);
    }
    ExitCode code = ExitCode::Success;
    // History and certificate skip the settings load and the port check; their code also takes the
    // prompter's worst.
    if (ReadsRecordsOnly()) {
        const ExitCode done =
            m_options.command == QLatin1String("history") ? History() : Certificate();
        code = WorseOf(done, m_prompter.WorstExitCode());
        Finish(code);
        return static_cast<int>(code);
    }
    try {
        // A failed load ends with at least a usage code, or worse when a message shown was worse.
        m_settingsLoaded = m_sequence->Load(m_options.startup.settingsDir);
        if (!m_settingsLoaded) {
            code = WorseOf(m_prompter.WorstExitCode(), ExitCode::Usage);
        } else if (m_settings.TpdrComPort() == 0) {
            ConsoleError(QStringLiteral("No transponder port is set in the settings file."));
            code = ExitCode::Usage;
        } else {
            QString ports =
                QStringLiteral("transponder on ") + PortDescription(m_settings.TpdrComPort());
            if (UsesTonebox(m_options.command))
                ports +=
                    QStringLiteral(", Tonebox on ") + PortDescription(m_settings.ToneboxComPort());
            // The port note is handed to the prompter before the records start and the command
            // runs.
            m_prompter.setPortNote(ports);
            StartRecords();
            RunCommand();
            code = WorseOf(m_prompter.WorstExitCode(), m_report.commandCode);
        }
    } catch (const RunStopped& stop) {
        code = stop.code;
    }
    // A Ctrl-C replaces every other code with Interrupted.
    if (m_interrupts && m_interrupts->Interrupted())
        code = ExitCode::Interrupted;
    Finish(code);
    return static_cast<int>(code);
}

} // namespace

int RunCli(const QStringList& args, const QString& defaultSettingsDir) {
    // The program name is the file name of the first argument, or the default when there are no
    // arguments.
    const QString programName =
        QFileInfo(args.value(0, QStringLiteral("vuzedurivez-cli"))).fileName();
    // Timing starts before parsing so an error document still has a start time and a duration.
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    QElapsedTimer clock;
    clock.start();
    const CliOptions options = ParseCliArguments(args, defaultSettingsDir);
    if (!options.error.isEmpty()) {
        Print(stderr, options.error + "\n\n" + CliUsageText(programName));
        // The command line may be unusable before --json was read: a script asking for JSON
        // still gets its document.
        if (options.json || args.mid(1).contains(QLatin1String("--json"))) {
            // A blank report: no ports, unit or values, and one error message titled with the
            // command, or with the program name when there is no command.
            Report report;
            report.command = CommandTitle(options.command, options.arguments);
            report.startedAt = startedAt;
            report.durationMs = clock.elapsed();
            const ShownMessage refusal{report.command.isEmpty() ? programName : report.command,
                                       options.error, MessageKind::Error, false, QString()};
            PrintReport(report, ExitCode::Usage, {refusal}, true);
        }
        return static_cast<int>(ExitCode::Usage);
    }
    // Help is looked at only on a usable command line; it prints the usage and returns 0 without
    // opening a session.
    if (options.help) {
        Print(stdout, CliUsageText(programName));
        return 0;
    }
    // The session closes the ports and puts services() back when the run ends.
    ProgramSession session;
    // The session is declared first, so it outlives the Run and closes only after the run has
    // finished.
    Run run(options, session);
    return run.Execute();
}
