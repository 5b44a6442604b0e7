#include "cli/CliRunner.h"

#include "cli/CliOptions.h"
#include "cli/ConsoleDownload.h"
#include "cli/ConsoleMainView.h"
#include "cli/ConsolePrompter.h"
#include "cli/ConsoleTrace.h"
#include "cli/ExitCode.h"
#include "cli/Interrupts.h"
#include "cli/SetFields.h"
#include "config/PortMap.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/Clock.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "download/clsDownload.h"
#include "link/LinkProcs.h"
#include "link/SystemSerialPort.h"
#include "ui/MainSequence.h"
#include "ui/ProgramObjects.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The value fields of the main window, in the order the window shows them.
struct FieldRow {
    const char* object;
    const char* key;   // JSON member
    const char* label; // text output
};
const FieldRow kStatusFields[] = {
    {"lblFirmware", "firmware", "Firmware"},
    {"lblTxFirmware", "txFirmware", "Tx Firmware"},
    {"lblTypeNumber", "typeNumber", "Type Number"},
    {"lblSerialNumber", "serialNumber", "Serial Number"},
    {"lblDepthOnOff", "depthStatus", "Depth Status"},
    {"lblVoltage", "batteryVoltage", "Battery Voltage"},
};

const char* ColourState(FieldColour colour) {
    switch (colour) {
    case FieldColour::Good:
        return "good";
    case FieldColour::Failed:
        return "failed";
    case FieldColour::Awaiting:
        // Still showing "Unknown": this firmware does not have the value, or the read
        // stopped before it.
        return "not read";
    }
    return "";
}

// Everything one run produces, turned into text or JSON at the end.
struct Report {
    QString command;
    QJsonObject json; // command-specific members
    QStringList text; // command-specific lines
    ExitCode commandCode = ExitCode::Success;
};

class Run {
public:
    Run(const CliOptions& options, SimulatorStarter* simulator)
        : m_options(options), m_simulator(simulator), m_view(m_progress) {
        m_prompter.setProgress(&m_progress);
        m_prompter.setAnswer(options.answer);
    }

    int Execute();

private:
    bool StartUp(QString* error);
    void RunCommand();
    void ReportFields(const QList<const FieldRow*>& rows, bool withFirmwareCode);
    void Status();
    void Initialise();
    void Get();
    void Voltage();
    void Set();
    // Applies one field as the window's control would; false after a usage message.
    bool ApplyField(const SetField& field);
    void ReportNavigation(const char* key);
    void Download();
    std::optional<QString> ReadPassword();
    void Finish(ExitCode code);

    const CliOptions& m_options;
    SimulatorStarter* m_simulator;
    ConsoleProgress m_progress;
    ConsolePrompter m_prompter;
    ConsoleMainView m_view;
    SystemSerialPort m_tpdrPort;
    SystemSerialPort m_toneboxPort;
    SystemClock m_clock;
    clsSettings m_settings;
    ProgramObjects m_objects;
    std::unique_ptr<ConsoleTrace> m_trace;
    std::unique_ptr<MainSequence> m_sequence;
    // The download under way, for Ctrl-C to abort.
    DownloadProcedure* m_download = nullptr;
    std::unique_ptr<Interrupts> m_interrupts;
    Report m_report;
};

bool Run::StartUp(QString* error) {
    PortMap& ports = PortMap::instance();
    for (const auto& [number, device] : m_options.startup.ports)
        ports.setOverride(number, device);
    if (m_options.startup.simulate) {
        QString why;
        QString tpdr;
        QString tonebox;
        if (!m_simulator || !m_simulator->Start(&why, &tpdr, &tonebox)) {
            *error = "The bench simulator could not start: " + why;
            return false;
        }
        ports.setOverride(1, tpdr);
        ports.setOverride(2, tonebox);
        Print(stderr, "Bench simulator: transponder on COM1 (" + tpdr + "), Tonebox on COM2 (" +
                          tonebox + ")\n");
    }

    Services& s = services();
    s.tpdrPort = &m_tpdrPort;
    s.toneboxPort = &m_toneboxPort;
    s.clock = &m_clock;
    s.prompter = &m_prompter;
    s.settings = &m_settings;
    if (m_options.trace) {
        m_trace = std::make_unique<ConsoleTrace>(&m_progress);
        s.trace = m_trace.get();
        IOListActive = true;
    }
    m_sequence = std::make_unique<MainSequence>(m_view, m_objects);
    m_interrupts = std::make_unique<Interrupts>([this] {
        m_sequence->Cancel();
        if (m_download)
            m_download->Abort();
    });
    return true;
}

