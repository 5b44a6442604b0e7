// VUZedurivez: reads the command line, starts the program session (serial ports, clock,
// prompter, settings, optionally the bench simulator) and runs the main window.

#include "app/ProgramSession.h"
#include "app/SettingsFolder.h"
#include "config/RegFileStore.h"
#include "config/RegOp.h"
#include "core/SessionLog.h"
#include "records/RecordsLocation.h"
#include "records/UnitEvent.h"
#include "tasks/AppIdentity.h"
#include "tasks/CommandLine.h"
#include "ui/QtPrompter.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The daily session log files: the user's data folder.
QString SessionLogFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("log"));
}

// How many days of session log are kept: the per-user value SessionLogDays (1 to 3650).
int SessionLogDays() {
    RegOp registry;
    registry.setKey(AppIdentity::RegistryKey());
    bool ok = false;
    const int days = registry.Value(QStringLiteral("SessionLogDays")).toText().toInt(&ok);
    return ok && days >= 1 && days <= 3650 ? days : SessionLog::DefaultKeepDays;
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before any window system is needed, so --help works anywhere.
    const QStringList args = Arguments(argc, argv);
    const QString programName = QFileInfo(args.value(0, QStringLiteral("vuzedurivez"))).fileName();
    const StartupOptions options =
        ParseCommandLine(args, DefaultSettingsFolder(ProgramFolder(args.value(0))));
    if (!options.error.isEmpty()) {
        Print(stderr, options.error + "\n\n" + UsageText(programName));
        return 2;
    }
    if (options.help) {
        Print(stdout, UsageText(programName));
        return 0;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(VUZ_COMPANY));
    QCoreApplication::setApplicationName(QStringLiteral(VUZ_TITLE));

    ProgramSession session;
    for (const auto& [number, device] : options.ports)
        session.mapPort(number, device);
    if (options.simulate) {
        QString error;
        if (!session.startSimulator(&error, options.simUnit)) {
            Print(stderr, "The bench simulator could not start: " + error + "\n");
            return 1;
        }
        Print(stdout, session.simulatorBanner() + QLatin1Char('\n'));
    }

    ProgramSession::removeStaleSaves({options.settingsDir,
                                      QFileInfo(RegFileStore::defaultFilePath()).absolutePath(),
                                      SessionLogFolder()});
    QtPrompter prompter;
    session.setPrompter(&prompter);
    session.startSessionLog(SessionLogFolder(), SessionLogDays());
    int result = 1;
    {
        frmMain window;
        prompter.setParentWindow(&window);
        if (window.Load(options.settingsDir)) {
            if (!options.operatorName.isEmpty())
                SetOperatorName(options.operatorName);
            const QString where =
                options.records.isEmpty() ? session.settings().RecordsDatabase() : options.records;
            RecordsLocation location;
            QString error;
            if (!RecordsLocation::Parse(where, &location, &error) ||
                !session.startRecords(location, &error))
                Print(stderr, "The unit records are not kept: " + error + "\n");
            window.StartRecordsStatus();
            window.show();
            result = app.exec();
        }
        prompter.setParentWindow(nullptr);
    }
    return result;
}
