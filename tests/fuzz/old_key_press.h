#ifndef OLD_KEY_PRESS_H
#define OLD_KEY_PRESS_H

// Which bytes make one key press, as terminals send them. Given the bytes
// one at a time, it says whether more belong to the key, and how long to
// wait for them; the caller tells it with no_more() when none came in that
// time, or the input ended.
//
// It works in two layers (key_press.cpp). The first cuts the bytes into the
// shapes terminals send: a character of the terminal's charset; ESC and a
// byte; a CSI or SS3 sequence; a control string, up to its terminator; a
// bracketed paste, up to its end marker, one input action however long; a
// mouse report's values. An ESC cuts short whatever came before it, except
// inside a paste or a string, and starts a sequence of its own. The second
// layer says what a finished shape is: a key press, or a report, a reply or
// a control string of the terminal's own, which the wait skips. The rules
// of each stand beside their code.

#include <cstddef>
#include <memory>
#include <string>

#include "terminal_charset.h"

// The bytes of one key arrive together, or over a slow link within this many
// milliseconds of each other; Esc alone is a key once nothing has followed it
// for this long. A short delay, as terminal programs choose it.
constexpr int old_rest_of_key_ms = 100;

// The first byte of a control string comes within this many milliseconds of
// its introducer when a terminal sends the string, in the same burst; a
// person typing on after Alt+] is far slower.
constexpr int old_reply_burst_ms = 10;

// No key is longer; a run of bytes that goes on past this is not one key.
constexpr std::size_t old_longest_key = 32;

// No reply of a terminal to a query is longer (xterm's DA1 is 35 bytes). A
// paste and a control string have no bound.
constexpr std::size_t old_longest_reply = 256;

class OldKeyPress {
public:
    // The charset tells where a character ends, and whether bytes 80..9F
    // are controls; without one (bytes that pass unchanged) each byte is a
    // character.
    explicit OldKeyPress(const terminal_charset::Charset* charset);

    // Adds the next byte of the key.
    void add(unsigned char byte);

    // Whether the key may have more bytes.
    bool wants_more() const { return shape_ != Shape::done; }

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
    bool is_key() const { return !terminals_own_; }

    // Ready for the next key.
    void reset();

    // The shapes of the first layer, and which control string one is.
    enum class Shape {
        ground,         // nothing yet
        character,      // inside a character of several bytes
        escape,         // after ESC, or several: Alt with what follows
        csi_entry,      // after ESC [ (or the eight-bit CSI)
        csi,            // in a CSI's parameters and intermediates
        linux_key,      // after ESC [ [: the Linux console's F1..F5
        ss3,            // after ESC O (or the eight-bit SS3)
        mouse,          // an X10 mouse report's values
        paste,          // inside a bracketed paste
        string_entry,   // a control string's introducer: a key unless more comes at once
        string,         // inside a control string
        string_escape,  // an ESC in a control string: ST, or the string cut short
        done
    };
    enum class StringKind { osc, dcs, other };

private:
    using Step = void (OldKeyPress::*)(unsigned char);
    struct Row;
    static const Row rows[];

    void start_escape(unsigned char byte);
    void start_character(unsigned char byte);
    void continue_character(unsigned char byte);
    void begin_csi(unsigned char byte);
    void begin_ss3(unsigned char byte);
    void begin_osc(unsigned char byte);
    void begin_dcs(unsigned char byte);
    void begin_other_string(unsigned char byte);
    void begin_linux_key(unsigned char byte);
    void add_parameter(unsigned char byte);
    void add_intermediate(unsigned char byte);
    void end_csi(unsigned char final_byte);
    void stay(unsigned char byte);
    void end(unsigned char byte);
    void add_mouse_value(unsigned char byte);
    void add_to_paste(unsigned char byte);
    void begin_string_escape(unsigned char byte);
    void start_string(unsigned char byte);
    void add_to_string(unsigned char byte);
    void end_string(unsigned char byte);
    void cut_string_short(unsigned char byte);

    void begin_string(StringKind kind);
    void drop_character();

    std::unique_ptr<terminal_charset::Decoder> characters_;
    bool c1_controls_;
    Shape shape_ = Shape::ground;
    std::size_t length_ = 0;
    std::string parameters_;         // of the CSI being read
    std::string intermediates_;      // of the CSI being read
    std::size_t mouse_left_ = 0;     // values of an X10 mouse report still to come
    std::size_t paste_matched_ = 0;  // bytes of the paste's end marker seen so far
    StringKind string_kind_ = StringKind::other;
    bool terminals_own_ = false;  // a report, a reply or a control string so far
};

#endif
