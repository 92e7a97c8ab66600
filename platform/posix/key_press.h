#ifndef KEY_PRESS_H
#define KEY_PRESS_H

// Which bytes make one key press, as terminals send them; given one byte at a
// time, it says whether more belong to the key. A key is:
// - one character of the terminal's charset: one byte in an 8-bit charset,
//   all the bytes of the character in a multibyte one (UTF-8, GB18030, ...);
// - an escape sequence: CSI (ESC [, parameter and intermediate bytes, a final
//   byte 40..7E: arrows, Home, F5..F12, with modifiers), SS3 (ESC O and one
//   byte, with parameters before it where a terminal sends them: F1..F4, the
//   keypad), the Linux console's F1..F5 (ESC [ [ and one byte), rxvt's shifted
//   editing keys (ending in '$', as ESC [ 3 $), Alt with a character (ESC and
//   the character) and Alt with Esc (ESC ESC);
// - Esc alone, when nothing follows it soon enough.
// The caller waits a short while for each further byte the key may have, and
// takes the key as it is when none comes.

#include <cstddef>
#include <memory>

#include "terminal_charset.h"

class KeyPress {
public:
    // The charset's decoder tells where a character ends; without one
    // (bytes that pass unchanged) each byte is a character.
    explicit KeyPress(std::unique_ptr<terminal_charset::Decoder> characters);

    // Adds the next byte of the key.
    void add(unsigned char byte);

    // Whether the key may have more bytes.
    bool wants_more() const { return state_ != State::done; }

private:
    enum class State { start, character, escape, csi, csi_first, linux_function_key, ss3, done };

    void start_character(unsigned char byte);

    std::unique_ptr<terminal_charset::Decoder> characters_;
    State state_ = State::start;
    std::size_t length_ = 0;
};

#endif
