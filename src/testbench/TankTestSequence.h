#pragma once

#include "link/CommandSequence.h"
#include "params/clsGeneral.h"
#include "testbench/TankTestView.h"
#include "testbench/clsKTXTankTest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct ProgramObjects;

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
    // Result codes of a step besides 0, the link's outcomes and the write decode's 21.
    static constexpr int16_t FirmwareFailed = 21;
    static constexpr int16_t Cancelled = 12;
    static constexpr int16_t NotSupported = 29;

    TankTestSequence(TankTestView& view, ProgramObjects& objects);

    // Opening: NumOfInts from the settings (an invalid value becomes 1), dormant.
    void Load();
    clsKTXTankTest& Plan() { return m_plan; }

    // Before any Go: the interrogation count as typed. False (message 9) when it is not a
    // number from 1 to 100000; otherwise it is kept in the settings.
    bool TakeNumOfInts(const QString& text);

    // One step, or every step of a group; 0 when everything was written.
    int16_t Go(TankGroup group, int16_t row);
    int16_t GoAll(TankGroup group);
    // "&Configure for HPR 01", then the offer to restore what the test overwrote.
    int16_t Reset();
    // Exit: the offer to restore. True when the window may close.
    bool Exit();
    void Cancel() { m_seq.Cancel(); }
    bool Busy() const { return m_seq.Busy(); }

    // ---- what the test changed --------------------------------------------------------
    // The values were read before the first write and have not been put back yet.
    bool RestorePending() const;
    // The question: each overwritten value, as the test left it and as it was before.
    QString RestoreQuestion() const;
    // Puts the saved values back; 0 when all were acknowledged.
    int16_t Restore();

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
    int16_t Prepare();
    int16_t ReadFirmware();
    bool Supported() const;
    int16_t SaveOriginals();
    int16_t RunStep(TankGroup group, int16_t row);
    int16_t WriteGeneral(clsGeneral& general, int16_t param, bool fsmGain);
    int16_t WriteChannel(int16_t channel);
    int16_t WriteSpanwave(int16_t intChan, int16_t replyChan);
    int16_t WriteSavedBlock();
    void InitialiseStep();
    // Sends one write frame and records it in the current log entry.
    StepReply SendWrite(const Encoded& command);
    int16_t Failed(int16_t code, TankMsg msg);
    void Tell(TankMsg msg) const;
    void BeginEntry(const QString& step);
    void EndEntry(int16_t code);
    int16_t Firmware() const;
    QString DescribeBlock(const QByteArray& block) const;

    TankTestView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    clsKTXTankTest m_plan;
    clsGeneral m_general;
    // The values as they were before the first write of this window, and what the test
    // wrote over them.
    clsGeneral m_saved;
    bool m_savedRead = false;
    QByteArray m_savedBlock;
    QByteArray m_lastBlock;
    bool m_changed = false;
    bool m_declined = false;
    QList<TankLogEntry> m_log;
    bool m_logging = false;
    bool m_firmwareFailed = false;
};
