#pragma once

#include <QString>
#include <cstdio>

// A progress line on the error stream, redrawn in place. It draws only when the stream is a
// terminal, so captured output holds no progress noise.
class ConsoleProgress {
public:
    explicit ConsoleProgress(FILE* err = stderr);

    bool Active() const { return m_active; }
    void SetLabel(const QString& label);
    // fraction 0..1 of the current step.
    void Show(double fraction);
    // Clears the line (before other output, and at the end).
    void Clear();

private:
    FILE* m_err;
    bool m_active = false;
    bool m_drawn = false;
    QString m_label;
    int m_lastPercent = -1;
};