void Run::ReportFields(const QList<const FieldRow*>& rows, bool withFirmwareCode) {
    for (const FieldRow* row : rows) {
        const QString object = QLatin1String(row->object);
        QJsonObject field;
        QString line = QLatin1String(row->label) + QStringLiteral(": ");
        if (m_view.HasField(object)) {
            const ConsoleMainView::Field f = m_view.FieldValue(object);
            field["text"] = f.text;
            field["ok"] = f.colour == FieldColour::Good;
            field["state"] = ColourState(f.colour);
            line += f.text + QStringLiteral(" [") + ColourState(f.colour) + QStringLiteral("]");
            if (f.colour == FieldColour::Failed)
                m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::RejectedReply);
        } else {
            field["text"] = QJsonValue();
            field["ok"] = false;
            field["state"] = "not shown";
            line += QStringLiteral("- [not shown]");
        }
        if (withFirmwareCode && object == QLatin1String("lblFirmware")) {
            field["code"] = int(m_objects.firmware.FWVersion());
            line += QStringLiteral(" code ") + QString::number(m_objects.firmware.FWVersion());
        }
        m_report.json[QLatin1String(row->key)] = field;
        m_report.text << line;
    }
}

void Run::Status() {
    m_sequence->GetStatus();
    QList<const FieldRow*> rows;
    for (const FieldRow& row : kStatusFields)
        rows << &row;
    ReportFields(rows, true);
    ReportNavigation("navigation");
}

namespace {
const char* SchemeName(int32_t scheme) {
    switch (scheme) {
    case 1:
        return "channel select";
    case 2:
        return "hpr";
    case 3:
        return "tone";
    case 4:
        return "spanwave";
    default:
        return "none";
    }
}

QString Selected(const NavList& list) {
    return list.selected >= 0 && list.selected < list.items.size() ? list.items.at(list.selected)
                                                                   : QString();
}

QJsonValue OrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}
} // namespace

void Run::ReportNavigation(const char* key) {
    const NavigationDisplay& nav = m_view.Navigation();
    QJsonObject o;
    o["ok"] = m_sequence->NavigationRead();
    o["scheme"] = nav.scheme;
    o["schemeName"] = SchemeName(nav.scheme);
    o["chanType"] = nav.chanType;
    o["replyType"] = nav.replyType;
    QStringList line{QStringLiteral("Nav Scheme: ") + SchemeName(nav.scheme) +
                     (m_sequence->NavigationRead() ? QString(" [good]") : QString(" [not read]"))};
    auto add = [&](const char* member, const char* label, const QString& value) {
        o[QLatin1String(member)] = OrNull(value);
        line << QLatin1String(label) + QStringLiteral(": ") + (value.isEmpty() ? "-" : value);
    };
    switch (nav.scheme) {
    case 1:
        add("programmed", "Programmed", Selected(nav.programmed));
        add("dualMode", "Dual Personality", Selected(nav.dualMode));
        add("endcap", "Endcap", nav.endcapText);
        break;
    case 2:
        add("hprChannel", "HPR Channel", Selected(nav.hprChans));
        add("address", "Address", nav.addressText);
        break;
    case 3:
        add("interrogate", "Interrogate", Selected(nav.intChans));
        add("reply", "Reply", Selected(nav.replyChans));
        add("address", "Address", nav.addressText);
        break;
    case 4:
        add("interrogate", "Interrogate", Selected(nav.intChans));
        add("address", "Address", nav.addressText);
        break;
    default:
        break;
    }
    m_report.json[QLatin1String(key)] = o;
    m_report.text << line;
}

