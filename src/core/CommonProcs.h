#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// Text utilities shared by the frame encoders, the reply decoders and the windows, and the
// link's module procedures (OpenTpdrCommPort, InitialiseTpdr, Delay).

// Removes leading and trailing spaces only; any other character is data.
QString TrimSpaces(const QString& text);
// Two upper-case hex digits: 0x0A as "0A".
QString Hex2(uint8_t byte);

// "!I|00|00|00|00|": the first two characters of the first count bytes as they are, each later
// byte as "|" and two hex digits, closed by "|" (nothing at all for a count of 0).
QString BarTrace(const QByteArray& frame, qsizetype count);
// "12 00 3A ": two hex digits and a blank for each byte.
QString HexPairs(const QByteArray& bytes);

int32_t HexToDecimal(const QString& text);
QString HexTrace(const QByteArray& text, int groupSize);
QString StringToHexText(const QByteArray& text);
QString PadZeros(const QString& text, int length);
QString AddLeadingZero(const QString& text);
bool IsHexText(const QString& text, int maxLength);
bool IsDigits(const QString& text);
QString DigitsOnly(const QString& text);
QString RemoveChars(const QString& text, QChar character, bool mode);
bool ContainsText(const QString& text, const QString& part);
int16_t LeadingNumber(const QString& text);
int16_t TrailingNumber(const QString& text);
float RoundToStep(float value, float step);
// Index of the first entry equal to text, or -1 (SelectComboItem without the widget).
int FindComboItem(const QStringList& items, const QString& text);
// The key filter of the digit boxes: returns the accepted key, or 0 (the caller beeps).
int DigitKeyFilter(int keyCode, bool allowDecimalPoint);
// "The Transponder firmware does not support this function." titled "Not Supported".
void ShowNotSupported();

// The status text of a frame: the first two characters, a space, then each later byte as
// two upper-case hex digits followed by a space ("!R E0 0A 00 10 00 ... ").
QString FrameStatusText(const QByteArray& frame);
// Write acknowledgement: true when the trimmed reply is "?". statusText becomes "?" or the
// hex code of the first reply byte without a leading zero.
bool DecodeWriteAck(const QByteArray& reply, QString* statusText);
