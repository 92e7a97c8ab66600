#include "terminal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "terminal_io.h"

namespace {

// Read by the signal handlers too; changed only with the caught signals held.
volatile sig_atomic_t terminal_fd = -1;
// Where the echo goes: the terminal, or it opened again for writing where
// the program has it for reading only (dictionary </dev/tty): opened, or -1.
volatile sig_atomic_t writing = -1;
int opened = -1;
struct termios saved_settings;
struct termios key_settings;
volatile sig_atomic_t in_key_mode = 0;
volatile sig_atomic_t marks_pastes = 0;
volatile sig_atomic_t continue_count = 0;
volatile sig_atomic_t resize_count = 0;

bool is_held = false;
const terminal_charset::Charset* terminal_charset_ = nullptr;
std::optional<Input> terminal_input;
std::size_t typed_ahead = 0;

sigset_t caught_signals;
sigset_t installed;  // those whose action is ours now
struct sigaction saved_actions[NSIG];
bool sigcont_was_blocked = false;  // by the caller, before take()

// ---------------------------------------------------------------------------
// Key mode. Everything a signal handler calls is async-signal-safe.

bool in_foreground()
{
    const pid_t group = tcgetpgrp(terminal_fd);
    return group == -1 || group == getpgrp();  // -1: no controlling terminal, the process's own
}

// tcsetattr, retried on EINTR and a few times on EAGAIN or EIO: settings
// left unrestored leave the user a terminal without echo.
bool set(const struct termios& settings)
{
    int result;
    int tries = 10;
    do {
        result = tcsetattr(terminal_fd, TCSANOW, &settings);
    } while (result != 0 && (errno == EINTR || ((errno == EAGAIN || errno == EIO) && --tries > 0)));
    return result == 0;
}

// Asks the terminal to mark pastes, or not, where it takes control sequences.
void mark_pastes(bool on)
{
    if (marks_pastes) {
        const std::string_view sequence = on ? "\x1b[?2004h" : "\x1b[?2004l";
        write_all(writing, sequence.data(), sequence.size());
    }
}

// Key mode, in the foreground, with TCSANOW to keep what was typed ahead;
// paste marks for as long as key mode is. False, and the terminal as it
// was, where it refuses key mode.
bool enter()
{
    if (!in_foreground()) {
        in_key_mode = 0;
        return true;
    }
    mark_pastes(true);
    if (!set(key_settings)) {
        mark_pastes(false);
        in_key_mode = 0;
        return false;
    }
    in_key_mode = 1;
    return true;
}

// The settings as found, unless a shell took the terminal over meanwhile.
void leave()
{
    if (in_key_mode && in_foreground()) {
        mark_pastes(false);
        (void)set(saved_settings);  // a terminal that refuses them is one that is gone
    }
    in_key_mode = 0;
}

// ---------------------------------------------------------------------------
// Caught while the terminal is held: each signal whose default action ends
// or stops the process, SIGCONT and SIGWINCH; an ignored one stays ignored,
// but SIGCONT.

void add_ending_signals(sigset_t& set)
{
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                             SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS}) {
        sigaddset(&set, number);
    }
#ifdef SIGPOLL
    sigaddset(&set, SIGPOLL);
#endif
#ifdef SIGSTKFLT
    sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGPWR
    sigaddset(&set, SIGPWR);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        sigaddset(&set, number);
    }
#endif
}

void restore_actions()
{
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&installed, number) == 1) {
            sigaction(number, &saved_actions[number], nullptr);
            sigdelset(&installed, number);
        }
    }
}

void hold(int how, int number)
{
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    sigprocmask(how, &just_this, nullptr);
}

// Each handler holds the others back. No SA_RESTART: a read sees the
// interruption and reads again in the settings the handler left.
bool install(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught_signals;
    return sigaction(number, &action, nullptr) == 0;
}

// Leaves key mode; the signal is delivered again, with its former action,
// on return. The first process of a PID namespace, whose default actions the
// kernel drops, ends with the status a shell gives.
void end_on_signal(int number)
{
    const int saved_errno = errno;
    leave();
    restore_actions();
    if (getpid() == 1) {
        _exit(128 + number);
    }
    (void)raise(number);
    errno = saved_errno;
}

// Leaves key mode and stops; once continued, takes it again (SIGCONT is
// held back until this returns). In an orphaned process group no stop comes.
void stop(int number)
{
    const int saved_errno = errno;
    leave();
    sigaction(number, &saved_actions[number], nullptr);
    hold(SIG_UNBLOCK, number);
    (void)raise(number);
    hold(SIG_BLOCK, number);
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) != 1) {
        (void)enter();  // refused now: the read goes on in the terminal's mode
    }
    (void)install(number, stop);
    errno = saved_errno;
}

// Continued, perhaps after a stop the program did not see, with the shell's
// settings; or a new window, perhaps another terminal (a session attached
// again) never asked to mark pastes.
void continued_or_resized(int number)
{
    const int saved_errno = errno;
    if (number == SIGCONT) {
        continue_count = continue_count + 1;
    } else {
        resize_count = resize_count + 1;
    }
    (void)enter();
    errno = saved_errno;
}

