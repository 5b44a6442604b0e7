#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
struct termios;

// Turns Ctrl-C (SIGINT) and SIGTERM into a call on the event loop, so that a running command
// stops the way the window's Cancel or Abort button stops it: the link sends nothing more, and
// a download tells the transponder to abort. A second signal ends the program at once.
class Interrupts : public QObject {
public:
    explicit Interrupts(std::function<void()> onInterrupt);
    ~Interrupts() override;

    bool Interrupted() const { return m_interrupted; }

    // Whether Ctrl-C or SIGTERM has come since the handler was installed, readable while the
    // event loop is not running (a blocking read of the terminal looks at it).
    static bool Requested();
    // The terminal settings to put back should a second signal end the program at once (a
    // password is being read without echo); null when there is nothing to put back.
    static void RestoreTerminalOnExit(const termios* saved);

private:
    void Drain();

    std::function<void()> m_onInterrupt;
    QSocketNotifier* m_notifier = nullptr;
    bool m_interrupted = false;
};
