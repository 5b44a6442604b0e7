// Ctrl-C while the console asks for a password: the first cancels the command at once (exit
// 130), and the terminal gets its echo back whichever way the question ends.

#include "cli/ExitCode.h"
#include "cli/Interrupts.h"
#include "cli/PasswordReader.h"
#include "support/CliProcess.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Standard input replaced by the slave of a pseudo-terminal for the life of the object: the
// test types on the master.
struct TerminalInput {
    int master = -1;
    int slave = -1;
    int savedStdin = -1;

    TerminalInput() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        savedStdin = ::dup(STDIN_FILENO);
        ::dup2(slave, STDIN_FILENO);
    }
    ~TerminalInput() {
        if (savedStdin >= 0) {
            ::dup2(savedStdin, STDIN_FILENO);
            ::close(savedStdin);
        }
        for (int fd : {master, slave})
            if (fd >= 0)
                ::close(fd);
    }
    bool echo() const {
        termios t{};
        tcgetattr(slave, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    void type(const QByteArray& text) const {
        [[maybe_unused]] const ssize_t n = ::write(master, text.constData(), size_t(text.size()));
    }
};

} // namespace

class tst_PasswordReader : public QObject {
    Q_OBJECT
private slots:
    void typedPasswordIsRead() {
        TerminalInput input;
        QVERIFY(input.master >= 0);
        Interrupts interrupts({});
        // Typed once the question is up: the echo goes off and what came before is dropped.
        std::thread operatorAtTheKeyboard([&] {
            for (int i = 0; i < 500 && input.echo(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            input.type("brine\n");
        });
        const std::optional<QString> typed = ReadPassword(QString(), "Password: ");
        operatorAtTheKeyboard.join();
        QCOMPARE(typed, std::optional<QString>("brine"));
        QVERIFY(input.echo());
    }

    void firstCtrlCCancels() {
        TerminalInput input;
        QVERIFY(input.master >= 0);
        Interrupts interrupts({});
        // Ctrl-C comes while the question waits; Enter only much later, should the first
        // have been ignored.
        std::thread operatorAtTheKeyboard([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(::getpid(), SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(3));
            input.type("\n");
        });
        std::optional<ExitCode> stopped;
        try {
            ReadPassword(QString(), "Password: ");
        } catch (const RunStopped& stop) {
            stopped = stop.code;
        }
        const bool echo = input.echo();
        operatorAtTheKeyboard.join();
        QCOMPARE(stopped, std::optional<ExitCode>(ExitCode::Interrupted));
        QVERIFY(echo);
    }

    // The console program itself, asking for the download password on a terminal: one Ctrl-C
    // cancels with exit 130, two in a row end it at once; the echo comes back either way.
    void consoleProgramOnATerminal_data() {
        QTest::addColumn<int>("presses");
        QTest::newRow("one Ctrl-C") << 1;
        QTest::newRow("two Ctrl-C") << 2;
    }
    void consoleProgramOnATerminal() {
        QFETCH(int, presses);
        QTemporaryDir dir;
        WriteTestFile(dir.filePath("VUZedurivez.INI"), QuickSettingsIni());
        WriteTestFile(dir.filePath("FW.DLD"), ":00000001FF\n");
        TerminalInput input;
        QVERIFY(input.master >= 0);

        // Everything the child needs is made before it exists: after fork only exec follows.
        const QByteArray program =
            qEnvironmentVariable("VUZ_BUILD_DIR").toLocal8Bit() + "/vuzedurivez-cli";
        QList<QByteArray> args{
            program,      "--settings-dir", QFile::encodeName(dir.path()),
            "--simulate", "download",       QFile::encodeName(dir.filePath("FW.DLD"))};
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(input.slave, STDIN_FILENO);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(quiet);
        QVERIFY(child > 0);
        // The question is up when the echo goes off.
        for (int i = 0; i < 1500 && input.echo(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool asked = !input.echo();
        for (int i = 0; i < presses; ++i)
            ::kill(child, SIGINT);
        int status = 0;
        // Enter, should the program still be waiting for it long after (it must not need it).
        std::atomic<bool> ended{false};
        std::atomic<bool> enterNeeded{false};
        std::thread late([&] {
            for (int i = 0; i < 1000 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!ended) {
                enterNeeded = true;
                input.type("\n");
            }
        });
        QCOMPARE(::waitpid(child, &status, 0), child);
        ended = true;
        late.join();
        QVERIFY(asked);
        QVERIFY(!enterNeeded);
        if (presses == 1) {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 130);
        } else {
            QVERIFY((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 130));
        }
        QVERIFY(input.echo());
    }
};

VUZ_TEST_GUILESS_MAIN(tst_PasswordReader)
#include "tst_passwordreader.moc"
