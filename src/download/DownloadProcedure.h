#pragma once

#include "link/CommandSequence.h"
#include "link/clsTpdrComms.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Operation;
class clsDownload;
class clsFirmware;
class QIODevice;

// The download window's display states.
enum class DownloadState : int16_t {
    Dormant = 0,
    Initialising = 1,
    Erasing = 2,
    Downloading = 3,
    Listening = 4,
};

// Everything one display state sets on the window.
struct DownloadDisplay {
    DownloadState state = DownloadState::Dormant;
    bool listEnabled = true;      // chkList
    bool recordsBarShown = false; // prgDownload
    bool commandsEnabled = true;  // the menus, cmdStart and cmdListen
    bool exitShown = true;        // cmdCancel, shown and enabled
    bool abortShown = false;      // cmdAbort, shown and enabled
    bool percentShown = false;    // lblPercent
    bool startEnabled = true;     // cmdStart: the commands, and a file to download chosen
    QString fileText;             // lblDownload
    QString panelText;            // status bar panel 2
    // The text the state gives the blinking status label (it is hidden by every state).
    std::optional<QString> statusText;

    // The table of display states; fileName is the chosen file's name without its folder.
    static DownloadDisplay For(DownloadState state, const QString& fileName,
                               const QString& panelText = {});
};

// What the download procedure shows. The window implements it; tests record it.
class DownloadView {
public:
    virtual ~DownloadView() = default;
    // Applies a display state. Both progress bars go back to their minimum and the status
    // label is hidden.
    virtual void ShowDisplay(const DownloadDisplay& display) = 0;
    // Adds a line to the activity log and selects it, so the log scrolls to it.
    virtual void AddLine(const QString& line) = 0;
    virtual void ClearList() = 0;
    // Status bar panel 3: the trace of the last command or reply.
    virtual void ShowTrace(const QString& text) = 0;
    // prgCommand and prgDownload as a fraction (0..1) of their range.
    virtual void SetCommandProgress(double fraction) = 0;
    virtual void SetRecordsProgress(double fraction) = 0;
    virtual void ShowPercent(const QString& text) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetStatusVisible(bool visible) = 0;
    virtual void SetListAllChecked(bool checked) = 0;
};

// The timer that paces the erase and listen waits (500 ms). The window drives a QTimer;
// tests fire it by hand.
class DownloadTimer {
public:
    virtual ~DownloadTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Enabled() const = 0;
    // Set by the procedure; called on every tick while the timer runs.
    std::function<void()> Tick;
};

// The texts the download shows.
namespace DownloadText {
inline const char* const Caption = "Firmware Download";
inline const char* const InvalidPassword = "Invalid password";
inline const char* const NoFileSelected = "No filename selected";
inline const char* const OperatorAborted = "Operator aborted";
inline const char* const DownloadAborted = "Download aborted";
inline const char* const MaxAttempts = "Max number of attempts exceeded";
inline const char* const Complete = "Downloading complete";
inline const char* const Unsuccessful = "Download was unsuccessful";
inline const char* const ChooseFirst = "Choose the file to download first (File, Open...).";
inline const char* const FileFilter = "Download Files (*.DLD;*.dld;*.HEX;*.hex)|*.DLD;*.dld;*.HEX;"
                                      "*.hex|All Files (*)|*";
} // namespace DownloadText

// The time the rest of a download will take at the pace so far, as the percentage label shows
// it after "% complete": ", about 35 s left"; empty before the first record or after the last.
QString TimeLeftText(double elapsedSeconds, int32_t done, int32_t total);

// The firmware download without the widgets: choosing and verifying the file, checking the
// transponder's firmware, priming it, waiting while it erases or until it asks for a
// download by itself, and sending the file record by record. It talks to the transponder
// through its own clsTpdrComms, asks through services().prompter and reports through a
// DownloadView. Every entry point traps its own faults: nothing is thrown to the caller.
class DownloadProcedure {
public:
    DownloadProcedure(DownloadView& view, DownloadTimer& timer, clsDownload& download,
                      clsFirmware& firmware);
    ~DownloadProcedure();
    DownloadProcedure(const DownloadProcedure&) = delete;
    DownloadProcedure& operator=(const DownloadProcedure&) = delete;

