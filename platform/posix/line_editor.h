#ifndef LINE_EDITOR_H
#define LINE_EDITOR_H

// The word's line as the user types it on a terminal that is out of its
// line mode: what the terminal's own line discipline does with each byte,
// by the terminal's own settings, and the pastes that the terminal marks
// (paste_marks.h), which the line discipline cannot tell.
//
// - Echo as ECHO, ECHOE, ECHOK, ECHOKE, ECHOCTL and ECHONL say: a control
//   character as ^X under ECHOCTL, the line end as a new line under ECHO or
//   ECHONL, nothing else without ECHO. A character of several bytes is shown
//   once it is whole (or found to be none), so that erasing one not yet
//   whole leaves nothing on the screen.
// - The terminal's editing characters: VERASE erases one character of the
//   terminal's charset, and its echo erases the columns it took; VKILL the
//   line; with nothing to erase, neither does anything. Under IEXTEN:
//   VWERASE erases back over letters, digits and '_' (of any charset) and
//   the other characters before them, VLNEXT takes the next byte as it is,
//   VREPRINT shows the line again on a line of its own, and Ctrl+L on a
//   cleared screen after the prompt, as line editors do. VEOL ends a line as
//   a new line does, VEOL2 under IEXTEN. VEOF ends the line where it is, and
//   with it the input: after a word the word is whole, on a line of blanks
//   there is none. The signal characters are the terminal's (ISIG) and
//   never come here.
// - A tab takes the columns to its stop from the column where the line's
//   first character was shown, as the kernel counts them.
// - A line end on a line of nothing but blanks ends nothing: the word is
//   still to come, and the blanks are dropped.
// - At most `bound` bytes, its end included, and only whole characters:
//   what is typed beyond them up to the line's end is dropped, as the
//   terminal's line mode drops it.
// - A paste is taken as it is, editing characters and all. Its first line
//   end ends the line, and what follows it up to the paste's end is one more
//   input action, the next one after the line: the caller's key press, taken
//   whole. A paste with no line end is part of the line being typed. A
//   paste that starts again right after one ended is the same paste, cut
//   into pieces by a host.
//
// Bytes come one at a time; the editor says how many more may be read at
// once without reading past the line's end (or, in a paste, the paste's end).

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
    bool line_ended() const { return state_ != State::typing && state_ != State::pasting; }

    // Whether the line, and a paste that it ended in, is whole.
    bool done() const { return state_ == State::done; }

    // How many bytes may be read at once: one, or a few inside a paste.
    std::size_t safe_to_read() const;

    // The input ended, or the terminal is gone: the line is what there is.
    void no_more();

    // The line before ended inside a word (at VEOL): a line end ends the
    // word, also on a line of nothing but blanks.
    void continue_word() { word_begun_ = true; }

    // Whether the line ended with VEOF, which ends the input as well.
    bool ends_input() const { return ends_input_; }

    // Whether an ESC typed is held, to see whether a paste's marker follows:
    // if nothing comes soon, release() types it as it is.
    bool holds_escape() const { return state_ == State::typing && !held_.empty(); }
    void release();

    // Whether a paste that the line ended in has ended, and another may
    // follow it as its next piece: if none comes soon, quiet() ends it.
    bool between_pieces() const { return state_ == State::between_pieces; }
    void quiet() { state_ = State::done; }

    // The line's bytes, its end included; empty at the end of input.
    const std::string& line() const { return bytes_; }

    // Once done: whether the line ended in a paste that went on after it,
    // the rest a key press, and this its first byte; -1 otherwise.
    int key_in_paste() const { return key_; }

    // What the screen showed before the line on its row (in the terminal's
    // charset), and whether the terminal takes control sequences: for
    // drawing the line again.
    void set_prompt(std::string prompt, bool controls)
    {
        prompt_ = std::move(prompt);
        controls_ = controls;
    }

    // Draws the prompt and the line again where the screen may have lost
    // them (after a stop, a new window, another terminal attached): on the
    // cursor's row, or on a cleared screen (Ctrl+L).
    void redraw(bool clear_screen);

    // What is to be written to the terminal as the echo since the last call.
    std::string take_echo();

private:
    enum class State { typing, pasting, rest_of_paste, between_pieces, done };
    enum class Marker { more, whole, none };

    struct Character {
        std::size_t bytes;
        int columns;
        bool blank;
        bool letter;  // a letter, a digit or '_': Ctrl+W erases these as a word
        bool tab;
    };

    Marker hold(std::string_view marker, unsigned char byte, std::string& released);
    void type(unsigned char byte);
    void edit(unsigned char byte);
    void paste(unsigned char byte);
    void pasted(unsigned char byte);
    void next_piece(unsigned char byte);
    void take(unsigned char byte);
    void end_line();
    void append(unsigned char byte);
    void flush_partial();
    void add_character(const std::string& bytes, char32_t character);
    void show(const std::string& bytes);
    void clear();
    void erase_last(bool shown);
    void erase_word();
    void kill_line(unsigned char byte);
    void reprint(unsigned char byte);
    void show_again();
    void echo_byte(unsigned char byte);
    void echo_sign(unsigned char byte);
    void new_line();
    bool on(tcflag_t flag) const { return (settings_.c_lflag & flag) != 0; }
    bool is(unsigned char byte, int index) const;
    bool line_end(unsigned char byte) const;
    bool blank_line() const;
    int columns_of(char32_t character) const;

    struct termios settings_;
    const terminal_charset::Charset* charset_;
    std::unique_ptr<terminal_charset::Decoder> decoder_;
    bool c1_controls_;  // 9B may stand for ESC [ in a paste's marks
    std::size_t bound_;
    int column_;            // where the cursor is on the screen
    int line_column_ = 0;   // where the line's first character was shown
    int line_columns_ = 0;  // the columns the line's characters take
    State state_ = State::typing;
    std::string bytes_;
    std::vector<Character> characters_;
    std::string partial_;      // bytes typed that do not make a character yet, not in the line yet
    std::string held_;         // bytes that may be a paste's start or end marker
    std::size_t matched_ = 0;  // how much of the marker they match, 9B as ESC [
    bool literal_next_ = false;
    bool ends_input_ = false;
    bool word_begun_ = false;
    int key_ = -1;
    std::string echo_;
    std::string prompt_;
    bool controls_ = false;
    int prompt_column_;
};

#endif
