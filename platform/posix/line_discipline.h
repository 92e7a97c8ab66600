#ifndef LINE_DISCIPLINE_H
#define LINE_DISCIPLINE_H

// The word's line as the terminal's own line discipline would make it of
// the bytes typed, by its settings; bytes pasted are taken as they are.
// - Echo as ECHO, ECHOE, ECHOK, ECHOKE, ECHOCTL and ECHONL say.
// - VERASE erases a character of the charset; VKILL the line; VEOF ends the
//   line and the input; VEOL, and VEOL2 under IEXTEN, end it as a new line
//   does. Under IEXTEN also VWERASE, VLNEXT, VREPRINT, and Ctrl+L (the
//   prompt and the line on a cleared screen). ISIG is the kernel's.
// - A tab's columns count from the line's first character.
// - A line end on a line of blanks ends nothing: the word is still to come.
// - At most `bound` bytes, its end included, and only whole characters.

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "terminal_charset.h"

class LineDiscipline {
public:
    // The terminal's settings as the user left them; its charset (nullptr:
    // each byte is a character of code page 866, of one column); the bound in
    // bytes; the column where the line starts.
    LineDiscipline(const struct termios& settings, const terminal_charset::Charset* charset, std::size_t bound,
                   int column);

    void type(unsigned char byte);
    void paste(unsigned char byte);

    // Whether the next byte typed is taken as it is (after VLNEXT).
    bool takes_next_literally() const { return literal_next_; }

    bool line_ended() const { return ended_; }

    // The line ends where it is (the input ended, or the terminal is gone).
    void no_more();

    // The line before ended inside a word (at VEOL): a line end ends the
    // word, also on a line of blanks.
    void continue_word() { word_begun_ = true; }

    // Whether the line ended with VEOF, which ends the input as well.
    bool ends_input() const { return ends_input_; }

    // The line in code page 866, its end included; empty at the end of input.
    const std::string& text() const { return text_; }

    // What the line's row showed before it (in the terminal's charset), and
    // whether the terminal takes control sequences.
    void set_prompt(std::string prompt, bool controls)
    {
        prompt_ = std::move(prompt);
        controls_ = controls;
    }

    // Draws the prompt and the line again: on the cursor's row, or on a
    // cleared screen.
    void redraw(bool clear_screen);

    // The echo to write since the last call.
    std::string take_echo();

private:
    struct Character {
        std::size_t bytes;
        int columns;
        bool blank;
        bool letter;  // a letter, a digit or '_': Ctrl+W erases these as a word
        bool tab;
    };

    void take(unsigned char byte);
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
    bool on(tcflag_t flag) const { return (settings_.c_lflag & flag) != 0; }
    bool is(unsigned char byte, int index) const;
    bool line_end(unsigned char byte) const;
    bool blank_line() const;
    int columns_of(char32_t character) const;

    struct termios settings_;
    const terminal_charset::Charset* charset_;
    std::unique_ptr<terminal_charset::Decoder> decoder_;
    std::size_t bound_;
    int column_;            // where the cursor is on the screen
    int line_column_ = 0;   // where the line's first character was shown
    int line_columns_ = 0;  // the columns the line's characters take
    bool ended_ = false;
    std::string bytes_;  // as typed, in the terminal's charset
    std::string text_;   // in code page 866
    std::vector<Character> characters_;
    std::string partial_;  // bytes typed that do not make a character yet, not in the line yet
    bool literal_next_ = false;
    bool ends_input_ = false;
    bool word_begun_ = false;
    std::string echo_;
    std::string prompt_;
    bool controls_ = false;
    int prompt_column_;
};

#endif