class CaughtSignalsHeld {
public:
    CaughtSignalsHeld() { sigprocmask(SIG_BLOCK, &caught_signals, &before_); }
    ~CaughtSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    CaughtSignalsHeld(const CaughtSignalsHeld&) = delete;
    CaughtSignalsHeld& operator=(const CaughtSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Catches the signals, then takes key mode; false where a signal could not
// be caught or key mode was refused. SIGCONT is let through while the
// terminal is held, so that key mode is taken again after a stop.
bool catch_signals_and_enter()
{
    sigemptyset(&caught_signals);
    add_ending_signals(caught_signals);
    for (const int number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) {
        sigaddset(&caught_signals, number);
    }
    sigemptyset(&installed);
    continue_count = 0;
    resize_count = 0;

    bool entered = false;
    {
        const CaughtSignalsHeld held;
        bool all_caught = true;
        for (int number = 1; number < NSIG && all_caught; ++number) {
            if (sigismember(&caught_signals, number) != 1) {
                continue;
            }
            if (sigaction(number, nullptr, &saved_actions[number]) != 0) {
                all_caught = false;
                break;
            }
            if (saved_actions[number].sa_handler == SIG_IGN && number != SIGCONT) {
                continue;
            }
            const bool stops = number == SIGTSTP || number == SIGTTIN || number == SIGTTOU;
            const bool told = number == SIGCONT || number == SIGWINCH;
            all_caught = install(number, stops ? stop : told ? continued_or_resized : end_on_signal);
            if (all_caught) {
                sigaddset(&installed, number);
            }
        }
        entered = all_caught && enter();
    }
    sigset_t before;
    sigprocmask(SIG_BLOCK, nullptr, &before);
    sigcont_was_blocked = sigismember(&before, SIGCONT) == 1;
    hold(SIG_UNBLOCK, SIGCONT);
    return entered;
}

void leave_and_release_signals()
{
    {
        const CaughtSignalsHeld held;
        leave();
        restore_actions();
    }
    if (sigcont_was_blocked) {
        hold(SIG_BLOCK, SIGCONT);
        sigcont_was_blocked = false;
    }
}

// ---------------------------------------------------------------------------

int for_writing(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) != O_RDONLY) {
        return fd;
    }
    char name[PATH_MAX];
    if (ttyname_r(fd, name, sizeof name) != 0) {
        return fd;
    }
    opened = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return opened >= 0 ? opened : fd;
}

bool takes_control_sequences()
{
    const char* name = std::getenv("TERM");
    return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

void close_writing()
{
    if (opened >= 0) {
        close(opened);
        opened = -1;
    }
    writing = terminal_fd;
}

void end_first_process(int number)
{
    _exit(128 + number);
}

}  // namespace

bool terminal::take(int fd, bool line_mode_only)
{
    if (is_held) {
        return fd == terminal_fd;
    }
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0 || (line_mode_only && (settings.c_lflag & ICANON) == 0)) {
        return false;
    }
    terminal_fd = fd;
    writing = for_writing(fd);
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    key_settings = settings;
    in_key_mode = 0;
    marks_pastes = takes_control_sequences() ? 1 : 0;
    if (!catch_signals_and_enter()) {
        leave_and_release_signals();
        close_writing();
        return false;  // no key mode to be had: the terminal gives its lines itself
    }
    // What was typed before key mode, the terminal has echoed already.
    int count = 0;
    typed_ahead = 0;
    if ((saved_settings.c_lflag & (ECHO | ECHONL)) != 0 && ioctl(fd, FIONREAD, &count) == 0 && count > 0) {
        typed_ahead = static_cast<std::size_t>(count);
    }
    terminal_charset_ = terminal_charset::of_environment();
    terminal_input.emplace(fd, terminal_charset_ != nullptr && terminal_charset_->has_c1_controls());
    is_held = true;
    return true;
}

bool terminal::held()
{
    return is_held;
}

void terminal::give_back()
{
    if (is_held) {
        is_held = false;
        leave_and_release_signals();
        close_writing();
        terminal_input.reset();
    }
}

const struct termios& terminal::found()
{
    return saved_settings;
}

const terminal_charset::Charset* terminal::charset()
{
    return terminal_charset_;
}

Input& terminal::input()
{
    return *terminal_input;
}

bool terminal::shown_already()
{
    if (typed_ahead == 0) {
        return false;
    }
    --typed_ahead;
    return true;
}

bool terminal::controls_allowed()
{
    return marks_pastes != 0;
}

void terminal::show(const char* bytes, std::size_t size)
{
    write_all(writing, bytes, size);
}

unsigned long terminal::continues()
{
    return static_cast<unsigned long>(continue_count);
}

unsigned long terminal::resizes()
{
    return static_cast<unsigned long>(resize_count);
}

void terminal::end_first_process_on_signals()
{
    if (getpid() != 1) {
        return;
    }
    sigset_t ending;
    sigemptyset(&ending);
    add_ending_signals(ending);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action = {};
        if (sigismember(&ending, number) == 1 && sigaction(number, nullptr, &action) == 0 &&
            action.sa_handler == SIG_DFL) {
            (void)install(number, end_first_process);
        }
    }
}
