#include "line_read.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "key_mode.h"
#include "key_press.h"
#include "line_editor.h"
#include "terminal_charset.h"
#include "terminal_io.h"
#include "wait_signals.h"

namespace {

int terminal = -1;
bool taken = false;

// The last line's editor, for the rest of a paste that the line ended in.
std::optional<LineEditor> editor;

// The input has ended, or the terminal is gone: there is no more to read.
bool input_ended = false;

// The last line ended inside a word (at the terminal's VEOL character):
// the next line's end ends the word.
bool in_a_word = false;

// Bytes the user typed before the terminal left line mode: the terminal has
// shown them already.
std::size_t already_shown = 0;

void count_what_was_shown()
{
    int count = 0;
    if ((key_mode::found().c_lflag & (ECHO | ECHONL)) != 0 && ioctl(terminal, FIONREAD, &count) == 0 && count > 0) {
        already_shown = static_cast<std::size_t>(count);
    }
}

// Reads and edits until the editor has what it needs, echoing as it goes.
template <typename Condition>
void read_until(Condition enough)
{
    unsigned char read[8];
    while (!enough()) {
        // An Esc is held to see whether a paste's marker follows it, as
        // long as a key's bytes may take to come; then it is typed.
        // After a paste that the line ended in, its next piece may follow.
        const bool holding = editor->holds_escape();
        const bool between = editor->between_pieces();
        const int patience = holding ? rest_of_key_ms : between ? paste_quiet_ms : -1;
        const unsigned long continues = wait_signals::continues();
        const unsigned long resizes = wait_signals::resizes();
        errno = 0;  // a wait that runs out says nothing of why
        const ssize_t count =
            read_waiting(terminal, read, std::min(editor->safe_to_read(), sizeof read), patience, true);
        if (count < 0 && errno == EINTR) {
            // Continued after a stop, or a new window (another terminal
            // attached): what the screen showed may be gone.
            if (wait_signals::continues() != continues || wait_signals::resizes() != resizes) {
                editor->redraw(false);
                const std::string echo = editor->take_echo();
                key_mode::show(echo.data(), echo.size());
            }
            continue;
        }
        if (count < 0 && holding) {
            editor->release();
        } else if (count < 0 && between) {
            editor->quiet();
        } else if (count <= 0) {
            editor->no_more();  // the end of input, or a terminal that is gone
            input_ended = true;
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            editor->add(read[i]);
            if (already_shown > 0) {
                --already_shown;
                (void)editor->take_echo();
            }
        }
        const std::string echo = editor->take_echo();
        key_mode::show(echo.data(), echo.size());
    }
}

}  // namespace

bool line_read::begin(int fd)
{
    if (!key_mode::prepare(fd)) {
        return false;
    }
    if ((key_mode::found().c_lflag & ICANON) == 0) {
        key_mode::finish();
        return false;  // another program's mode: its lines are read as it gives them
    }
    terminal = fd;
    if (!wait_signals::begin({key_mode::leave, key_mode::enter})) {
        wait_signals::end();
        key_mode::finish();
        return false;
    }
    count_what_was_shown();
    taken = true;
    return true;
}

bool line_read::active()
{
    return taken;
}

ssize_t line_read::read_line(char* bytes, std::size_t size, int column, const std::string& prompt)
{
    (void)take_pasted_key();  // a paste that an earlier line ended in is over first
    editor.emplace(key_mode::found(), terminal_charset::of_environment(), size, column);
    editor->set_prompt(prompt, key_mode::controls_allowed());
    if (in_a_word) {
        editor->continue_word();
    }
    if (input_ended) {
        editor->no_more();  // what a failed read left unread is not read as if nothing had failed
    }
    read_until([] { return editor->line_ended(); });
    if (editor->ends_input()) {
        input_ended = true;  // Ctrl+D: the word, if any, is whole
    }
    const std::string& line = editor->line();
    in_a_word = !line.empty() && std::string_view(" \t\n\v\f\r").find(line.back()) == std::string_view::npos;
    const std::size_t count = std::min(line.size(), size);
    std::copy_n(line.begin(), count, bytes);
    return static_cast<ssize_t>(count);
}

bool line_read::hand_over()
{
    const bool was_taken = taken;
    taken = false;
    return was_taken;
}

int line_read::take_pasted_key()
{
    if (!editor) {
        return -1;
    }
    read_until([] { return editor->done(); });
    const int key = editor->key_in_paste();
    editor.reset();
    return key;
}

void line_read::end()
{
    if (taken) {
        taken = false;
        wait_signals::end();
        key_mode::finish();
    }
}
