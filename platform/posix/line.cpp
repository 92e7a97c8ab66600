#include "line.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "input.h"
#include "line_discipline.h"
#include "shared_numbers.h"
#include "terminal.h"
#include "terminal_io.h"

namespace {

bool input_ended = false;  // or the terminal is gone: there is no more to read
bool in_a_word = false;    // the last line ended inside a word (at VEOL)

// A line of the terminal the program holds.
void read_held(std::string& text, int column, const std::string& prompt)
{
    Input& input = terminal::input();
    LineDiscipline line(terminal::found(), terminal::charset(), longest_line, column);
    line.set_prompt(prompt, terminal::controls_allowed());
    if (in_a_word) {
        line.continue_word();
    }
    unsigned long continues = terminal::continues();
    unsigned long resizes = terminal::resizes();
    while (!line.line_ended()) {
        unsigned char byte = 0;
        bool given = true;
        switch (input.next(-1, byte, line.takes_next_literally())) {
        case Input::Event::typed:
            line.type(byte);
            break;
        case Input::Event::pasted:
            line.paste(byte);
            break;
        case Input::Event::interrupted:
            // Continued after a stop, or a new window (another terminal
            // attached): what the screen showed may be gone.
            if (terminal::continues() != continues || terminal::resizes() != resizes) {
                continues = terminal::continues();
                resizes = terminal::resizes();
                line.redraw(false);
            }
            given = false;
            break;
        case Input::Event::end:
            line.no_more();
            input_ended = true;
            given = false;
            break;
        case Input::Event::paste_start:
        case Input::Event::paste_end:
        case Input::Event::quiet:
            given = false;
            break;
        }
        const std::string echo = line.take_echo();
        if (given && terminal::shown_already()) {
            continue;
        }
        terminal::show(echo.data(), echo.size());
    }
    if (line.ends_input()) {
        input_ended = true;  // Ctrl+D: the word, if any, is whole
    }
    text = line.text();
    in_a_word = !text.empty() && std::string_view(" \t\n\v\f\r").find(text.back()) == std::string_view::npos;
}

// One byte of a terminal out of line mode. Under VMIN 0 a read that gives
// nothing is no end of input: the byte is waited for, until a hang-up.
ssize_t read_byte(char* byte, bool nothing_is_no_end)
{
    for (;;) {
        const ssize_t got = read_waiting(STDIN_FILENO, byte, 1, -1);
        if (got != 0 || !nothing_is_no_end) {
            return got;
        }
        struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
        int count;
        do {
            count = poll(&ready, 1, -1);
        } while (count < 0 && (errno == EINTR || errno == EAGAIN));
        if (count < 0 || (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return 0;  // a terminal that is gone
        }
    }
}

// At most one line as the terminal's line mode gives it; from a terminal
// left out of line mode (stty -icanon), a byte at a time up to the line's
// end, so that the wait's key stays unread; from a pipe or file what there
// is. The count, 0 at the end of input, -1 on an error.
ssize_t read_given(char* bytes, std::size_t size)
{
    struct termios settings {};
    if (tcgetattr(STDIN_FILENO, &settings) != 0 || (settings.c_lflag & ICANON) != 0) {
        return read_waiting(STDIN_FILENO, bytes, size, -1);
    }
    std::size_t count = 0;
    while (count < size) {
        const ssize_t got = read_byte(bytes + count, settings.c_cc[VMIN] == 0);
        if (got <= 0) {
            return count > 0 ? static_cast<ssize_t>(count) : got;
        }
        const char byte = bytes[count++];
        if (byte == '\n' || byte == '\r') {
            break;
        }
    }
    return static_cast<ssize_t>(count);
}

}  // namespace

bool line::read(std::string& text, terminal_charset::Decoder* decoder, int column, const std::string& prompt)
{
    text.clear();
    if (terminal::held()) {
        if (!input_ended) {
            read_held(text, column, prompt);
        }
        return !text.empty();
    }
    char bytes[longest_line];
    const ssize_t count = read_given(bytes, sizeof bytes);
    if (count <= 0) {
        if (decoder != nullptr) {
            decoder->finish(text);  // the end of input, or a terminal that is gone
        }
        return false;
    }
    if (decoder == nullptr) {
        text.assign(bytes, static_cast<std::size_t>(count));
    } else {
        decoder->decode(bytes, static_cast<std::size_t>(count), text);
    }
    return true;
}
