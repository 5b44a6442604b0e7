#include "cli/ConsoleDepth.h"

#include "cli/PasswordReader.h"
#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "tasks/ProgramObjects.h"

#include <QJsonObject>
#include <array>
#include <cstdio>

namespace {
void Err(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

const QStringList kFields{"telemetry", "zero-offset", "sensor", "scale", "scale-byte", "hipap"};
const QStringList kSensorNames{"1000m", "2000m", "3000m/4000m", "5000m/6000m"};
constexpr std::array<int16_t, 4> kSensorCodes{1, 2, 4, 6};
const QStringList kTelemetry{"on", "off", "status"}; // OnOff 1, 2, 3

QString Number(bool valid, double value) {
    return valid ? AddLeadingZero(SingleToText(float(value))) : QString();
}
} // namespace

ConsoleDepth::ConsoleDepth(ProgramObjects& objects, ConsoleProgress& progress, QString passwordFile)
    : m_objects(objects), m_progress(progress), m_passwordFile(std::move(passwordFile)),
      m_seq(*this, objects) {}

std::optional<QString> ConsoleDepth::AskDepthPassword() {
    m_progress.Clear();
    return ReadPassword(m_passwordFile, QStringLiteral("Depth password: "));
}

void ConsoleDepth::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    const bool get = sub == QLatin1String("get") && args.size() == 1;
    const bool set = sub == QLatin1String("set") && args.size() > 1;
    if (!get && !set) {
        Err(QStringLiteral("depth: expected \"get\" or \"set FIELD=VALUE...\"."));
        report.commandCode = ExitCode::Usage;
        return;
    }
    QList<QPair<QString, QString>> fields;
    for (const QString& arg : args.mid(1)) {
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString name = arg.left(eq);
        if (eq <= 0 || !kFields.contains(name)) {
            Err(QStringLiteral("depth set: unknown field in \"%1\"; the fields are %2.")
                    .arg(arg, kFields.join(QStringLiteral(", "))));
            report.commandCode = ExitCode::Usage;
            return;
        }
        fields.append({name, arg.mid(eq + 1)});
    }

    const Result code = m_seq.Read();
    if (code != Result::Ok) {
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        ReportValues(report);
        return;
    }
    if (set) {
        for (const auto& [name, value] : fields) {
            ExitCode why = ExitCode::Usage;
            if (!Apply(name, value, &why)) {
                report.commandCode = WorseOf(report.commandCode, why);
                return;
            }
        }
        bool written = false;
        if (m_seq.SetAllowed()) {
            written = m_seq.Write();
            report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
            // A refused password has told its reason, a validation message.
            if (!written && !m_seq.PasswordRefused())
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        } else {
            report.text << QStringLiteral("Nothing to write");
        }
        report.json["written"] = written;
    }
    ReportValues(report);
}

bool ConsoleDepth::Apply(const QString& field, const QString& value, ExitCode* code) {
    *code = ExitCode::Usage;
    clsDepth& e = m_objects.depthEdit;
    auto needEnabled = [&](int16_t n) {
        if (m_seq.Enabled(n))
            return true;
        Err(QStringLiteral("depth set: this firmware holds no %1.").arg(field));
        *code = ExitCode::Validation;
        return false;
    };
    auto refused = [&] {
        Err(QStringLiteral("depth set: %1=%2 is out of range.").arg(field, value));
        *code = ExitCode::Validation;
        return false;
    };
    if (field == QLatin1String("telemetry")) {
        const int target = kTelemetry.indexOf(value) + 1;
        if (target == 0) {
            Err(QStringLiteral("depth set: telemetry is on, off or status."));
            return false;
        }
        if (!needEnabled(clsDepth::OnOffParam))
            return false;
        // The button cycles the states; press it until the wanted one shows.
        for (int i = 0; i < 3 && e.OnOff() != target; ++i)
            m_seq.ToggleOnOff();
        if (e.OnOff() != target)
            return refused();
        return true;
    }
    if (field == QLatin1String("sensor")) {
        const int i = kSensorNames.indexOf(value);
        if (i < 0) {
            Err(QStringLiteral("depth set: sensor is one of %1.").arg(kSensorNames.join('|')));
            return false;
        }
        return needEnabled(clsDepth::SensorParam) && m_seq.SensorChosen(kSensorCodes[size_t(i)]);
    }
    if (!IsNumericText(value.trimmed())) {
        Err(QStringLiteral("depth set: %1 needs a number, not \"%2\".").arg(field, value));
        return false;
    }
    if (field == QLatin1String("zero-offset"))
        return needEnabled(clsDepth::ZeroOffsetParam) &&
               (m_seq.ZeroOffsetEntered(value) || refused());
    if (!e.OKToWrite(clsDepth::SensorParam)) {
        Err(QStringLiteral("depth set: a valid sensor is needed before %1.").arg(field));
        *code = ExitCode::Validation;
        return false;
    }
    if (field == QLatin1String("scale"))
        return needEnabled(clsDepth::Scale400Param) && (m_seq.Scale400Entered(value) || refused());
    e.setHiPapShow(field == QLatin1String("hipap"));
    return needEnabled(clsDepth::Byte400Param) && (m_seq.Byte400Entered(value) || refused());
}

void ConsoleDepth::ReportValues(Report& report) const {
    const clsDepth& r = m_objects.depth;
    QJsonObject values;
    auto add = [&](const char* key, int16_t n, const QString& text) {
        const bool held = m_seq.Enabled(n);
        const bool ok = held && r.HasBeenRead() && r.ReadOK(n);
        values[QLatin1String(key)] = QJsonObject{{"value", ok ? text : QString()},
                                                 {"state", !held ? QStringLiteral("not held")
                                                           : ok  ? QStringLiteral("good")
                                                                 : QStringLiteral("invalid")}};
        if (held)
            report.text << QStringLiteral("%1: %2").arg(QLatin1String(key),
                                                        ok ? text : QStringLiteral("invalid"));
    };
    const int state = r.OnOff();
    add("telemetry", clsDepth::OnOffParam,
        state == 4 ? QStringLiteral("not fitted") : kTelemetry.value(state - 1));
    add("zero-offset", clsDepth::ZeroOffsetParam, QString::number(r.ZeroOffset()));
    QString sensor;
    for (size_t i = 0; i < kSensorCodes.size(); ++i)
        if (kSensorCodes[i] == r.Sensor())
            sensor = kSensorNames.at(int(i));
    add("sensor", clsDepth::SensorParam, sensor);
    add("scale300", clsDepth::Scale300Param, Number(true, r.Scale300()));
    add("scale", clsDepth::Scale400Param, Number(true, r.Scale400()));
    add("scale-byte", clsDepth::Byte400Param, Number(true, r.Byte400()));
    add("hipap", clsDepth::HiPapParam, Number(true, r.HiPap()));
    report.json["depth"] = values;
}
