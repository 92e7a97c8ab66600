// _getch: wait for one key press and return it without echo.
//
// On a terminal the settings are switched to non-canonical input without echo
// for the wait and put back exactly as they were on every way out: after the
// key, and before the process ends on SIGINT (Ctrl+C), SIGQUIT, SIGTERM or
// SIGHUP, which then end it as they normally do, or stops on Ctrl+Z; after
// fg the wait goes on with the key settings again. A key that sends several bytes
// (an arrow, a function key, a letter in a UTF-8 terminal) counts as one press
// and leaves nothing behind. Signals still work during the wait, so Ctrl+C
// interrupts the program as it would on the Windows console.
//
// When standard input is no terminal (a pipe or a file), the next byte of
// standard input is the key, and the end of input ends the wait at once.

#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int terminal = STDIN_FILENO;

// The bytes of one key arrive together; once the first is read, the rest of
// the same key follow within this many milliseconds.
constexpr int rest_of_key_ms = 100;

struct termios saved_settings;  // the terminal as the wait found it
struct termios key_settings;    // the terminal during the wait

void restore_terminal()
{
    tcsetattr(terminal, TCSANOW, &saved_settings);
}

void end_wait_on_signal(int number);
void stop_wait(int number);
void resume_wait(int number);

// The signals caught during the wait. Those that end the process put the
// terminal back first; Ctrl+Z puts it back before the process stops, and
// taking the process up again (fg) brings back the settings for the key.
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
bool handled[caught_count];

void restore_signals()
{
    for (int i = 0; i < caught_count; ++i) {
        if (handled[i]) {
            sigaction(caught[i].number, &saved_actions[i], nullptr);
            handled[i] = false;
        }
    }
}

struct sigaction action_for(const Caught& signal)
{
    struct sigaction action = {};
    action.sa_handler = signal.handler;
    sigemptyset(&action.sa_mask);
    // A signal that ends the process waits for a stop or a resume in
    // progress, and the other way round.
    for (const Caught& other : caught) {
        if (other.number != SIGCONT) {
            sigaddset(&action.sa_mask, other.number);
        }
    }
    return action;
}

void catch_signals()
{
    for (int i = 0; i < caught_count; ++i) {
        sigaction(caught[i].number, nullptr, &saved_actions[i]);
        // A signal the caller chose to ignore stays ignored.
        if (saved_actions[i].sa_handler == SIG_IGN) {
            continue;
        }
        const struct sigaction action = action_for(caught[i]);
        handled[i] = sigaction(caught[i].number, &action, nullptr) == 0;
    }
}

// Puts the terminal back, then lets the signal do what it would have done:
// it stays blocked while this handler runs and is delivered again on return.
void end_wait_on_signal(int number)
{
    const int saved_errno = errno;
    restore_terminal();
    restore_signals();
    raise(number);
    errno = saved_errno;
}

// Ctrl+Z: the shell gets its terminal back as it was, then the process stops
// as it normally would. Once it is taken up again, it waits for a key as before.
void stop_wait(int number)
{
    const int saved_errno = errno;
    restore_terminal();

    int index = 0;
    while (caught[index].number != number) {
        ++index;
    }
    sigaction(number, &saved_actions[index], nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(number);  // stops here until continued
    sigprocmask(SIG_BLOCK, &just_this, nullptr);

    const struct sigaction again = action_for(caught[index]);
    sigaction(number, &again, nullptr);
    tcsetattr(terminal, TCSANOW, &key_settings);
    errno = saved_errno;
}

// Continued after a stop the program did not see coming (SIGSTOP), with the
// terminal perhaps set by the shell meanwhile: back to reading one key.
void resume_wait(int)
{
    const int saved_errno = errno;
    tcsetattr(terminal, TCSANOW, &key_settings);
    errno = saved_errno;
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

int wait_for_key_on_terminal()
{
    struct termios settings;
    if (tcgetattr(terminal, &settings) != 0) {
        return read_key();
    }
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    key_settings = settings;

    catch_signals();
    tcsetattr(terminal, TCSANOW, &key_settings);

    const int key = read_key();

    restore_terminal();
    restore_signals();
    return key;
}

}  // namespace

extern "C" int _getch(void)
{
    std::fflush(stdout);
    if (isatty(terminal)) {
        return wait_for_key_on_terminal();
    }
    return std::getchar();
}
