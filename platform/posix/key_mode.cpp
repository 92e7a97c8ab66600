#include "key_mode.h"

#include <fcntl.h>
#include <limits.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "terminal_io.h"

namespace {

// Read by signal handlers too; set by prepare() before any is installed.
volatile sig_atomic_t terminal = -1;
// Where the control sequences go: the terminal itself, or the same terminal
// opened again for writing where the program has it for reading only
// (dictionary </dev/tty); opened is that descriptor, or -1.
volatile sig_atomic_t writing = -1;
int opened = -1;
struct termios saved_settings;  // the terminal as the wait found it
struct termios key_settings;    // the terminal during the wait
volatile sig_atomic_t in_key_mode = 0;
volatile sig_atomic_t marks_pastes = 0;  // the terminal is one that control bytes may be sent to

constexpr char mark_pastes[] = "\x1b[?2004h";
constexpr char leave_pastes_unmarked[] = "\x1b[?2004l";

bool in_foreground()
{
    const pid_t group = tcgetpgrp(terminal);
    return group == -1 || group == getpgrp();
}

// tcsetattr, again where a signal interrupted it, and a few times more
// where it failed for a passing reason (EAGAIN) or one that may be (EIO):
// settings left unrestored would leave the user a terminal without echo.
bool set(const struct termios& settings)
{
    int result;
    int tries = 10;
    do {
        result = tcsetattr(terminal, TCSANOW, &settings);
    } while (result != 0 && (errno == EINTR || ((errno == EAGAIN || errno == EIO) && --tries > 0)));
    return result == 0;
}

// Sends a control sequence to the terminal, all of it, as the program's
// text is written: output held (Ctrl+S, a full queue on a non-blocking
// terminal) is waited out. A terminal that takes none of it is left as it
// is.
template <std::size_t size>
void send(const char (&sequence)[size])
{
    write_all(writing, sequence, size - 1);
}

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

// Whether the terminal understands control sequences at all: one with no
// name, or the dumb one, is sent none.
bool takes_control_sequences()
{
    const char* name = std::getenv("TERM");
    return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

}  // namespace

bool key_mode::prepare(int fd)
{
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    key_mode::finish();
    terminal = fd;
    writing = for_writing(fd);
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    key_settings = settings;
    in_key_mode = 0;
    marks_pastes = takes_control_sequences() ? 1 : 0;
    return true;
}

bool key_mode::enter()
{
    if (!in_foreground()) {
        in_key_mode = 0;
        return true;
    }
    // The paste mode goes on before key mode and off before line mode, so
    // that it is on for as long as the terminal is in key mode.
    if (marks_pastes) {
        send(mark_pastes);
    }
    if (!set(key_settings)) {
        if (marks_pastes) {
            send(leave_pastes_unmarked);
        }
        in_key_mode = 0;  // a call that fails changes nothing
        return false;
    }
    in_key_mode = 1;
    return true;
}

void key_mode::leave()
{
    if (in_key_mode && in_foreground()) {
        if (marks_pastes) {
            send(leave_pastes_unmarked);
        }
        (void)set(saved_settings);  // a terminal that refuses them is one that is gone
    }
    in_key_mode = 0;
}

void key_mode::finish()
{
    if (opened >= 0) {
        close(opened);
        opened = -1;
    }
    writing = terminal;
}

bool key_mode::controls_allowed()
{
    return marks_pastes != 0;
}

const struct termios& key_mode::found()
{
    return saved_settings;
}

void key_mode::show(const char* bytes, std::size_t size)
{
    write_all(writing, bytes, size);
}
