#ifndef KEY_PRESS_H
#define KEY_PRESS_H

// Which bytes make one key press, as terminals send them. Given the bytes
// one at a time, it says whether more belong to the key, and how long to
// wait for them; the caller tells it with no_more() when none came in that
// time, or the input ended.
//
// It works in two layers (key_press.cpp). The first, a state table, cuts the
// bytes into the shapes terminals send: a character of the terminal's
// charset; ESC and a byte; a CSI or SS3 sequence; a control string, up to
// its terminator; a bracketed paste, up to its end marker, one input action
// however long; a mouse report's values. For each shape, rows of a byte
// range, what the byte does, and the shape after it. An ESC cuts short
// whatever came before it, except inside a paste or a string, and starts a
// sequence of its own. The second layer, one function, says from what the
// first collected whether the bytes are a key press or a report, a reply or
// a control string of the terminal's own, which the wait skips, and so
// which bound holds. The rules of each stand beside their code.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "shared_numbers.h"
#include "terminal_charset.h"

// The first byte of a control string comes within this many milliseconds of
// its introducer when a terminal sends the string, in the same burst; a
// person typing on after Alt+] is far slower.
constexpr int reply_burst_ms = 10;

// No key is longer; a run of bytes that goes on past this is not one key.
constexpr std::size_t longest_key = 32;

// No reply of a terminal to a query is longer (xterm's DA1 is 35 bytes). A
// paste and a control string have no bound.
constexpr std::size_t longest_reply = 256;

class KeyPress {
public:
    // The charset tells where a character ends, and whether bytes 80..9F
    // are controls; without one (bytes that pass unchanged) each byte is a
    // character.
    explicit KeyPress(const terminal_charset::Charset* charset);

    // Adds the next byte of the key.
    void add(unsigned char byte);

    // Whether the key may have more bytes.
    bool wants_more() const;

    // How long to wait for the next byte, in milliseconds; -1: as long as it
    // takes (inside a paste, which only its end marker or the end of input
    // ends).
    int patience_ms() const;

    // How many further bytes may be read at once: the key cannot end before
    // the last of them. More than one inside a paste and some strings.
    std::size_t safe_to_read() const;

    // Nothing more came in time, or the input ended: the key is what the
    // bytes so far make of it.
    void no_more();

    // Whether the bytes so far are a key press: false for a report, a reply
    // or a control string, which the caller skips.
    bool is_key() const { return !terminals_own(); }

    // Whether the bytes so far are a bracketed paste.
    bool is_paste() const;

    // Ready for the next key.
    void reset();

private:
    // The shapes of the first layer, the actions of its table, and which
    // control string a string is (key_press.cpp).
    enum class Shape : unsigned char;
    enum class Action : unsigned char;
    enum class StringKind : unsigned char;
    // What the bytes so far are, for the second layer.
    enum class Collected : unsigned char;
    struct Row;
    struct Table;
    static std::span<const Row> rows_of(Shape shape);

    bool act(Action action, unsigned char byte);
    bool terminals_own() const;
    std::size_t bound() const;
    bool decode(unsigned char byte);
    bool final_byte(unsigned char byte);
    bool mouse_value(unsigned char byte);
    bool paste_byte(unsigned char byte);
    bool string_start(unsigned char byte);
    bool string_byte(unsigned char byte) const;
    bool cut_string_short(unsigned char byte);
    void restart();
    void drop_character();

    std::unique_ptr<terminal_charset::Decoder> characters_;
    bool c1_controls_;
    Shape shape_;
    Collected collected_;
    StringKind string_kind_;
    std::size_t length_ = 0;
    std::string parameters_;         // of the CSI being read
    std::string intermediates_;      // of the CSI being read
    unsigned char final_ = 0;        // the CSI's final byte, once it has come
    std::size_t mouse_left_ = 0;     // values of an X10 mouse report still to come
    std::size_t paste_matched_ = 0;  // bytes of the paste's end marker seen so far
};

#endif
