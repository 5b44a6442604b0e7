#pragma once

#include "link/CommandSequence.h"
#include "params/clsGeneral.h"
#include "testbench/TankTestView.h"
#include "testbench/clsKTXTankTest.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

struct ProgramObjects;
class Operation;

namespace TankText {
inline const char* const Caption = "KTX Tank Test";
inline const char* const Dormant = "Dormant";
inline const char* const Initialising = "Initialising the Transponder...";
inline const char* const RestoreTitle = "Restore Transponder Settings";
} // namespace TankText

// One entry of the tank test's record: when, which step, how it ended, and every frame sent
// to the unit for it (hex, in order).
struct TankLogEntry {
    QString time;
    QString step;
    QString result;
    QStringList frames;
};

// The tank test without its widgets. Each Go puts the unit into one fixed acoustic
// configuration of the plan; Reset leaves it configured for HPR channel 01. Before the first
// write the turn-around time, pulse width and spanwave parameter block the test overwrites
// are read, so that Reset and Exit can offer to put them back.
class TankTestSequence {
public:
    // A step's own result for a firmware read that failed (or read no version). A cancelled
    // step ends Result::Cancelled, a firmware without the test Result::NothingSupported.
    static constexpr Result FirmwareFailed = static_cast<Result>(21);

    TankTestSequence(TankTestView& view, ProgramObjects& objects);
    ~TankTestSequence();

    // Opening: NumOfInts from the settings (an invalid value becomes 1), dormant.
    void Load();
    clsKTXTankTest& Plan() { return m_plan; }

    // Before any Go: the interrogation count as typed. False (message 9) when it is not a
    // number from 1 to 100000; otherwise it is kept in the settings.
    bool TakeNumOfInts(const QString& text);

    // One step, or every step of a group; Result::Ok when everything was written.
    Result Go(TankGroup group, int16_t row);
    Result GoAll(TankGroup group);
    // "&Configure for HPR 01", then the offer to restore what the test overwrote.
    Result Reset();
    // Exit: the offer to restore. True when the window may close.
    bool Exit();
    void Cancel() { m_seq.Cancel(); }
    bool Busy() const { return m_seq.Busy(); }

    // ---- what the test changed --------------------------------------------------------
    // The values were read before the first write and have not been put back yet.
    bool RestorePending() const;
    // The question: each overwritten value, as the test left it and as it was before.
    QString RestoreQuestion() const;
    // Puts the saved values back; Result::Ok when all were acknowledged.
    Result Restore();

    // ---- the record -------------------------------------------------------------------
    const QList<TankLogEntry>& Log() const { return m_log; }
    QString LogCsv() const;
    bool SaveLog(const QString& path, QString* error) const;

    // The frequency the block of an SL step asks its reply on (the plan's label may say
    // otherwise).
    static int32_t WrittenReplyFrequency(int16_t row);

    CommandSequence& Sequence() { return m_seq; }
    // The last firmware read of a step failed: the firmware is "Unrecognised".
    bool FirmwareReadFailed() const { return m_firmwareFailed; }

private:
    Result Prepare();
    Result ReadFirmware();
    bool Supported() const;
    Result SaveOriginals();
    Result RunStep(TankGroup group, int16_t row);
    Result WriteGeneral(clsGeneral& general, int16_t param, bool fsmGain);
    Result WriteChannel(int16_t channel);
    Result WriteSpanwave(int16_t intChan, int16_t replyChan);
    Result WriteSavedBlock();
    void InitialiseStep();
    // Sends one write frame and records it in the current log entry.
    StepReply SendWrite(const Encoded& command);
    Result Failed(Result result, TankMsg msg);
    void Tell(TankMsg msg) const;
    // Each entry of the log is also one event of the unit records, finished with the entry.
    void BeginEntry(const QString& step);
    void EndEntry(Result result);
    int16_t Firmware() const;
    QString DescribeBlock(const QByteArray& block) const;

    TankTestView& m_view;
    ProgramObjects& m_objects;
    QDateTime m_started; // the first step of this window's log, UTC
    CommandSequence m_seq;
    clsKTXTankTest m_plan;
    clsGeneral m_general;
    // The values as they were before the first write of this window, and what the test
    // wrote over them.
    clsGeneral m_saved;
    bool m_savedRead = false;
    QByteArray m_savedBlock;
    QByteArray m_lastBlock;
    // The last block sent that the unit did not take (refused, or not answered), while no
    // later one was taken: it is not in the unit, or not known to be.
    QByteArray m_untakenBlock;
    bool m_untakenRefused = false;
    bool m_changed = false;
    bool m_declined = false;
    QList<TankLogEntry> m_log;
    bool m_logging = false;
    std::unique_ptr<Operation> m_record;
    bool m_firmwareFailed = false;
};
