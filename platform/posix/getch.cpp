// _getch: wait for one key press on the console and return it without echo.
//
// The console is the terminal the program runs in: standard input when that
// is a terminal, otherwise the controlling terminal, so that with input from a
// pipe the key still comes from the keyboard. With no terminal at all (cron,
// a service, a program started with no terminal) there is no keyboard: the
// wait ends at once with EOF, and standard input is left unread.
//
// One key press is read, its bytes and not one more (key_press.h): what the
// user types after it, at any speed, pasted with it or as a held key's
// repeats, stays in the terminal for whoever reads it next. A terminal left
// non-blocking by another program is waited on all the same, and left so.
//
// For the wait the terminal is switched to non-canonical input without echo,
// and put back exactly as it was on every way out that can be caught: after
// the key, before the process ends on any signal that ends it (Ctrl+C,
// SIGTERM, SIGHUP, SIGALRM, a fault, ...), which then ends it as it normally
// does, and before it stops on Ctrl+Z.
//
// Job control: the key settings are taken only while the process is in the
// terminal's foreground process group. Continued in the background (bg, or the
// SIGCONT that follows the shell's kill), it leaves the terminal alone: a read
// then stops it for terminal input like any other program, and a signal that
// ends it does so at once. Back in the foreground (fg), the wait goes on.

#include "platform.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "key_press.h"
#include "terminal_charset.h"
#include "terminal_io.h"

namespace {

// The bytes of one key arrive together, or over a slow link within this many
// milliseconds of each other; Esc alone is a key once nothing has followed it
// for this long. A short delay, as terminal programs choose it.
constexpr int rest_of_key_ms = 100;

// Shared with the signal handlers, which run only while the wait is set up
// (they are installed and removed with the caught signals blocked, after the
// terminal and its two settings are known).
volatile sig_atomic_t terminal = -1;
struct termios saved_settings;  // the terminal as the wait found it
struct termios key_settings;    // the terminal during the wait
volatile sig_atomic_t in_key_mode = 0;

// The signals caught during the wait, and the actions they had before,
// indexed by signal number. Changed only with the caught signals blocked.
sigset_t caught_signals;
sigset_t installed;  // those whose action is ours now
struct sigaction saved_actions[NSIG];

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

// Async-signal-safe. Puts back the actions the caught signals had.
void restore_signals()
{
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&installed, number) == 1) {
            sigaction(number, &saved_actions[number], nullptr);
            sigdelset(&installed, number);
        }
    }
}

void end_wait_on_signal(int number);
void stop_wait(int number);
void resume_wait(int number);

// Async-signal-safe. Each handler holds back all the caught signals while it
// runs, SIGCONT included: a handler never runs inside another, so the
// terminal is always changed by one of them at a time. (Holding SIGCONT back
// does not hold back the continuing, which the kernel does when SIGCONT is
// sent; only its handler waits.) No SA_RESTART: the read for the key sees the
// interruption and reads again in the settings the handler left.
void install(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught_signals;
    sigaction(number, &action, nullptr);
}

// While it lives, the caught signals are held back: one that comes meanwhile
// is handled once it is gone.
class CaughtSignalsBlocked {
public:
    CaughtSignalsBlocked() { sigprocmask(SIG_BLOCK, &caught_signals, &before_); }
    ~CaughtSignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    CaughtSignalsBlocked(const CaughtSignalsBlocked&) = delete;
    CaughtSignalsBlocked& operator=(const CaughtSignalsBlocked&) = delete;

private:
    sigset_t before_;
};

// Gives the terminal back, then lets the signal do what it would have done:
// it stays blocked while this handler runs and is delivered again, with its
// former action, on return. A fault (SIGSEGV, ...) comes back the same way,
// or as the faulting instruction runs again.
void end_wait_on_signal(int number)
{
    const int saved_errno = errno;
    give_terminal_back();
    restore_signals();
    (void)raise(number);  // the signal is a valid one: it has just come
    errno = saved_errno;
}

// Ctrl+Z: the shell gets its terminal back as it was, then the process stops
// as it normally would. Once it is continued, resume_wait takes the terminal
// again (SIGCONT is held back until this handler returns); where no shell can
// continue it, the process is not stopped, and takes the terminal at once.
void stop_wait(int number)
{
    const int saved_errno = errno;
    give_terminal_back();
    sigaction(number, &saved_actions[number], nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    (void)raise(number);  // stops here until continued
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    // In an orphaned process group (a program that leads its own session:
    // xterm -e, tmux new, exec from the login shell) the kernel discards the
    // stop, and no continue follows: the wait goes on as it was.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) != 1) {
        take_terminal();
    }
    install(number, stop_wait);
    errno = saved_errno;
}

// Continued: after Ctrl+Z, or after a stop the program did not see coming
// (SIGSTOP, or terminal input in the background), with the terminal perhaps
// set by the shell meanwhile.
void resume_wait(int)
{
    const int saved_errno = errno;
    take_terminal();
    errno = saved_errno;
}

// Every signal whose default action ends the process, as Linux has them.
void add_ending_signals(sigset_t& set)
{
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS}) {
        sigaddset(&set, number);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        sigaddset(&set, number);
    }
}

// Sets up the wait with the caught signals blocked: a signal that comes
// meanwhile is handled once the wait is fully set up. A signal the caller
// chose to ignore stays ignored; SIGCONT is caught whatever its action, since
// ignoring it does not keep the process from being continued.
void begin_wait()
{
    sigemptyset(&caught_signals);
    add_ending_signals(caught_signals);
    sigaddset(&caught_signals, SIGTSTP);
    sigaddset(&caught_signals, SIGCONT);
    sigemptyset(&installed);

    const CaughtSignalsBlocked blocked;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&caught_signals, number) != 1) {
            continue;
        }
        sigaction(number, nullptr, &saved_actions[number]);
        if (saved_actions[number].sa_handler == SIG_IGN && number != SIGCONT) {
            continue;
        }
        install(number, number == SIGTSTP ? stop_wait : number == SIGCONT ? resume_wait : end_wait_on_signal);
        sigaddset(&installed, number);
    }
    take_terminal();
}

// Takes the wait down with the caught signals blocked: a signal that comes
// meanwhile is delivered afterwards, with the terminal as it was and the
// signal's former action.
void end_wait()
{
    const CaughtSignalsBlocked blocked;
    give_terminal_back();
    restore_signals();
}

// One byte from the terminal, waiting for it at most within_ms milliseconds
// (-1: as long as it takes); false when none came, at the end of input, or
// when the terminal is gone.
bool read_byte(unsigned char& byte, int within_ms)
{
    return read_waiting(terminal, &byte, 1, within_ms) == 1;
}

// Reads one key press whole; a mouse or focus report that comes first is
// read whole as well, and the wait goes on.
int read_key(KeyPress& key)
{
    for (;;) {
        unsigned char byte = 0;
        if (!read_byte(byte, -1)) {
            return EOF;
        }
        const int first = byte;
        key.add(byte);
        while (key.wants_more() && read_byte(byte, rest_of_key_ms)) {
            key.add(byte);
        }
        if (key.is_key()) {
            return first;
        }
        key.reset();
    }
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

    KeyPress key_press(terminal_charset::of_environment());
    begin_wait();
    const int key = read_key(key_press);
    end_wait();
    return key;
}

}  // namespace

extern "C" int _getch(void)
{
    (void)std::fflush(stdout);  // output that cannot be written is dropped, as everywhere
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
