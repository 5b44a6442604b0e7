#pragma once

#include "cli/SetFields.h"

class ConsoleMainView;
class MainSequence;

// Applies one field of the set command as the main window's control would: the scheme and
// reply-type buttons, the address box, the channel lists. False, after a usage message on
// standard error, for a value the window would not offer.
bool ApplySetField(const SetField& field, MainSequence& sequence, ConsoleMainView& view);
