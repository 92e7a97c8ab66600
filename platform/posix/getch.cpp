// _getch: wait for one key press on the console and return it without echo.
//
// The console is the terminal the program runs in: standard input when that
// is a terminal, otherwise the controlling terminal, so that with input from a
// pipe the key still comes from the keyboard. With no terminal at all (cron,
// a service, setsid) there is no keyboard: the wait ends at once with EOF, and
// standard input is left unread.
//
// For the wait the terminal is switched to non-canonical input without echo,
// and put back exactly as it was on every way out: after the key, and before
// the process ends on SIGINT (Ctrl+C), SIGQUIT, SIGTERM or SIGHUP, which then
// end it as they normally do, or stops on Ctrl+Z. A key that sends several
// bytes (an arrow, a function key, a letter in a UTF-8 terminal) counts as one
// press and leaves nothing behind.
//
// Job control: the key settings are taken only while the process is in the
// terminal's foreground process group. Continued in the background (bg, or the
// SIGCONT that follows the shell's kill), it leaves the terminal alone: a read
// then stops it for terminal input like any other program, and a signal that
// ends it does so at once. Back in the foreground (fg), the wait goes on.

#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// The bytes of one key arrive together; once the first is read, the rest of
// the same key follow within this many milliseconds.
constexpr int rest_of_key_ms = 100;

// Shared with the signal handlers, which run only while the wait is set up
// (they are installed and removed with the caught signals blocked, after the
// terminal and its two settings are known).
volatile sig_atomic_t terminal = -1;
struct termios saved_settings;  // the terminal as the wait found it
struct termios key_settings;    // the terminal during the wait
volatile sig_atomic_t in_key_mode = 0;

// The functions marked async-signal-safe run in the signal handlers as well,
// and call only functions that are safe there.

// Async-signal-safe. A terminal that is not the controlling one has no
// foreground process group (tcgetpgrp fails) and counts as ours.
bool in_foreground()
{
    const pid_t group = tcgetpgrp(terminal);
    return group == -1 || group == getpgrp();
}

// Async-signal-safe. In the background the terminal is the shell's: changing
// it would stop the process (SIGTTOU) and spoil the shell's settings.
void take_terminal()
{
    if (in_foreground()) {
        tcsetattr(terminal, TCSANOW, &key_settings);
        in_key_mode = 1;
    } else {
        in_key_mode = 0;
    }
}

// Async-signal-safe. TCSANOW, not TCSAFLUSH: what the user typed after the
// key belongs to whoever reads the terminal next (the shell), and is kept.
// Not in the foreground any more, the terminal has been taken over by a
// shell, which set it as it wants it.
void give_terminal_back()
{
    if (in_key_mode && in_foreground()) {
        tcsetattr(terminal, TCSANOW, &saved_settings);
    }
    in_key_mode = 0;
}

void end_wait_on_signal(int number);
void stop_wait(int number);
void resume_wait(int number);

// The signals caught during the wait. Those that end the process give the
// terminal back first; Ctrl+Z gives it back before the process stops, and
// being continued takes it again, in the foreground.
struct Caught {
    int number;
    void (*handler)(int);
};

constexpr Caught caught[] = {
    {SIGINT, end_wait_on_signal},  {SIGQUIT, end_wait_on_signal}, {SIGTERM, end_wait_on_signal},
    {SIGHUP, end_wait_on_signal},  {SIGTSTP, stop_wait},          {SIGCONT, resume_wait},
};
constexpr int caught_count = sizeof caught / sizeof caught[0];

struct sigaction saved_actions[caught_count];
volatile sig_atomic_t handled[caught_count];

// Async-signal-safe.
sigset_t caught_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const Caught& signal : caught) {
        sigaddset(&set, signal.number);
    }
    return set;
}

// Async-signal-safe.
void restore_signals()
{
    for (int i = 0; i < caught_count; ++i) {
        if (handled[i]) {
            sigaction(caught[i].number, &saved_actions[i], nullptr);
            handled[i] = 0;
        }
    }
}

