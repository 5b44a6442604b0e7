/*
 * Escapes control characters as \xNN. A first scan returns the text itself when it holds none;
 * otherwise the clean prefix is copied and escaping starts from there.
 */
#include "core/ControlText.h"

namespace {
bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
} // namespace

QString EscapeControls(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !IsControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 8);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (IsControl(c))
            out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
        else
            out += text.at(i);
    }
    return out;
}