    // ---- the window's events -----------------------------------------------------------
    // The window has loaded: timer off, the activity box as the setting says, dormant.
    void Load();
    // "&Open...": the file dialog and the file choice.
    void OpenFile();
    // "Start &Download".
    void Start();
    // "&Listen...".
    void Listen();
    // "&Abort": the running step ends at its next look at the request.
    void Abort() { m_seq.Cancel(); }
    // "Display &all activity".
    void SetListAll(bool checked);
    // tmrDownload.
    void Tick();

    // ---- state ------------------------------------------------------------------------
    DownloadState State() const { return m_state; }
    bool Busy() const { return m_state != DownloadState::Dormant; }
    bool AbortRequested() const { return m_seq.CancelRequested(); }
    // Set once a Start gets past the file verification; read by the caller afterwards.
    bool DownloadStarted() const { return m_downloadStarted; }
    void ClearDownloadStarted() { m_downloadStarted = false; }
    // The path the file dialog last returned (the file a verification looks at).
    QString DialogFileName() const { return m_dialogFileName; }
    void SetDialogFileName(const QString& path) { m_dialogFileName = path; }

    // Applies a display state; panelText replaces the state's default panel text.
    void ApplyState(DownloadState state, const QString& panelText = {});

    // ---- steps (public for tests) ------------------------------------------------------
    // The file choice rule: the trimmed path is taken when the file exists; otherwise
    // "File not found". Returns whether it was taken. Applies the dormant state.
    bool ChooseFile(const QString& path);
    // Checks the chosen file before a download; false after telling the operator.
    bool VerifyFile();
    // Reads the firmware version; true when it takes a download.
    bool CheckFirmware();
    // Sends the file; called when the transponder has announced that it is ready.
    void RunDownload();
    // The progress handler of the window's link.
    void OnPercentDone(float percent, bool& cancel);

private:
    enum class RecordResult { Reply, NoReply, RecordError };
    enum class StopReason { None, RecordError, InvalidChecksum, OperatorAborted };

    Result ReadFirmware(int16_t intNumOfRxBytes);
    void StartSteps();
    void SendFile(QIODevice& file);
    RecordResult SendRecord(const QString& record, int32_t n, int attempt, bool endOfFile,
                            QByteArray& reply);
    void FinishFailed(StopReason reason);
    void FinishComplete();
    // After a fault in the download loop: tell the transponder, back to dormant.
    void AbandonDownload();
    void ClearPortBuffers();
    QString FileName() const;
    // The download's record, from the Start (or the announcement heard while listening) to
    // its end: the file, its SHA-256, the firmware it replaces, what went out.
    void BeginRecord();
    void EndRecord(const QString& outcome);
    void Log(const QString& line) { m_view.AddLine(line); }

    // The status text and progress of each step go to the trace panel and the command bar.
    class StepView : public SequenceView {
    public:
        explicit StepView(DownloadView& view) : m_view(view) {}
        void ShowStatus(const QString& text) override { m_view.ShowTrace(text); }
        void ShowProgress(float fraction) override { m_view.SetCommandProgress(fraction); }

    private:
        DownloadView& m_view;
    };

    DownloadView& m_view;
    DownloadTimer& m_timer;
    clsDownload& m_download;
    clsFirmware& m_firmware;
    StepView m_steps;
    CommandSequence m_seq;
    clsTpdrComms m_comms;
    DownloadState m_state = DownloadState::Dormant;
    QString m_dialogFileName;
    bool m_blink = false;
    bool m_downloadStarted = false;
    bool m_recordsSent = false; // a record has gone out in this download
    std::unique_ptr<Operation> m_record;
    int32_t m_linesSent = 0;
    qint64 m_bytesSent = 0;
};