void Run::Get() {
    m_sequence->Get();
    ReportNavigation("navigation");
    if (!m_sequence->NavigationRead())
        m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::RejectedReply);
}

void Run::Voltage() {
    m_sequence->GetVoltage();
    for (const FieldRow& row : kStatusFields)
        if (QLatin1String(row.object) == QLatin1String("lblVoltage"))
            ReportFields({&row}, false);
}

bool Run::ApplyField(const SetField& field) {
    const NavigationDisplay& nav = m_view.Navigation();
    auto refuse = [&](const QString& why) {
        Print(stderr, "set " + field.key + "=" + field.value + ": " + why + "\n");
        return false;
    };
    // The list entry the value names, as the window's list shows it.
    auto entryOf = [&](const char* list, int* index) -> QString {
        const NavList* l = m_view.List(QLatin1String(list));
        for (int i = 0; l && i < l->items.size(); ++i) {
            if (l->items.at(i).compare(field.value.trimmed(), Qt::CaseInsensitive) == 0) {
                *index = i;
                return l->items.at(i);
            }
        }
        return {};
    };
    auto listed = [&](const char* list) {
        const NavList* l = m_view.List(QLatin1String(list));
        return l ? l->items.join(QStringLiteral(", ")) : QString();
    };
    const QString notShown =
        QStringLiteral("not shown in the %1 scheme").arg(SchemeName(nav.scheme));
    int index = -1;
    if (field.key == QLatin1String("scheme")) {
        m_sequence->ChooseChanScheme(ChanSchemeIndex(field.value));
        if (field.value != QLatin1String("hpr"))
            m_sequence->ChooseReplyType(ReplyTypeIndex(field.value));
        const int want = field.value == QLatin1String("hpr")    ? 2
                         : field.value == QLatin1String("tone") ? 3
                                                                : 4;
        if (m_view.Navigation().scheme != want)
            return refuse(QStringLiteral("this firmware does not offer that scheme"));
        return true;
    }
    if (field.key == QLatin1String("reply-type")) {
        if (nav.scheme != 3 && nav.scheme != 4)
            return refuse(notShown);
        m_sequence->ChooseReplyType(ReplyTypeIndex(field.value));
        return true;
    }
    if (field.key == QLatin1String("address")) {
        if (nav.scheme != 2 && nav.scheme != 3)
            return refuse(notShown);
        m_sequence->AddressEdited(field.value);
        return true;
    }
    if (field.key == QLatin1String("hpr-channel")) {
        if (nav.scheme != 2)
            return refuse(notShown);
        const QString entry = entryOf("cboHPRChan", &index);
        if (entry.isEmpty())
            return refuse("not in the list: " + listed("cboHPRChan"));
        m_sequence->HPRChanChosen(entry);
        return true;
    }
    if (field.key == QLatin1String("interrogate") || field.key == QLatin1String("reply")) {
        const bool interrogate = field.key == QLatin1String("interrogate");
        if (nav.scheme != 3 && !(interrogate && nav.scheme == 4))
            return refuse(notShown);
        const char* list = interrogate ? "cboVendrakosIntChan" : "cboVendrakosReplyChan";
        if (entryOf(list, &index).isEmpty())
            return refuse(QStringLiteral("not in the list: ") + listed(list));
        if (interrogate)
            m_sequence->IntChanChosen(index);
        else
            m_sequence->ReplyChanChosen(index);
        return true;
    }
    // programmed and dual-mode: lists read only when Set runs.
    const bool programmed = field.key == QLatin1String("programmed");
    const char* list = programmed ? "cboProgrammedChan" : "cboDualModeChan";
    if (nav.scheme != 1 || m_view.List(QLatin1String(list))->items.isEmpty())
        return refuse(notShown);
    const QString entry = entryOf(list, &index);
    if (entry.isEmpty())
        return refuse(QStringLiteral("not in the list: ") + listed(list));
    m_view.SelectEntry(QLatin1String(list), entry);
    return true;
}

