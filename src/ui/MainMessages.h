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

// The catalogue row of a code, or nullptr for a code that has no message (10, above 31).
const MainMessage* FindMainMessage(int16_t code);

// Shows the message of the code and returns the button pressed. A code without a message
// shows nothing and answers Ok.
MsgResult ShowMainMessage(int16_t code);
