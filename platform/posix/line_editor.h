#ifndef LINE_EDITOR_H
#define LINE_EDITOR_H

// The word's line as the user types it on a terminal that is out of its
// line mode: what the terminal's own line discipline does with each byte,
// by the terminal's own settings, and the pastes that the terminal marks
// (ESC [ 200 ~ ... ESC [ 201 ~), which the line discipline cannot tell.
//
// - Echo as ECHO, ECHOE, ECHOK, ECHOKE, ECHOCTL and ECHONL say: a control
//   character as ^X under ECHOCTL, the line end as a new line under ECHO or
//   ECHONL, nothing else without ECHO.
// - The terminal's editing characters: VERASE erases one character of the
//   terminal's charset, and its echo erases the columns it took; VKILL the
//   line; VEOF ends the line where it is, and is the end of input at the
//   start of one. Under IEXTEN: VWERASE erases a word (what precedes it up
//   to a blank), VLNEXT takes the next byte as it is, VREPRINT shows the line
//   again on a line of its own. VEOL ends a line as a new line does, VEOL2
//   under IEXTEN. The signal characters are the terminal's (ISIG) and never
//   come here.
// - A line end on a line of nothing but blanks ends nothing: the word is
//   still to come, and the blanks are dropped.
// - At most `bound` bytes, its end included: what is typed beyond them up to
//   the line's end is dropped, as the terminal's line mode drops it.
// - A paste is taken as it is, editing characters and all. Its first line
//   end ends the line, and what follows it up to the paste's end is one more
//   input action, the next one after the line: the caller's key press, taken
//   whole. A paste with no line end is part of the line being typed.
//
// Bytes come one at a time; the editor says how many more may be read at
// once without reading past the line's end (or, in a paste, the paste's end).

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_charset.h"

class LineEditor {
public:
    // The terminal's settings, as the user left them; its charset (nullptr:
    // each byte is a character of one column); the line's bound in bytes;
    // the column where the line starts, for the echo of a tab.
    LineEditor(const struct termios& settings, const terminal_charset::Charset* charset, std::size_t bound, int column);

    // Takes the next byte read.
    void add(unsigned char byte);

    // Whether the line has ended.
    bool line_ended() const { return state_ == State::rest_of_paste || state_ == State::done; }

    // Whether the line, and a paste that it ended in, is whole.
    bool done() const { return state_ == State::done; }

    // How many bytes may be read at once: one, or a few inside a paste.
    std::size_t safe_to_read() const;

    // The input ended, or the terminal is gone: the line is what there is.
    void no_more();

    // The line's bytes, its end included; empty at the end of input.
    const std::string& line() const { return bytes_; }

    // Once done: whether the line ended in a paste that went on after it,
    // the rest a key press, and this its first byte; -1 otherwise.
    int key_in_paste() const { return key_; }

    // What is to be written to the terminal as the echo since the last call.
    std::string take_echo();

private:
    enum class State { typing, pasting, rest_of_paste, done };
    enum class Marker { more, whole, none };

    struct Character {
        std::size_t bytes;
        int columns;
        bool blank;
    };

    Marker hold(std::string_view marker, unsigned char byte, std::string& released);
    void type(unsigned char byte);
    void edit(unsigned char byte);
    void paste(unsigned char byte);
    void pasted(unsigned char byte);
    void take(unsigned char byte);
    void end_line();
    void append(unsigned char byte);
    void clear();
    void erase_last(bool shown);
    void erase_word();
    void kill_line(unsigned char byte);
    void reprint(unsigned char byte);
    void echo_byte(unsigned char byte);
    bool on(tcflag_t flag) const { return (settings_.c_lflag & flag) != 0; }
    bool is(unsigned char byte, int index) const;
    bool line_end(unsigned char byte) const;
    bool room() const;
    bool blank_line() const;
    int columns_of(unsigned char byte, char32_t character) const;

    struct termios settings_;
    const terminal_charset::Charset* charset_;
    std::unique_ptr<terminal_charset::Decoder> decoder_;
    std::size_t bound_;
    int column_;
    State state_ = State::typing;
    std::string bytes_;
    std::vector<Character> characters_;
    std::size_t pending_ = 0;  // bytes at the end that do not make a character yet
    std::string held_;         // bytes that may be a paste's start or end marker
    bool literal_next_ = false;
    int key_ = -1;
    std::string echo_;
};

#endif
