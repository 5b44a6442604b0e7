#pragma once

#include "core/Prompter.h"

#include <QString>
#include <cstdint>

// The main window's catalogue of messages, shown through services().prompter.
struct MainMessage {
    int16_t code;
    const char* title;
    const char* text; // "\r\n" between lines
    MsgButtons buttons;
    MsgIcon icon;
};

// The catalogue's numbers by name.
enum class MainMsg : int16_t {
    InvalidFirmware = 0,
    IniPathNotFound = 1,
    InvalidChannelRead = 2,
    InvalidDepthOnOff = 3,
    InvalidSpanwaveParamsRead = 4,
    InvalidSpanwaveParams = 5,
    InvalidSpanwaveCodewordRead = 6,
    InvalidCode = 7,
    InvalidAddress = 8,
    InvalidHPRChannel = 9,
    InvalidChannels = 11,
    InvalidVendrakosIntChan = 12,
    InvalidReplyChannel = 13,
    NothingWritten = 14,
    InvalidHPRChannelWrite = 15,
    InvalidPulseLengthWrite = 16,
    InvalidAddressCodeWrite = 17,
    InvalidChannelCodeWrite = 18,
    InvalidCodewordWrite = 19,
    InvalidSpanwaveParamWrite = 20,
    InvalidTypeNumber = 21,
    InvalidSerialNumber = 22,
    InvalidTxFirmware = 23,
    SpanwaveTypeNotIRS = 24,
    NotSupportedBySet = 25,
    SameIntAndReplyChannel = 26,
    WriteHPRChannel = 27,
    ReadTheChannel = 28,
    HPRChannelWritten = 29,
    HPRChannelNotWritten = 30,
    ConfirmInitialise = 31,
};

// The catalogue row of a code, or nullptr for a code that has no message (10, above 31).
const MainMessage* FindMainMessage(int16_t code);

// Shows the message of the code and returns the button pressed. A code without a message
// shows nothing and answers Ok.
MsgResult ShowMainMessage(int16_t code);
inline MsgResult ShowMainMessage(MainMsg message) {
    return ShowMainMessage(static_cast<int16_t>(message));
}
