// _getch: wait for one key press and return it without echo.
//
// On a terminal the settings are switched to non-canonical input without echo
// for the wait and put back exactly as they were on every way out: after the
// key, and before the process ends on SIGINT (Ctrl+C), SIGQUIT, SIGTERM or
// SIGHUP, which then end it as they normally do. A key that sends several bytes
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

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int signal_count = sizeof ending_signals / sizeof ending_signals[0];

struct termios saved_settings;
struct sigaction saved_actions[signal_count];
bool handled[signal_count];

void restore_terminal()
{
    tcsetattr(terminal, TCSANOW, &saved_settings);
}

void restore_signals()
{
    for (int i = 0; i < signal_count; ++i) {
        if (handled[i]) {
            sigaction(ending_signals[i], &saved_actions[i], nullptr);
            handled[i] = false;
        }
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

void catch_ending_signals()
{
    for (int i = 0; i < signal_count; ++i) {
        struct sigaction action = {};
        action.sa_handler = end_wait_on_signal;
        sigemptyset(&action.sa_mask);
        for (const int other : ending_signals) {
            sigaddset(&action.sa_mask, other);
        }
        sigaction(ending_signals[i], nullptr, &saved_actions[i]);
        // A signal the caller chose to ignore stays ignored.
        if (saved_actions[i].sa_handler == SIG_IGN) {
            continue;
        }
        handled[i] = sigaction(ending_signals[i], &action, nullptr) == 0;
    }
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
    catch_ending_signals();

    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &settings);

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
