// _getch: one key press, its bytes and not one more (key_grammar.h), from
// standard input where that is a terminal, else from the controlling
// terminal; EOF at once where there is none. A report, a reply or a control
// string of the terminal's is no key press.

#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "input.h"
#include "key_grammar.h"
#include "terminal.h"

namespace {

constexpr unsigned char escape = 0x1B;

enum class Rest { key, paste, forgotten };

// Whether the process was continued since the count: a stop forgets what
// was read of a key.
bool stopped(Input& input, unsigned long& continued)
{
    if (terminal::continues() == continued) {
        return false;
    }
    continued = terminal::continues();
    input.forget();
    return true;
}

// Reads the rest of a key whose first byte the grammar has. A stop in the
// middle of a key (Esc, then Ctrl+Z) forgets what came of it: after fg the
// wait starts afresh, and the Esc neither ends it nor joins what comes next.
// A paste that cuts the key short is the key.
Rest read_rest(Input& input, KeyGrammar& key, unsigned long& continued)
{
    while (key.wants_more()) {
        unsigned char byte = 0;
        switch (input.next(key.patience_ms(), byte)) {
        case Input::Event::typed:
            key.add(byte);
            break;
        case Input::Event::interrupted:
            if (stopped(input, continued)) {
                return Rest::forgotten;
            }
            break;
        case Input::Event::paste_start:
        case Input::Event::pasted:
            return Rest::paste;
        case Input::Event::paste_end:
        case Input::Event::quiet:
        case Input::Event::end:
            key.no_more();
            break;
        }
    }
    return Rest::key;
}

// Reads the paste to its end. What came in the time its next piece might
// have taken and is none is taken with it: one key press.
void take_paste(Input& input, KeyGrammar& key, unsigned long& continued)
{
    unsigned char byte = 0;
    Input::Event event;
    do {
        event = input.next(-1, byte);
    } while (event == Input::Event::pasted || event == Input::Event::paste_start || event == Input::Event::interrupted);
    if (event == Input::Event::paste_end && input.holds_bytes() && input.next(0, byte) == Input::Event::typed) {
        key.reset();
        key.add(byte);
        (void)read_rest(input, key, continued);
    }
}

int read_key(Input& input, KeyGrammar& key)
{
    unsigned long continued = terminal::continues();
    for (;;) {
        key.reset();
        unsigned char byte = 0;
        switch (input.next(-1, byte)) {
        case Input::Event::typed:
            break;
        case Input::Event::paste_start:
            take_paste(input, key, continued);
            return escape;
        case Input::Event::pasted:  // the rest of a paste the word's line ended in
            take_paste(input, key, continued);
            return byte;
        case Input::Event::interrupted:
            (void)stopped(input, continued);
            continue;
        case Input::Event::paste_end:  // a paste the line ended in held nothing more
        case Input::Event::quiet:
            continue;
        case Input::Event::end:
            return EOF;  // the end of input, or a terminal that is gone
        }
        const int first = byte;
        key.add(byte);
        switch (read_rest(input, key, continued)) {
        case Rest::forgotten:
            continue;
        case Rest::paste:
            take_paste(input, key, continued);
            return first;
        case Rest::key:
            if (key.is_key()) {
                return first;
            }
            continue;
        }
    }
}

int wait_for_key(int fd)
{
    if (!terminal::take(fd, false)) {
        return EOF;  // not a terminal after all, or no key mode to be had
    }
    KeyGrammar key(terminal::charset());
    const int first = read_key(terminal::input(), key);
    terminal::give_back();
    return first;
}

}  // namespace

extern "C" int _getch(void)
{
    (void)std::fflush(stdout);  // output that cannot be written is dropped, as everywhere
    if (isatty(STDIN_FILENO)) {
        return wait_for_key(STDIN_FILENO);
    }
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return EOF;  // no controlling terminal: no keyboard to wait for
    }
    const int key = wait_for_key(fd);
    close(fd);
    return key;
}
