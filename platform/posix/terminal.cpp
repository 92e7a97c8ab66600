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

#include "terminal_io.h"

namespace {

// Read by the signal handlers too, which run only while the terminal is
// held; changed only with the caught signals held back.
volatile sig_atomic_t terminal_fd = -1;
// Where the echo and the control sequences go: the terminal itself, or the
// same terminal opened again for writing where the program has it for
// reading only (dictionary </dev/tty); opened is that descriptor, or -1.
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

constexpr char mark_pastes[] = "\x1b[?2004h";
constexpr char leave_pastes_unmarked[] = "\x1b[?2004l";

// ---------------------------------------------------------------------------
// Key mode. Everything a signal handler calls is async-signal-safe.

bool in_foreground()
{
    const pid_t group = tcgetpgrp(terminal_fd);
    return group == -1 || group == getpgrp();  // -1: no controlling terminal, the process's own
}

// tcsetattr, again where a signal interrupted it, and a few times more
// where it failed for a passing reason (EAGAIN) or one that may be (EIO):
// settings left unrestored would leave the user a terminal without echo.
bool set(const struct termios& settings)
{
    int result;
    int tries = 10;
    do {
        result = tcsetattr(terminal_fd, TCSANOW, &settings);
    } while (result != 0 && (errno == EINTR || ((errno == EAGAIN || errno == EIO) && --tries > 0)));
    return result == 0;
}

template <std::size_t size>
void send(const char (&sequence)[size])
{
    write_all(writing, sequence, size - 1);
}

// Key mode, with pastes marked, in the foreground; TCSANOW, not TCSAFLUSH:
// what was typed ahead is kept. The paste mode goes on before key mode and
// off before line mode, so that it is on for as long as key mode is. False
// where the terminal refuses key mode: then it is left as it was.
bool enter()
{
    if (!in_foreground()) {
        in_key_mode = 0;
        return true;
    }
    if (marks_pastes) {
        send(mark_pastes);
    }
    if (!set(key_settings)) {
        if (marks_pastes) {
            send(leave_pastes_unmarked);
        }
        in_key_mode = 0;
        return false;
    }
    in_key_mode = 1;
    return true;
}

// The settings as found, where enter() changed them and the process is still
// in the foreground: a shell that took the terminal over meanwhile has set it
// as it wants it.
void leave()
{
    if (in_key_mode && in_foreground()) {
        if (marks_pastes) {
            send(leave_pastes_unmarked);
        }
        (void)set(saved_settings);  // a terminal that refuses them is one that is gone
    }
    in_key_mode = 0;
}

// ---------------------------------------------------------------------------
// The signals caught while the terminal is held: every signal whose default
// action ends the process, those that stop it, SIGCONT and SIGWINCH. A signal
// the caller ignores stays ignored, but SIGCONT.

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

// Each handler holds back all the caught signals while it runs, so that key
// mode is left or taken by one of them at a time. No SA_RESTART: a read sees
// the interruption and reads again in the settings the handler left.
bool install(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught_signals;
    return sigaction(number, &action, nullptr) == 0;
}

// Leaves key mode, then lets the signal do what it would have done: it is
// delivered again, with its former action, on return. The first process of
// a PID namespace, whose signals of default action the kernel drops, ends
// with the status a shell gives a program that signal ends.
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

// Leaves key mode and stops as the process normally would; once continued,
// takes it again (SIGCONT is held back until this returns). In an orphaned
// process group the kernel discards the stop and no continue follows.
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

// Continued, after a stop the program did not see coming perhaps, with the
// shell's settings on the terminal; or a new window, perhaps of another
// terminal (a detached session attached again) never asked to mark pastes.
void continued(int)
{
    const int saved_errno = errno;
    continue_count = continue_count + 1;
    (void)enter();
    errno = saved_errno;
}

void resized(int)
{
    const int saved_errno = errno;
    resize_count = resize_count + 1;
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
// be caught (key mode is not taken then) or key mode was refused. A caller
// may have SIGCONT blocked, which would keep key mode from being taken again
// after a stop: it is let through while the terminal is held.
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
            all_caught = install(number, stops                ? stop
                                         : number == SIGCONT  ? continued
                                         : number == SIGWINCH ? resized
                                                              : end_on_signal);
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

// The terminal opened for writing, where fd has it for reading only;
// otherwise fd itself.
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

std::size_t terminal::shown_ahead()
{
    return typed_ahead;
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
