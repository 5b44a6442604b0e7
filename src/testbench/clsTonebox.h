#pragma once

#include "core/Encoded.h"
#include "testbench/ToneboxCommands.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

struct AppError;
class SerialPort;
class clsSettings;

// The Tonebox driver: the only code that talks to the acoustic test unit. It checks its
// parameters, puts the unit into memory mode, loads the tables of one channel, starts one
// timing sequence and reads back the detect and validate flags and the two arrival times.
// The port is opened for each command and closed after it (held open only from "G" to the
// end of the sequence). Every operation answers 0, 31 (a parameter was rejected), 6 (the
// operator cancelled) or the error policy's decision after a fault it has shown.
class clsTonebox {
public:
    // port: the Tonebox's serial port; null takes services().toneboxPort when a command runs.
    explicit clsTonebox(SerialPort* port = nullptr) : m_port(port) {}

    // Raised every 0.5 s of a wait that shows progress, with the fraction of the wait passed;
    // the handler sets blnCancel to abandon the wait.
    std::function<void(float sngPercent, bool& blnCancel)> PercentDone;
    // Asked between the short slices of every wait, so a cancel is answered at once rather
    // than at the next progress point (and in the waits that show no progress too).
    std::function<bool()> CancelRequested;

    int32_t AssignParameters(int32_t intComPort, float sngRangeWait, float sngDepthWait,
                             float sngMemReadTime, float sngMemWriteTime, float sngTxAtten,
                             float sngRxAtten, int16_t intGoAttempts, float sngValidateTime,
                             int32_t intSampleTime, float sngTxPulseWidth1, float sngTxPulseWidth2,
                             float sngHPR400PulsePeriod);
    // AssignParameters with the Tonebox settings.
    int32_t AssignParameters(const clsSettings& settings);

    int32_t Initialise();
    int32_t Configure(float sngIntFreq1, float sngIntFreq2, float sngReplyFreq1,
                      float sngReplyFreq2);
    int32_t StartTonebox(bool blnToneboxDepthTest);
    int32_t DetectAndValidate(bool& blnValidate, bool& blnDetect);
    int32_t ReadRangeTable(float& sngArrivalTime1, float& sngArrivalTime2);

    // True when the last operation failed on the serial port itself: the Tonebox's line is
    // gone or unusable, and nothing more can be sent on it.
    bool PortFailed() const { return m_portFailed; }

private:
    // Remembers the fault, then routes it through the error policy.
    int32_t Fault(const AppError& e, const char* source, bool comms);
    int32_t AttenTable(ToneboxWaveform type);
    int32_t FreqTable(ToneboxWaveform type, float sngIntFreq1, float sngIntFreq2,
                      float sngReplyFreq1, float sngReplyFreq2);
    int32_t OET(ToneboxWaveform type);
    // A table or flag write: the command, then the fixed write time.
    int32_t Write(const Encoded& command, bool progress = false);
    // Sends the command (none: listens on the port left open) and waits for its reply, the
    // wait to run out, or a cancel. An expected length of 0 waits out the whole wait.
    int32_t SendCommand(const Encoded& command, float wait, bool progress, QByteArray& reply,
                        bool keepOpen);
    SerialPort* Port() const;
    void ClosePort();
    void WaitOut(float seconds, float since);

    SerialPort* m_port;
    // The parameters, as AssignParameters stored them.
    int32_t m_intComPort = 0;
    float m_sngRangeWait = 0;
    float m_sngDepthWait = 0;
    float m_sngMemReadTime = 0;
    float m_sngMemWriteTime = 0;
    float m_sngTxAtten = 0;
    float m_sngRxAtten = 0;
    int16_t m_intGoAttempts = 0;
    float m_sngValidateTime = 0;
    int32_t m_intSampleTime = 0;
    float m_sngTxPulseWidth1 = 0;
    float m_sngTxPulseWidth2 = 0;
    float m_sngHPR400PulsePeriod = 0;
    // Characters that came with a reply beyond its length, kept for a listen that follows
    // on the port held open (an XON close behind its XOFF).
    QByteArray m_surplus;
    bool m_portFailed = false;
};
