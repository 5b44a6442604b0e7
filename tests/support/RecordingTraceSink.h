#pragma once

#include "core/TraceSink.h"

#include <QStringList>

// Collects the command and reply traces that would go to the trace window.
class RecordingTraceSink : public TraceSink {
public:
    QStringList commands;
    QStringList replies;

    void IO_Command(const QString& command) override { commands << command; }
    void IO_Reply(const QString& reply) override { replies << reply; }
};