void Run::Set() {
    const SetFieldsResult parsed = ParseSetFields(m_options.arguments);
    if (!parsed.error.isEmpty()) {
        Print(stderr, parsed.error + "\n");
        m_report.commandCode = ExitCode::Usage;
        return;
    }
    // Set works on what a read has just shown, as in the window.
    m_sequence->Get();
    if (!m_sequence->NavigationRead()) {
        ReportNavigation("navigation");
        m_report.commandCode = WorseOf(m_report.commandCode, ExitCode::RejectedReply);
        return;
    }
    for (const SetField& field : parsed.fields) {
        if (!ApplyField(field)) {
            m_report.commandCode = ExitCode::Usage;
            return;
        }
    }
    // cmdSet is not offered in the spanwave scheme; its values belong to the settings window.
    if (m_view.Navigation().scheme == 4) {
        Print(stderr, QStringLiteral("set: the spanwave scheme is set through the settings "
                                     "window, not by Set\n"));
        m_report.commandCode = ExitCode::Usage;
        return;
    }
    const bool written = m_sequence->SetNavParams();
    m_view.ClearChosenEntries();
    m_report.json["written"] = written;
    m_report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
    ReportNavigation("navigation");
}

void Run::Initialise() {
    m_sequence->InitialiseCommand();
    const QStringList& status = m_view.StatusTexts();
    const QString last = status.isEmpty() ? QString() : status.last();
    m_report.json["status"] = last;
    m_report.text << last;
}

std::optional<QString> Run::ReadPassword() {
    if (!m_options.passwordFile.isEmpty()) {
        const QFileInfo info(m_options.passwordFile);
        QFile file(m_options.passwordFile);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Only the first line counts; a password file is small.
        const QByteArray line = file.readLine(1024);
        QString text = QString::fromLocal8Bit(line);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    }
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        Print(stderr, QStringLiteral("Download password: "));
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[1024];
    const bool got = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        Print(stderr, QStringLiteral("\n"));
    }
    if (!got)
        return std::nullopt;
    QString text = QString::fromLocal8Bit(buffer);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return text;
}

void Run::Download() {
    clsDownload download;
    download.setPassword(false);
    const std::optional<QString> password = ReadPassword();
    if (password && IsDownloadPassword(*password, m_settings.DownloadPasswordHash()))
        download.setPassword(true);
    if (!download.Password()) {
        m_prompter.message(QString::fromLatin1(DownloadText::Caption),
                           QString::fromLatin1(DownloadText::InvalidPassword), MsgButtons::Ok,
                           MsgIcon::Warning);
        return;
    }

    ConsoleDownloadView view(m_progress);
    if (!m_options.json)
        view.OnLine = [](const QString& line) { Print(stdout, line + QLatin1Char('\n')); };
    ConsoleDownloadTimer timer;
    bool started = false;
    bool complete = false;
    {
        DownloadProcedure procedure(view, timer, download, m_objects.firmware);
        m_download = &procedure;
        const auto forget = qScopeGuard([this] { m_download = nullptr; });
        if (m_interrupts && m_interrupts->Interrupted())
            procedure.Abort();
        procedure.Load();
        procedure.ClearDownloadStarted();
        const QString file = m_options.arguments.value(0);
        procedure.SetDialogFileName(file);
        if (procedure.ChooseFile(file)) {
            if (m_options.listen)
                procedure.Listen();
            else
                procedure.Start();
            if (procedure.Busy()) {
                QEventLoop loop;
                timer.AfterTick = [&] {
                    if (!procedure.Busy() || timer.Stopped())
                        loop.quit();
                };
                loop.exec();
                timer.AfterTick = nullptr;
            }
            m_progress.Clear();
            if (timer.Stopped())
                throw timer.StopReason();
        }
        started = procedure.DownloadStarted();
        complete = view.PanelText() == QLatin1String(DownloadText::Complete);
    }

    QJsonArray log;
    for (const QString& line : view.AllLines())
        log.append(line);
    m_report.json["file"] = m_options.arguments.value(0);
    m_report.json["log"] = log;
    m_report.json["complete"] = complete;
    m_report.json["result"] = view.PanelText();
    m_report.text << view.PanelText();
    // A download that never began (declined, no file) has told its reason already.
    if (!complete && !view.AllLines().isEmpty()) {
        // The reason is in the log when no message box said it.
        const bool noReply =
            view.AllLines().filter(QStringLiteral("No reply from Transponder")).size() > 0;
        m_report.commandCode = noReply ? ExitCode::LinkFailure : ExitCode::RejectedReply;
    }

    // As after the download window: the port back in normal mode, then the status again.
    if (OpenTpdrCommPort(0) == 0 && started) {
        m_view.Clear();
        const ExitCode before = m_report.commandCode;
        Status();
        // The status after a download is information; the download decides the code.
        QJsonObject status;
        for (const FieldRow& row : kStatusFields) {
            status[QLatin1String(row.key)] = m_report.json.take(QLatin1String(row.key));
        }
        m_report.json["statusAfter"] = status;
        m_report.commandCode = before;
    }
}

