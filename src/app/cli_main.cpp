// vuzedurivez-cli: the console front end. Runs one command of the main window on the
// transponder without a display and reports on standard output and standard error.

#include "app/SettingsFolder.h"
#include "cli/CliRunner.h"
#include "cli/ConsoleCertificate.h"
#include "records/Certificate.h"

#include <QCoreApplication>
#include <memory>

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
    // A command that writes a PDF needs the fonts of a graphical application, on the
    // offscreen platform; every other command does without.
    const std::unique_ptr<QCoreApplication> app =
        ConsoleMakesPdf(args) ? MakePrintingApplication(argc, argv)
                              : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(VUZ_COMPANY));
    QCoreApplication::setApplicationName(QStringLiteral(VUZ_TITLE));
    return RunCli(args, DefaultSettingsFolder(ProgramFolder(args.value(0))));
}
