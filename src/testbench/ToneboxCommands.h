#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The Tonebox's command texts and what its answers say, without I/O. A command is text
// (Encoded::frame), its reply length is a count of characters (0: none, the sender waits a
// fixed time instead) and its status text is the command itself.
namespace Tonebox {

inline constexpr char CarriageReturn = 13;
inline constexpr char Escape = 27;
inline constexpr char Xon = 17;
inline constexpr char Xoff = 19;
// The unit counts 1229 ticks per millisecond.
inline constexpr float TicksPerMs = 1229.0f;
inline constexpr int16_t MenuLength = 125;
inline constexpr int16_t StatusReplyLength = 5;
inline constexpr int16_t RangeReplyLength = 26;
inline constexpr uint8_t DetectBit = 0x04;
inline constexpr uint8_t ValidateBit = 0x08;
// Clearing the flags keeps every other bit of the status byte.
inline constexpr uint8_t ClearFlagsMask = 0xF3;
// The line the unit runs at.
inline constexpr const char* LineSettings = "9600,N,8,1";

} // namespace Tonebox

// The layout of the unit's tables, decided by which of the channel's four frequencies are
// there. The numbers are the documented waveform types.
enum class ToneboxWaveform : int16_t {
    OneOne = 0,       // one interrogation frequency, one reply
    TwoOne = 1,       // two interrogation frequencies, one reply
    OneTwo = 2,       // one interrogation frequency, two replies
    TwoTwo = 3,       // two and two
    TransmitOnly = 4, // one interrogation frequency, no reply (the channel-change pulse)
};

ToneboxWaveform WaveformType(float sngIntFreq2, float sngReplyFreq1, float sngReplyFreq2);

// The durations the event table is made of (ms, except the two waits in seconds).
struct ToneboxTiming {
    float sngTxPulseWidth1 = 0;
    float sngTxPulseWidth2 = 0;
    float sngHPR400PulsePeriod = 0;
    float sngRangeWait = 0; // s
    float sngDepthWait = 0; // s
};

// Attenuator code for dB in 1.5 dB steps (a remainder of 0.75 dB or more rounds up): the plain
// step count, or the count with its eight bits in reverse order. -1 when the value cannot be
// coded; the fault is recorded in notices.
int16_t GetToneboxAttenCode(float dB, bool plain, Notices& notices);
// Ticks of ms as four fields "HH," in the order b1, b0, b3, b2; "FF,FF,FF,FF," (and a fault in
// notices) when the count does not fit in 32 bits.
QString EventDelay(float ms, Notices& notices);

// The keys and commands.
Encoded KeyCommand(char key, int16_t replyLength = 0);
Encoded SampleTimeCommand(int32_t intSampleTime);
// Invalid (empty) when either attenuation cannot be coded.
Encoded AttenTableCommand(ToneboxWaveform type, float sngTxAtten, float sngRxAtten,
                          Notices& notices);
Encoded FreqTableCommand(ToneboxWaveform type, float sngIntFreq1, float sngIntFreq2,
                         float sngReplyFreq1, float sngReplyFreq2);
Encoded EventTableCommand(ToneboxWaveform type, const ToneboxTiming& timing, Notices& notices);
Encoded GoCommand();
Encoded StatusRead();
Encoded ClearFlagsCommand(uint8_t status);
Encoded RangeTableRead();

// The range table's reply: the eight bytes stand at characters 2, 5, ... 23 (counted from 1).
// The second count as the program reads it, correcting the unit's lost carry when `correct`.
QString SecondArrivalText(const QByteArray& reply, bool correct);
// Arrival time in ms from an arrival's eight hex digits: 0 when the text sorts after "12D81C"
// (nothing arrived), otherwise ticks / 1229 - validate time - 0.5.
float ArrivalTime(const QString& text, float sngValidateTime);
// Both arrival times of a complete range-table reply.
void DecodeRangeTable(const QByteArray& reply, float sngValidateTime, float& sngArrivalTime1,
                      float& sngArrivalTime2);
