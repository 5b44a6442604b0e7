/*
 * Draws a one-line percentage bar on the error stream, but only when that stream is a terminal.
 * SetLabel and Show update the state and redraw, and Clear erases the line so other output starts
 * on a clean line. A redraw is skipped while the whole percent is unchanged, and a new label
 * resets the cached percent so the next Show redraws even at the same value.
 */
#include "cli/ConsoleProgress.h"

#include "cli/TerminalText.h"

#include <algorithm>
#include <unistd.h>

ConsoleProgress::ConsoleProgress(FILE* err) : m_err(err) {
    m_active = err && isatty(fileno(err)) == 1;
}

void ConsoleProgress::SetLabel(const QString& text) {
    // A label may name a step of a plan file: shown with its control characters escaped.
    const QString label = TerminalText(text);
    if (label == m_label)
        return;
    m_label = label;
    m_lastPercent = -1;
}

void ConsoleProgress::Show(double fraction) {
    if (!m_active)
        return;
    // Example: a fraction of 0.437 gives 43, so the bar holds 43*20/100 = 8 '#' and 12 '.'.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    constexpr int width = 20;
    const int filled = percent * width / 100;
    const QString bar =
        QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
    const QString line = QStringLiteral("\r\033[K[") + bar + QStringLiteral("] ") +
                         QString::number(percent).rightJustified(3) + QStringLiteral("%  ") +
                         m_label.left(60);
    std::fputs(line.toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
    m_drawn = true;
}

void ConsoleProgress::Clear() {
    if (!m_active || !m_drawn)
        return;
    std::fputs("\r\033[K", m_err);
    std::fflush(m_err);
    m_drawn = false;
    m_lastPercent = -1;
}
