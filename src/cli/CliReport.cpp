#include "cli/CliReport.h"

#include "cli/MessageKind.h"
#include "cli/TerminalText.h"
#include "tasks/NavigationDisplay.h"
#include "tasks/NavigationFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

const char* ColourState(FieldColour colour) {
    switch (colour) {
    case FieldColour::Good:
        return "good";
    case FieldColour::Failed:
        return "failed";
    case FieldColour::Awaiting:
        // Still showing "Unknown": this firmware does not have the value, or the read
        // stopped before it.
        return "not read";
    }
    return "";
}

QJsonValue OrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

void AddValue(Report& report, const QString& key, const QJsonValue& value, const QString& unit,
              const QString& state) {
    QJsonObject o;
    o["value"] = value;
    o["unit"] = unit;
    o["state"] = state;
    report.values[key] = o;
}

void ReportFields(Report& report, const StatusReport& status, const QList<const FieldRow*>& rows,
                  bool withFirmwareCode) {
    for (const FieldRow* row : rows) {
        QJsonObject field;
        QString line = QLatin1String(row->label) + QStringLiteral(": ");
        const StatusValue& f = status[row->field];
        if (f.shown) {
            field["text"] = f.text;
            field["ok"] = f.state == FieldColour::Good && !f.notRead && !f.stale;
            const char* state = f.notRead ? "not read" : ColourState(f.state);
            field["state"] = state;
            line += f.text + QStringLiteral(" [") + state + QStringLiteral("]");
            if (f.state == FieldColour::Failed)
                report.commandCode = WorseOf(report.commandCode, ExitCode::RejectedReply);
        } else {
            field["text"] = QJsonValue();
            field["ok"] = false;
            field["state"] = "not shown";
            line += QStringLiteral("- [not shown]");
        }
        if (withFirmwareCode && row->field == StatusField::Firmware) {
            field["code"] = int(status.firmwareCode);
            line += QStringLiteral(" code ") + QString::number(status.firmwareCode);
        }
        report.json[QLatin1String(row->key)] = field;
        report.text << line;
    }
}

void ReportNavigation(Report& report, const NavigationDisplay& nav, bool navigationRead,
                      const char* key) {
    QJsonObject o;
    o["ok"] = navigationRead;
    o["scheme"] = nav.scheme;
    o["schemeName"] = SchemeName(nav.scheme);
    o["chanType"] = nav.chanType;
    o["replyType"] = nav.replyType;
    QStringList line{QStringLiteral("Nav Scheme: ") + SchemeName(nav.scheme) +
                     (navigationRead ? QString(" [good]") : QString(" [not read]"))};
    const FieldTable<NavigationDisplay>& table = NavigationFields();
    for (const FieldInfo<NavigationDisplay>& row : table.rows) {
        if (ChoosesFrame(row) || !table.enabled(nav, 0, row.param))
            continue;
        const QString value = row.Format(nav, 0);
        o[row.ReportKey()] = OrNull(value);
        line << QLatin1String(row.label) + QStringLiteral(": ") + (value.isEmpty() ? "-" : value);
        AddValue(report, QString::fromLatin1(row.key), OrNull(value), QString::fromLatin1(row.unit),
                 navigationRead ? QStringLiteral("good") : QStringLiteral("not read"));
    }
    report.json[QLatin1String(key)] = o;
    report.text << line;
}

void PrintReport(const Report& report, const QString& command, ExitCode code,
                 const QList<ShownMessage>& shown, bool json) {
    if (json) {
        QJsonObject doc = report.json;
        if (!report.values.isEmpty())
            doc["values"] = report.values;
        doc["command"] = command;
        doc["exitCode"] = static_cast<int>(code);
        doc["outcome"] = ExitCodeName(code);
        QJsonArray messages;
        for (const ShownMessage& m : shown) {
            QJsonObject o;
            o["title"] = m.title;
            o["text"] = m.text;
            o["kind"] = MessageKindName(m.kind);
            o["question"] = m.question;
            if (m.question)
                o["answer"] = m.answer.isEmpty() ? QJsonValue() : QJsonValue(m.answer);
            messages.append(o);
        }
        doc["messages"] = messages;
        Print(stdout, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
    } else {
        for (const QString& line : report.text)
            Print(stdout, TerminalText(line) + QLatin1Char('\n'));
    }
}
