#ifndef KEY_PRESS_H
#define KEY_PRESS_H

// Which bytes make one key press, as terminals send them; given one byte at a
// time, it says whether more belong to the key. A key is:
// - one character of the terminal's charset: one byte in an 8-bit charset,
//   all the bytes of the character in a multibyte one (UTF-8, GB18030, ...);
// - an escape sequence: CSI (ESC [, parameter and intermediate bytes 20..3F,
//   then the final byte, 40..7E as terminals send it, though any other byte
//   ends the sequence too: arrows, Home, F5..F12, with modifiers), SS3
//   (ESC O and one byte, with parameters before it where a terminal sends
//   them: F1..F4, the keypad), the Linux console's F1..F5 (ESC [ [ and one
//   byte), rxvt's shifted editing keys (ending in '$', as ESC [ 3 $), Alt
//   with a character (ESC and the character), Alt with Esc (ESC ESC), and Alt
//   with any of these keys (an ESC in front of it: ESC ESC [ A);
// - in a charset whose bytes 80..9F are controls (ISO-8859-*), the eight-bit
//   CSI (9B) and SS3 (8F), as the two bytes ESC [ and ESC O;
// - a bracketed paste, ESC [ 200 ~ up to ESC [ 201 ~, whatever its length;
// - Esc alone, when nothing follows it soon enough.
// An ESC that cuts a character short starts an escape sequence, which is
// taken whole with it. Mouse reports (X10's ESC [ M and three bytes, SGR's
// ESC [ < ... M or m, urxvt's ESC [ ... M) and focus reports (ESC [ I,
// ESC [ O) are taken whole too, but are no key press.
// The caller waits rest_of_key_ms for each further byte the key may have, and
// takes the key as it is when none comes.

#include <cstddef>
#include <memory>
#include <string>

#include "terminal_charset.h"

// The bytes of one key arrive together, or over a slow link within this many
// milliseconds of each other; Esc alone is a key once nothing has followed it
// for this long. A short delay, as terminal programs choose it.
constexpr int rest_of_key_ms = 100;

class KeyPress {
public:
    // The charset tells where a character ends, and whether bytes 80..9F
    // are controls; without one (bytes that pass unchanged) each byte is a
    // character.
    explicit KeyPress(const terminal_charset::Charset* charset);

    // Adds the next byte of the key.
    void add(unsigned char byte);

    // Whether the key may have more bytes.
    bool wants_more() const { return state_ != State::done; }

    // Whether the bytes so far are a key press: false for a mouse or focus
    // report, which the caller skips.
    bool is_key() const { return !report_; }

    // Ready for the next key.
    void reset();

private:
    enum class State {
        start,
        character,
        escape,
        escape_after_escape,
        csi,
        csi_first,
        linux_function_key,
        ss3,
        x10_mouse,
        paste,
        done
    };

    void drop_character();
    void start_character(unsigned char byte);
    void continue_character(unsigned char byte);
    void start_escape_sequence(unsigned char byte);
    void begin_csi();
    void end_csi(unsigned char final_byte);

    std::unique_ptr<terminal_charset::Decoder> characters_;
    bool c1_controls_;
    State state_ = State::start;
    std::size_t length_ = 0;
    std::string parameters_;        // of the CSI sequence being read
    std::size_t mouse_left_ = 0;    // bytes of an X10 mouse report still to come
    std::size_t paste_matched_ = 0; // bytes of the paste's end marker seen so far
    bool report_ = false;
};

#endif
