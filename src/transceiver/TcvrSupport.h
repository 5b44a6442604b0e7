#pragma once

#include "link/CommandSequence.h"
#include "transceiver/TcvrDataFile.h"
#include "transceiver/TcvrResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class Operation;

// What the transceiver window and the command windows share: the transceiver messages, the
// data file and the alternative in use, and one telegram exchange (the frame, its
// acknowledgement, then the listen for the result).
namespace TcvrSupport {

// How a run ended, as the unit records name it: "success", "cancelled", "no reply", ...
QString OutcomeText(TcvrResult code);
// The least, mean and greatest of values as measurements without limits ("<name> min", ...),
// and the values themselves in details[key]. Nothing for no values.
void RecordSpread(Operation& record, const QString& name, const QString& key,
                  const QList<double>& values, const QString& unit);

// TcvrMsg numbers.
enum class Msg : int16_t {
    InvalidReply = 0,
    DataNotFound = 2,
    ChannelInvalid = 3,
    TATInvalid = 4,
    NoDataBytes = 5,
    InvalidDataByte = 7,
    RangeWaitInvalid = 8,
    RepeatInvalid = 9,
    ElementInvalid = 10,
    SpeedOfSoundInvalid = 100, // ours: the range would read 0.0 for every reply
};

// The warning box of a transceiver message; aux completes message 3 ("Channel 12 is not
// valid"; empty: "Quorvat Channel is not valid").
void TcvrMsg(Msg msg, const QString& aux = QString());

// The telegram alternatives of a channel from the data file named by TcvrFile in the program's
// folder. A file that cannot be read is reported through the file error policy with the source
// given; a byte that is no byte shows "Invalid Data Byte". Found: at least one alternative and
// no invalid byte.
TcvrDataFile::Telegrams ReadTelegrams(int16_t chan1, int16_t chan2, int16_t command,
                                      const QString& source);

// The alternative in use, 1 to count, from the setting TcvrElement: below 1 or past the last
// it is 1 (a new settings file holds 0). The choice is kept in TcvrElement.
int ElementNumber(int count);
// The next alternative, wrapping to 1 after the last.
int AdvanceElement(int count);

// The time of day that starts each result line.
QString TimeOfDay();

// How a telegram went.
struct TelegramOutcome {
    enum class Kind {
        Result,    // the result bytes arrived
        LinkFault, // the frame went unanswered or the port failed (the link has said so)
        NoAck,     // the unit answered, but not with "?"
        NoResult,  // acknowledged, but the listen ran out (or too few bytes came)
        Cancelled, // the operator cancelled; nothing more is to be sent
        Refused,   // the encoder built no frame
    };
    Kind kind = Kind::LinkFault;
    Result code = Result::Ok; // the link outcome
    QByteArray result;        // what the listen received
};

// Sends the frame (no pause first), awaits the acknowledgement within TpdrTelemWait, decodes
// it with the class, then listens without sending for resultBytes within listenSeconds.
template <class Params>
TelegramOutcome SendTelegram(CommandSequence& seq, Params& params, const Encoded& frame,
                             int16_t resultBytes, float listenSeconds) {
    TelegramOutcome out;
    if (!frame.valid()) {
        out.kind = TelegramOutcome::Kind::Refused;
        return out;
    }
    const StepReply ack = seq.SendNow(params, frame);
    out.code = ack.code;
    if (seq.CancelRequested() || ack.code == Result::Cancelled) {
        out.kind = TelegramOutcome::Kind::Cancelled;
        return out;
    }
    if (!ack.ok()) {
        out.kind = TelegramOutcome::Kind::LinkFault;
        return out;
    }
    params.WriteDecode(ack.bytes);
    seq.View().ShowStatus(params.StatusBarText());
    if (!params.WriteOK()) {
        out.kind = TelegramOutcome::Kind::NoAck;
        return out;
    }
    ExchangeOptions listen;
    listen.displayErrMsg = false;
    listen.flushFirst = false; // the result may already be on its way
    const StepReply result =
        seq.Exchange(Encoded{QByteArray(), resultBytes, QString()}, listenSeconds, listen);
    out.code = result.code;
    out.result = result.bytes;
    if (seq.CancelRequested() || result.code == Result::Cancelled)
        out.kind = TelegramOutcome::Kind::Cancelled;
    else if (result.ok() && result.bytes.size() >= resultBytes)
        out.kind = TelegramOutcome::Kind::Result;
    else
        out.kind = TelegramOutcome::Kind::NoResult;
    return out;
}

} // namespace TcvrSupport
