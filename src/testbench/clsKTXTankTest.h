#pragma once

#include "core/Encoded.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The tank test's fixed plan: the source-level (SL) steps, which reply on a chosen channel at
// a chosen power, and the receive-sensitivity (RxSens) steps, which listen on a chosen
// interrogation channel at a chosen gain; the turn-around time and pulse width every step
// runs with; the configuration the unit leaves the tank with; and the number of
// interrogations the operator plans per step (kept in the settings, never sent).
class clsKTXTankTest {
public:
    static constexpr int32_t NumOfIntsMin = 1;
    static constexpr int32_t NumOfIntsMax = 100000;

    bool EnableOK(int16_t intFWVersion) const;

    int32_t NumOfInts() const { return m_NumOfInts; }
    void setNumOfInts(int32_t v) { m_NumOfInts = v; }
    static bool NumOfIntsIsOK(int32_t value);
    static QString NumOfIntsToolTip();

    static float TAT() { return 125.0f; }
    static float PulseWidth() { return 4.0f; }
    static int16_t IntChan() { return 0; }
    static QString IntChanString() { return QStringLiteral("MF CIF"); }
    static int32_t IntChanFreq() { return 24752; }
    static int16_t ReplyChan() { return 15; }
    static QString ReplyChanString() { return QStringLiteral("MF CRF"); }
    static int32_t ReplyChanFreq() { return 26042; }
    static int16_t NumOfSL_Tests() { return 6; }
    static int16_t NumOfRxSens_Tests() { return 5; }
    static int16_t HPRChanBeforeQuit() { return 1; }
    static QString HPRChanBeforeQuitString() { return QStringLiteral("&Configure for HPR 01"); }
    static int16_t PowerBeforeQuit() { return 1; }
    static int16_t GainBeforeQuit() { return 1; }
    static QString PowerLevelString(int16_t intLevel);
    static QString GainLevelString(int16_t intLevel);

    // The source-level plan by test number; any other number gives channel 0, frequency 0
    // and an empty text.
    static int16_t SL_TestChan(int16_t intTestNum);
    static QString SL_TestString(int16_t intTestNum);
    static int32_t SL_TestFreq(int16_t intTestNum);
    // 0 Low, 1 High, 2 High + Ext Pwr (written as High).
    static int16_t PowerLevel(int16_t intTestNum);
    // The receive-sensitivity plan.
    static int16_t RxSens_TestChan(int16_t intTestNum);
    static QString RxSens_TestString(int16_t intTestNum);
    static int32_t RxSens_TestFreq(int16_t intTestNum);
    static int16_t GainLevel(int16_t intTestNum);

    // The reply frequency a spanwave parameter block asks for in its first reply (block bytes
    // 5 to 8, a frequency word of frequency x 2^28 / 10 000 000), rounded to whole hertz;
    // 0 for a block too short to hold it.
    static int32_t FirstReplyFrequency(const QByteArray& block);

    // Writes back a spanwave parameter block read from the unit, byte for byte.
    static Encoded WriteEncode_SavedSWParams(const QByteArray& block);

    QString StatusBarText() const { return QString(); }

private:
    int32_t m_NumOfInts = 1;
};

// The tank test window's messages, by their numbers.
enum class TankMsg : int16_t {
    InvalidFirmware = 0,
    NotSupported = 1,
    HPRChannelWrite = 2,
    SpanwaveParamsWrite = 3,
    SpanwaveCodewordWrite = 4,
    PulseLengthWrite = 5,
    PowerLevelWrite = 6,
    GainWrite = 7,
    GeneralSettingWrite = 8,
    NumOfInterrogations = 9,
};

struct TankMessage {
    const char* title;
    const char* prompt;
};
const TankMessage& TankMessageText(TankMsg msg);
