// vuzedurivez-sim: serves a simulated transponder and Tonebox on pseudo-terminals until
// interrupted, so the program (or an operator's terminal) has a bench without hardware.

#include "sim/BenchSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <optional>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: the handler writes to end 1 and a notifier on end 0 quits
// the application; both stay -1 until main creates the pair.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop through the pipe.
void onSignal(int) {
    // write is async-signal-safe; only the read end becoming readable matters, and the byte's
    // value is never looked at.
    const char byte = 1;
    const ssize_t n = ::write(signalPipe[1], &byte, 1);
    (void)n;
}

} // namespace

// Every option is checked and turned into a profile, a target setup and Tonebox faults before
// anything is opened, so each error exit (status 1) has nothing to tear down; only then come the
// signal pipe, the bench and the event loop.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vuzedurivez-sim"));

    using Profile = sim::TransponderProfile;
    // The same list builds the --unit help text and checks the value below, so the names shown are
    // the names accepted.
    const QStringList presetNames = Profile::unitNames();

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
    const QCommandLineOption channel(
        QStringLiteral("channel"),
        QStringLiteral("The unit's acoustic channel (serial-link and selector channel)."),
        QStringLiteral("N"));
    const QCommandLineOption tat(QStringLiteral("tat"),
                                 QStringLiteral("Turn-around time in milliseconds (default 250)."),
                                 QStringLiteral("MS"));
    const QCommandLineOption depth(QStringLiteral("depth"),
                                   QStringLiteral("Depth the unit reports, in metres."),
                                   QStringLiteral("METRES"));
    const QCommandLineOption distance(
        QStringLiteral("distance"),
        QStringLiteral("Distance from the Tonebox to the unit in the tank, in metres."),
        QStringLiteral("METRES"));
    const QCommandLineOption threshold(
        QStringLiteral("threshold"),
        QStringLiteral("The weakest interrogation the unit hears at its lowest gain, in dB "
                       "below the Tonebox's full output (default -40)."),
        QStringLiteral("DB"));
    const QCommandLineOption noCarryQuirk(
        QStringLiteral("no-carry-quirk"),
        QStringLiteral("The Tonebox reports the second arrival without its lost carry."));
    const QCommandLineOption toneboxFault(
        QStringLiteral("tonebox-fault"),
        QStringLiteral("A Tonebox fault that stays (repeatable): no-menu, short-menu[:N], "
                       "no-xoff, no-xon, late-xon[:MS], read-without-xon, partial[:N], "
                       "garbage, port-gone (once)."),
        QStringLiteral("KIND"));
    parser.addOptions({unit, firmware, txFirmware, type, serial, eraseTime, downloadBaud,
                       askForDownload, channel, tat, depth, distance, threshold, noCarryQuirk,
                       toneboxFault});
    const QCommandLineOption selectorFault(
        QStringLiteral("selector-fault"),
        QStringLiteral("A faulty channel selector: stuck:S:P (selector S stays at position P) "
                       "or misread:S:P (position P reads only 15 above the one before)."),
        QStringLiteral("KIND:S:P"));
    parser.addOption(selectorFault);
    // The target transponder out in the water, which a transceiver unit ranges to.
    const QCommandLineOption targetRange(QStringLiteral("target-range"),
                                         QStringLiteral("Distance to the target (default 705)."),
                                         QStringLiteral("METRES"));
    const QCommandLineOption targetTat(
        QStringLiteral("target-tat"),
        QStringLiteral("The target's turn-around time in milliseconds (default 60)."),
        QStringLiteral("MS"));
    const QCommandLineOption targetAddress(
        QStringLiteral("target-address"),
        QStringLiteral("The target's address NNNN: address code and ICF channel (default 0103)."),
        QStringLiteral("NNNN"));
    const QCommandLineOption targetStatus(
        QStringLiteral("target-status"),
        QStringLiteral("The status message the target holds, 0 to 63, or none (default 0)."),
        QStringLiteral("K"));
    parser.addOptions({targetRange, targetTat, targetAddress, targetStatus});
    // process() handles --help and unknown options itself and ends the program, so every option
    // must be added before this line.
    parser.process(app);

    QTextStream err(stderr);
    // Without --unit the profile is default-constructed; each option below overrides one field on
    // top of the preset or default.
    Profile profile;
    if (parser.isSet(unit)) {
        const qsizetype i = presetNames.indexOf(parser.value(unit));
        if (i < 0) {
            err << "vuzedurivez-sim: unknown unit " << parser.value(unit) << '\n';
            return 1;
        }
        // The name passed is the list's own entry, the one the --unit value matched exactly.
        profile = *Profile::named(presetNames.at(i));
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
    if (parser.isSet(channel)) {
        const int n = parser.value(channel).toInt();
        if (n < 0 || n > 99) {
            err << "vuzedurivez-sim: a channel is 0 to 99\n";
            return 1;
        }
        // The channel is stored as two BCD digits, e.g. 47 gives (4 << 4) | 7 = 0x47 and 9 gives
        // 0x09; the serial-link and endcap channels get the same byte.
        const auto bcd = quint8((n / 10) << 4 | (n % 10));
        profile.rs232Channel = bcd;
        profile.endcapChannel = bcd;
    }
    if (parser.isSet(tat))
        profile.turnAroundMs = parser.value(tat).toDouble();
    if (parser.isSet(depth))
        profile.depthMetres = parser.value(depth).toDouble();
    if (parser.isSet(threshold))
        profile.thresholdDb = parser.value(threshold).toDouble();
    if (parser.isSet(selectorFault)) {
        const auto fault = sim::SelectorFault::parse(parser.value(selectorFault));
        if (!fault) {
            err << "vuzedurivez-sim: a selector fault is stuck:S:P or misread:S:P\n";
            return 1;
        }
        profile.selectorFault = *fault;
    }

    sim::TargetTransponder::Setup target;
    // One ok flag serves both numbers: the turn-around time is only parsed when the range parsed,
    // and an unset option keeps the Setup default.
    bool ok = true;
    if (parser.isSet(targetRange))
        target.rangeMetres = parser.value(targetRange).toDouble(&ok);
    if (ok && parser.isSet(targetTat))
        target.turnAroundMs = parser.value(targetTat).toDouble(&ok);
    if (!ok || target.rangeMetres < 0 || target.turnAroundMs < 0) {
        err << "vuzedurivez-sim: a target range or turn-around time is a number, 0 or more\n";
        return 1;
    }
    if (parser.isSet(targetAddress)) {
        const QString a = parser.value(targetAddress);
        // NNNN splits into two digits each: "0103" gives code 1 and ICF channel 3; the size check
        // sits in the same condition, so a three- or five-character text is refused even when its
        // parts parse.
        const int code = a.left(2).toInt(&ok);
        bool icfOk = false;
        const int icf = a.mid(2).toInt(&icfOk);
        if (a.size() != 4 || !ok || !icfOk || code < 1 || code > 63 || icf > 14) {
            err << "vuzedurivez-sim: a target address is NNNN: an address code 01 to 63 and an ICF "
                   "channel 00 to 14\n";
            return 1;
        }
        target.address = code;
        target.icfChannel = icf;
    }
    if (parser.isSet(targetStatus)) {
        const QString k = parser.value(targetStatus);
        // ok is true here because every earlier failure has returned, so "none" (-1, no status
        // message) passes the check.
        const int message = k == QLatin1String("none") ? -1 : k.toInt(&ok);
        if (!ok || message < -1 || message > 63) {
            err << "vuzedurivez-sim: a target status is 0 to 63, or none\n";
            return 1;
        }
        target.statusMessage = message;
    }

    QList<sim::ToneboxFault> faults;
    // Each value is KIND or KIND:N; numbered is false when N is missing or not a number, and the
    // kind's default is used instead, e.g. "late-xon" gives lateXon(500, 0) and "late-xon:200"
    // gives lateXon(200, 0). Kinds without a number ignore N.
    for (const QString& request : parser.values(toneboxFault)) {
        const QString kind = request.section(QLatin1Char(':'), 0, 0);
        bool numbered = false;
        const int n = request.section(QLatin1Char(':'), 1, 1).toInt(&numbered);
        using F = sim::ToneboxFault;
        std::optional<F> f;
        if (kind == QLatin1String("no-menu"))
            f = F::noMenu(0);
        else if (kind == QLatin1String("short-menu"))
            f = F::shortMenu(numbered ? n : 60, 0);
        else if (kind == QLatin1String("no-xoff"))
            f = F::noXoff(0);
        else if (kind == QLatin1String("no-xon"))
            f = F::noXon(0);
        else if (kind == QLatin1String("late-xon"))
            f = F::lateXon(numbered ? n : 500, 0);
        else if (kind == QLatin1String("read-without-xon"))
            f = F::readWithoutXon(0);
        else if (kind == QLatin1String("partial"))
            f = F::partialReply(numbered ? n : 3, 0);
        else if (kind == QLatin1String("garbage"))
            f = F::garbage(QByteArray("\x00\xFF#", 3), false, 0);
        else if (kind == QLatin1String("port-gone"))
            f = F::portGone();
        // A kind that matched none of the names leaves f empty.
        if (!f) {
            err << "vuzedurivez-sim: unknown Tonebox fault " << request << '\n';
            return 1;
        }
        faults.append(*f);
    }

    // A Unix socket pair stands in for the pipe between the signal handler and the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "vuzedurivez-sim: cannot create the signal pipe\n";
        return 1;
    }
    // The notifier quits the loop when the read end has data, so the handler itself does no Qt
    // work; the byte is never read, since one quit is enough.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts start again instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // Everything is set on the bench before start(): the tank only when --distance is given, and
    // the carry quirk stays on unless --no-carry-quirk is given.
    sim::BenchSimulator bench;
    bench.setProfile(profile);
    if (parser.isSet(distance)) {
        sim::Tank tank;
        tank.distanceMetres = parser.value(distance).toDouble();
        bench.setTank(tank);
    }
    bench.setCarryQuirk(!parser.isSet(noCarryQuirk));
    bench.setTarget(target);
    for (const sim::ToneboxFault& f : faults)
        bench.injectToneboxFault(f);
    QString error;
    if (!bench.start(&error)) {
        err << "vuzedurivez-sim: " << error << '\n';
        return 1;
    }
    // The device names are flushed at once, so whoever reads stdout sees them while the program
    // keeps running.
    QTextStream out(stdout);
    out << "Transponder: " << bench.transponderDevice() << '\n'
        << "Tonebox: " << bench.toneboxDevice() << '\n';
    out.flush();
    if (parser.isSet(askForDownload)) {
        // Seconds may be fractional ("1.5" gives 1500 ms); text that is not a number gives 0, and
        // qMax turns a negative value into 0, so the announcement comes as soon as the loop runs.
        const int ms = int(parser.value(askForDownload).toDouble() * 1000);
        // The timer uses bench as its context object, so the capture by reference is only ever
        // called while bench is alive.
        QTimer::singleShot(qMax(0, ms), &bench, [&bench] { bench.announceDownload(); });
    }

    // exec returns after the signal notifier's quit; the bench is then stopped before main's
    // objects are destroyed.
    app.exec();
    bench.stop();
    return 0;
}
