/*
 * Runs the KTX tank test over the transponder link. Go and GoAll each start with Prepare: it
 * checks the firmware, saves the unit's original timing and spanwave block once, and writes the
 * test's turn-around time, pulse width and HPR channel. RunStep then writes the power level or
 * gain for one row, writes that row's spanwave block, and initialises the unit. Reset puts the
 * channel, power and gain to their values for leaving. Restore writes the saved timing and block
 * back, and both Reset and Exit offer it while the unit still holds values the test chose. Every
 * step opens a log entry and a unit record with BeginEntry and closes both with EndEntry, and
 * SendWrite adds each frame it sends to the open entry. Go, GoAll, Reset, Restore and Exit do
 * nothing while the command sequence is busy.
 */
#include "testbench/TankTestSequence.h"

#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/CsvHeader.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/SafeFile.h"
#include "core/Services.h"
#include "params/clsChannel.h"
#include "params/clsSpanwaveParams.h"
#include "records/Recording.h"
#include "tasks/FirmwareRefresh.h"
#include "tasks/ProgramObjects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTime>
#include <cmath>

namespace {

constexpr int16_t kTATParam = 4;
constexpr int16_t kPulseWidthParam = 5;
constexpr int16_t kPowerParam = 9;
constexpr int16_t kGainParam = 1;
constexpr int16_t kTwoStepGainGate = 12;
constexpr int16_t kSerialLinkChan = 3;
constexpr int32_t kToneScheme = 3;
constexpr int32_t kSpanwaveBand = 2;
// A saved spanwave read keeps its first kBlockLength bytes; a shorter reply fails SaveOriginals.
constexpr int kBlockLength = 20;
// The bytes of a spanwave write frame from this offset on are the block the unit is offered.
constexpr int kBlockOffset = 6;

// Frames are logged as upper-case hex bytes separated by spaces.
QString FrameHex(const QByteArray& frame) {
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

QString Ms(float value) {
    return FormatNumber(value, QStringLiteral("####0.0")) + QStringLiteral(" ms");
}

// Every field of the log in quotes: the frames hold spaces and semicolons.
QString QuotedField(const QString& text) {
    // A quote inside a field is doubled, so a"b is written as "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The spanwave block of a tone step: the tank test's scheme and band, and its two channels.
clsSpanwaveParams ToneBlock(int16_t intChan, int16_t replyChan) {
    clsSpanwaveParams span;
    span.setNavScheme(kToneScheme);
    span.setSpanwaveBand(kSpanwaveBand);
    span.setVendrakosIntChan(intChan);
    span.setVendrakosReplyChan(replyChan);
    return span;
}

} // namespace

TankTestSequence::TankTestSequence(TankTestView& view, ProgramObjects& objects)
    : m_view(view), m_objects(objects), m_seq(view, QStringLiteral("frmKTXTankTest")) {}

TankTestSequence::~TankTestSequence() = default;

int16_t TankTestSequence::Firmware() const {
    return m_objects.firmware.FWVersion();
}

// A stored interrogation count outside the allowed range, or no settings at all, gives the
// minimum; the window starts inactive.
void TankTestSequence::Load() {
    const clsSettings* settings = services().settings;
    const int32_t stored = settings ? settings->KTXNumOfInts() : 0;
    m_plan.setNumOfInts(clsKTXTankTest::NumOfIntsIsOK(stored) ? stored
                                                              : clsKTXTankTest::NumOfIntsMin);
    m_view.SetActive(false);
}

// Without a prompter the message is not shown.
void TankTestSequence::Tell(TankMsg msg) const {
    const TankMessage& m = TankMessageText(msg);
    if (Prompter* prompter = services().prompter)
        prompter->message(QString::fromLatin1(m.title), QString::fromLatin1(m.prompt),
                          MsgButtons::Ok, MsgIcon::Warning);
}

// The text is rounded to the nearest whole number before the range test, so 2.6 is taken as 3.
// Text that is not a number, infinities and out-of-range values are refused with a message and
// leave the plan unchanged. An accepted count is also stored in settings.
bool TankTestSequence::TakeNumOfInts(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    const double rounded = ok ? std::nearbyint(value) : 0.0;
    if (!ok || !std::isfinite(value) || rounded < clsKTXTankTest::NumOfIntsMin ||
        rounded > clsKTXTankTest::NumOfIntsMax) {
        Tell(TankMsg::NumOfInterrogations);
        return false;
    }
    m_plan.setNumOfInts(int32_t(rounded));
    if (clsSettings* settings = services().settings)
        settings->setKTXNumOfInts(m_plan.NumOfInts());
    return true;
}

// ---- the record ------------------------------------------------------------------------

void TankTestSequence::BeginEntry(const QString& step) {
    // The log's start time is fixed at the first entry and kept for the CSV header.
    if (!m_started.isValid())
        m_started = QDateTime::currentDateTimeUtc();
    // The result stays empty until EndEntry fills it.
    m_log.append({QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), step, QString(), {}});
    m_logging = true;
    // Each entry gets its own unit record, holding the step name and the interrogation count.
    m_record = std::make_unique<Operation>(QStringLiteral("tanktest"));
    m_record->details()["step"] = step;
    m_record->details()["interrogations"] = m_plan.NumOfInts();
}

// Acts only on an entry that BeginEntry opened, so a second call does nothing. The result text is
// "OK", "Cancelled" or "Failed" with the result's code.
void TankTestSequence::EndEntry(Result result) {
    if (!m_logging)
        return;
    m_logging = false;
    TankLogEntry& entry = m_log.last();
    entry.result = result == Result::Ok ? QStringLiteral("OK")
                                        : (result == Result::Cancelled
                                               ? QStringLiteral("Cancelled")
                                               : QStringLiteral("Failed (%1)").arg(code(result)));
    if (m_record) {
        m_record->details()["frames"] = QJsonArray::fromStringList(entry.frames);
        m_record->details()["result"] = entry.result;
        m_record->setSummary(entry.step + QStringLiteral(": ") + entry.result);
        m_record->finish(result);
        m_record.reset();
    }
    m_view.LogChanged();
}

// The pause is taken and the status shown even for an invalid command, which then returns
// FaultReported without an exchange. A frame is logged only while an entry is open, and never
// after a cancel request.
StepReply TankTestSequence::SendWrite(const Encoded& command) {
    m_seq.Pause();
    m_view.ShowStatus(command.statusText);
    if (!command.valid())
        return {Result::FaultReported, {}};
    if (m_logging && !m_seq.CancelRequested())
        m_log.last().frames << FrameHex(command.frame);
    return m_seq.Exchange(command);
}

// The header takes the serial and type numbers and the firmware caption from the program objects.
// Before any entry, the current time is used as the start.
QString TankTestSequence::LogCsv() const {
    CsvSubject subject{m_objects.genStatus.SerialNumber(), m_objects.firmware.Caption(),
                       m_objects.genStatus.TypeNumber(), QStringLiteral("KTX Tank Test"),
                       m_started.isValid() ? m_started : QDateTime::currentDateTimeUtc()};
    QString csv = QString::fromUtf8(CsvHeader(subject, "\r\n")) +
                  QStringLiteral("Time,Step,Result,Frames\r\n");
    for (const TankLogEntry& e : m_log)
        csv += QuotedField(e.time) + QLatin1Char(',') + QuotedField(e.step) + QLatin1Char(',') +
               QuotedField(e.result) + QLatin1Char(',') +
               QuotedField(e.frames.join(QStringLiteral("; "))) + QStringLiteral("\r\n");
    return csv;
}

// error is written only on failure, so a caller must pass a valid pointer for that case.
bool TankTestSequence::SaveLog(const QString& path, QString* error) const {
    const FileOutcome saved = SafeFile::Write(path, LogCsv().toUtf8());
    if (!saved.ok())
        *error = saved.description;
    return saved.ok();
}

// ---- steps -----------------------------------------------------------------------------

Result TankTestSequence::Failed(Result result, TankMsg msg) {
    // A cancel, either as the step's own result or as a pending request, replaces any failure and
    // shows no message. Otherwise the step's message is shown and its result passed on.
    if (result == Result::Cancelled || m_seq.CancelRequested())
        return Result::Cancelled;
    Tell(msg);
    return result;
}

// A failed read also sets the caption to "Unrecognised", and a version of 0 after a good read is
// told as invalid firmware. Both cases return FirmwareFailed, but m_firmwareFailed records only
// the read's failure.
Result TankTestSequence::ReadFirmware() {
    const Result read = m_seq.Trap(
        "FirmwareAssignErrorHandler", [&] { return RefreshFirmware(m_seq, m_objects); },
        Result::FaultReported);
    m_firmwareFailed = read != Result::Ok;
    if (read != Result::Ok) {
        m_objects.firmware.setCaption(QStringLiteral("Unrecognised"));
        return FirmwareFailed;
    }
    if (Firmware() == 0) {
        Tell(TankMsg::InvalidFirmware);
        return FirmwareFailed;
    }
    return Result::Ok;
}

// The plan, the general parameters kTATParam, kPowerParam and kTwoStepGainGate, and channel
// kSerialLinkChan must all be enabled for this firmware.
bool TankTestSequence::Supported() const {
    const int16_t fw = Firmware();
    const clsChannel channel;
    return m_plan.EnableOK(fw) && m_general.EnableOK(fw, kTATParam) &&
           m_general.EnableOK(fw, kPowerParam) && m_general.EnableOK(fw, kTwoStepGainGate) &&
           channel.EnableOK(fw, kSerialLinkChan);
}

// The originals are read only once per sequence object. Later runs keep the first saved values, so
// a restore puts back what the unit held before the first test.
Result TankTestSequence::SaveOriginals() {
    if (m_savedRead)
        return Result::Ok;
    m_saved.setFWVersion(Firmware());
    const Encoded general = m_saved.ReadEncode(2);
    const StepReply timing = m_seq.Send(m_saved, general);
    if (!timing.ok())
        return timing.code;
    // General block 2 is decoded into m_saved, whose turn-around time and pulse width Restore
    // writes back.
    m_saved.ReadDecode(timing.bytes, 2, true);
    m_seq.Decoded(m_saved, 0);

    clsSpanwaveParams span;
    const StepReply block = m_seq.Send(span, span.ReadEncode_SpanwaveParams());
    if (!block.ok())
        return block.code;
    // A block reply shorter than kBlockLength fails the save; m_savedRead then stays false, so no
    // restore is offered.
    if (block.bytes.size() < kBlockLength)
        return Result::FaultReported;
    m_savedBlock = block.bytes.left(kBlockLength);
    m_savedRead = true;
    return Result::Ok;
}

Result TankTestSequence::WriteGeneral(clsGeneral& general, int16_t param, bool fsmGain) {
    return m_seq.Trap(
        "WriteGenParam",
        [&]() -> Result {
            // The firmware version is set before encoding, so the frame follows the version just
            // read from the unit.
            general.setFWVersion(Firmware());
            const Encoded command = general.WriteEncode(param, fsmGain);
            m_seq.Notify(general);
            const StepReply reply = SendWrite(command);
            if (!reply.ok())
                return reply.code;
            return m_seq.Decoded(general,
                                 general.WriteDecode(reply.bytes, param, command.replyLength));
        },
        Result::FaultReported);
}

Result TankTestSequence::WriteChannel(int16_t channel) {
    return m_seq.Trap(
        "WriteHPRChannel",
        [&]() -> Result {
            clsChannel chan;
            chan.setRS232Chan(channel);
            const Encoded command = chan.WriteEncode(kSerialLinkChan, true);
            m_seq.Notify(chan);
            const StepReply reply = SendWrite(command);
            if (!reply.ok())
                return reply.code;
            return m_seq.Decoded(chan, chan.WriteDecode(reply.bytes, command.replyLength));
        },
        Result::FaultReported);
}

Result TankTestSequence::WriteSpanwave(int16_t intChan, int16_t replyChan) {
    return m_seq.Trap(
        "WriteSpanwaveParams",
        [&]() -> Result {
            clsSpanwaveParams span = ToneBlock(intChan, replyChan);
            const Encoded command = span.WriteEncode_SWParams();
            const QByteArray block = command.frame.mid(kBlockOffset);
            // Until the unit takes it, the block is only offered.
            m_untakenBlock = block;
            m_untakenRefused = false;
            // m_untakenBlock is cleared only when the reply decodes as Ok, and m_untakenRefused
            // marks a reply that came back but did not decode as Ok. A failed send leaves the
            // block untaken but not refused, which RestoreQuestion words as not confirmed.
            const StepReply reply = SendWrite(command);
            if (!reply.ok())
                return reply.code;
            const Result decoded =
                m_seq.Decoded(span, span.WriteDecode(reply.bytes, command.replyLength));
            if (decoded == Result::Ok) {
                // m_lastBlock is the last block the unit took; the restore question sets it
                // against the saved block.
                m_lastBlock = block;
                m_untakenBlock.clear();
            } else {
                m_untakenRefused = true;
            }
            return decoded;
        },
        Result::FaultReported);
}

Result TankTestSequence::WriteSavedBlock() {
    return m_seq.Trap(
        "WriteSpanwaveParams",
        [&]() -> Result {
            // The saved block is written back as it was read, through the tank test's own encoder.
            const Encoded command = clsKTXTankTest::WriteEncode_SavedSWParams(m_savedBlock);
            const StepReply reply = SendWrite(command);
            if (!reply.ok())
                return reply.code;
            clsSpanwaveParams span;
            return m_seq.Decoded(span, span.WriteDecode(reply.bytes, command.replyLength));
        },
        Result::FaultReported);
}

void TankTestSequence::InitialiseStep() {
    // No initialise is sent once a cancel is requested. The initialise frame, "!I" and four zero
    // bytes, is logged here because it does not pass through SendWrite.
    if (m_seq.CancelRequested())
        return;
    m_view.ShowStatus(QString::fromLatin1(TankText::Initialising));
    m_seq.Pause();
    if (m_logging && !m_seq.CancelRequested())
        m_log.last().frames << FrameHex(QByteArray("!I") + QByteArray(4, '\0'));
    m_seq.Initialise();
}

// Each step runs only after the one before it succeeded: firmware, support check, saving the
// originals, then the turn-around time, pulse width and HPR channel writes. A pending cancel
// request overrides the result at the end.
Result TankTestSequence::Prepare() {
    BeginEntry(QStringLiteral("Preparation"));
    Result code = ReadFirmware();
    if (code == Result::Ok && !Supported()) {
        Tell(TankMsg::NotSupported);
        code = Result::NothingSupported;
    }
    if (code == Result::Ok)
        code = SaveOriginals();
    if (code == Result::Ok) {
        // From here on the unit holds values the test chose.
        m_changed = true;
        // A new change clears an earlier refusal to restore, so the question is asked again.
        m_declined = false;
        m_general.setTAT(clsKTXTankTest::TAT());
        code = WriteGeneral(m_general, kTATParam, true);
        if (code != Result::Ok)
            code = Failed(code, TankMsg::GeneralSettingWrite);
    }
    if (code == Result::Ok) {
        m_general.setPulseWidth(clsKTXTankTest::PulseWidth());
        code = WriteGeneral(m_general, kPulseWidthParam, true);
        if (code != Result::Ok)
            code = Failed(code, TankMsg::PulseLengthWrite);
    }
    if (code == Result::Ok) {
        clsSpanwaveParams span;
        code = WriteChannel(span.HPRChan_MakeVendrakosToneOrSW());
        if (code != Result::Ok)
            code = Failed(code, TankMsg::HPRChannelWrite);
    }
    if (m_seq.CancelRequested())
        code = Result::Cancelled;
    EndEntry(code);
    return code;
}

int32_t TankTestSequence::WrittenReplyFrequency(int16_t row) {
    // The reply frequency that the row's spanwave block would carry, worked out from a block built
    // locally without sending; an AppError gives 0.
    try {
        clsSpanwaveParams span =
            ToneBlock(clsKTXTankTest::IntChan(), clsKTXTankTest::SL_TestChan(row));
        return clsKTXTankTest::FirstReplyFrequency(span.ParameterBlock());
    } catch (const AppError&) {
        return 0;
    }
}

Result TankTestSequence::RunStep(TankGroup group, int16_t row) {
    const bool sl = group == TankGroup::SourceLevel;
    if (sl) {
        const int16_t power = clsKTXTankTest::PowerLevel(row);
        BeginEntry(QStringLiteral("SL %1: %2, %3 Hz written, power %4")
                       .arg(row)
                       .arg(clsKTXTankTest::SL_TestString(row))
                       .arg(WrittenReplyFrequency(row))
                       .arg(clsKTXTankTest::PowerLevelString(power)));
        QJsonObject& details = m_record->details();
        details["group"] = QStringLiteral("SL");
        details["row"] = row;
        details["test"] = clsKTXTankTest::SL_TestString(row);
        // The frequency is worked out a second time for the details; both calls build the same
        // block.
        details["replyFrequency"] = int(WrittenReplyFrequency(row));
        details["power"] = clsKTXTankTest::PowerLevelString(power);
    } else {
        BeginEntry(QStringLiteral("RxSens %1: %2, gain %3")
                       .arg(row)
                       .arg(clsKTXTankTest::RxSens_TestString(row))
                       .arg(clsKTXTankTest::GainLevelString(clsKTXTankTest::GainLevel(row))));
        QJsonObject& details = m_record->details();
        details["group"] = QStringLiteral("RxSens");
        details["row"] = row;
        details["test"] = clsKTXTankTest::RxSens_TestString(row);
        details["interrogationFrequency"] = int(clsKTXTankTest::RxSens_TestFreq(row));
        details["gain"] = clsKTXTankTest::GainLevelString(clsKTXTankTest::GainLevel(row));
    }
    // The unit counts as changed before the writes, so even a row that fails part way offers a
    // restore.
    m_changed = true;
    m_declined = false;
    m_view.HighlightLevel(group, row);
    Result code = Result::Ok;
    if (sl) {
        // High + Ext Pwr is written as High: the external supply is the tank's business.
        m_general.setPowerLevel(clsKTXTankTest::PowerLevel(row) == 0 ? 0 : 1);
        code = WriteGeneral(m_general, kPowerParam, true);
        if (code != Result::Ok)
            code = Failed(code, TankMsg::PowerLevelWrite);
    } else {
        m_general.setGain(clsKTXTankTest::GainLevel(row));
        code = WriteGeneral(m_general, kGainParam, true);
        if (code != Result::Ok)
            code = Failed(code, TankMsg::GainWrite);
    }
    if (code == Result::Ok) {
        // Source-level rows vary the reply channel against a fixed interrogation channel.
        // Receive-sensitivity rows vary the interrogation channel against a fixed reply channel.
        code =
            sl ? WriteSpanwave(clsKTXTankTest::IntChan(), clsKTXTankTest::SL_TestChan(row))
               : WriteSpanwave(clsKTXTankTest::RxSens_TestChan(row), clsKTXTankTest::ReplyChan());
        if (code != Result::Ok)
            code = Failed(code, TankMsg::SpanwaveParamsWrite);
    }
    if (code == Result::Ok)
        InitialiseStep();
    if (m_seq.CancelRequested())
        code = Result::Cancelled;
    // Only a row that ended Ok with no cancel pending is marked done in the view.
    if (code == Result::Ok)
        m_view.MarkDone(group, row);
    EndEntry(code);
    return code;
}

// Prepare runs before the single row, so the timing, pulse width and channel are written on every
// Go. The view is set inactive after the busy scope ends, whatever the result.
Result TankTestSequence::Go(TankGroup group, int16_t row) {
    if (m_seq.Busy())
        return Result::FaultReported;
    Result code = Result::Ok;
    {
        CommandSequence::BusyScope busy(m_seq);
        m_view.SetActive(true);
        code = Prepare();
        if (code == Result::Ok)
            code = RunStep(group, row);
    }
    m_view.SetActive(false);
    return code;
}

// Highlights are cleared first. Rows run from 0, and the loop stops at the first result other than
// Ok, leaving later rows unrun.
Result TankTestSequence::GoAll(TankGroup group) {
    if (m_seq.Busy())
        return Result::FaultReported;
    const int16_t rows = group == TankGroup::SourceLevel ? clsKTXTankTest::NumOfSL_Tests()
                                                         : clsKTXTankTest::NumOfRxSens_Tests();
    Result code = Result::Ok;
    {
        CommandSequence::BusyScope busy(m_seq);
        m_view.SetActive(true);
        m_view.ResetHighlights();
        code = Prepare();
        for (int16_t row = 0; code == Result::Ok && row < rows; ++row)
            code = RunStep(group, row);
    }
    m_view.SetActive(false);
    return code;
}

// Configures the unit for leaving: the channel, power and gain take their values for quitting, in
// that order, and then the unit is initialised. The restore question is asked only after a
// successful reset and once the busy scope has ended. Answering No, or having no prompter, marks
// the restore declined until the test changes the unit again.
Result TankTestSequence::Reset() {
    if (m_seq.Busy())
        return Result::FaultReported;
    Result code = Result::Ok;
    {
        CommandSequence::BusyScope busy(m_seq);
        m_view.SetActive(true);
        BeginEntry(QStringLiteral("Configure for HPR 01"));
        code = ReadFirmware();
        // The power level and gain bytes of other firmware hold other values.
        if (code == Result::Ok && !Supported()) {
            Tell(TankMsg::NotSupported);
            code = Result::NothingSupported;
        }
        if (code == Result::Ok) {
            code = WriteChannel(clsKTXTankTest::HPRChanBeforeQuit());
            if (code != Result::Ok)
                code = Failed(code, TankMsg::HPRChannelWrite);
        }
        if (code == Result::Ok) {
            m_general.setPowerLevel(clsKTXTankTest::PowerBeforeQuit());
            code = WriteGeneral(m_general, kPowerParam, true);
            if (code != Result::Ok)
                code = Failed(code, TankMsg::PowerLevelWrite);
        }
        if (code == Result::Ok) {
            m_general.setGain(clsKTXTankTest::GainBeforeQuit());
            code = WriteGeneral(m_general, kGainParam, true);
            if (code != Result::Ok)
                code = Failed(code, TankMsg::GainWrite);
        }
        if (code == Result::Ok)
            InitialiseStep();
        if (m_seq.CancelRequested())
            code = Result::Cancelled;
        EndEntry(code);
    }
    m_view.SetActive(false);
    if (code == Result::Ok && RestorePending()) {
        Prompter* prompter = services().prompter;
        if (prompter &&
            prompter->message(QString::fromLatin1(TankText::RestoreTitle), RestoreQuestion(),
                              MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
            code = Restore();
        else
            m_declined = true;
    }
    m_view.FocusExit();
    return code;
}

// ---- putting back what the test overwrote ----------------------------------------------

bool TankTestSequence::RestorePending() const {
    // A restore is pending only when originals were saved, the test has changed the unit, and the
    // user has not declined since the last change.
    return m_savedRead && m_changed && !m_declined;
}

QString TankTestSequence::DescribeBlock(const QByteArray& block) const {
    // Any interrogation channel above 18, including the preset 19, is shown as "row n" instead of
    // by name.
    clsSpanwaveParams span;
    span.setVendrakosIntChan(19);
    span.ReadDecode_SpanwaveParams(block, kBlockLength);
    span.TakeNotices();
    const QString intChan = span.VendrakosIntChan() <= 18
                                ? clsSpanwaveParams::VendrakosIntChanString(span.VendrakosIntChan())
                                : QString();
    const QString interrogation =
        QStringLiteral("interrogation %1")
            .arg(intChan.isEmpty() ? QStringLiteral("row %1").arg(span.VendrakosIntChan())
                                   : intChan);
    const int32_t hz = clsKTXTankTest::FirstReplyFrequency(block);
    // A reply type of 1 is described as a tone reply with its channel name; any other type as a
    // spanwave reply. Both give the block's first reply frequency.
    if (span.ReplyType() == 1)
        return QStringLiteral("%1, tone reply %2 at %3 Hz")
            .arg(interrogation,
                 clsSpanwaveParams::VendrakosReplyChanString(span.VendrakosReplyChan()))
            .arg(hz);
    return QStringLiteral("%1, spanwave reply at %2 Hz").arg(interrogation).arg(hz);
}

// Sets the test's turn-around time and pulse width against the saved ones. It then shows the last
// block the unit took, or only the saved block when none was taken, and any block still untaken,
// worded by whether the unit refused it.
QString TankTestSequence::RestoreQuestion() const {
    QString text = QStringLiteral("The tank test changed these Transponder settings:\n\n");
    text += QStringLiteral("Turn-around time: %1 (before the test: %2)\n")
                .arg(Ms(clsKTXTankTest::TAT()), Ms(m_saved.TAT()));
    text += QStringLiteral("Pulse width: %1 (before the test: %2)\n")
                .arg(Ms(clsKTXTankTest::PulseWidth()), Ms(m_saved.PulseWidth()));
    if (!m_lastBlock.isEmpty())
        text += QStringLiteral("Spanwave parameters: %1 (before the test: %2)\n")
                    .arg(DescribeBlock(m_lastBlock), DescribeBlock(m_savedBlock));
    else
        text += QStringLiteral("Spanwave parameters: before the test %1\n")
                    .arg(DescribeBlock(m_savedBlock));
    if (!m_untakenBlock.isEmpty())
        text += (m_untakenRefused
                     ? QStringLiteral("Spanwave parameters refused by the Transponder (not "
                                      "written): %1\n")
                     : QStringLiteral("Spanwave parameters not confirmed by the Transponder "
                                      "(perhaps not written): %1\n"))
                    .arg(DescribeBlock(m_untakenBlock));
    text += QStringLiteral("\nPut back the values from before the test?");
    return text;
}

// Needs saved originals; otherwise it returns FaultReported. Writes the saved turn-around time,
// pulse width and spanwave block in that order, then initialises. Only full success clears
// m_changed and both blocks, so after a failed restore the question is asked again on Reset or
// Exit.
Result TankTestSequence::Restore() {
    if (m_seq.Busy() || !m_savedRead)
        return Result::FaultReported;
    Result code = Result::Ok;
    {
        CommandSequence::BusyScope busy(m_seq);
        m_view.SetActive(true);
        BeginEntry(QStringLiteral("Restore"));
        code = WriteGeneral(m_saved, kTATParam, true);
        if (code != Result::Ok)
            code = Failed(code, TankMsg::GeneralSettingWrite);
        if (code == Result::Ok) {
            code = WriteGeneral(m_saved, kPulseWidthParam, true);
            if (code != Result::Ok)
                code = Failed(code, TankMsg::PulseLengthWrite);
        }
        if (code == Result::Ok) {
            code = WriteSavedBlock();
            if (code != Result::Ok)
                code = Failed(code, TankMsg::SpanwaveParamsWrite);
        }
        if (code == Result::Ok)
            InitialiseStep();
        if (m_seq.CancelRequested())
            code = Result::Cancelled;
        if (code == Result::Ok) {
            m_changed = false;
            m_lastBlock.clear();
            m_untakenBlock.clear();
        }
        EndEntry(code);
    }
    m_view.SetActive(false);
    return code;
}

// Refuses only while busy. Otherwise it asks about a pending restore and then always lets the
// window close, whatever Restore returns.
bool TankTestSequence::Exit() {
    if (m_seq.Busy())
        return false;
    if (RestorePending()) {
        Prompter* prompter = services().prompter;
        if (prompter &&
            prompter->message(QString::fromLatin1(TankText::RestoreTitle), RestoreQuestion(),
                              MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
            Restore();
        else
            m_declined = true;
    }
    return true;
}
