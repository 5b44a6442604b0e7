#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct Entry {
    VuzTest::RunFunction run = nullptr;
    QString programName; // the name the class's program had when it was a program of its own
};

// Filled while the program's statics are made, before main(): a function-local static is
// there whatever order the test files' registrations run in.
QMap<QString, Entry>& registry() {
    static QMap<QString, Entry> entries;
    return entries;
}
} // namespace

VuzTest::Registration::Registration(const char* sourceFile, RunFunction run) {
    const QFileInfo file(QString::fromLocal8Bit(sourceFile));
    const QString name = file.completeBaseName();
    if (registry().contains(name)) {
        std::fprintf(stderr, "two test classes registered as %s\n", qPrintable(name));
        std::abort();
    }
    registry().insert(name, {run, file.dir().dirName() + QLatin1Char('_') + name});
}

int main(int argc, char* argv[]) {
    const QString wanted = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto entry = registry().constFind(wanted);
    if (entry == registry().constEnd()) {
        std::fprintf(stderr, "usage: %s TEST [QTest options]\ntests:\n", argv[0]);
        for (const QString& name : registry().keys())
            std::fprintf(stderr, "  %s\n", qPrintable(name));
        return 2;
    }
    // Settings and standard paths are named after the application: each class keeps the name
    // it had as a program of its own, so two classes running at once never share them.
    QCoreApplication::setApplicationName(entry->programName);
    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return entry->run(int(args.size()) - 1, args.data());
}
