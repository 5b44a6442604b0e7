/*
 * Helpers for tests that run the console program as a child process. A CliBench starts the
 * simulator and writes the quick settings into its temporary folder, and Args() points the program
 * at both. RunCliProgram() then runs the program and collects its exit code, standard output and
 * standard error.
 */
#include "support/CliProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

// Output that is not a JSON object gives an empty object, because fromJson returns a null document
// when parsing fails.
QJsonObject CliResult::json() const {
    return QJsonDocument::fromJson(out).object();
}

QByteArray QuickSettingsIni() {
    QFile in(QFINDTESTDATA("../../resources/VUZedurivez.INI"));
    if (!in.open(QIODevice::ReadOnly))
        qFatal("no settings file to copy");
    QByteArray ini = in.readAll();
    // QByteArray::replace leaves the text as it is when the exact line is not found, so both edits
    // rely on the shipped file's wording.
    ini.replace("DelayBetweenCmds=1.5", "DelayBetweenCmds=0");
    ini.replace("Setting=1200,N,8,1", "Setting=9600,N,8,1");
    return ini;
}

void WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

CliResult RunCliProgram(const QStringList& args, const QByteArray& input) {
    const QString program = qEnvironmentVariable("VUZ_BUILD_DIR") + "/vuzedurivez-cli";
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        qFatal("cannot start %s", qPrintable(program));
    p.write(input);
    // Closing the write channel gives the program end-of-file on standard input, so a program that
    // reads to the end does not wait for more.
    p.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // Polling with qWait, rather than blocking in waitForFinished, keeps this thread's event loop
    // running so that a simulator owned here can answer.
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 120000)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    CliResult r;
    // A crash, or the kill above, reports -1 instead of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

CliBench::CliBench(const sim::TransponderProfile& profile, const QByteArray& extraIni) {
    QString error;
    if (!simulator.start(&error))
        qFatal("simulator: %s", qPrintable(error));
    simulator.setProfile(profile);
    WriteTestFile(dir.filePath("VUZedurivez.INI"), QuickSettingsIni() + extraIni);
}

QStringList CliBench::Args() const {
    return {"--settings-dir", dir.path(),
            "--port",         "COM1=" + simulator.transponderDevice(),
            "--port",         "COM2=" + simulator.toneboxDevice()};
}
