#pragma once

#include "core/Encoded.h"
#include "link/CommandSequence.h"
#include "tasks/MainMessages.h"

#include <QByteArray>
#include <cstdint>

class MainView;
struct ProgramObjects;

// The navigation values as last read; Set writes only what differs from them.
struct NavValues {
    int32_t navScheme = 0;
    int32_t chanType = 0;
    int32_t replyType = 0;
    int32_t spanwaveType = 0;
    int16_t addressCode = -1;
    int16_t channelCode = -1;
    int32_t intChan = 19;
    int32_t replyChan = 18;
    int16_t rs232Chan = -1;
    int16_t dualModeChan = -1;
    int16_t endcapChan = -1;
    bool operator==(const NavValues&) const = default;
};

// What Set needs of the main window's sequence that holds it: the values last read, the busy
// and idle states, the closing Get.
class NavSetHost {
public:
    virtual ~NavSetHost() = default;
    virtual const NavValues& Remembered() const = 0;
    virtual void SetNavigationRead(bool read) = 0;
    virtual void EnterBusy() = 0;
    virtual void Refresh() = 0;
    virtual void ProcessEvents() = 0;
    virtual void Get() = 0;
};

// The main window's "&Set": validation of the navigation values, the writes of what differs
// from the last read, the initialise, and the closing Get that shows the unit as it now is.
//
// Results of WriteNavParams and the writes: Result::Ok written, Result::NothingDiffered,
// Result::NothingSupported, Result::ValidationShown, Result::NoWritePath,
// Result::NotIdentified, Result::FaultReported, Result::LinkFaultReported (a trapped fault of
// the navigation read); any other the link outcome or the write's decode result.
class NavSetSequence {
public:
    NavSetSequence(NavSetHost& main, CommandSequence& seq, MainView& view, ProgramObjects& objects);

    // True only when a write took place without error. Ends with a Get.
    bool SetNavParams();
    // The result of the last Set's writes: tells "nothing differed" from a failure.
    Result LastCode() const { return m_lastCode; }
    Result WriteNavParams();

    Result WriteHPRChannel(int16_t param);
    Result WriteSpanwaveCodeword();
    Result WriteSpanwaveParams();
    Result WriteAddressCode();
    Result WriteChannelCode();
    Result WritePulseLength();

private:
    // One write: encode, the step, decode; the catalogue message when the unit refused it.
    template <class Params, class Encode, class Decode>
    Result Write(const char* procedure, MainMsg refused, Params& params, Encode encode,
                 Decode decode) {
        return m_seq.Trap(
            procedure,
            [&] {
                const Encoded command = encode();
                const StepReply reply = m_seq.Send(params, command);
                if (!reply.ok())
                    return reply.code;
                const Result code = decode(reply.bytes, command.replyLength);
                if (code != Result::Ok)
                    ShowMainMessage(refused);
                return code;
            },
            Result::FaultReported);
    }
    Result WriteSpanwaveBlock(bool parameterBlock);
    Result WriteGeneral(const char* procedure, MainMsg refused, int16_t param);
    Result ValidateNavParams(int32_t scheme);
    Result SpanwavePath();
    Result TonePath();
    Result WriteSchemeHPR(int32_t scheme);
    Result WriteSchemeTone(int32_t scheme);
    Result WriteSchemeSpanwave(int32_t scheme);
    // WriteAddressCode, then WriteChannelCode after a 0.
    Result WriteAddressAndChannelCodes();
    // Writes the channel, code word, parameter block, codes and pulse width that move the
    // transponder into a Vendrakos scheme.
    Result WriteSchemeChange(float pulseWidth);

    NavSetHost& m_main;
    CommandSequence& m_seq;
    MainView& m_view;
    ProgramObjects& m_objects;
    Result m_lastCode = Result::Ok;
};
