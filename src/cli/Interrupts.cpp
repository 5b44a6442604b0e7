#include "cli/Interrupts.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signals = 0;
// The terminal as it was before echo was switched off; put back before the program ends.
termios g_terminal{};
volatile sig_atomic_t g_restoreTerminal = 0;

// Only async-signal-safe calls here: note the signal and wake the event loop.
void OnSignal(int signal) {
    const sig_atomic_t before = g_signals;
    g_signals = before + 1;
    if (before > 0) {
        // A second request: the operator wants out now, with the terminal as it was.
        if (g_restoreTerminal)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}
} // namespace

Interrupts::Interrupts(std::function<void()> onInterrupt) : m_onInterrupt(std::move(onInterrupt)) {
    if (::pipe(g_pipe) != 0)
        return;
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    g_signals = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

Interrupts::~Interrupts() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void Interrupts::Drain() {
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_interrupted)
        return;
    m_interrupted = true;
    if (m_onInterrupt)
        m_onInterrupt();
}

bool Interrupts::Requested() {
    return g_signals > 0;
}

void Interrupts::RestoreTerminalOnExit(const termios* saved) {
    g_restoreTerminal = 0;
    if (saved) {
        g_terminal = *saved;
        g_restoreTerminal = 1;
    }
}
