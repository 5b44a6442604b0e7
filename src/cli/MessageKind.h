#pragma once

#include "cli/ExitCode.h"

#include <QString>

// What a message box tells a script about the run.
enum class MessageKind {
    Information,   // nothing failed (a confirmation, a note)
    LinkFailure,   // no reply, a port fault, a fault through the error reporter
    RejectedReply, // the transponder's answer was refused, or the firmware lacks the function
    Validation,    // a value was refused before writing; a bad file
    Usage,         // the settings file is missing
    // A line of the console's own: a command line, a file or a value refused before anything
    // was sent. The command that wrote it sets its own code.
    Error,
};

// Sorts a message by its title and text (the catalogues are the only source of messages).
MessageKind ClassifyMessage(const QString& title, const QString& text);
ExitCode ExitCodeFor(MessageKind kind);
const char* MessageKindName(MessageKind kind);
