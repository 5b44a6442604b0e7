/*
 * Runs the release commands from the command line. It checks the arguments, then calls the
 * sequence's Close, or Arm followed by Release, and records in the report whether the command went
 * out. Status and progress from the sequence reach the console progress line through the view
 * overrides.
 */
#include "cli/ConsoleRelease.h"

ConsoleRelease::ConsoleRelease(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects) {}

void ConsoleRelease::Run(const QStringList& args, bool confirmed, Report& report) {
    const QString sub = args.value(0);
    // Exactly one argument is accepted here; --confirm arrives separately as the confirmed flag.
    if (args.size() != 1 ||
        (sub != QLatin1String("close") && sub != QLatin1String("arm-and-release"))) {
        ConsoleError(
            QStringLiteral("release: expected \"close\" or \"arm-and-release --confirm\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    if (sub == QLatin1String("close")) {
        const bool sent = m_seq.Close();
        report.json["sent"] = sent;
        report.text << (sent ? QStringLiteral("Close sent") : QStringLiteral("Close not sent"));
        if (!sent)
            report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        return;
    }
    // Firing the mechanism cannot be undone: the command line has to say so.
    if (!confirmed) {
        ConsoleError(QStringLiteral("release arm-and-release: this releases the transponder; "
                                    "add --confirm to go ahead."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    bool sent = false;
    // Release is tried only after Arm succeeds. A failed Arm reports released as false, with
    // RejectedReply.
    if (m_seq.Arm())
        sent = m_seq.Release();
    report.json["released"] = sent;
    report.text << (sent ? QStringLiteral("Release sent") : QStringLiteral("Release not sent"));
    if (!sent)
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
}
