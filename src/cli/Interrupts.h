#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns Ctrl-C (SIGINT) and SIGTERM into a call on the event loop, so that a running command
// stops the way the window's Cancel or Abort button stops it: the link sends nothing more, and
// a download tells the transponder to abort. A second signal ends the program at once.
class Interrupts : public QObject {
public:
    explicit Interrupts(std::function<void()> onInterrupt);
    ~Interrupts() override;

    bool Interrupted() const { return m_interrupted; }

private:
    void Drain();

    std::function<void()> m_onInterrupt;
    QSocketNotifier* m_notifier = nullptr;
    bool m_interrupted = false;
};
