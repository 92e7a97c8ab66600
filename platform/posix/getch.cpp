// _getch: wait for one key press on the console and return it without echo.
//
// The word's line may have ended in a paste whose rest was the key press
// (line_read.h): then the wait is over at once. Otherwise the console is the
// terminal the program runs in: standard input when that
// is a terminal, otherwise the controlling terminal, so that with input from a
// pipe the key still comes from the keyboard. With no terminal at all (cron,
// a service, a program started with no terminal) there is no keyboard: the
// wait ends at once with EOF, and standard input is left unread.
//
// One key press is read, its bytes and not one more (key_press.h): what the
// user types after it stays in the terminal for whoever reads it next. For
// the wait the terminal is in key mode (key_mode.h), and it is put back as it
// was on every way out that can be caught: after the key, before a signal
// ends the process, before Ctrl+Z stops it (wait_signals.h).

#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "key_mode.h"
#include "key_press.h"
#include "line_read.h"
#include "terminal_charset.h"
#include "terminal_io.h"
#include "wait_signals.h"

namespace {

// Reads the rest of a key whose first byte the key has: as many bytes at a
// time as the key grammar says cannot pass the key's end, one at a time
// mostly, a few inside a paste. A stop in the middle of a key (Esc, then
// Ctrl+Z) forgets what came of it before: after fg the wait starts afresh,
// and the Esc neither ends it by itself nor joins what is typed next. False
// where the key was forgotten so.
bool read_rest(int terminal, KeyPress& key, int& first)
{
    unsigned char bytes[8];
    unsigned long continued = wait_signals::continues();
    while (key.wants_more()) {
        const std::size_t size = std::min(key.safe_to_read(), sizeof bytes);
        const ssize_t count = read_waiting(terminal, bytes, size, key.patience_ms());
        if (wait_signals::continues() != continued) {
            continued = wait_signals::continues();
            key.reset();
            if (count <= 0) {
                return false;  // nothing since: wait for a key from the start
            }
            first = bytes[0];
        } else if (count <= 0) {
            key.no_more();
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            key.add(bytes[i]);
        }
    }
    return true;
}

// A paste that starts again right after one ended is the same paste, as a
// host that cuts a long paste into marked pieces sends it: its pieces are
// read with it until the input is quiet. What else comes in that time is
// taken with the paste.
void read_more_pieces(int terminal, KeyPress& key)
{
    unsigned char byte;
    while (read_waiting(terminal, &byte, 1, paste_quiet_ms) == 1) {
        key.reset();
        key.add(byte);
        int first = byte;
        if (!read_rest(terminal, key, first) || !key.is_paste()) {
            return;
        }
    }
}

// Reads one key press whole; a report, a reply or a control string that
// comes first is read whole as well, and the wait goes on.
int read_key(int terminal, KeyPress& key)
{
    for (;;) {
        unsigned char byte;
        if (read_waiting(terminal, &byte, 1, -1) != 1) {
            return EOF;  // the end of input, or a terminal that is gone
        }
        int first = byte;
        key.add(byte);
        if (!read_rest(terminal, key, first)) {
            continue;  // forgotten by a stop
        }
        if (key.is_key()) {
            if (key.is_paste()) {
                read_more_pieces(terminal, key);
            }
            return first;
        }
        key.reset();
    }
}

int wait_for_key(int terminal)
{
    if (!line_read::hand_over()) {
        if (!key_mode::prepare(terminal)) {
            return EOF;  // not a terminal after all, or one that is gone
        }
        if (!wait_signals::begin({key_mode::leave, key_mode::enter})) {
            wait_signals::end();
            key_mode::finish();
            return EOF;  // no key mode to be had: as with no terminal, no key to wait for
        }
    }
    int first = line_read::take_pasted_key();
    if (first < 0) {
        KeyPress key(terminal_charset::of_environment());
        first = read_key(terminal, key);
    }
    wait_signals::end();
    key_mode::finish();
    return first;
}

}  // namespace

extern "C" int _getch(void)
{
    (void)std::fflush(stdout);  // output that cannot be written is dropped, as everywhere
    if (isatty(STDIN_FILENO)) {
        return wait_for_key(STDIN_FILENO);
    }
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return EOF;  // no controlling terminal: no keyboard to wait for
    }
    const int key = wait_for_key(terminal);
    close(terminal);
    return key;
}
