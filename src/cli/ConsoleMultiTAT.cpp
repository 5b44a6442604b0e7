#include "cli/ConsoleMultiTAT.h"

#include "core/NumberFormat.h"
#include "tasks/ProgramObjects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <cstdio>

namespace {
void Err(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
} // namespace

ConsoleMultiTAT::ConsoleMultiTAT(ProgramObjects& objects, ConsoleProgress& progress)
    : m_objects(objects), m_progress(progress), m_seq(*this, objects) {}

void ConsoleMultiTAT::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() > 1;
    if (!get && !set) {
        Err(QStringLiteral("multitat: expected \"get\" or \"set POSITION=MS...\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    // Every entry is checked before the unit is touched.
    QMap<int16_t, QString> entries;
    for (const QString& arg : args.mid(1)) {
        const int eq = arg.indexOf(QLatin1Char('='));
        bool ok = false;
        const int position = arg.left(eq).toInt(&ok);
        const QString value = arg.mid(eq + 1);
        if (eq <= 0 || !ok || position < 0 || position >= MultiTATSequence::Positions) {
            Err(QStringLiteral("multitat set: expected POSITION=MS with a position 0 to 9, "
                               "not \"%1\".")
                    .arg(arg));
            report.commandCode = ExitCode::Usage;
            return;
        }
        if (!IsNumericText(value.trimmed())) {
            Err(QStringLiteral("multitat set: position %1 needs a number, not \"%2\".")
                    .arg(position)
                    .arg(value));
            report.commandCode = ExitCode::Usage;
            return;
        }
        entries[int16_t(position)] = value;
    }

    m_seq.Open();
    const Result code = m_seq.Read();
    if (code != Result::Ok) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        ReportValues(report);
        return;
    }
    if (set) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!m_seq.Entered(it.key(), it.value())) {
                Err(QStringLiteral("multitat set: position %1: %2 is outside 62.5 to 875 ms.")
                        .arg(it.key())
                        .arg(it.value()));
                report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
                return;
            }
        }
        bool written = false;
        if (m_seq.SetAllowed()) {
            written = m_seq.Write();
            report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
            if (!written)
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        } else {
            report.text << QStringLiteral("Nothing to write");
        }
        report.json["written"] = written;
    }
    ReportValues(report);
}

void ConsoleMultiTAT::ReportValues(Report& report) const {
    QJsonArray positions;
    const clsMultiTAT& r = m_objects.multiTAT;
    for (int16_t p = 0; p < MultiTATSequence::Positions; ++p) {
        // After a full write the table counts as unread; the values are the ones written.
        const bool valid = r.ReadOK(p);
        const QString value = valid ? SingleToText(r.Value(p)) : QString();
        positions.append(QJsonObject{{"position", p}, {"value", value}, {"valid", valid}});
        report.text << QStringLiteral("%1: %2").arg(p).arg(valid ? value
                                                                 : QStringLiteral("invalid"));
    }
    report.json["positions"] = positions;
}
