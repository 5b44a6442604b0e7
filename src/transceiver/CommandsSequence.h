#pragma once

#include "link/CommandSequence.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/clsCommands.h"
#include "transceiver/clsTcvrStatus.h"
#include "transceiver/clsTransceiver.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class CommandsView;
class Operation;
struct ProgramObjects;

// The command windows without their widgets: one remote command or interrogation from the
// checks to the decoded reply of the target. frmCommands offers commands 2 to 6 and the range
// (0) and instrument delay (1) interrogations, which can repeat; frmCommands2 (extended)
// commands 2 to 17. The releases act on equipment in the water: they are sent only after the
// operator confirms (or the console's --confirm).
class CommandsSequence {
public:
    static constexpr int16_t RangeInterrogation = 0;
    static constexpr int16_t DelayInterrogation = 1;

    CommandsSequence(CommandsView& view, ProgramObjects& objects, bool extended);
    ~CommandsSequence();

    // cmdStart_Click(Index). Returns 0, 18 (firmware), 19 (checks, acknowledgement, invalid
    // reply), 27 (no reply), 6 (cancelled).
    TcvrResult Run(int16_t index);
    // tmrRepeat.
    TcvrResult Tick();
    void Cancel() { m_seq.Cancel(); }
    bool Active() const { return m_active; }
    // The console has asked for the release on its command line.
    void setReleaseConfirmed(bool confirmed) { m_releaseConfirmed = confirmed; }

    // Releases that fire a mechanism in the water.
    static bool NeedsConfirmation(int16_t index);
    // MsgCommands(0): the address cannot make a telegram.
    static void MsgCommands(int16_t param);

    QString Trace() const { return m_trace; }
    // The decoded reply of the last run: the status message, release message or range text.
    QString LastValue() const { return m_lastValue; }
    CommandSequence& Sequence() { return m_seq; }
    clsCommands& Commands() { return m_commands; }

private:
    bool IsInterrogation() const { return m_index <= DelayInterrogation; }
    QString CommandText() const;
    // The release question: true only when the operator answered Yes.
    bool ConfirmRelease() const;
    TcvrResult CheckCommand();
    TcvrResult SendCommand();
    TcvrResult DecodeReply(const QByteArray& reply, bool moreAlternatives);
    TcvrResult CommandFailure(bool noReply, int16_t type);
    void Line(const QString& text);
    void AfterRun(TcvrResult code, float started);
    void Stop(TcvrResult code);
    // A run's event in the unit records: a range interrogation is a "range", a release a
    // "release" with its address and confirmation, anything else a "command".
    void BeginRecord();
    void EndRecord(const QString& outcome);

    CommandsView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    bool m_extended;
    clsCommands m_commands;
    clsTransceiver m_tcvr;
    clsTcvrStatus m_status;
    int16_t m_index = -1;
    int16_t m_fw = 0;
    QString m_trace;
    QString m_lastValue;
    bool m_active = false;
    bool m_releaseConfirmed = false;
    std::unique_ptr<Operation> m_record;
    QList<double> m_values; // the interrogations' times of this run, repeats included (ms)
    QStringList m_replies;  // the decoded replies of this run
};