void Run::RunCommand() {
    const QString& c = m_options.command;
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
    else {
        Print(stderr, "The command \"" + c + "\" is not available in this build.\n");
        m_report.commandCode = ExitCode::Usage;
    }
}

void Run::Finish(ExitCode code) {
    m_progress.Clear();
    if (m_trace)
        m_trace->Flush();
    if (m_options.json) {
        QJsonObject doc = m_report.json;
        doc["command"] = m_options.command;
        doc["exitCode"] = static_cast<int>(code);
        doc["outcome"] = ExitCodeName(code);
        QJsonArray messages;
        for (const ShownMessage& m : m_prompter.messages()) {
            QJsonObject o;
            o["title"] = m.title;
            o["text"] = m.text;
            o["kind"] = MessageKindName(m.kind);
            o["question"] = m.question;
            if (m.question)
                o["answer"] = m.answer.isEmpty() ? QJsonValue() : QJsonValue(m.answer);
            messages.append(o);
        }
        doc["messages"] = messages;
        Print(stdout, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
    } else {
        for (const QString& line : m_report.text)
            Print(stdout, line + QLatin1Char('\n'));
    }
}

int Run::Execute() {
    QString error;
    if (!StartUp(&error)) {
        Print(stderr, error + QLatin1Char('\n'));
        Finish(ExitCode::LinkFailure);
        return static_cast<int>(ExitCode::LinkFailure);
    }
    ExitCode code = ExitCode::Success;
    try {
        if (!m_sequence->Load(m_options.startup.settingsDir)) {
            code = WorseOf(m_prompter.WorstExitCode(), ExitCode::Usage);
        } else if (m_settings.TpdrComPort() == 0) {
            Print(stderr, QStringLiteral("No transponder port is set in the settings file.\n"));
            code = ExitCode::Usage;
        } else {
            RunCommand();
            code = WorseOf(m_prompter.WorstExitCode(), m_report.commandCode);
        }
    } catch (const RunStopped& stop) {
        code = stop.code;
    }
    if (m_interrupts && m_interrupts->Interrupted())
        code = ExitCode::Interrupted;
    Finish(code);
    return static_cast<int>(code);
}

} // namespace

int RunCli(const QStringList& args, const QString& defaultSettingsDir,
           SimulatorStarter* simulator) {
    const QString programName =
        QFileInfo(args.value(0, QStringLiteral("vuzedurivez-cli"))).fileName();
    const CliOptions options = ParseCliArguments(args, defaultSettingsDir);
    if (!options.error.isEmpty()) {
        Print(stderr, options.error + "\n\n" + CliUsageText(programName));
        return static_cast<int>(ExitCode::Usage);
    }
    if (options.help) {
        Print(stdout, CliUsageText(programName));
        return 0;
    }
    int result = 0;
    {
        Run run(options, simulator);
        result = run.Execute();
        // The port closes with the run; nothing of the run stays behind in services().
        if (services().tpdrPort && services().tpdrPort->isOpen())
            services().tpdrPort->close();
        services() = Services{};
        IOListActive = false;
    }
    PortMap::instance().clearOverrides();
    return result;
}
