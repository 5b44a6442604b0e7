#pragma once

#include "core/TraceSink.h"

#include <QString>
#include <cstdio>

class ConsoleProgress;

// The trace window's lines on the error stream: a command and its reply on one line, joined
// as the trace window joins them.
class ConsoleTrace : public TraceSink {
public:
    explicit ConsoleTrace(ConsoleProgress* progress, FILE* err = stderr)
        : m_progress(progress), m_err(err) {}
    ~ConsoleTrace() override { Flush(); }

    void IO_Command(const QString& command) override;
    void IO_Reply(const QString& reply) override;
    // Writes a command still waiting for its reply.
    void Flush();

private:
    void Write(const QString& line);

    ConsoleProgress* m_progress;
    FILE* m_err;
    QString m_pending;
    bool m_hasPending = false;
};
