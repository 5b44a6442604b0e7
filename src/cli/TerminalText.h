#pragma once

#include <QString>

// Text for a terminal: control characters (C0, DEL, C1) written as \xNN, so text that came
// from a device can never move the cursor, change colours or retitle the terminal. Everything
// else, the backslash included, stays as it is.
QString TerminalText(const QString& text);
