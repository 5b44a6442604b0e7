// vuzedurivez-cli: the console front end. Runs one command of the main window on the
// transponder without a display and reports on standard output and standard error.

#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The program's folder, where VUZedurivez.INI is looked for by default.
QString ProgramFolder(const QStringList& args) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QFileInfo(args.value(0)).absolutePath();
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = Arguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(VUZ_COMPANY));
    QCoreApplication::setApplicationName(QStringLiteral(VUZ_TITLE));
    return RunCli(args, ProgramFolder(args));
}
