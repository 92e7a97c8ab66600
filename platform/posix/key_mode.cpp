#include "key_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// Read by signal handlers too; set by prepare() before any is installed.
volatile sig_atomic_t terminal = -1;
struct termios saved_settings;  // the terminal as the wait found it
struct termios key_settings;    // the terminal during the wait
volatile sig_atomic_t in_key_mode = 0;

bool in_foreground()
{
    const pid_t group = tcgetpgrp(terminal);
    return group == -1 || group == getpgrp();
}

// tcsetattr, again where a signal interrupted it.
bool set(const struct termios& settings)
{
    int result;
    do {
        result = tcsetattr(terminal, TCSANOW, &settings);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

bool key_mode::prepare(int fd)
{
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    terminal = fd;
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    key_settings = settings;
    in_key_mode = 0;
    return true;
}

bool key_mode::enter()
{
    if (!in_foreground()) {
        in_key_mode = 0;
        return true;
    }
    if (!set(key_settings)) {
        in_key_mode = 0;  // a call that fails changes nothing
        return false;
    }
    in_key_mode = 1;
    return true;
}

void key_mode::leave()
{
    if (in_key_mode && in_foreground()) {
        (void)set(saved_settings);  // a terminal that refuses them is one that is gone
    }
    in_key_mode = 0;
}
