/*
 * Passes text through the shared control-character escaper, EscapeControls.
 */
#include "cli/TerminalText.h"

#include "core/ControlText.h"

QString TerminalText(const QString& text) {
    return EscapeControls(text);
}
