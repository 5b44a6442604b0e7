// vuzedurivez-sim: serves a simulated transponder and Tonebox on pseudo-terminals until
// interrupted, so the program (or an operator's terminal) has a bench without hardware.

#include "sim/BenchSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop through the pipe.
void onSignal(int) {
    const char byte = 1;
    const ssize_t n = ::write(signalPipe[1], &byte, 1);
    (void)n;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vuzedurivez-sim"));

    const sim::TransponderProfile defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated transponder and Tonebox on pseudo-terminals."));
    parser.addHelpOption();
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version text."),
                                      QStringLiteral("TEXT"), defaults.firmware);
    const QCommandLineOption txFirmware(QStringLiteral("tx-firmware"),
                                        QStringLiteral("Tx synthesiser firmware version text."),
                                        QStringLiteral("TEXT"), defaults.txFirmware);
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("Type number."),
                                  QStringLiteral("TEXT"), defaults.typeNumber);
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial number."),
                                    QStringLiteral("TEXT"), defaults.serialNumber);
    parser.addOptions({firmware, txFirmware, type, serial});
    parser.process(app);

    sim::TransponderProfile profile;
    profile.firmware = parser.value(firmware);
    profile.txFirmware = parser.value(txFirmware);
    profile.typeNumber = parser.value(type);
    profile.serialNumber = parser.value(serial);

    QTextStream err(stderr);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "vuzedurivez-sim: cannot create the signal pipe\n";
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    sim::BenchSimulator bench;
    bench.setProfile(profile);
    QString error;
    if (!bench.start(&error)) {
        err << "vuzedurivez-sim: " << error << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "Transponder: " << bench.transponderDevice() << '\n'
        << "Tonebox: " << bench.toneboxDevice() << '\n';
    out.flush();

    app.exec();
    bench.stop();
    return 0;
}
