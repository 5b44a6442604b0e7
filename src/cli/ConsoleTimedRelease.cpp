#include "cli/ConsoleTimedRelease.h"

#include <cstdio>

namespace {
void Err(const QString& text) {
    ConsoleError(text);
}
} // namespace

ConsoleTimedRelease::ConsoleTimedRelease(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects) {}

void ConsoleTimedRelease::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() == 2;
    if (!get && !set) {
        Err(QStringLiteral("timed-release: expected \"get\" or \"set HOURS|off\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    m_seq.Open();
    // As the window: Set works on what Get has shown.
    if (!m_seq.Read()) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        return;
    }
    if (set) {
        const QString value = args.at(1);
        const bool off = value == QLatin1String("off");
        // "off" is the Disable option with the hours box as read (validated first, as there).
        const bool written = m_seq.Write(off ? m_hours : value, off);
        report.json["written"] = written;
        report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
        if (!written) {
            report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
            return;
        }
        m_seq.Read();
    }
    const clsTimedRelease& t = m_seq.TimedRelease();
    const bool disabled = m_option == 1;
    report.json["timedRelease"] = disabled ? QStringLiteral("off") : m_hours;
    report.json["timeLeft"] = m_timeLeft;
    report.text << QStringLiteral("timed release: %1")
                       .arg(disabled ? QStringLiteral("off") : m_hours + QStringLiteral(" h"));
    if (!disabled && t.TimeLeftIsOK())
        report.text << QStringLiteral("time left: %1 h").arg(m_timeLeft);
}
