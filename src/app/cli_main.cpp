// vuzedurivez-cli: the console front end. Runs one command of the main window on the
// transponder without a display and reports on standard output and standard error.

#include "app/SettingsFolder.h"
#include "cli/CliRunner.h"

#include <QCoreApplication>

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = Arguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(VUZ_COMPANY));
    QCoreApplication::setApplicationName(QStringLiteral(VUZ_TITLE));
    return RunCli(args, DefaultSettingsFolder(ProgramFolder(args.value(0))));
}
