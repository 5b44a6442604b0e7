/*
 * Holds the main window's message boxes as a table keyed by a numeric code and shows them by code.
 * FindMainMessage scans the table for a code, and ShowMainMessage hands the matching title, text,
 * buttons and icon to the prompter of services() and returns the operator's answer. A code with no
 * row shows nothing.
 */
#include "tasks/MainMessages.h"

#include "core/Services.h"

// Adjacent string literals join at compile time, so CRLF inside a text puts a carriage return and
// line feed between its parts; "A" CRLF "B" becomes one literal "A\r\nB".
#define CRLF "\r\n"

namespace {
// Short names for the buttons and icon that most rows share.
constexpr MsgButtons Ok = MsgButtons::Ok;
constexpr MsgButtons YesNo = MsgButtons::YesNo;
constexpr MsgIcon Excl = MsgIcon::Warning;

// Each row holds a code, title, text, buttons and icon, in that order. Every code appears once, so
// a lookup cannot pick the wrong row. Rows with YesNo buttons (24, 27, 31) ask a question, and
// their answer comes back through ShowMainMessage.
const MainMessage kMessages[] = {
    {0, "Invalid Firmware Version", "Invalid Firmware Version returned", Ok, Excl},
    {1, "Path not found",
     "The application's ini file path cannot be found." CRLF CRLF "About to quit the program.", Ok,
     MsgIcon::Critical},
    {2, "Invalid Channel", "The returned Channel Number is invalid", Ok, Excl},
    {3, "Invalid Depth On/Off Parameter", "The returned Depth parameter is invalid", Ok, Excl},
    {4, "Invalid Spanwave Parameters",
     "The returned block of code representing the" CRLF "Spanwave Parameters is invalid", Ok, Excl},
    {5, "Invalid Spanwave Parameters",
     "Please ensure that the all parameters are valid before proceeding", Ok, Excl},
    {6, "Invalid Spanwave Codeword",
     "The returned block of code representing the" CRLF "Spanwave Codeword is invalid", Ok, Excl},
    {7, "Invalid Code", "Please ensure that the Spanwave Type is valid before proceeding", Ok,
     Excl},
    {8, "Invalid Address", "Please ensure that the Address is valid before proceeding", Ok, Excl},
    {9, "Invalid HPR Channel", "Please ensure that the HPR Channel is valid before proceeding", Ok,
     Excl},
    {11, "Invalid Channel", "Please ensure that the all Channels are valid before proceeding", Ok,
     Excl},
    {12, "Invalid Vendrakos Interrogation Channel",
     "Please ensure that the Vendrakos Interrogation Channel is valid before proceeding", Ok, Excl},
    {13, "Invalid Reply Channel", "Please ensure that the Reply Channel is valid before proceeding",
     Ok, Excl},
    {14, "Nothing Written",
     "No parameters were changed since the last Read," CRLF
     "so the Set operation did not take place",
     Ok, Excl},
    {15, "Invalid HPR Channel Write", "The Transponder reply to an HPR Channel Write was invalid",
     Ok, Excl},
    {16, "Invalid Pulse-Length Write", "The Transponder reply to a Pulse-Length Write was invalid",
     Ok, Excl},
    {17, "Invalid Address-Code Write", "The Transponder reply to an Address-Code Write was invalid",
     Ok, Excl},
    {18, "Invalid Channel-Code Write", "The Transponder reply to a Channel-Code Write was invalid",
     Ok, Excl},
    {19, "Invalid Spanwave Codeword Write",
     "The Transponder reply to a Spanwave Codeword Write was invalid", Ok, Excl},
    {20, "Invalid Spanwave Parameter Write",
     "The Transponder reply to a Spanwave Parameter Write was invalid", Ok, Excl},
    {21, "Invalid Type Number", "The Transponder reply to a Type Number Read was invalid", Ok,
     Excl},
    {22, "Invalid Serial Number", "The Transponder reply to a Serial Number Read was invalid", Ok,
     Excl},
    {23, "Invalid Tx Synthesiser Firmware Version",
     "The Transponder reply to a" CRLF "Tx Synthesiser Firmware Version Read" CRLF
     "was invalid or unrecognised.",
     Ok, Excl},
    {24, "Spanwave Type NOT IRS",
     "PC Software is about set Spanwave Type to a value other than IRS." CRLF CRLF
     "Would you like to set Spanwave Type to IRS?" CRLF CRLF "(Suggested Response: Yes)",
     YesNo, MsgIcon::Question},
    {25, "Not supported",
     "The Beacon Firmware does not support any parameters about to be Set," CRLF
     "so the Set operation did not take place",
     Ok, Excl},
    {26, "Interrogation and Reply Channels are the same",
     "It is illegal to set the Interrogation and Reply to the same channel", Ok, Excl},
    {27, "Write HPR Channel",
     "Would you like to write HPR Channel 1 to the Transponder?   " CRLF CRLF
     "(Suggested Response: Yes)",
     YesNo, MsgIcon::Question},
    {28, "Read the Channel", "Now Read the Channel", Ok, MsgIcon::Information},
    {29, "HPR Channel Written", "The HPR Channel has been successfully written", Ok,
     MsgIcon::Information},
    {30, "HPR Channel Written not written", "The HPR Channel has not been written", Ok,
     MsgIcon::Information},
    {31, "Initialse Transponder",
     "Are you sure you want to initialise the Transponder?   " CRLF CRLF
     "(Suggested Response: Yes)",
     YesNo, MsgIcon::Question},
};
} // namespace

// Linear scan in table order that returns a pointer into the static table, valid for the whole
// program, or nullptr when no row has the code.
const MainMessage* FindMainMessage(int16_t code) {
    for (const MainMessage& m : kMessages)
        if (m.code == code)
            return &m;
    return nullptr;
}

// For an unknown code no box appears and Ok comes back. A caller that acts only on Yes therefore
// takes the "no" path.
MsgResult ShowMainMessage(int16_t code) {
    const MainMessage* m = FindMainMessage(code);
    if (!m)
        return MsgResult::Ok;
    // The prompter's answer is passed back unchanged; for code 31 it tells the caller whether the
    // operator agreed to initialise.
    return services().prompter->message(m->title, m->text, m->buttons, m->icon);
}
