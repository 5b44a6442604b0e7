#pragma once

#include <QString>

// Receives the command and reply traces of the transponder link while the trace window
// is open (IOListActive).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void IO_Command(const QString& command) = 0;
    virtual void IO_Reply(const QString& reply) = 0;
};
