#pragma once

#include <QString>
#include <cstdint>

// Turns numbers into text the way the windows and the INI file show them.

// The shortest text that reads back to the same float, up to 7 significant digits, with no
// leading zero before the point for magnitudes below 1: 0.2 -> ".2", 1.5 -> "1.5",
// 30 -> "30", -0.5 -> "-.5".
QString SingleToText(float value);
// Format with a display format string such as "#0.0", "###0.0", "######0.000", "00", "0".
// Rounds halves away from zero as the original formatter does.
QString FormatNumber(double value, const QString& format);
// Rounds to the nearest whole number, an exact half going to the even neighbour.
double RoundHalfEven(double value);
// Reads the leading numeric part of a text (sign, digits, point, exponent); 0 if none.
double LeadingNumericValue(const QString& text);
// True when the whole trimmed text is an optionally signed decimal number with optional
// fraction and exponent.
bool IsNumericText(const QString& text);
