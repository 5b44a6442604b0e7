/*
 * Holds the transceiver helpers: outcome names, spread figures for the record, warning boxes, the
 * data file lookup and the alternative counter kept in settings. ReadTelegrams loads the file on
 * every call and shows the invalid byte warning itself through TcvrMsg. ElementNumber and
 * AdvanceElement read and write the same TcvrElement setting, so each call both repairs and stores
 * the choice.
 */
#include "transceiver/TcvrSupport.h"

#include "config/clsSettings.h"
#include "core/ErrorHandler.h"
#include "core/FileErrors.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Recording.h"

#include <QJsonArray>
#include <QTime>
#include <algorithm>
#include <array>
#include <cstring>

namespace TcvrSupport {

QString OutcomeText(TcvrResult result) {
    switch (result) {
    case TcvrResult::Ok:
        return recording::OutcomeOf(Result::Ok);
    case TcvrResult::Cancelled:
        return recording::OutcomeOf(Result::Cancelled);
    case TcvrResult::Firmware:
        // A firmware failure is named with the link's fault-reported outcome text.
        return recording::OutcomeOf(Result::LinkFaultReported);
    case TcvrResult::Invalid:
        return QStringLiteral("invalid reply");
    case TcvrResult::NoReply:
        return QStringLiteral("no reply");
    }
    // Only a value outside the named ones reaches here, shown by its number, e.g. "result 42".
    return QStringLiteral("result %1").arg(code(result));
}

void RecordSpread(Operation& record, const QString& name, const QString& key,
                  const QList<double>& values, const QString& unit) {
    if (values.isEmpty())
        return;
    // Worked: values 2, 4 and 9 store [2,4,9] under key and add "<name> min" 2, "<name> mean" 5
    // and "<name> max" 9, each in unit.
    QJsonArray list;
    double sum = 0;
    for (const double value : values) {
        list.append(value);
        sum += value;
    }
    record.details()[key] = list;
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const std::pair<const char*, double> figures[] = {
        {"min", *least}, {"mean", sum / double(values.size())}, {"max", *most}};
    for (const auto& [what, value] : figures)
        record.addMeasurement(
            recording::Figure(name + QLatin1Char(' ') + QLatin1String(what), value, unit));
}

namespace {
struct Message {
    Msg msg;
    const char* title;
    const char* prompt;
};
const std::array<Message, 10> kMessages{{
    {Msg::InvalidReply, "Invalid Reply", "Invalid Reply from Transceiver"},
    {Msg::DataNotFound, "Channel Data not found", "Channel Data not found in the Data File"},
    {Msg::ChannelInvalid, "Channel Invalid", nullptr},
    {Msg::TATInvalid, "Turn-Around-Time Invalid", "TAT is not valid"},
    {Msg::NoDataBytes, "No Data Bytes", "There were no Data Bytes to extract from array"},
    {Msg::InvalidDataByte, "Invalid Data Byte",
     "At least one Data Byte extracted from file is invalid"},
    {Msg::RangeWaitInvalid, "Invalid Range Wait", "The Range Wait value is outside its limits"},
    {Msg::RepeatInvalid, "Invalid Interrogation Repeat Rate",
     "The Rep Rate value is outside its limits"},
    {Msg::ElementInvalid, "Invalid Element Number",
     "The element number for the Data Byte Array\nwhich has requested to be read or updated, "
     "is invalid."},
    {Msg::SpeedOfSoundInvalid, "Invalid Speed of Sound",
     "The setting SpeedOfSound must be above 0 (metres per second)."},
}};
} // namespace

void TcvrMsg(Msg msg, const QString& aux) {
    // With no prompter, nothing is shown and the call returns quietly.
    if (!services().prompter)
        return;
    // A msg that has no entry in the table shows nothing.
    for (const Message& m : kMessages) {
        if (m.msg != msg)
            continue;
        QString prompt;
        // ChannelInvalid has no fixed prompt in the table, so its text is built from aux instead.
        if (msg == Msg::ChannelInvalid)
            prompt = aux.isEmpty()
                         ? QStringLiteral("Quorvat Channel is not valid")
                         : QStringLiteral("Channel ") + aux + QStringLiteral(" is not valid");
        else
            prompt = QString::fromLatin1(m.prompt);
        services().prompter->message(QString::fromLatin1(m.title), prompt, MsgButtons::Ok,
                                     MsgIcon::Warning);
        return;
    }
}

TcvrDataFile::Telegrams ReadTelegrams(int16_t chan1, int16_t chan2, int16_t command,
                                      const QString& source) {
    const clsSettings* settings = services().settings;
    // Without settings there is no folder or file name, so an empty result, which is not found,
    // comes back without any message.
    if (!settings)
        return {};
    int err = 0;
    const TcvrDataFile file = TcvrDataFile::Load(settings->AppPath(), settings->TcvrFile(), &err);
    if (err != 0) {
        // The reported path is the folder and name as the settings spell them, not the
        // case-matched file. The decision for this error number settles whether it is shown at
        // all.
        const QString path = settings->AppPath() + QLatin1Char('/') + settings->TcvrFile();
        const int32_t number = FileErrorNumber(err, path);
        if (FileErrorDecision(number, true) == Decision::Report)
            ReportError(number, QString::fromLocal8Bit(std::strerror(err)), source);
        return {};
    }
    TcvrDataFile::Telegrams t = file.ReadDataFile(chan1, chan2, command);
    // The telegrams are still returned, but found() is false for them, so callers need test only
    // that.
    if (t.invalidByte)
        TcvrMsg(Msg::InvalidDataByte);
    return t;
}

int ElementNumber(int count) {
    clsSettings* settings = services().settings;
    int element = settings ? settings->TcvrElement() : 1;
    // Worked: with count 3, a stored 0 or 5 becomes 1 and is written back, so the setting is valid
    // after the call.
    if (element < 1 || element > count)
        element = 1;
    if (settings)
        settings->setTcvrElement(int16_t(element));
    return element;
}

int AdvanceElement(int count) {
    // Worked: with count 3 and 3 stored, the next is 4, which wraps to 1.
    int element = ElementNumber(count) + 1;
    if (element > count)
        element = 1;
    if (clsSettings* settings = services().settings)
        settings->setTcvrElement(int16_t(element));
    return element;
}

QString TimeOfDay() {
    // A 24-hour clock with seconds, e.g. "14:05:09".
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace TcvrSupport