// Async-signal-safe. Each handler holds back all the caught signals while it
// runs, SIGCONT included: a handler never runs inside another, so the
// terminal is always changed by one of them at a time. (Holding SIGCONT back
// does not hold back the continuing, which the kernel does when SIGCONT is
// sent; only its handler waits.) No SA_RESTART: the read for the key sees the
// interruption and reads again in the settings the handler left.
struct sigaction action_for(int index)
{
    struct sigaction action = {};
    action.sa_handler = caught[index].handler;
    action.sa_mask = caught_set();
    return action;
}

// Async-signal-safe.
int index_of(int number)
{
    int index = 0;
    while (caught[index].number != number) {
        ++index;
    }
    return index;
}

// Gives the terminal back, then lets the signal do what it would have done:
// it stays blocked while this handler runs and is delivered again, with its
// former action, on return.
void end_wait_on_signal(int number)
{
    const int saved_errno = errno;
    give_terminal_back();
    restore_signals();
    raise(number);
    errno = saved_errno;
}

// Ctrl+Z: the shell gets its terminal back as it was, then the process stops
// as it normally would. Once it is continued, the wait goes on.
void stop_wait(int number)
{
    const int saved_errno = errno;
    give_terminal_back();

    const int index = index_of(number);
    sigaction(number, &saved_actions[index], nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(number);  // stops here until continued
    sigprocmask(SIG_BLOCK, &just_this, nullptr);

    const struct sigaction again = action_for(index);
    sigaction(number, &again, nullptr);
    take_terminal();
    errno = saved_errno;
}

// Continued: after Ctrl+Z (stop_wait has taken the terminal already), or
// after a stop the program did not see coming (SIGSTOP), with the terminal
// perhaps set by the shell meanwhile.
void resume_wait(int)
{
    const int saved_errno = errno;
    take_terminal();
    errno = saved_errno;
}

// Sets up the wait with the caught signals blocked: a signal that comes
// meanwhile is handled once the wait is fully set up.
void begin_wait()
{
    const sigset_t set = caught_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &set, &before);
    for (int i = 0; i < caught_count; ++i) {
        sigaction(caught[i].number, nullptr, &saved_actions[i]);
        // A signal the caller chose to ignore stays ignored.
        if (saved_actions[i].sa_handler == SIG_IGN) {
            continue;
        }
        const struct sigaction action = action_for(i);
        handled[i] = sigaction(caught[i].number, &action, nullptr) == 0;
    }
    take_terminal();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Takes the wait down with the caught signals blocked: a signal that comes
// meanwhile is delivered afterwards, with the terminal as it was and the
// signal's former action.
void end_wait()
{
    const sigset_t set = caught_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &set, &before);
    give_terminal_back();
    restore_signals();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Reads what is there, waiting for at least one byte; -1 on the end of input
// or an error other than an interruption.
ssize_t read_some(unsigned char* buffer, size_t size)
{
    for (;;) {
        const ssize_t count = read(terminal, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count > 0 ? count : -1;
        }
    }
}

bool more_within(int milliseconds)
{
    struct pollfd input = {terminal, POLLIN, 0};
    int ready;
    do {
        ready = poll(&input, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (input.revents & POLLIN) != 0;
}

int read_key()
{
    unsigned char bytes[64];
    if (read_some(bytes, sizeof bytes) < 0) {
        return EOF;
    }
    const int key = bytes[0];
    unsigned char rest[64];
    while (more_within(rest_of_key_ms) && read_some(rest, sizeof rest) > 0) {
    }
    return key;
}

int wait_for_key()
{
    struct termios settings;
    if (tcgetattr(terminal, &settings) != 0) {
        return EOF;  // not a terminal after all, or one that is gone
    }
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    key_settings = settings;

    begin_wait();
    const int key = read_key();
    end_wait();
    return key;
}

}  // namespace

extern "C" int _getch(void)
{
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) {
        terminal = STDIN_FILENO;
        return wait_for_key();
    }
    terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return EOF;  // no controlling terminal: no keyboard to wait for
    }
    const int key = wait_for_key();
    close(terminal);
    terminal = -1;
    return key;
}
