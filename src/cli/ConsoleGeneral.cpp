#include "cli/ConsoleGeneral.h"

#include "core/NumberFormat.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"

#include <QJsonObject>
#include <array>
#include <cstdio>

namespace {

struct GenField {
    const char* name;
    int16_t param; // 0: a spanwave value, not a general parameter
    const char* help;
};

// In the order of the window's advanced page.
constexpr std::array<GenField, 12> kFields{{
    {"gain", 1, "very-low|low|medium|high (low|high on two-step gain firmware)"},
    {"address", 2, "transponder address, 1 to 63"},
    {"identity", 3, "directional|omni|remote"},
    {"tat", 4, "turn-around time in ms, 62.5 to 875.0 in steps of 62.5"},
    {"pulse-width", 5, "reply pulse width in ms, 4.0 to 10.0"},
    {"block", 6, "blocking period in s, 0.5 to 5.0 in steps of 0.5"},
    {"relay-on-time", 7, "relay-on time in s, 0.5 to 66.5"},
    {"channel-code", 8, "channel code, 0 to 14"},
    {"power-level", 9, "low|high"},
    {"variable-tat", 10, "variable turn-around time in ms, in steps of 5"},
    {"interrogate", 0, "spanwave scheme: interrogation channel, e.g. MF3"},
    {"command-address", 0, "spanwave scheme: command address NNNN"},
}};

const GenField* FindField(const QString& name) {
    for (const GenField& f : kFields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

void Err(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QStringList GainNames(bool twoStep) {
    return twoStep ? QStringList{"low", "high"} : QStringList{"very-low", "low", "medium", "high"};
}
const QStringList kIdentities{"directional", "omni", "remote"};
const QStringList kPowerLevels{"low", "high"};

QString ListName(const QStringList& names, int16_t index) {
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

QString Number(float value, const char* format) {
    return FormatNumber(value, QString::fromLatin1(format));
}

// The window's list entries of the number boxes.
bool InList(int16_t param, float value, const clsGeneral& g) {
    const QString text = Number(value, "##0.0");
    switch (param) {
    case 4:
        for (int n = 1; n <= 14; ++n)
            if (Number(62.5f * float(n), "##0.0") == text)
                return true;
        return false;
    case 6:
        for (int n = 0; n <= 9; ++n)
            if (Number(0.5f + 0.5f * float(n), "##0.0") == text)
                return true;
        return false;
    case 10:
        for (float v = g.VariableTATLimit(true); v <= g.VariableTATLimit(false);
             v += g.VariableTATRes())
            if (Number(v, "##0.0") == text)
                return true;
        return false;
    default:
        return true;
    }
}

} // namespace

ConsoleGeneral::ConsoleGeneral(MainSequence& main, ProgramObjects& objects,
                               ConsoleProgress& progress)
    : m_main(main), m_objects(objects), m_view(progress), m_seq(m_view, objects, main) {}

QString ConsoleGeneral::FieldHelp() {
    QString text;
    for (const GenField& f : kFields)
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(f.name) + QStringLiteral("=..."), -27)
                    .arg(QString::fromLatin1(f.help));
    return text;
}

void ConsoleGeneral::Run(const QStringList& args, Report& report) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("get") && args.size() == 1) {
        Read(report);
        ReportValues(report);
    } else if (sub == QLatin1String("set") && args.size() > 1) {
        Set(args.mid(1), report);
    } else {
        Err(QStringLiteral("general: expected \"get\" or \"set FIELD=VALUE...\"."));
        report.commandCode = ExitCode::Usage;
    }
}

bool ConsoleGeneral::Read(Report& report) {
    m_seq.Open();
    const Result code = m_seq.Read();
    if (code != Result::Ok)
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
    return code == Result::Ok;
}

bool ConsoleGeneral::Apply(const QString& field, const QString& value, ExitCode* code) {
    *code = ExitCode::Usage;
    const GenField* f = FindField(field);
    if (!f) {
        Err(QStringLiteral("general set: unknown field \"%1\".").arg(field));
        return false;
    }
    clsSpanwaveParams& sw = m_objects.spanwave;
    if (f->param == 0) {
        if (!m_seq.SpanwaveMode()) {
            Err(QStringLiteral("general set: %1 belongs to the spanwave scheme.").arg(field));
            return false;
        }
        if (field == QLatin1String("interrogate")) {
            for (int32_t c = 0; c <= 15; ++c) {
                if (clsSpanwaveParams::VendrakosIntChanString(c) == value) {
                    m_seq.IntChanChosen(c);
                    return true;
                }
            }
            Err(QStringLiteral("general set: no interrogation channel \"%1\".").arg(value));
            return false;
        }
        m_seq.CmdAddressEntered(value);
        if (!sw.CmdAddressIsOK()) {
            Err(QStringLiteral("general set: command address \"%1\" is not valid.").arg(value));
            *code = ExitCode::Validation;
            return false;
        }
        return true;
    }
    if (!m_objects.general.EnableOK(m_seq.Firmware(), f->param)) {
        Err(QStringLiteral("general set: this firmware holds no %1.").arg(field));
        *code = ExitCode::Validation;
        return false;
    }
    clsGeneral& e = m_objects.generalEdit;
    auto index = [&](const QStringList& names) {
        const int i = names.indexOf(value);
        if (i < 0)
            Err(QStringLiteral("general set: %1 is one of %2.").arg(field, names.join('|')));
        return i;
    };
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    switch (f->param) {
    case 1: {
        const int i = index(GainNames(m_seq.TwoStep()));
        if (i < 0)
            return false;
        e.setGain(int16_t(i));
        break;
    }
    case 3: {
        const int i = index(kIdentities);
        if (i < 0)
            return false;
        e.setIdentity(int16_t(i));
        break;
    }
    case 9: {
        const int i = index(kPowerLevels);
        if (i < 0)
            return false;
        e.setPowerLevel(int16_t(i));
        break;
    }
    default:
        if (!numeric || !IsNumericText(value)) {
            Err(QStringLiteral("general set: %1 needs a number, not \"%2\".").arg(field, value));
            return false;
        }
        if (!InList(f->param, float(number), e)) {
            Err(QStringLiteral("general set: %1=%2 is not one of the window's entries.")
                    .arg(field, value));
            *code = ExitCode::Validation;
            return false;
        }
        switch (f->param) {
        case 2:
        case 8: {
            // Whole numbers only: 4.5 is no address.
            if (number != double(int(number)) || number < -32768 || number > 32767) {
                Err(QStringLiteral("general set: %1 needs a whole number.").arg(field));
                return false;
            }
            if (f->param == 2)
                e.setAddress(int16_t(number));
            else
                e.setChannelCode(int16_t(number));
            break;
        }
        case 4:
            e.setTAT(float(number));
            break;
        case 5:
            e.setPulseWidth(float(number));
            break;
        case 6:
            e.setBlock(float(number));
            break;
        case 7:
            e.setRelayOnTime(float(number));
            break;
        case 10:
            e.setVariableTAT(float(number));
            break;
        default:
            break;
        }
    }
    if (!m_seq.Entered(f->param)) {
        Err(QStringLiteral("general set: %1=%2 is out of range.").arg(field, value));
        *code = ExitCode::Validation;
        return false;
    }
    return true;
}

void ConsoleGeneral::Set(const QStringList& fields, Report& report) {
    QList<QPair<QString, QString>> parsed;
    for (const QString& arg : fields) {
        const int eq = arg.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            Err(QStringLiteral("general set: expected FIELD=VALUE, not \"%1\".").arg(arg));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString name = arg.left(eq);
        if (!FindField(name)) {
            Err(QStringLiteral("general set: unknown field \"%1\".").arg(name));
            report.commandCode = ExitCode::Usage;
            return;
        }
        const QString value = arg.mid(eq + 1);
        // A number box given text is a mistake of the command line: the unit is not read.
        const int16_t param = FindField(name)->param;
        const bool listed = param == 0 || param == 1 || param == 3 || param == 9;
        if (!listed && !IsNumericText(value)) {
            Err(QStringLiteral("general set: %1 needs a number, not \"%2\".").arg(name, value));
            report.commandCode = ExitCode::Usage;
            return;
        }
        parsed.append({name, value});
    }
    // The spanwave values are the navigation Set's: the main read tells the scheme first,
    // as the main window has when it opens the settings window.
    for (const auto& [name, value] : parsed)
        if (FindField(name)->param == 0) {
            m_main.Get();
            break;
        }
    if (!Read(report)) {
        ReportValues(report);
        return;
    }
    for (const auto& [name, value] : parsed) {
        ExitCode code = ExitCode::Usage;
        if (!Apply(name, value, &code)) {
            report.commandCode = WorseOf(report.commandCode, code);
            return;
        }
    }
    if (!m_seq.SetAllowed()) {
        bool anyDiffers = m_seq.SpanwaveChanged();
        for (int16_t i = GenSettingsSequence::FirstParam; i <= GenSettingsSequence::LastParam; ++i)
            anyDiffers = anyDiffers || (m_seq.Enabled(i) && m_seq.Differs(i));
        if (anyDiffers) {
            // As the window's Set button: a value the unit holds out of range blocks it.
            Err(QStringLiteral("general set: a value read is not valid; set it as well."));
            report.commandCode = WorseOf(report.commandCode, ExitCode::Validation);
        }
        report.json["written"] = false;
        report.text << QStringLiteral("Nothing to write");
        ReportValues(report);
        return;
    }
    const bool written = m_seq.Write();
    report.json["written"] = written;
    report.text << (written ? QStringLiteral("Written") : QStringLiteral("Not written"));
    if (!written)
        report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
    ReportValues(report);
}

void ConsoleGeneral::ReportValues(Report& report) const {
    const clsGeneral& r = m_objects.general;
    const int16_t fw = m_seq.Firmware();
    QJsonObject values;
    QStringList lines;
    for (const GenField& f : kFields) {
        if (f.param == 0)
            continue;
        QJsonObject entry;
        QString text;
        if (!r.EnableOK(fw, f.param)) {
            entry["state"] = QStringLiteral("not held");
        } else {
            switch (f.param) {
            case 1:
                text = ListName(GainNames(m_seq.TwoStep()), r.Gain());
                break;
            case 2:
                text = QString::number(r.Address());
                break;
            case 3:
                text = ListName(kIdentities, r.Identity());
                break;
            case 4:
                text = Number(r.TAT(), "##0.0");
                break;
            case 5:
                text = Number(r.PulseWidth(), "###0.0");
                break;
            case 6:
                text = Number(r.Block(), "###0.0");
                break;
            case 7:
                text = Number(r.RelayOnTime(), "###0.0");
                break;
            case 8:
                text = QString::number(r.ChannelCode());
                break;
            case 9:
                text = ListName(kPowerLevels, r.PowerLevel());
                break;
            case 10:
                text = Number(r.VariableTAT(), "##0.0");
                break;
            default:
                break;
            }
            const bool ok = r.HasBeenRead() && r.ReadOK(f.param);
            entry["value"] = text;
            entry["state"] = ok ? QStringLiteral("good") : QStringLiteral("invalid");
            lines << QStringLiteral("%1: %2%3")
                         .arg(QString::fromLatin1(f.name), text,
                              ok ? QString() : QStringLiteral(" (invalid)"));
        }
        values[QLatin1String(f.name)] = entry;
    }
    if (m_seq.SpanwaveMode()) {
        const clsSpanwaveParams& sw = m_objects.spanwave;
        values["interrogate"] = QJsonObject{
            {"value", clsSpanwaveParams::VendrakosIntChanString(sw.VendrakosIntChan())}};
        values["command-address"] = QJsonObject{{"value", sw.CmdAddressString()}};
    }
    report.json["general"] = values;
    report.text << lines;
}
