#pragma once

#include <QString>

// Text with its control characters (C0, DEL, C1) written as \xNN, so that text that came from
// a device cannot move a terminal's cursor, change its colours, retitle it or split a log
// line. Everything else, the backslash included, stays as it is.
QString EscapeControls(const QString& text);
