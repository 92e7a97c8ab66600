#include "wait_signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

// Set by begin and read by the handlers, which run only between begin and end.
// Changed only with the caught signals held back.
wait_signals::Change change = {nullptr, nullptr};
sigset_t caught_signals;
sigset_t installed;  // those whose action is ours now
struct sigaction saved_actions[NSIG];
volatile sig_atomic_t continue_count = 0;
volatile sig_atomic_t resize_count = 0;
bool sigcont_was_blocked = false;  // by the caller, before begin

// Every signal whose default action ends the process, as this system defines
// them: POSIX's, then those only some systems have.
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

// Everything below that a handler calls is async-signal-safe.

// Puts back the actions the caught signals had.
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

// Each handler holds back all the caught signals while it runs, SIGCONT
// included: a handler never runs inside another, so the change is always
// undone or made by one of them at a time. (Holding SIGCONT back does not hold back
// the continuing, which the kernel does when SIGCONT is sent; only its
// handler waits.) No SA_RESTART: the read for the key sees the interruption
// and reads again in the settings the handler left.
bool install(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught_signals;
    return sigaction(number, &action, nullptr) == 0;
}

// Undoes the change, then lets the signal do what it would have done:
// it stays blocked while this handler runs and is delivered again, with its
// former action, on return. A fault (SIGSEGV, ...) comes back the same way,
// or as the faulting instruction runs again.
//
// The first process of a PID namespace (a container's, unshare --pid
// --fork) is the one whose signals the kernel drops where their action is
// the default: the signal raised again would be lost and the wait would go
// on, in line mode. It ends with the status a shell gives a program that
// signal ends, 128 and its number.
void end_on_signal(int number)
{
    const int saved_errno = errno;
    change.undo();
    restore_actions();
    if (getpid() == 1) {
        _exit(128 + number);
    }
    (void)raise(number);  // the signal is a valid one: it has just come
    errno = saved_errno;
}

// Ctrl+Z, or a stop for terminal input or output in the background (SIGTTIN,
// SIGTTOU, also sent with kill): the change is undone (the shell gets its terminal back as it
// was), then the process stops as it normally would. Once it is continued,
// continued() makes the change again (SIGCONT is held back until this
// handler returns).
void stop(int number)
{
    const int saved_errno = errno;
    change.undo();
    sigaction(number, &saved_actions[number], nullptr);
    hold(SIG_UNBLOCK, number);
    (void)raise(number);  // stops here until continued
    hold(SIG_BLOCK, number);
    // In an orphaned process group (a program that leads its own session:
    // xterm -e, tmux new, exec from the login shell) the kernel discards the
    // stop, and no continue follows: the wait goes on as it was.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) != 1) {
        (void)change.redo();  // a terminal that refuses key mode now: the read goes on in its mode
    }
    (void)install(number, stop);
    errno = saved_errno;
}

// Continued: after Ctrl+Z, or after a stop the program did not see coming,
// with what the change set perhaps set otherwise meanwhile (the shell's
// terminal settings).
void continued(int)
{
    const int saved_errno = errno;
    continue_count = continue_count + 1;
    (void)change.redo();  // a terminal that refuses key mode now: the read goes on in its mode
    errno = saved_errno;
}

// A new size of the window: the terminal may be another one now (a
// detached session attached again, dtach -a -r winch, tmux attach), which
// has never been asked to mark pastes. It is asked again.
void resized(int)
{
    const int saved_errno = errno;
    resize_count = resize_count + 1;
    (void)change.redo();
    errno = saved_errno;
}

// While it lives, the caught signals are held back: one that comes meanwhile
// is handled once it is gone.
class CaughtSignalsHeld {
public:
    CaughtSignalsHeld() { sigprocmask(SIG_BLOCK, &caught_signals, &before_); }
    ~CaughtSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    CaughtSignalsHeld(const CaughtSignalsHeld&) = delete;
    CaughtSignalsHeld& operator=(const CaughtSignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace

bool wait_signals::begin(Change with)
{
    sigemptyset(&caught_signals);
    add_ending_signals(caught_signals);
    for (const int number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) {
        sigaddset(&caught_signals, number);
    }
    sigemptyset(&installed);
    continue_count = 0;

    bool made = false;
    {
        const CaughtSignalsHeld held;
        change = with;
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
        // A signal that could not be caught would leave the terminal
        // changed: then the change is not made at all.
        made = all_caught && change.redo();
    }
    // A caller may start the program with SIGCONT blocked. That does not
    // keep the process from being continued, only the change from being
    // made again after it: for the wait SIGCONT is let through, and held
    // back again after it.
    sigset_t before;
    sigprocmask(SIG_BLOCK, nullptr, &before);
    sigcont_was_blocked = sigismember(&before, SIGCONT) == 1;
    hold(SIG_UNBLOCK, SIGCONT);
    return made;
}

namespace {

// As the first process of a PID namespace, outside the wait: ends as the
// signal would end any other process, in the status a shell shows for it.
void end_first_process(int number)
{
    _exit(128 + number);
}

}  // namespace

void wait_signals::end_first_process_on_signals()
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

unsigned long wait_signals::continues()
{
    return static_cast<unsigned long>(continue_count);
}

unsigned long wait_signals::resizes()
{
    return static_cast<unsigned long>(resize_count);
}

void wait_signals::end()
{
    {
        const CaughtSignalsHeld held;
        change.undo();
        restore_actions();
    }
    if (sigcont_was_blocked) {
        hold(SIG_BLOCK, SIGCONT);
        sigcont_was_blocked = false;
    }
}
