/*
 * Runs the battery-life sequence for the console. The class is the sequence's view: SetState and
 * ShowResult store what the sequence reports while GetLife runs, and Run then reads the stored
 * text into the report's JSON fields, text lines and exit code. Progress labels and fractions go
 * to the shared ConsoleProgress.
 */
#include "cli/ConsoleBattLife.h"

ConsoleBattLife::ConsoleBattLife(ProgramObjects& objects, ConsoleProgress& progress)
    : m_progress(progress), m_seq(*this, objects) {}

void ConsoleBattLife::SetState(State state, const QString& text) {
    // Only the Idle text is kept. Run reports it as the status, and on success it parses that text
    // for the voltage line.
    if (state == State::Idle)
        m_endText = text;
    else if (state == State::Pinging)
        m_progress.SetLabel(QStringLiteral("Pinging the Transponder. Please wait..."));
}

void ConsoleBattLife::ShowResult(const QString& lifeLeft, Advice advice) {
    m_lifeLeft = lifeLeft;
    m_advice = advice;
}

void ConsoleBattLife::Run(Report& report) {
    const bool shown = m_seq.GetLife();
    report.json["pings"] = m_seq.PingsSent();
    report.json["status"] = m_endText;
    // When GetLife shows no result, the last Idle text is the only explanation, and the exit code
    // is raised to at least RejectedReply.
    if (!shown) {
        report.text << m_endText;
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        return;
    }
    // "123 hours" and "Voltage = 25.9 Volts" as the window shows them, numbers in JSON.
    static const QLatin1String hoursSuffix(" hours");
    static const QLatin1String voltagePrefix("Voltage = ");
    // For example, "123 hours" becomes "123", which NumberOrText can give as a number. A text
    // without the suffix is passed on whole.
    const QString hours =
        m_lifeLeft.endsWith(hoursSuffix) ? m_lifeLeft.chopped(hoursSuffix.size()) : m_lifeLeft;
    AddValue(report, QStringLiteral("lifeLeft"), NumberOrText(hours), QStringLiteral("h"),
             QStringLiteral("good"));
    if (m_endText.startsWith(voltagePrefix)) {
        // If the rest of the text does not parse as a voltage, the JSON keeps the raw text after
        // the prefix instead of a number.
        const std::optional<double> volts = ParseVolts(m_endText.mid(voltagePrefix.size()));
        AddValue(report, QStringLiteral("batteryVoltage"),
                 volts ? QJsonValue(*volts) : QJsonValue(m_endText.mid(voltagePrefix.size())),
                 QStringLiteral("V"), QStringLiteral("good"));
    }
    report.text << QStringLiteral("Battery Life Left: ") + m_lifeLeft << m_endText;
    if (m_advice != Advice::None) {
        const QString advice = QString::fromLatin1(
            m_advice == Advice::Charge ? BattLifeText::Charge : BattLifeText::NoNeed);
        report.json["advice"] = advice;
        report.text << advice;
    }
}
