// vuzedurivez-sim: serves a simulated transponder and Tonebox on pseudo-terminals until
// interrupted, so the program (or an operator's terminal) has a bench without hardware.

#include "sim/BenchSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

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

    using Profile = sim::TransponderProfile;
    struct Preset {
        const char* name;
        Profile (*make)();
    };
    static const Preset presets[] = {
        {"tone", &Profile::toneFirmware},
        {"spanwave", &Profile::spanwaveFirmware},
        {"super-beaconet", &Profile::superBeaconet},
        {"status-telemetry", &Profile::statusTelemetryUnit},
        {"timed-release", &Profile::timedReleaseUnit},
        {"multi-tat", &Profile::multiTatUnit},
        {"test-mode", &Profile::testMode},
        {"original", &Profile::originalFirmware},
    };
    QStringList presetNames;
    for (const Preset& p : presets)
        presetNames << QString::fromLatin1(p.name);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated transponder and Tonebox on pseudo-terminals."));
    parser.addHelpOption();
    const QCommandLineOption unit(
        QStringLiteral("unit"),
        QStringLiteral("Kind of transponder: %1.").arg(presetNames.join(QStringLiteral(", "))),
        QStringLiteral("NAME"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version text."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption txFirmware(QStringLiteral("tx-firmware"),
                                        QStringLiteral("Tx synthesiser firmware version text."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("Type number."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial number."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption eraseTime(
        QStringLiteral("erase-ms"),
        QStringLiteral("Time the unit takes to erase before a download, in milliseconds."),
        QStringLiteral("MS"));
    const QCommandLineOption downloadBaud(
        QStringLiteral("download-baud"),
        QStringLiteral("Only understand download records at this baud rate."),
        QStringLiteral("BAUD"));
    const QCommandLineOption askForDownload(
        QStringLiteral("ask-for-download"),
        QStringLiteral("The unit asks for a download by itself this many seconds after start."),
        QStringLiteral("SECONDS"));
    parser.addOptions(
        {unit, firmware, txFirmware, type, serial, eraseTime, downloadBaud, askForDownload});
    parser.process(app);

    QTextStream err(stderr);
    Profile profile;
    if (parser.isSet(unit)) {
        const qsizetype i = presetNames.indexOf(parser.value(unit));
        if (i < 0) {
            err << "vuzedurivez-sim: unknown unit " << parser.value(unit) << '\n';
            return 1;
        }
        profile = presets[i].make();
    }
    if (parser.isSet(firmware))
        profile.firmware = parser.value(firmware);
    if (parser.isSet(txFirmware))
        profile.txFirmware = parser.value(txFirmware);
    if (parser.isSet(type))
        profile.typeNumber = parser.value(type);
    if (parser.isSet(serial))
        profile.serialNumber = parser.value(serial);
    if (parser.isSet(eraseTime))
        profile.eraseTimeMs = parser.value(eraseTime).toInt();
    if (parser.isSet(downloadBaud))
        profile.downloadBaud = parser.value(downloadBaud).toInt();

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
    if (parser.isSet(askForDownload)) {
        const int ms = int(parser.value(askForDownload).toDouble() * 1000);
        QTimer::singleShot(qMax(0, ms), &bench, [&bench] { bench.announceDownload(); });
    }

    app.exec();
    bench.stop();
    return 0;
}
